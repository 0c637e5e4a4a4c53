// Opening a 100,000-block project in the main window, offscreen, from the
// open command until the caption shows the file (goals: under 1 s, and a peak
// resident size of the whole process under 200 MB).
//
// The peak comes from getrusage and so covers the life of the process: run
// this program on its own, as it is (its one benchmark, a few iterations).
// Before the first window it holds only the generated file's text, which is
// far below the window's figure; peak_rss_before_mb shows how far.

#include "app/documentcommands.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "catalog/catalog.h"
#include "catalog/ctrlnode.h"
#include "project/filebytes.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "sampleflowchart.h"

#include <sys/resource.h>

#include <memory>
#include <string>
#include <vector>

namespace talvex {
namespace {

constexpr int kBlocks = 100000;

double PeakRssMb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// The bytes Save writes for a flowchart of every block kind in turn with
// typical parameters, written record by record so that no diagram or whole
// document is built for it.
std::string ProjectBytes(int blocks)
{
    const std::vector<const BlockInfo*> kinds = bench::SampleKinds();
    std::string out = XmlDeclarationLine() + "<TALVEX>\r\n";
    std::string indent = "  ";
    for (int i = 0; i < blocks; ++i) {
        CtrlNode node = bench::SampleNode(*kinds[static_cast<size_t>(i) % kinds.size()], i);
        XmlElement record;
        record.name = "record";
        record.children.push_back(std::move(node));
        AppendXmlElement(out, record, indent);
    }
    out += "</TALVEX>\r\n";
    return out;
}

void BM_OpenInMainWindow(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("big.lcc"));
    if (!WriteWholeFile(file, ProjectBytes(kBlocks))) {
        state.SkipWithError("the project could not be written");
        return;
    }
    const QString fileName = QFileInfo(file).fileName();
    state.counters["peak_rss_before_mb"] = PeakRssMb();
    size_t blocks = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto form = std::make_unique<TForm1>();
        StartEditor(*form, QString());
        QCoreApplication::processEvents();
        state.ResumeTiming();

        form->Documents().OpenNamedFile(file);
        QElapsedTimer waited;
        waited.start();
        do
            QCoreApplication::processEvents();
        while (!form->windowTitle().endsWith(fileName) && waited.elapsed() < 60000);

        state.PauseTiming();
        blocks = form->Flows().BlockObjects().size();
        form.reset();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    if (blocks != kBlocks)
        state.SkipWithError("the project did not open");
    state.counters["blocks"] = static_cast<double>(blocks);
    state.counters["peak_rss_mb"] = PeakRssMb();
}
BENCHMARK(BM_OpenInMainWindow)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace
} // namespace talvex
