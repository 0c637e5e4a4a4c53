// talvexc grade: a whole class's projects and program texts against a task,
// every file in the task's arena and its hidden variants, on all cores.

#include "commands.h"

#include "project/filebytes.h"
#include "task/taskfile.h"
#include "task/taskgrade.h"
#include "task/taskreport.h"
#include "text/gbk.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <algorithm>

namespace talvex::cli {

namespace {

// jobs stays 0 when --jobs is not given, and it is passed on to GradeFiles as it is.
struct GradeArguments {
    QString task;
    QStringList inputs;
    QString csv;
    QString html;
    unsigned jobs = 0;
};

// Empty when the arguments are good; a lone "?" for wrong usage.
std::string ParseGradeArguments(const QStringList& args, GradeArguments& out)
{
    // The first bare argument is the task and every later one is an input. An option with no
    // argument after it, or an unknown "--x", gives "?". Only "--" marks an option, so a
    // single-dash "-x" is taken as a file.
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        const bool hasValue = i + 1 < args.size();
        if (arg == QLatin1String("--csv") && hasValue) {
            out.csv = args.at(++i);
        } else if (arg == QLatin1String("--html") && hasValue) {
            out.html = args.at(++i);
        } else if (arg == QLatin1String("--jobs") && hasValue) {
            bool ok = false;
            const QString& value = args.at(++i);
            // toUInt fails on text that is not an unsigned number, and the range check refuses 0
            // and anything above 256, each with its own message.
            const uint jobs = value.toUInt(&ok);
            if (!ok || jobs < 1 || jobs > 256)
                return Gbk(u8"选项 --jobs 的值“") + ToGbk(value) + Gbk(u8"”无效：须是1到256的整数");
            out.jobs = jobs;
        } else if (!arg.isEmpty() && !arg.startsWith(QLatin1String("--"))) {
            if (out.task.isEmpty())
                out.task = arg;
            else
                out.inputs << arg;
        } else {
            return "?";
        }
    }
    return out.task.isEmpty() || out.inputs.isEmpty() ? "?" : "";
}

bool Gradable(const QFileInfo& info)
{
    // Both suffixes match in any case, but a file named qzvoc.txt, in any case, is never graded.
    const QString suffix = info.suffix().toLower();
    return (suffix == QLatin1String("lcc") || suffix == QLatin1String("txt")) &&
           info.fileName().compare(QLatin1String("qzvoc.txt"), Qt::CaseInsensitive) != 0;
}

// The files to grade: files as given, folders' projects and program texts
// (with their subfolders) in name order, so the table's order is the same on
// every machine. A folder without any gets a row of its own.
void CollectFiles(const QStringList& inputs, std::vector<std::string>& paths, std::vector<std::string>& labels,
                  std::vector<std::string>& emptyFolders)
{
    // paths, labels and emptyFolders grow together, one entry per report row. emptyFolders holds
    // an empty string for a file to grade, or the message for a folder that had none.
    for (const QString& input : inputs) {
        if (!QFileInfo(input).isDir()) {
            paths.push_back(input.toUtf8().toStdString());
            labels.push_back(ToGbk(input));
            emptyFolders.emplace_back();
            continue;
        }
        QStringList found;
        // Subfolders are searched too. The paths are made relative to the input before sorting, so
        // the order does not depend on where the folder lies.
        QDirIterator it(input, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (Gradable(QFileInfo(path)))
                found << QDir(input).relativeFilePath(path);
        }
        // QString's operator< compares character codes, not the locale, so "B.txt" sorts before
        // "a.txt".
        std::sort(found.begin(), found.end());
        if (found.isEmpty()) {
            paths.push_back(input.toUtf8().toStdString());
            labels.push_back(ToGbk(input));
            emptyFolders.push_back(Gbk(u8"文件夹里没有项目(.lcc)或程序文本(.txt)"));
        }
        for (const QString& relative : found) {
            const QString path = QDir(input).filePath(relative);
            paths.push_back(path.toUtf8().toStdString());
            labels.push_back(ToGbk(path));
            emptyFolders.emplace_back();
        }
    }
}

// An empty path means the report option was not given, which counts as success.
bool WriteReport(const QString& path, const std::string& bytes)
{
    if (path.isEmpty())
        return true;
    if (Status status = WriteWholeFile(path, bytes); !status) {
        WriteError(status.Message());
        return false;
    }
    return true;
}

} // namespace

int RunGradeCommand(const QStringList& args)
{
    GradeArguments arguments;
    if (const std::string bad = ParseGradeArguments(args, arguments); !bad.empty()) {
        if (bad == "?")
            return UsageError();
        WriteError(bad);
        return kExitUsage;
    }
    const std::string taskPath = task::FindTask(arguments.task.toUtf8().toStdString());
    if (taskPath.empty()) {
        WriteError(Gbk(u8"找不到任务“") + ToGbk(arguments.task) + Gbk(u8"”"));
        return kExitFailed;
    }
    const Result<task::Task> loaded = task::ReadTaskFile(taskPath);
    if (!loaded) {
        WriteError(loaded.Message());
        return kExitFailed;
    }
    const task::Task& theTask = *loaded;

    std::vector<std::string> paths;
    std::vector<std::string> labels;
    std::vector<std::string> emptyFolders;
    CollectFiles(arguments.inputs, paths, labels, emptyFolders);
    std::vector<std::string> files;
    for (size_t i = 0; i < paths.size(); ++i) {
        if (emptyFolders[i].empty())
            files.push_back(paths[i]);
    }
    // Only real files are graded, and grades come back one per file in the same order.
    std::vector<task::Grade> graded = task::GradeFiles(theTask, files, arguments.jobs);
    std::vector<task::Grade> grades;
    // next walks graded in that order while the empty-folder rows are filled in between, which
    // keeps each grade next to its label.
    size_t next = 0;
    for (size_t i = 0; i < paths.size(); ++i)
        grades.push_back(emptyFolders[i].empty() ? std::move(graded[next++])
                                                 : task::Unreadable(theTask, emptyFolders[i]));

    for (size_t i = 0; i < grades.size(); ++i)
        WriteOut(Printable(FromGbk(task::GradeLine(labels[i], grades[i]))).toUtf8().toStdString() + "\n");
    bool written = WriteReport(arguments.csv, task::CsvReport(theTask, labels, grades));
    // The HTML report is written even when the CSV failed, because the call comes before the &&.
    // The exit status reflects only the writes, not whether any file passed.
    written = WriteReport(arguments.html, task::HtmlReport(theTask, labels, grades)) && written;
    return written ? kExitOk : kExitFailed;
}

} // namespace talvex::cli
