// import: a program text file back into the project the editor would save
// after "文本转流程图" on that text. The blocks go straight from the importer
// to the project writer, without a diagram, as gen and fmt do.

#include "commands.h"

#include "import/importer.h"
#include "lang/program.h"
#include "project/filebytes.h"

#include <cstdio>

namespace talvex::cli {

int RunImportCommand(const QStringList& args)
{
    if (args.size() != 1 || args.at(0).isEmpty() || args.at(0).startsWith(QLatin1Char('-')))
        return UsageError();
    const QString& file = args.at(0);
    const Result<std::string> text = ReadWholeFile(file);
    if (!text) {
        WriteError(text.Message());
        return kExitFailed;
    }
    const ProgramImport imported = ImportProgram(*text);
    if (!imported.Ok()) {
        for (const lang::Finding& refusal : imported.refusals) {
            const std::string line = FindingLine(file, refusal.line, refusal.column, refusal.severity, refusal.message);
            std::fwrite(line.data(), 1, line.size(), stderr);
        }
        return kExitFailed;
    }
    std::vector<std::string_view> nodeTexts;
    nodeTexts.reserve(imported.blocks.size());
    for (const BlockData& block : imported.blocks)
        nodeTexts.push_back(block.nodeText);
    return WriteProjectOf(nodeTexts);
}

} // namespace talvex::cli
