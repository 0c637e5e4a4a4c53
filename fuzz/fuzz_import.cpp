// The import must take any bytes. What it accepts gives node texts that read
// back, and its flowchart is a fixed point: the generated text imports to the
// very same blocks and generates the very same text.
#include "catalog/catalog.h"
#include "catalog/ctrlnode.h"
#include "codegen/generator.h"
#include "codegen/programtext.h"
#include "import/importer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

void Require(bool condition)
{
    if (!condition)
        __builtin_trap();
}

std::string Generate(const std::vector<talvex::BlockData>& blocks)
{
    std::vector<talvex::BlockRecord> records;
    for (const talvex::BlockData& block : blocks)
        records.push_back({block});
    std::vector<std::string> lines;
    Require(static_cast<bool>(talvex::GenerateProgram(records, lines)));
    return talvex::JoinProgramLines(lines);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace talvex;
    const ProgramImport first = ImportProgram(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!first.Ok()) {
        Require(first.blocks.empty() && !RefusalMessage(first.refusals).empty());
        return 0;
    }
    for (const BlockData& block : first.blocks) {
        const BlockInfo* kind = FindBlockKind(block.kindCode);
        Require(kind && kind->isBlock);
        Require(static_cast<bool>(ParseCtrlNode(block.nodeText)));
    }
    const std::string text = Generate(first.blocks);
    const ProgramImport second = ImportProgram(text);
    Require(second.Ok() && second.blocks.size() == first.blocks.size());
    for (size_t i = 0; i < first.blocks.size(); ++i) {
        Require(second.blocks[i].kindCode == first.blocks[i].kindCode);
        Require(second.blocks[i].nodeText == first.blocks[i].nodeText);
    }
    Require(Generate(second.blocks) == text);
    return 0;
}
