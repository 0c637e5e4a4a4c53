// check: the program checker for a teacher's folder of pupils' files. Projects
// are generated first, exactly as the editor's generate command would; any
// other file is taken as program text.

#include "commands.h"

#include "codegen/generator.h"
#include "codegen/programtext.h"
#include "lang/program.h"
#include "project/filebytes.h"
#include "project/loader.h"
#include "project/projectfile.h"
#include "text/gbk.h"

#include <QFileInfo>

namespace talvex::cli {

namespace {

// Prints one finding on stdout, formatted by FindingLine.
void PrintFinding(const QString& file, int line, int column, lang::Severity severity, const std::string& gbkMessage)
{
    WriteOut(FindingLine(file, line, column, severity, gbkMessage));
}

// The program text of a file; false after reporting why there is none.
bool ProgramTextOf(const QString& file, std::string& text)
{
    // The suffix test ignores case, so "A.LCC" is read as a project. Anything else, including a
    // file with no suffix, is read as raw program text.
    if (QFileInfo(file).suffix().compare(QLatin1String("lcc"), Qt::CaseInsensitive) != 0) {
        Result<std::string> bytes = ReadWholeFile(file);
        if (!bytes) {
            PrintFinding(file, 1, 1, lang::Severity::Error, bytes.Message());
            return false;
        }
        text = std::move(*bytes);
        return true;
    }
    const Result<XmlElement> document = ReadProjectFile(file);
    if (!document) {
        PrintFinding(file, 1, 1, lang::Severity::Error, document.Message());
        return false;
    }
    // A foreign root element is only a warning; generation still goes ahead.
    if (document->name != "TALVEX")
        PrintFinding(file, 1, 1, lang::Severity::Warning,
                     Gbk("这不是本编辑器的项目文件：根元素是“") + document->name + Gbk("”，不是“TALVEX”"));
    std::vector<BlockRecord> records;
    const std::vector<ProjectBlock> blocks = ProjectBlocks(*document);
    for (const ProjectBlock& block : blocks)
        records.push_back({block.data, block.node});
    std::vector<std::string> lines;
    if (const Status generated = GenerateProgram(records, lines); !generated) {
        PrintFinding(file, 1, 1, lang::Severity::Error, generated.Message());
        return false;
    }
    text = JoinProgramLines(lines);
    return true;
}

} // namespace

// Every argument is checked before any file is read, so a "-x" anywhere gives the usage error and
// nothing else is printed.
int RunCheckCommand(const QStringList& args)
{
    if (args.isEmpty())
        return UsageError();
    for (const QString& file : args) {
        if (file.isEmpty() || file.startsWith(QLatin1Char('-')))
            return UsageError();
    }
    bool anyError = false;
    for (const QString& file : args) {
        std::string text;
        // A file that cannot be read or generated counts as an error, but the remaining files are
        // still checked.
        if (!ProgramTextOf(file, text)) {
            anyError = true;
            continue;
        }
        const lang::Program program = lang::ParseProgram(text);
        for (const lang::Finding& finding : program.findings)
            PrintFinding(file, finding.line, finding.column, finding.severity, finding.message);
        // Warnings alone do not change the exit status.
        anyError = anyError || program.ErrorCount() > 0;
    }
    return anyError ? kExitFailed : kExitOk;
}

} // namespace talvex::cli
