// "检查任务" in the editor's window: a flowchart of 30 blocks that loops for
// the whole minute, checked against a task with three hidden variants and a
// 60-second limit. Goal: the results within 1 s, and the window's event loop
// never held up (max_gap_ms: the longest wait of a 10 ms timer meanwhile).

#include "app/documentcommands.h"
#include "app/mainwindow.h"
#include "app/taskcommands.h"
#include "import/importer.h"
#include "project/filebytes.h"
#include "project/projectfile.h"
#include "text/gbk.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace talvex {
namespace {

// The task in the text form OpenTask reads from disk: a 60 s limit, four disc regions, three
// goals, one rule and three variants, each variant running from its "variant" line to "end". It is
// written to disk GBK-encoded before it is opened.
const char kTask[] = "talvex-task 1\n"
                     "title 巡线一圈\n"
                     "arena line\n"
                     "time 60\n"
                     "region 右弯 disc 2100 800 150\n"
                     "region 上边 disc 1200 1200 150\n"
                     "region 左弯 disc 300 800 150\n"
                     "region 起点 disc 1000 400 150\n"
                     "goal 4 by 35 route 右弯 上边 左弯 起点\n"
                     "goal 2 end laps 2 右弯 上边 左弯 起点\n"
                     "goal 1 never wall\n"
                     "rule 1 require 如果\n"
                     "variant 起点在上边\nstart 1200 1200 180\nend\n"
                     "variant 起点在右弯\nstart 2100 800 90\nend\n"
                     "variant 多一条线\nline 0 25 700 600 1700 600\nend\n";

// 11 blocks of line following and 19 of counting: 30 blocks.
std::string Program()
{
    // The lines end in CRLF. The lim_loop body reads adc0 and adc2 and steers with motor() by
    // comparing each reading with 128. Every line of the body becomes one block.
    std::string text = "qzrobot\r\nstart\r\nlim_loop\r\n{\r\na=adc0();\r\nc=adc2();\r\nif(a<128)\r\n{\r\n"
                       "motor(40,160);\r\n}\r\nelse if(c<128)\r\n{\r\nmotor(160,40);\r\n}\r\nelse\r\n{\r\n"
                       "motor(160,160);\r\n}\r\n";
    // i runs from 0 to 17, which makes eighteen lines from "b=b+0;" to "b=b+17;". With the led
    // line after them, these are the 19 counting blocks.
    for (int i = 0; i < 18; ++i)
        text += "b=b+" + std::to_string(i) + ";\r\n";
    // (b>>10)&7 keeps three bits of b, so led always gets a value from 0 to 7. The closing brace
    // ends lim_loop, and "end" ends the program.
    return text + "led((b>>10)&7);\r\n}\r\nend\r\n";
}

void BM_CheckTaskInWindow(benchmark::State& state)
{
    // QTemporaryDir removes both files when the function returns, also on the early returns after
    // SkipWithError.
    QTemporaryDir dir;
    const QString taskPath = QDir(dir.path()).filePath(QStringLiteral("line.task"));
    const QString projectPath = QDir(dir.path()).filePath(QStringLiteral("pupil.lcc"));
    const ProgramImport imported = ImportProgram(Program());
    // These views point into imported.blocks, so imported must stay alive until
    // BuildProjectDocument has used them.
    std::vector<std::string_view> texts;
    for (const BlockData& block : imported.blocks)
        texts.push_back(block.nodeText);
    XmlElement document;
    // The size check makes sure the import gave exactly the workload being measured. Any failure
    // skips the benchmark instead of timing a different program.
    if (!WriteWholeFile(taskPath, Gbk(kTask)) || imported.blocks.size() != 30 ||
        !BuildProjectDocument(texts, document) || !WriteProjectFile(document, projectPath)) {
        state.SkipWithError("the task or the project could not be made");
        return;
    }
    // InstallTaskCommands is given the window before it is shown. The task and the project are
    // opened only after show(), so the check runs against a visible window.
    TForm1 form;
    TaskCommands& tasks = InstallTaskCommands(form);
    form.show();
    if (!tasks.OpenTask(taskPath) ||
        form.Documents().OpenProjectFile(projectPath) != DocumentCommands::OpenOutcome::Opened) {
        state.SkipWithError("the task or the project could not be opened");
        return;
    }
    // This is the largest gap over all iterations, not the mean. One stall in any of the 5 runs
    // sets the reported counter.
    double worstGapMs = 0;
    for (auto _ : state) {
        QElapsedTimer sinceTick;
        double gapMs = 0;
        // A fresh timer is made for each iteration, so ticks queued from the previous check cannot
        // reach this iteration's gapMs.
        QTimer ticker;
        ticker.setInterval(10);
        // Each tick records the time since the previous tick, or since sinceTick.start() for the
        // first one. With a 10 ms interval an event loop that keeps up gives about 10. If ticks
        // come at 10 ms and then at 45 ms, gapMs becomes 35.
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            gapMs = std::max(gapMs, sinceTick.nsecsElapsed() / 1e6);
            sinceTick.restart();
        });
        ticker.start();
        sinceTick.start();
        // CheckTask returns at once. Checking() is polled to learn when the results are in, so the
        // timed span covers the whole check.
        tasks.CheckTask();
        // Events are processed for at most 5 ms per call. This lets the ticker fire and lets the
        // check's completion be delivered, while Checking() is re-read often.
        while (tasks.Checking())
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        // The ticker is stopped before gapMs is read, so no tick can change it afterwards.
        ticker.stop();
        worstGapMs = std::max(worstGapMs, gapMs);
    }
    state.counters["max_gap_ms"] = worstGapMs;
    // This counter is a fixed 4 written by the benchmark, not a count taken from the check.
    state.counters["runs"] = 4;
}
// UseRealTime measures wall-clock time, which includes time spent waiting in the event loop.
// Iterations(5) keeps each slow, minute-long check to five runs.
BENCHMARK(BM_CheckTaskInWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace
} // namespace talvex
