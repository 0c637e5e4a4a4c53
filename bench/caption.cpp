// One expression block whose command is a single unbroken word of N
// characters (goal: 1 MB opens and exports to PNG in under a second). The
// caption is laid out only as far as it can show in its panel, so the time
// grows with N no faster than reading the file does.

#include "app/canvasview.h"
#include "catalog/catalog.h"
#include "catalog/ctrlnode.h"
#include "diagram/flowlist.h"
#include "project/loader.h"
#include "project/projectfile.h"
#include "render/flowchartexport.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <stdexcept>
#include <string>

namespace talvex {
namespace {

struct Fixture {
    explicit Fixture(int64_t characters)
    {
        flowchart.BuildNewFlowchart();
        flowchart.AppendBlock(bkBiaoDaShi - kBlockKindBase);
        CtrlNode node = NewCtrlNode(bkBiaoDaShi - kBlockKindBase);
        AddTextParam(node, "command", std::string(static_cast<size_t>(characters), 'a'));
        flowchart.SetNodeText(flowchart.LastAppendedObject, FormatCtrlNode(node));
        flowchart.RelayoutFlowchart();
        XmlElement document;
        if (!BuildProjectDocument(flowchart, document) || !WriteProjectFile(document, project))
            throw std::runtime_error("cannot write the project");
        // Captions as Open makes them.
        RebuildFlowchart(flowchart, document, {});
    }

    QTemporaryDir dir;
    const QString project = dir.filePath(QStringLiteral("long.lcc"));
    CanvasModel canvas;
    FlowList flowchart{canvas};
};

// Open: read and rebuild the flowchart, then paint the canvas as the window
// shows it after opening, once at 100% and once zoomed.
void BM_OpenLongCaption(benchmark::State& state)
{
    Fixture f(state.range(0));
    CanvasModel canvas;
    FlowList opened(canvas);
    TdxFlowChart view(canvas);
    view.resize(282, 400);
    QImage screen(282 * 3, 400 * 3, QImage::Format_RGB32);
    for (auto _ : state) {
        const Result<XmlElement> document = ReadProjectFile(f.project);
        if (!document) {
            state.SkipWithError("cannot read the project");
            break;
        }
        RebuildFlowchart(opened, *document, {});
        for (int zoom : {100, 300}) {
            view.SetZoom(zoom);
            QPainter painter(&screen);
            painter.scale(zoom / 100.0, zoom / 100.0);
            view.PaintCanvas(painter, QRect(0, 0, 282, 400));
        }
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_OpenLongCaption)
    ->Arg(64 << 10)
    ->Arg(256 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

void BM_ExportLongCaptionToPng(benchmark::State& state)
{
    Fixture f(state.range(0));
    const QString file = f.dir.filePath(QStringLiteral("long.png"));
    for (auto _ : state) {
        if (!ExportFlowchart(f.canvas, file, QStringLiteral("long.lcc"))) {
            state.SkipWithError("export failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ExportLongCaptionToPng)
    ->Arg(64 << 10)
    ->Arg(256 << 10)
    ->Arg(1 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
} // namespace talvex
