/*
 * Checks that the main form's download button opens, as a modal, the one download dialog that
 * start-up created, and shows it the text of Memo1. It also checks that typing in the dialog
 * leaves Memo1 unchanged. The loop runs once with a program and once with empty text. Each round
 * first puts stale text into the dialog, so the shown text can only match if the button copied
 * Memo1 in.
 */
#include "app/mainwindow.h"
#include "app/startup.h"
#include "link/ui/downloaddialog.h"
#include "modaldialogs.h"

#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace talvex;

namespace {

TEST(MainWindowDownload, HandsTheCodeViewToTheDialogCreatedAtStartUp)
{
    TForm1 form1;
    CreateForms(form1);
    const auto dialogs = form1.findChildren<TFormDownload*>(QString(), Qt::FindDirectChildrenOnly);
    ASSERT_EQ(dialogs.size(), 1);
    TFormDownload* dialog = dialogs.first();
    form1.show();

    for (const QString& text : {QString("qzrobot\nstart\nfd(20);\nend"), QString()}) {
        form1.Memo1()->setPlainText(text);
        dialog->Memo2->setPlainText("left over");
        QString shown;
        bool wasModal = false;
        // The modal callback records whether the open modal is the start-up dialog and what it
        // shows, then types and clicks Button5; the last assertion requires that the typed text
        // never reaches Memo1.
        talvex::testing::AnswerModals([&] { QTest::mouseClick(form1.SpeedButton(6), Qt::LeftButton); },
                                      [&](QDialog& modal) {
                                          wasModal = &modal == dialog;
                                          shown = dialog->Memo2->toPlainText();
                                          QTest::keyClicks(dialog->Memo2, "edited");
                                          QTest::mouseClick(dialog->Button5, Qt::LeftButton);
                                      });
        EXPECT_TRUE(wasModal);
        EXPECT_EQ(shown.toStdString(), text.toStdString());
        EXPECT_EQ(form1.Memo1()->toPlainText().toStdString(), text.toStdString());
    }
}

} // namespace
