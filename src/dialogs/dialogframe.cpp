/*
 * Base of the parameter dialogs. It builds a fixed-size modal dialog named and titled from its
 * arguments, with an optional raised panel and a row of buttons whose clicks end the dialog with
 * mrOk, mrCancel or mrDelete. AddLabel places labels on the panel when one exists, otherwise on
 * the dialog. Enter and Escape are routed to those buttons, closing the window counts as
 * cancelling, and each showing centres the dialog on its screen.
 */
#include "dialogs/dialogframe.h"

#include "render/fonts.h"

#include <QFontDatabase>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>

namespace talvex {

QFont DialogFont(int pixelSize)
{
    return SongFont(pixelSize);
}

DialogFrame::DialogFrame(const char* className, const char* captionUtf8, const FrameGeometry& g, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QString::fromLatin1(className));
    setWindowTitle(QString::fromUtf8(captionUtf8));
    setFont(DialogFont(16));
    setModal(true);
    // Fixed size and no context-help button in the title bar.
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);
    setFixedSize(g.clientWidth, g.clientHeight);

    // A panel is made only for a positive width; without one, labels go onto the dialog itself.
    if (g.panelWidth > 0) {
        m_panel = new QFrame(this);
        m_panel->setObjectName("Panel1");
        m_panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
        m_panel->setLineWidth(1);
        m_panel->setGeometry(8, 8, g.panelWidth, g.panelHeight);
    }
    // Without an OK button, Cancel and Delete move left into its place; buttons sit 96 px apart.
    if (g.hasOk) {
        m_ok = AddButton("Button1", u8"确定", 8, g.buttonsY, mrOk);
        m_cancel = AddButton("Button2", u8"取消", 104, g.buttonsY, mrCancel);
        m_delete = AddButton("Button3", u8"删除", 200, g.buttonsY, mrDelete);
    } else {
        m_cancel = AddButton("Button2", u8"取消", 8, g.buttonsY, mrCancel);
        m_delete = AddButton("Button3", u8"删除", 104, g.buttonsY, mrDelete);
    }
}

QPushButton* DialogFrame::AddButton(const char* name, const char* textUtf8, int x, int y, int result)
{
    auto* button = new QPushButton(QString::fromUtf8(textUtf8), this);
    button->setObjectName(name);
    button->setGeometry(x, y, 75, 25);
    // Not default buttons, so QDialog's own Enter handling presses none of them; keyPressEvent
    // decides instead.
    button->setAutoDefault(false);
    button->setDefault(false);
    // done ends exec() with this button's result code.
    connect(button, &QPushButton::clicked, this, [this, result] { done(result); });
    return button;
}

QLabel* DialogFrame::AddLabel(const char* textUtf8, int x, int y, const char* objectName)
{
    return AddLabel(textUtf8, x, y, m_panel ? static_cast<QWidget*>(m_panel) : this, objectName);
}

QLabel* DialogFrame::AddLabel(const char* textUtf8, int x, int y, QWidget* parent, const char* objectName)
{
    auto* label = new QLabel(QString::fromUtf8(textUtf8), parent);
    if (objectName)
        label->setObjectName(objectName);
    label->move(x, y);
    // Only a position is given, so the label is sized to fit its text.
    label->adjustSize();
    return label;
}

void DialogFrame::reject()
{
    // The window frame's close box and any other rejection mean "取消".
    done(mrCancel);
}

void DialogFrame::keyPressEvent(QKeyEvent* event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const bool escape = event->key() == Qt::Key_Escape;
    // Keys other than Enter and Escape, and any of them with a modifier other than the keypad one
    // (Ctrl+Enter, for example), go to QDialog unchanged.
    if ((!enter && !escape) || event->modifiers() & ~Qt::KeypadModifier) {
        QDialog::keyPressEvent(event);
        return;
    }
    // Accepted here so QDialog does not act on the key as well.
    event->accept();
    // A multi-line field keeps both keys for its text.
    QWidget* focus = focusWidget();
    if (qobject_cast<QPlainTextEdit*>(focus) || qobject_cast<QTextEdit*>(focus))
        return;
    // Pressing the button runs what a click runs. Enter on a focused button
    // presses that one, as the keyboard user chose it; a dialog without
    // "确定" (only "取消" and "删除") takes no action on Enter otherwise.
    if (auto* button = qobject_cast<QPushButton*>(focus); enter && button && button->parentWidget() == this)
        button->click();
    else if (enter && m_ok && m_ok->isEnabled())
        m_ok->click();
    else if (escape && m_cancel->isEnabled())
        m_cancel->click();
}

void DialogFrame::showEvent(QShowEvent* event)
{
    // Falls back to the primary screen when the parent has none.
    QScreen* screen = QGuiApplication::primaryScreen();
    if (parentWidget() && parentWidget()->screen())
        screen = parentWidget()->screen();
    if (screen) {
        const QRect area = screen->availableGeometry();
        QRect frame = frameGeometry();
        // Centres the frame, title bar included, on the screen's available area before the base
        // class shows it.
        frame.moveCenter(area.center());
        move(frame.topLeft());
    }
    QDialog::showEvent(event);
}

} // namespace talvex
