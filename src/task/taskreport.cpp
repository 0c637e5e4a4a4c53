/*
 * Renders a class's grades as a one-line summary, a CSV table or an HTML page, and draws a setup's
 * arena as SVG. Every number passes through Mm, which rounds to whole millimetres; text is GBK,
 * with HTML special characters escaped by Escape and CSV fields quoted by CsvField. The arena,
 * regions and robot path are built in arena coordinates with y up and wrapped in one flipped
 * group, while region names go outside it so they stay upright. CsvReport and HtmlReport walk
 * grades in the same order as labels and expect each grade's goal and rule lists in task order.
 */
#include "task/taskreport.h"

#include "sim/simconstants.h"
#include "text/gbk.h"

#include <cmath>
#include <cstdio>

namespace talvex::task {

namespace {

// Whole millimetres: the report's numbers never depend on how a machine
// prints a double.
std::string Mm(double value)
{
    // llround rounds halves away from zero, so 12.5 becomes "13" and -0.5 becomes "-1".
    return std::to_string(std::llround(value));
}

std::string Escape(const std::string& gbk)
{
    // GBK's second bytes are 0x40 and above, so these bytes are always
    // characters of their own.
    std::string out;
    // Replaces the characters that are special in HTML text and attribute values, so task and file
    // names show as text inside the markup.
    for (char c : gbk) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string CsvField(const std::string& gbk)
{
    // Quotes a field only when it holds a comma, quote or line break; inner quotes are doubled, so
    // a"b becomes "a""b".
    if (gbk.find_first_of(",\"\r\n") == std::string::npos)
        return gbk;
    std::string out = "\"";
    for (char c : gbk) {
        out += c;
        if (c == '"')
            out += '"';
    }
    return out + "\"";
}

std::string ResultText(const Grade& grade)
{
    // A grade with a problem reads "无法检查" whatever its passed flag says.
    if (!grade.problem.empty())
        return Gbk("无法检查");
    return Gbk(grade.passed ? "通过" : "不通过");
}

bool RunPassed(const RunResult& run)
{
    // A run passes when it did not fail and met every goal; with no goals it passes unless it
    // failed.
    if (run.failed)
        return false;
    for (bool met : run.goalsMet) {
        if (!met)
            return false;
    }
    return true;
}

std::string Grey(int grey)
{
    char text[8];
    // The same grey level goes on all three channels as two hex digits each: 128 gives "#808080".
    std::snprintf(text, sizeof text, "#%02x%02x%02x", grey, grey, grey);
    return text;
}

// The arena's drawing in arena millimetres, y up (the caller flips it).
std::string ArenaShapes(const sim::Arena& arena)
{
    // Shapes are drawn in this order, later ones painting over earlier: floor, floor marks,
    // obstacles, walls, then the border.
    std::string svg = "<rect x=\"0\" y=\"0\" width=\"" + Mm(arena.width) + "\" height=\"" + Mm(arena.height) +
                      "\" fill=\"" + Grey(arena.floorGrey) + "\"/>\n";
    for (const sim::FloorMark& mark : arena.marks) {
        if (mark.shape == sim::FloorMark::Shape::kLine) {
            svg += "<polyline fill=\"none\" stroke-linecap=\"round\" stroke-linejoin=\"round\" stroke=\"" +
                   Grey(mark.grey) + "\" stroke-width=\"" + Mm(mark.width) + "\" points=\"";
            for (size_t i = 0; i < mark.points.size(); ++i)
                svg += (i ? " " : "") + Mm(mark.points[i].x) + "," + Mm(mark.points[i].y);
            svg += "\"/>\n";
        } else if (mark.shape == sim::FloorMark::Shape::kRect) {
            // A rectangle mark spans from its first point to its second, its width and height
            // being their differences.
            const sim::Vec2 a = mark.points[0];
            const sim::Vec2 b = mark.points[1];
            svg += "<rect x=\"" + Mm(a.x) + "\" y=\"" + Mm(a.y) + "\" width=\"" + Mm(b.x - a.x) + "\" height=\"" +
                   Mm(b.y - a.y) + "\" fill=\"" + Grey(mark.grey) + "\"/>\n";
        } else {
            // Any other mark shape is drawn as a circle around its first point.
            svg += "<circle cx=\"" + Mm(mark.points[0].x) + "\" cy=\"" + Mm(mark.points[0].y) + "\" r=\"" +
                   Mm(mark.radius) + "\" fill=\"" + Grey(mark.grey) + "\"/>\n";
        }
    }
    for (const sim::Obstacle& box : arena.obstacles) {
        svg += "<rect x=\"" + Mm(box.min.x) + "\" y=\"" + Mm(box.min.y) + "\" width=\"" + Mm(box.max.x - box.min.x) +
               "\" height=\"" + Mm(box.max.y - box.min.y) +
               "\" fill=\"#8b6b4a\" stroke=\"#333\" stroke-width=\"4\"/>\n";
    }
    for (const sim::Wall& wall : arena.walls) {
        svg += "<line x1=\"" + Mm(wall.a.x) + "\" y1=\"" + Mm(wall.a.y) + "\" x2=\"" + Mm(wall.b.x) + "\" y2=\"" +
               Mm(wall.b.y) + "\" stroke=\"#333\" stroke-linecap=\"square\" stroke-width=\"" + Mm(wall.thickness) +
               "\"/>\n";
    }
    // The border goes last with a 20 mm stroke centred on the arena edge, so half of it lies
    // outside the arena, inside the viewBox margin.
    svg += "<rect x=\"0\" y=\"0\" width=\"" + Mm(arena.width) + "\" height=\"" + Mm(arena.height) +
           "\" fill=\"none\" stroke=\"#333\" stroke-width=\"20\"/>\n";
    return svg;
}

std::string RegionShapes(const std::vector<Region>& regions)
{
    std::string svg;
    for (const Region& region : regions) {
        const std::string style = "fill=\"#2a7de1\" fill-opacity=\"0.15\" stroke=\"#2a7de1\" stroke-width=\"8\" "
                                  "stroke-dasharray=\"30,20\"";
        // A rectangular region spans min to max; a round one uses min as its centre.
        if (region.shape == Region::Shape::kRect) {
            svg += "<rect x=\"" + Mm(region.min.x) + "\" y=\"" + Mm(region.min.y) + "\" width=\"" +
                   Mm(region.max.x - region.min.x) + "\" height=\"" + Mm(region.max.y - region.min.y) + "\" " + style +
                   "/>\n";
        } else {
            svg += "<circle cx=\"" + Mm(region.min.x) + "\" cy=\"" + Mm(region.min.y) + "\" r=\"" + Mm(region.radius) +
                   "\" " + style + "/>\n";
        }
    }
    return svg;
}

// Region names, written outside the flipped group so the text stands upright.
std::string RegionNames(const std::vector<Region>& regions, double height)
{
    std::string svg;
    for (const Region& region : regions) {
        // A rectangle's name sits 20 mm inside its top-left corner; a circle's sits up and left of
        // the centre by 0.7 of the radius, about on the circle itself.
        const sim::Vec2 at = region.shape == Region::Shape::kRect
                                 ? sim::Vec2{region.min.x + 20, region.max.y - 20}
                                 : sim::Vec2{region.min.x - region.radius * 0.7, region.min.y + region.radius * 0.7};
        // The y is flipped by hand and moved down by the 70 mm font size so the text's top sits
        // near the anchor: for an arena 2000 high and a rectangle with max.y 1500, y is 2000 -
        // 1480 + 70 = 590.
        svg += "<text x=\"" + Mm(at.x) + "\" y=\"" + Mm(height - at.y + 70) + "\" font-size=\"70\" fill=\"#1a5db1\">" +
               Escape(region.name) + "</text>\n";
    }
    return svg;
}

std::string PathShapes(const sim::Arena& arena, const std::vector<sim::Vec2>& path)
{
    std::string svg;
    const sim::Pose& start = arena.start;
    const double heading = sim::DegToRad(start.headingDeg);
    // The start is marked in green as a body-sized circle with a radius line pointing along the
    // start heading.
    svg += "<circle cx=\"" + Mm(start.x) + "\" cy=\"" + Mm(start.y) + "\" r=\"" + Mm(sim::kBodyRadiusMm) +
           "\" fill=\"none\" stroke=\"#0a0\" stroke-width=\"8\"/>\n";
    svg += "<line x1=\"" + Mm(start.x) + "\" y1=\"" + Mm(start.y) + "\" x2=\"" +
           Mm(start.x + sim::kBodyRadiusMm * std::cos(heading)) + "\" y2=\"" +
           Mm(start.y + sim::kBodyRadiusMm * std::sin(heading)) + "\" stroke=\"#0a0\" stroke-width=\"8\"/>\n";
    // With no path only the start marker is drawn.
    if (path.empty())
        return svg;
    svg += "<polyline fill=\"none\" stroke=\"#d22\" stroke-width=\"12\" stroke-linejoin=\"round\" points=\"";
    for (size_t i = 0; i < path.size(); ++i)
        svg += (i ? " " : "") + Mm(path[i].x) + "," + Mm(path[i].y);
    svg += "\"/>\n";
    // The last path point gets a translucent body-sized circle, showing where the robot ended.
    const sim::Vec2 end = path.back();
    svg += "<circle cx=\"" + Mm(end.x) + "\" cy=\"" + Mm(end.y) + "\" r=\"" + Mm(sim::kBodyRadiusMm) +
           "\" fill=\"#d22\" fill-opacity=\"0.3\" stroke=\"#d22\" stroke-width=\"8\"/>\n";
    return svg;
}

std::string SvgOpen(const sim::Arena& arena, int widthPx)
{
    // The pixel height keeps the arena's aspect: 480 px wide for a 2400 by 1200 arena gives 240
    // px.
    const double heightPx = widthPx * arena.height / arena.width;
    // The viewBox adds 20 mm on every side so the border's outer half is not clipped.
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + std::to_string(widthPx) + "\" height=\"" +
           Mm(heightPx) + "\" viewBox=\"-20 -20 " + Mm(arena.width + 40) + " " + Mm(arena.height + 40) + "\">\n";
}

std::string Flipped(const sim::Arena& arena, const std::string& shapes)
{
    // Mapping y to height - y turns the arena's y-up coordinates into SVG's y-down ones.
    return "<g transform=\"translate(0," + Mm(arena.height) + ") scale(1,-1)\">\n" + shapes + "</g>\n";
}

} // namespace

std::string MarkText(bool met)
{
    return Gbk(met ? "√" : "×");
}

std::string EndText(const RunResult& run)
{
    // Seconds with one decimal, cut off rather than rounded: endUs 2345678 gives "2.3秒".
    const std::string at =
        std::to_string(run.endUs / 1000 / 1000) + "." + std::to_string(run.endUs / 1000 % 1000 / 100) + Gbk("秒");
    if (run.endReason == "fail")
        return at + Gbk("时失败: ") + run.failText;
    if (run.endReason == "error")
        return run.failed ? Gbk("程序有错误: ") + run.failText : at + Gbk("时出错: ") + run.errorMessage;
    if (run.endReason == "time")
        return at + Gbk("时到了时间限制");
    // Any other end reason counts as running to the end.
    return at + Gbk("时运行到结束");
}

std::string GradeLine(const std::string& label, const Grade& grade)
{
    if (!grade.problem.empty()) {
        // One line per file, however many lines the reason has.
        std::string problem = grade.problem;
        // Line breaks in the problem become spaces.
        for (char& c : problem)
            c = c == '\n' || c == '\r' ? ' ' : c;
        return label + Gbk(": 无法检查: ") + problem;
    }
    return label + ": " + std::to_string(grade.points) + "/" + std::to_string(grade.maxPoints) + Gbk("分 ") +
           ResultText(grade);
}

std::string CsvReport(const Task& task, const std::vector<std::string>& labels, const std::vector<Grade>& grades)
{
    // The header's columns match each row's cells one for one: four fixed columns, one per goal,
    // rule and setup, then the note.
    std::string csv = Gbk("文件,得分,满分,结果");
    for (const Condition& goal : task.goals)
        csv += "," + CsvField(goal.text);
    for (const Rule& rule : task.rules)
        csv += "," + CsvField(rule.text);
    for (const Setup& setup : task.setups)
        csv += "," + CsvField(Gbk("运行: ") + setup.name);
    // Lines end with CR LF.
    csv += Gbk(",说明\r\n");
    for (size_t f = 0; f < grades.size(); ++f) {
        const Grade& grade = grades[f];
        csv += CsvField(labels[f]) + "," + std::to_string(grade.points) + "," + std::to_string(grade.maxPoints) + "," +
               ResultText(grade);
        for (bool met : grade.goalsMet)
            csv += "," + MarkText(met);
        for (const RuleResult& rule : grade.rules)
            csv += "," + MarkText(rule.met);
        // A grade with fewer runs than setups, such as an unreadable file's, shows × for the
        // missing ones.
        for (size_t s = 0; s < task.setups.size(); ++s)
            csv += "," + (s < grade.runs.size() ? MarkText(RunPassed(grade.runs[s])) : MarkText(false));
        // The note is the file's problem, else the first failed run's setup name and end text.
        std::string note = grade.problem;
        for (const RunResult& run : grade.runs) {
            if (run.failed && note.empty())
                note = task.setups[run.setup].name + ": " + EndText(run);
        }
        // One line per file, so that any spreadsheet reads the table.
        for (char& c : note)
            c = c == '\n' || c == '\r' ? ' ' : c;
        csv += "," + CsvField(note) + "\r\n";
    }
    return csv;
}

std::string SetupSvg(const Task& task, size_t setup, const std::vector<sim::Vec2>& path)
{
    const Setup& own = task.setups[setup];
    const sim::Arena& arena = own.arena;
    // The picture is 480 pixels wide; arena, regions and path share the flipped group, and the
    // names follow it.
    return SvgOpen(arena, 480) +
           Flipped(arena, ArenaShapes(arena) + RegionShapes(own.regions) + PathShapes(arena, path)) +
           RegionNames(own.regions, arena.height) + "</svg>\n";
}

std::string HtmlReport(const Task& task, const std::vector<std::string>& labels, const std::vector<Grade>& grades)
{
    std::string html = "<!DOCTYPE html>\n<html lang=\"zh-CN\">\n<head>\n<meta charset=\"GBK\">\n<title>" +
                       Escape(task.title) + Gbk(" - 成绩") +
                       "</title>\n<style>\n"
                       "body{font-family:sans-serif;margin:1.5em;color:#222}\n"
                       "table{border-collapse:collapse;margin:1em 0}\n"
                       "th,td{border:1px solid #bbb;padding:.3em .6em;text-align:center;vertical-align:top}\n"
                       "th{background:#eef}\ntd.name{text-align:left}\n"
                       ".yes{color:#080;font-weight:bold}\n.no{color:#c00;font-weight:bold}\n"
                       ".runs{display:flex;flex-wrap:wrap;gap:1em}\n.run{border:1px solid #ccc;padding:.5em}\n"
                       ".run p{margin:.2em 0;max-width:480px}\n"
                       "</style>\n</head>\n<body>\n";
    html += "<h1>" + Escape(task.title) + "</h1>\n";
    if (!task.description.empty()) {
        html += "<p>";
        // After escaping, line breaks in the description become <br> so the page keeps its lines.
        for (char c : Escape(task.description))
            html += c == '\n' ? std::string("<br>\n") : std::string(1, c);
        html += "</p>\n";
    }
    // The time limit is shown in whole seconds, rounded down.
    html += "<p>" + Gbk("满分") + std::to_string(task.MaxPoints()) + Gbk("分, 及格") + std::to_string(task.passMark) +
            Gbk("分; 每个程序在") + std::to_string(task.setups.size()) + Gbk("种情况下运行, 时间限制") +
            std::to_string(task.limitUs / 1000000) + Gbk("秒。目标要在每次运行里都做到才得分。") + "</p>\n";
    auto mark = [](bool met) {
        return std::string("<td class=\"") + (met ? "yes" : "no") + "\">" + MarkText(met) + "</td>";
    };

    html += "<table>\n<tr><th>" + Gbk("文件") + "</th><th>" + Gbk("得分") + "</th><th>" + Gbk("结果") + "</th>";
    for (const Condition& goal : task.goals)
        html += "<th>" + Escape(goal.text) + "<br>(" +
                (goal.must ? Gbk("必须") : std::to_string(goal.points) + Gbk("分")) + ")</th>";
    for (const Rule& rule : task.rules)
        html += "<th>" + Escape(rule.text) + "<br>(" +
                (rule.must ? Gbk("必须") : std::to_string(rule.points) + Gbk("分")) + ")</th>";
    for (const Setup& setup : task.setups)
        html += "<th>" + Gbk("运行: ") + Escape(setup.name) + "</th>";
    html += "</tr>\n";
    for (size_t f = 0; f < grades.size(); ++f) {
        const Grade& grade = grades[f];
        // Each file name links to its detail section below through the id "f" followed by the
        // file's index.
        html += "<tr><td class=\"name\"><a href=\"#f" + std::to_string(f) + "\">" + Escape(labels[f]) +
                "</a></td><td>" + std::to_string(grade.points) + "/" + std::to_string(grade.maxPoints) + "</td>";
        html += std::string("<td class=\"") + (grade.passed ? "yes" : "no") + "\">" + ResultText(grade) + "</td>";
        // A file that could not be graded gets one cell spanning all goal, rule and run columns,
        // holding the reason.
        if (!grade.problem.empty()) {
            const size_t span = task.goals.size() + task.rules.size() + task.setups.size();
            html +=
                "<td colspan=\"" + std::to_string(span) + "\" class=\"name\">" + Escape(grade.problem) + "</td></tr>\n";
            continue;
        }
        for (bool met : grade.goalsMet)
            html += mark(met);
        for (const RuleResult& rule : grade.rules)
            html += mark(rule.met);
        for (const RunResult& run : grade.runs)
            html += mark(RunPassed(run));
        html += "</tr>\n";
    }
    html += "</table>\n";

    for (size_t f = 0; f < grades.size(); ++f) {
        const Grade& grade = grades[f];
        html += "<h2 id=\"f" + std::to_string(f) + "\">" + Escape(labels[f]) + ": " + std::to_string(grade.points) +
                "/" + std::to_string(grade.maxPoints) + Gbk("分 ") + ResultText(grade) + "</h2>\n";
        if (!grade.problem.empty()) {
            html += "<p>" + Escape(grade.problem) + "</p>\n";
            continue;
        }
        // Only unmet rules are listed, each with its detail.
        for (size_t r = 0; r < task.rules.size(); ++r) {
            if (!grade.rules[r].met)
                html += "<p class=\"no\">" + MarkText(false) + " " + Escape(task.rules[r].text) + ": " +
                        Escape(grade.rules[r].detail) + "</p>\n";
        }
        html += "<div class=\"runs\">\n";
        for (const RunResult& run : grade.runs) {
            html += "<div class=\"run\">\n<p><b>" + Escape(task.setups[run.setup].name) +
                    "</b>: " + Escape(EndText(run)) + "</p>\n";
            // Goals are listed for a run only when that run did not fail.
            if (!run.failed) {
                for (size_t g = 0; g < task.goals.size(); ++g)
                    html += std::string("<p class=\"") + (run.goalsMet[g] ? "yes" : "no") + "\">" +
                            MarkText(run.goalsMet[g]) + " " + Escape(task.goals[g].text) + "</p>\n";
            }
            // Each run's card ends with its arena picture and the path the robot took.
            html += SetupSvg(task, run.setup, run.path) + "</div>\n";
        }
        html += "</div>\n";
    }
    html += "</body>\n</html>\n";
    return html;
}

} // namespace talvex::task
