// A picture of a run for the README, from the real editor:
//   talvex-runshots PROJECT BLOCK OUT.png [ARENA]
//     opens the project, presses "仿真" (F9, which generates the program),
//     docks the simulator beside the flowchart, sets a breakpoint on the
//     BLOCK-th block (counting from 1), runs to it and grabs the main window
//     with the running block marked on the canvas and the watch panel (run it
//     under xvfb-run).

#include "app/documentcommands.h"
#include "app/mainwindow.h"
#include "app/runmarks.h"
#include "app/startup.h"
#include "sim/ui/simulatorwindow.h"

#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QElapsedTimer>
#include <QTextStream>
#include <QThread>

namespace {

void Settle()
{
    for (int i = 0; i < 20; ++i) {
        QApplication::processEvents();
        QThread::msleep(20);
    }
}

int Shoot(const QString& projectPath, int blockNumber, const QString& out, const QString& arena)
{
    QTextStream err(stderr);
    talvex::TForm1 form;
    talvex::CreateForms(form);
    form.show();
    if (form.Documents().OpenProjectFile(projectPath) != talvex::DocumentCommands::OpenOutcome::Opened) {
        err << "cannot open the project " << projectPath << "\n";
        return 1;
    }
    const std::vector<talvex::FcObject*> blocks = form.Flows().BlockObjects();
    if (blockNumber < 1 || blockNumber > static_cast<int>(blocks.size())) {
        err << "the project has " << blocks.size() << " blocks\n";
        return 1;
    }
    auto* marks = form.findChild<talvex::RunMarks*>(QStringLiteral("RunMarks"));
    if (!marks) {
        err << "the editor has no simulator\n";
        return 1;
    }
    // A window wide enough for the flowchart, the code view and the simulator.
    form.setGeometry(0, 0, 1600, 900);
    marks->ToggleBlockBreakpoint(blocks[static_cast<size_t>(blockNumber - 1)]->Id());
    form.findChild<QAction*>(QStringLiteral("SimulateAction"))->trigger();
    form.findChild<QAction*>(QStringLiteral("DockSimulatorAction"))->setChecked(true);
    talvex::sim::SimulatorWindow& window = marks->Window();
    if (!arena.isEmpty() && !window.SelectArena(arena.toStdString())) {
        err << "cannot read the arena " << arena << "\n";
        return 1;
    }
    window.SetSpeed(16);
    window.Start();
    QElapsedTimer timer;
    timer.start();
    while (window.Running() && timer.elapsed() < 60000)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    Settle();
    if (!form.grab().save(out)) {
        err << "cannot write " << out << "\n";
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 4) {
        QTextStream(stderr) << "usage: talvex-runshots PROJECT BLOCK OUT.png [ARENA]\n";
        return 2;
    }
    return Shoot(args[1], args[2].toInt(), args[3], args.size() > 4 ? args[4] : QString());
}
