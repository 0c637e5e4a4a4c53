/*
 * Adds four window-wide shortcut actions. Each forwards its trigger to a toolbar button's click,
 * so a key does exactly what pressing that button does.
 */
#include "app/documentkeys.h"

#include "app/mainwindow.h"

#include <QAction>
#include <QKeySequence>
#include <QToolButton>

namespace talvex {

void AddDocumentKeys(TForm1& form1)
{
    const struct {
        int button;
        const char* textUtf8;
        const char* name;
        QKeySequence keys;
    } commands[] = {
        {1, u8"新建", "NewKey", QKeySequence(Qt::CTRL | Qt::Key_N)},
        {2, u8"打开", "OpenKey", QKeySequence(Qt::CTRL | Qt::Key_O)},
        {3, u8"保存", "SaveKey", QKeySequence(Qt::CTRL | Qt::Key_S)},
        {4, u8"另存为", "SaveAsKey", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)},
    };
    for (const auto& command : commands) {
        // Owned by form1; adding it to the window lets the shortcut fire wherever focus is inside
        // that window.
        auto* action = new QAction(QString::fromUtf8(command.textUtf8), &form1);
        action->setObjectName(QString::fromLatin1(command.name));
        action->setShortcut(command.keys);
        QToolButton* button = form1.SpeedButton(command.button);
        QObject::connect(action, &QAction::triggered, button, &QToolButton::click);
        form1.addAction(action);
    }
}

} // namespace talvex
