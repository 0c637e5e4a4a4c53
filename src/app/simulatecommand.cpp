#include "app/simulatecommand.h"

#include "app/currentprogram.h"
#include "app/extratools.h"
#include "app/mainwindow.h"
#include "sim/arenafiles.h"
#include "sim/ui/simulatorwindow.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QPointer>

namespace talvex {

void InstallSimulateCommand(TForm1& form1)
{
    auto* action = new QAction(QStringLiteral("仿真"), &form1);
    action->setObjectName(QStringLiteral("SimulateAction"));
    action->setToolTip(QStringLiteral("仿真: 在电脑上的场地里运行代码窗口的程序 (F9)"));
    action->setShortcut(QKeySequence(Qt::Key_F9));
    // The window is made on first use and kept, with its arena and speed.
    auto window = std::make_shared<QPointer<sim::SimulatorWindow>>();
    QObject::connect(action, &QAction::triggered, &form1, [&form1, window] {
        if (!*window) {
            *window = new sim::SimulatorWindow(&form1);
            (*window)->SetProjectFile([&form1] { return form1.CurrentFileName(); });
        }
        sim::SimulatorWindow& shown = **window;
        shown.SetPhrases(sim::PhraseTexts());
        // Cleaned as a download, its lines still the code view's.
        shown.SetSourceText(form1.Memo1()->toPlainText());
        shown.show();
        shown.raise();
        shown.activateWindow();
    });
    form1.AddExtraTool(ExtraTool::Simulate, action);
    form1.AddCanvasMenuAction(action);
}

} // namespace talvex
