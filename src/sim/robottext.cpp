#include "sim/robottext.h"

#include "lang/syntax.h"
#include "text/gbk.h"
#include "text/robotline.h"

#include <QStringList>

#include <algorithm>

namespace talvex::sim {

namespace {

// The bytes a consumer makes of the view's text (its line break written as
// `lineBreak`), and for each byte the view line it came from.
struct TrackedText {
    std::string bytes;
    std::vector<int> viewLineOfByte;
};

TrackedText Track(const std::vector<std::string>& lines, std::string_view lineBreak, bool breakAfterLast)
{
    TrackedText out;
    for (size_t i = 0; i < lines.size(); ++i) {
        std::string piece = lines[i];
        if (i + 1 < lines.size() || breakAfterLast)
            piece += lineBreak;
        out.bytes += piece;
        out.viewLineOfByte.insert(out.viewLineOfByte.end(), piece.size(), static_cast<int>(i) + 1);
    }
    return out;
}

// The view's text as the lines between its breaks "\n" (GBK); the part after
// the last break is a line too, even when empty (it ends no line).
TrackedText Track(const QString& viewText, std::string_view lineBreak)
{
    std::vector<std::string> lines;
    for (const QString& part : viewText.split(QLatin1Char('\n')))
        lines.push_back(ToGbk(part));
    return Track(lines, lineBreak, false);
}

// Every line of the text as lang::SplitLines counts it, with the number
// `lineOf` gives its first byte (or its break, for an empty line).
template <typename LineOf> RobotText Clean(std::string_view bytes, LineOf lineOf)
{
    RobotText out;
    for (const std::string_view line : lang::SplitLines(bytes)) {
        const std::string_view code = RobotLine(line);
        if (code.empty())
            continue;
        out.text.append(code.data(), code.size());
        out.text += "\r\n";
        out.sourceLines.push_back(lineOf(static_cast<size_t>(line.data() - bytes.data())));
    }
    return out;
}

} // namespace

RobotText CleanViewText(const QString& viewText)
{
    const TrackedText tracked = Track(viewText, "\r\n");
    return Clean(tracked.bytes, [&tracked](size_t offset) { return tracked.viewLineOfByte[offset]; });
}

RobotText CleanUserLines(const std::vector<std::string>& lines)
{
    const TrackedText tracked = Track(lines, "\r\n", true);
    return Clean(tracked.bytes, [&tracked](size_t offset) { return tracked.viewLineOfByte[offset]; });
}

RobotText CleanProgramText(std::string_view bytes)
{
    std::vector<size_t> lineStarts;
    for (const std::string_view line : lang::SplitLines(bytes))
        lineStarts.push_back(static_cast<size_t>(line.data() - bytes.data()));
    return Clean(bytes, [&lineStarts](size_t offset) {
        return static_cast<int>(std::lower_bound(lineStarts.begin(), lineStarts.end(), offset) - lineStarts.begin()) +
               1;
    });
}

std::vector<int> ViewLinesOfCheckedLines(const QString& viewText)
{
    // The checker reads ToGbk(viewText): the view's breaks stay "\n".
    const TrackedText tracked = Track(viewText, "\n");
    std::vector<int> lineOf;
    for (const std::string_view line : lang::SplitLines(tracked.bytes))
        lineOf.push_back(tracked.viewLineOfByte[static_cast<size_t>(line.data() - tracked.bytes.data())]);
    return lineOf;
}

void RenumberLines(lang::Program& program, const std::vector<int>& lineOf)
{
    auto map = [&lineOf](int& line) {
        if (line >= 1 && static_cast<size_t>(line) <= lineOf.size())
            line = lineOf[static_cast<size_t>(line - 1)];
    };
    for (lang::Statement& statement : program.statements) {
        map(statement.line);
        for (lang::Branch& branch : statement.branches) {
            map(branch.headLine);
            map(branch.openLine);
            map(branch.closeLine);
        }
    }
    for (lang::Expr& expr : program.exprs)
        map(expr.line);
    for (lang::Finding& finding : program.findings)
        map(finding.line);
}

} // namespace talvex::sim
