// Open, Save and the unsaved-changes check on a 10,000-block project
// (goals: Open under 100 ms, Save under 10 ms, check under 10 ms; judged by
// CPU time, which other work on the machine moves less than wall time).

#include "app/documentcommands.h"
#include "app/documentui.h"
#include "diagram/canvas.h"
#include "project/document.h"
#include "project/loader.h"
#include "project/projectfile.h"
#include "sampleflowchart.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace talvex {
namespace {

constexpr int kBlocks = 10000;

// Answers every dialog without a user. Both project choosers return the fixed file, the
// save-changes prompt always gets No, and discarding program text is always accepted. Messages are
// collected so that a benchmark can treat any message as a failure.
class FixedFileUi : public DocumentUi {
  public:
    explicit FixedFileUi(QString file) : m_file(std::move(file)) {}
    Answer AskSaveChanges(const std::string&) override { return Answer::No; }
    bool AskDiscardProgramText(const std::string&) override { return true; }
    QString ChooseProjectToOpen() override { return m_file; }
    QString ChooseProjectToSave() override { return m_file; }
    QString ChooseTextToLoad() override { return {}; }
    QString ChooseTextToSave() override { return {}; }
    void ShowMessage(const std::string& text) override { messages.push_back(text); }
    std::vector<std::string> messages;

  private:
    QString m_file;
};

// A document with a saved 10,000-block project open in it.
struct Fixture {
    // Members are built in declaration order. So dir exists before ui takes its file path, and
    // document, memo and ui exist before commands binds to them. SaveAs then writes the project
    // that the benchmarks read back.
    Fixture() : ui(dir.filePath(QStringLiteral("big.lcc"))), commands(document, memo, ui)
    {
        bench::FillFlowchart(document, kBlocks);
        commands.SaveAs();
    }
    QTemporaryDir dir;
    Document document;
    // Declared after document, so this is initialised only once document exists.
    const FlowList& flowchart = document.Flows();
    QPlainTextEdit memo;
    FixedFileUi ui;
    DocumentCommands commands;
};

void BM_Open(benchmark::State& state)
{
    Fixture f;
    // Each iteration reopens the same saved file. Afterwards, success requires no messages and
    // exactly kBlocks blocks.
    for (auto _ : state)
        f.commands.Open();
    if (!f.ui.messages.empty() || f.flowchart.BlockObjects().size() != kBlocks)
        state.SkipWithError("the project did not open");
}
BENCHMARK(BM_Open)->Unit(benchmark::kMillisecond);

void BM_ReadAndRebuild(benchmark::State& state)
{
    Fixture f;
    for (auto _ : state) {
        // Reads the file and rebuilds the flowchart directly, without the commands. A failed read
        // stops the loop at once.
        Result<XmlElement> document = ReadProjectFile(f.document.CurrentFileName());
        if (!document) {
            state.SkipWithError("the project did not load");
            break;
        }
        f.document.LoadFlowchart(*document, {});
    }
}
BENCHMARK(BM_ReadAndRebuild)->Unit(benchmark::kMillisecond);

void BM_Save(benchmark::State& state)
{
    Fixture f;
    // Each Save rewrites the file that the fixture's SaveAs named.
    for (auto _ : state)
        f.commands.Save();
    if (!f.ui.messages.empty())
        state.SkipWithError("the project was not saved");
}
BENCHMARK(BM_Save)->Unit(benchmark::kMillisecond);

void BM_IsDocumentModified(benchmark::State& state)
{
    Fixture f;
    // DoNotOptimize keeps the unused result from letting the check be dropped.
    for (auto _ : state)
        benchmark::DoNotOptimize(f.document.IsDocumentModified());
}
BENCHMARK(BM_IsDocumentModified)->Unit(benchmark::kMillisecond);

} // namespace
} // namespace talvex
