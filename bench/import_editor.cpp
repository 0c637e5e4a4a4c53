// "文本转流程图" on a 10,000-line program (goals: under 100 ms from the text
// to the Document's new column, under 300 ms until the canvas widget has
// repainted its visible part).

#include "app/canvasview.h"
#include "catalog/catalog.h"
#include "catalog/ctrlnode.h"
#include "codegen/generator.h"
#include "import/importer.h"
#include "project/document.h"

#include <QApplication>
#include <QEvent>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace talvex {
namespace {

constexpr size_t kLines = 10000;

std::string Node(int32_t code, const std::vector<std::pair<const char*, std::string>>& params)
{
    CtrlNode node = NewCtrlNode(code - kBlockKindBase);
    for (const auto& [name, value] : params)
        AddTextParam(node, name, value);
    return FormatCtrlNode(node);
}

// One pupil's stretch of program, again and again: a counted loop around
// driving and a sensor read, an if chain with a spoken phrase, an expression.
std::string TenThousandLineProgram()
{
    const std::vector<std::pair<int32_t, std::string>> stretch = {
        {bkLoopBegin, Node(bkLoopBegin, {{"times", "3"}})},
        {bkZhiXing, Node(bkZhiXing, {{"mode", "2"}, {"wait", "20"}})},
        {bkAIN, Node(bkAIN, {{"var", "1"}, {"index", "2"}})},
        {bkLoopEnd, Node(bkLoopEnd, {})},
        {bkIfBegin, Node(bkIfBegin, {{"condition", EscapeValueText("b>500")}})},
        {bkVOICEX, Node(bkVOICEX, {{"index", "1"}})},
        {bkIfElse, Node(bkIfElse, {})},
        {bkBiaoDaShi, Node(bkBiaoDaShi, {{"command", EscapeValueText("a=a+1")}})},
        {bkIfEnd, Node(bkIfEnd, {})},
        {bkQiDongDJ, Node(bkQiDongDJ, {{"motorL", "100"}, {"motorR", "-100"}})},
        {bkYanShi, Node(bkYanShi, {{"wait", "150"}})},
    };
    std::vector<BlockRecord> records;
    for (const auto& [code, node] : stretch)
        records.push_back({{code, node}});
    std::vector<std::string> lines;
    if (!GenerateProgram(records, lines))
        return {};
    const size_t frame = 3; // qzrobot, start, end
    const size_t perStretch = lines.size() - frame;
    const size_t stretches = (kLines - frame + perStretch - 1) / perStretch;
    records.clear();
    for (size_t i = 0; i < stretches; ++i)
        for (const auto& [code, node] : stretch)
            records.push_back({{code, node}});
    if (!GenerateProgram(records, lines))
        return {};
    std::string text;
    for (const std::string& line : lines)
        text += line + "\r\n";
    return text;
}

// Counts the paintings of a widget.
class PaintCounter : public QObject {
  public:
    int paints = 0;

  protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

struct Fixture {
    Document document;
    TdxFlowChart view{document.Canvas(), document};
    std::string program = TenThousandLineProgram();
    PaintCounter counter;

    Fixture()
    {
        document.NewFlowchart();
        view.resize(282, 426);
        view.viewport()->installEventFilter(&counter);
        view.show();
        QCoreApplication::processEvents();
    }

    void Import()
    {
        const ProgramImport imported = ImportProgram(program);
        std::vector<BlockData> blocks;
        blocks.reserve(imported.blocks.size());
        for (const BlockData& block : imported.blocks)
            blocks.push_back({block.kindCode, block.nodeText});
        document.ReplaceFlowchart(blocks, {});
    }

    // Back to the empty column, outside the timing.
    void Reset(benchmark::State& state)
    {
        state.PauseTiming();
        document.Undo();
        document.ClearHistory();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
};

void Report(benchmark::State& state, Fixture& f)
{
    state.counters["lines"] = static_cast<double>(std::count(f.program.begin(), f.program.end(), '\n'));
    state.counters["blocks"] = static_cast<double>(f.document.Flows().BlockObjects().size());
    if (f.document.Flows().BlockObjects().empty())
        state.SkipWithError("the program was not imported");
}

void BM_ImportIntoDocument(benchmark::State& state)
{
    Fixture f;
    for (auto _ : state) {
        f.Import();
        state.PauseTiming();
        Report(state, f);
        state.ResumeTiming();
        f.Reset(state);
    }
}
BENCHMARK(BM_ImportIntoDocument)->Unit(benchmark::kMillisecond);

void BM_ImportAndRepaintCanvas(benchmark::State& state)
{
    Fixture f;
    for (auto _ : state) {
        const int paintsBefore = f.counter.paints;
        f.Import();
        // The scroll ranges follow and the visible part is painted on the
        // event loop's next turn, as in the window.
        QCoreApplication::processEvents();
        state.PauseTiming();
        Report(state, f);
        if (f.counter.paints == paintsBefore)
            state.SkipWithError("the canvas did not repaint");
        state.ResumeTiming();
        f.Reset(state);
    }
}
BENCHMARK(BM_ImportAndRepaintCanvas)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace talvex
