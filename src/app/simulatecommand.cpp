/*
 * Adds the simulate command to the main window's extra tools and the canvas menu, bound to F9, and
 * makes one RunMarks that every trigger uses: it refreshes the simulator's phrases, then loads the
 * chosen program, then shows the window.
 */
#include "app/simulatecommand.h"

#include "app/currentprogram.h"
#include "app/extratools.h"
#include "app/mainwindow.h"
#include "app/runmarks.h"
#include "sim/arenafiles.h"
#include "sim/ui/simulatorwindow.h"

#include <QAction>
#include <QPlainTextEdit>

namespace talvex {

void InstallSimulateCommand(TForm1& form1)
{
    auto* action = new QAction(QStringLiteral("仿真"), &form1);
    action->setObjectName(QStringLiteral("SimulateAction"));
    action->setToolTip(QStringLiteral("仿真: 在电脑上的场地里运行流程图的程序 (F9)"));
    action->setShortcut(QKeySequence(Qt::Key_F9));
    form1.AddExtraTool(ExtraTool::Simulate, action);
    form1.AddCanvasMenuAction(action);
    // The window is made on first use and kept, with its arena and speed.
    auto* marks = new RunMarks(form1);
    QObject::connect(action, &QAction::triggered, &form1, [marks] {
        // Phrases are fetched again on every trigger, not once at install, and are set before the
        // program is loaded.
        marks->Window().SetPhrases(sim::PhraseTexts());
        marks->LoadProgram();
        marks->ShowWindow();
    });
}

} // namespace talvex
