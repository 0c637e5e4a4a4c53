#pragma once

// Answering the modal dialogs of widget tests from inside their event loop.

#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <gtest/gtest.h>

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

} // namespace talvex::testing
