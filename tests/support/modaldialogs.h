#pragma once

// Answering the modal dialogs of widget tests: the windows' messages and
// questions by script (ScriptedPrompts), any other dialog from inside its
// event loop (AnswerModals).

#include "app/prompter.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace talvex::testing {

// Enters path in a shown file dialog's name field and accepts it, as a user
// typing the name would; false when the dialog has no name field. Not
// selectFile(): once the application has had an active window, the name
// field has the keyboard focus by now, and selectFile() leaves a focused
// field as it is, so accept() would find no file and keep the dialog open.
inline bool EnterFileName(QFileDialog& dialog, const QString& path)
{
    auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    if (!name)
        return false;
    name->setText(path);
    QMetaObject::invokeMethod(&dialog, "accept");
    return true;
}

// Call after answering a dialog: if the answer did not close it, the test
// fails and the dialog is closed, instead of the test waiting in the
// dialog's event loop for good.
inline void FailIfLeftOpen(QDialog* dialog, int milliseconds = 5000)
{
    QTimer::singleShot(milliseconds, [guarded = QPointer<QDialog>(dialog)] {
        if (guarded && guarded->isVisible()) {
            ADD_FAILURE() << guarded->metaObject()->className() << " was left open";
            guarded->reject();
        }
    });
}

// While it lives, the windows' messages and questions come here instead of
// to the screen: each text is recorded, onPrompt runs (as the user would look
// while the box is up), and a question gets answerYes.
class ScriptedPrompts : public Prompter {
  public:
    ScriptedPrompts() { SetPrompts(this); }
    ~ScriptedPrompts() override { SetPrompts(nullptr); }
    ScriptedPrompts(const ScriptedPrompts&) = delete;
    ScriptedPrompts& operator=(const ScriptedPrompts&) = delete;

    void Tell(QWidget*, Icon icon, const QString&, const QString& text) override
    {
        texts << text;
        icons.push_back(icon);
        if (onPrompt)
            onPrompt();
    }
    bool AskYesNo(QWidget*, const QString&, const QString& text) override
    {
        texts << text;
        questions << text;
        if (onPrompt)
            onPrompt();
        return answerYes;
    }

    QStringList texts;       // every message and question, in order
    QStringList questions;   // the questions among them
    std::vector<Icon> icons; // of the messages
    std::function<void()> onPrompt;
    bool answerYes = false;
};

// The one door through which widget tests answer modal dialogs: while action
// runs, every modal dialog that comes up (a dialog's exec() runs its own
// event loop, so only a timer reaches it) is handed to answer, which should
// close it: one left open is handed over again. Returns how many times a
// dialog was answered. With firstOnly, the dialogs after the first are left alone.
inline int AnswerModals(const std::function<void()>& action, const std::function<void(QDialog&)>& answer,
                        bool firstOnly = false)
{
    int shown = 0;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        ++shown;
        if (firstOnly)
            poll.stop();
        answer(*dialog);
    });
    poll.start(10);
    action();
    return shown;
}

// A user's answer to a message box: clicks its button of that text and
// records the box's text in texts; any other dialog, or a box without such
// a button, is rejected.
inline void PressButton(QDialog& dialog, const char* button, QStringList* texts = nullptr)
{
    auto* box = qobject_cast<QMessageBox*>(&dialog);
    if (!box) {
        dialog.reject();
        return;
    }
    if (texts)
        *texts << box->text();
    for (QAbstractButton* b : box->buttons())
        if (b->text() == QLatin1String(button)) {
            b->click();
            return;
        }
    box->reject();
}

// The object name of the first modal dialog that comes up while action runs,
// which is then cancelled; empty when none does.
inline QString ModalSeenDuring(const std::function<void()>& action)
{
    QString seen;
    AnswerModals(
        action,
        [&](QDialog& dialog) {
            seen = dialog.objectName();
            dialog.reject();
        },
        true);
    return seen;
}

} // namespace talvex::testing
