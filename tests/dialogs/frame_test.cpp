/*
 * Checks the dialogs that DialogSet builds and the DialogFrame they share. It covers the order in
 * which the dialogs are created, the fixed size, the 16-pixel font and the button layout of every
 * frame, and the text dialogs against their TextDialogSpec rows. It also covers how buttons,
 * closing and the Enter and Escape keys end the modal loop. Every modal test goes through
 * RunModal, which starts exec() and lets a callback act on the open dialog from inside the loop.
 * Each callback here ends the dialog itself with a click, a key or close(). Font sizes are
 * compared through ShownPixelSize, so the same numbers hold under Wine.
 */
#include "dialogs/dialogframe.h"
#include "dialogs/dialogset.h"
#include "dialogs/textdialogs.h"

#include <QCloseEvent>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include "platform.h"

#include "modaldialogs.h"

#include <gtest/gtest.h>

using namespace talvex;

namespace {

// Default options except that phrases is set to an empty vector. Every DialogSet in this file is
// built from these, so all dialogs are built with no phrases listed.
DialogSetOptions NoFile()
{
    DialogSetOptions options;
    options.phrases = std::vector<std::string>{};
    return options;
}

// Runs the dialog's own modal loop while `drive` acts on it from inside.
int RunModal(QDialog& dialog, std::function<void(QWidget& modal)> drive)
{
    int result = 0;
    // exec() blocks inside the first lambda while AnswerModals hands the open modal dialog to the
    // second lambda, which forwards it to drive. result is read only after exec() has returned.
    talvex::testing::AnswerModals([&] { result = dialog.exec(); }, [&](QDialog& modal) { drive(modal); }, true);
    return result;
}

} // namespace

// The size the font is drawn at; under Wine, which has no Song face and whose
// substitute reports none, the size asked for.
int ShownPixelSize(const QFont& font)
{
    // QFontInfo reports the size of the face actually matched. QFont::pixelSize() gives only what
    // was requested, and it is -1 when the font was set in points.
    return talvex::testing::RunningUnderWine() ? font.pixelSize() : QFontInfo(font).pixelSize();
}

// With no optional makers set, exactly 28 dialogs are expected. Each is checked by objectName at
// its index, so both presence and order are pinned.
TEST(DialogSetTest, CreatesEveryDialogOnceInStartUpOrder)
{
    DialogSet dialogs(nullptr, NoFile());
    const char* order[] = {"TFormZhiXing",    "TFormZhuanXiang", "TFormQiDongDJ",  "TFormYanShi",  "TFormTingZhiDJ",
                           "TFormFaYin",      "TFormBiaoDaShi",  "TFormServo",     "TFormLED",     "TFormPORTIN",
                           "TFormPORTOUT",    "TFormPORTDDR",    "TFormDIN",       "TFormAIN",     "TFormSubBegin",
                           "TFormSubEnd",     "TFormGOSUB",      "TFormLoopBegin", "TFormLoopEnd", "TFormLimLoopBegin",
                           "TFormLimLoopEnd", "TFormWhileBegin", "TFormWhileEnd",  "TFormIfBegin", "TFormIfElseIf",
                           "TFormIfElse",     "TFormIfEnd",      "TFormVOICEX"};
    const std::vector<QDialog*> all = dialogs.All();
    // A hard assert, so the index loop below never reads past either array.
    ASSERT_EQ(all.size(), std::size(order));
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i]->objectName(), QString::fromLatin1(order[i]));
}

// With makeDownload and makeAbout set, All() grows from 28 to 30. The two supplied dialogs sit at
// indices 6 and 7, after TFormFaYin, which stays at 5 as in the plain order. TFormBiaoDaShi moves
// from 6 to 8.
TEST(DialogSetTest, SuppliedDialogsTakeTheirPlaceAfterTheMelodyEditor)
{
    DialogSetOptions options = NoFile();
    // Each maker receives the parent widget and returns a new dialog parented to it. Only
    // objectName is set, which is all the order check reads.
    options.makeDownload = [](QWidget* parent) {
        auto* d = new QDialog(parent);
        d->setObjectName("TFormDownload");
        return d;
    };
    options.makeAbout = [](QWidget* parent) {
        auto* d = new QDialog(parent);
        d->setObjectName("TFormAbout");
        return d;
    };
    DialogSet dialogs(nullptr, options);
    const std::vector<QDialog*> all = dialogs.All();
    ASSERT_EQ(all.size(), 30u);
    EXPECT_EQ(all[5]->objectName(), "TFormFaYin");
    EXPECT_EQ(all[6]->objectName(), "TFormDownload");
    EXPECT_EQ(all[7]->objectName(), "TFormAbout");
    EXPECT_EQ(all[8]->objectName(), "TFormBiaoDaShi");
}

// Two layouts are accepted. A frame with Button1 puts three buttons on one row and Panel1 at (8,
// 8). A frame without Button1 is a 194x40 strip holding only Button2 and Button3.
TEST(DialogFrameTest, FrameOfEveryDialog)
{
    DialogSet dialogs(nullptr, NoFile());
    for (QDialog* dialog : dialogs.All()) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        // Equal minimum and maximum sizes mean the dialog cannot be resized.
        EXPECT_EQ(dialog->minimumSize(), dialog->maximumSize());
        EXPECT_EQ(ShownPixelSize(dialog->font()), 16);
        auto* cancel = dialog->findChild<QPushButton*>("Button2");
        auto* del = dialog->findChild<QPushButton*>("Button3");
        ASSERT_NE(cancel, nullptr);
        ASSERT_NE(del, nullptr);
        EXPECT_EQ(cancel->text(), QString::fromUtf8(u8"取消"));
        EXPECT_EQ(del->text(), QString::fromUtf8(u8"删除"));
        EXPECT_EQ(cancel->size(), QSize(75, 25));
        auto* ok = dialog->findChild<QPushButton*>("Button1");
        if (ok) {
            EXPECT_EQ(ok->text(), QString::fromUtf8(u8"确定"));
            // Button1 shares Button2's y, so the left edges 8, 104 and 200 put 75-pixel buttons 96
            // pixels apart.
            EXPECT_EQ(ok->geometry(), QRect(8, cancel->y(), 75, 25));
            EXPECT_EQ(cancel->x(), 104);
            EXPECT_EQ(del->x(), 200);
            auto* panel = dialog->findChild<QWidget*>("Panel1");
            ASSERT_NE(panel, nullptr);
            EXPECT_EQ(panel->pos(), QPoint(8, 8));
        } else {
            EXPECT_EQ(cancel->pos(), QPoint(8, 7));
            EXPECT_EQ(del->pos(), QPoint(104, 7));
            // Button3 ends at 104 + 75 = 179, leaving 15 pixels to the 194-pixel edge. Vertically,
            // 7 + 25 leaves 8 pixels below in the height of 40.
            EXPECT_EQ(dialog->size(), QSize(194, 40));
        }
        // With no button default or autoDefault, QDialog has no default button to press on Enter.
        // Whatever Enter does therefore comes from the frame itself, as the key test below checks.
        for (QPushButton* button : dialog->findChildren<QPushButton*>()) {
            EXPECT_FALSE(button->isDefault());
            EXPECT_FALSE(button->autoDefault());
        }
    }
}

// Each TextDialogSpec row is checked against the dialog built under DialogClass(desc). The checks
// are the caption, a size of 313 by the row's height, Edit1 at the row's x, y and width with
// height 24, Button1 at the row's buttonsY, and some QLabel carrying the row's label text.
TEST(DialogFrameTest, TextDialogsFollowTheirDescription)
{
    DialogSet dialogs(nullptr, NoFile());
    for (const TextDialogSpec& desc : TextDialogSpecs()) {
        SCOPED_TRACE(DialogClass(desc));
        QDialog* dialog = dialogs.Find(DialogClass(desc));
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), QString::fromUtf8(desc.captionUtf8));
        EXPECT_EQ(dialog->size(), QSize(313, desc.clientHeight));
        auto* edit = dialog->findChild<QLineEdit*>("Edit1");
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->geometry(), QRect(desc.editX, desc.editY, desc.editWidth, 24));
        EXPECT_EQ(dialog->findChild<QWidget*>("Button1")->y(), desc.buttonsY);
        bool labelled = false;
        // labelled stays true once any label matches, so the order of the labels does not matter.
        for (QLabel* label : dialog->findChildren<QLabel*>())
            labelled = labelled || label->text() == QString::fromUtf8(desc.labelUtf8);
        EXPECT_TRUE(labelled);
    }
    QLabel* hint = nullptr;
    // TFormBiaoDaShi has an extra hint label with this fixed text. It is drawn at 13 pixels
    // against the dialog's 16.
    for (QLabel* label : dialogs.Find("TFormBiaoDaShi")->findChildren<QLabel*>()) {
        if (label->text() == QString::fromUtf8(u8"请填写一行符合语法的语句。"))
            hint = label;
    }
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(ShownPixelSize(hint->font()), 13);
    // Plain dialogs are checked only for their captions.
    for (const PlainDialogSpec& desc : PlainDialogSpecs())
        EXPECT_EQ(dialogs.Find(desc.className)->windowTitle(), QString::fromUtf8(desc.captionUtf8));
}

// One TextParamDialog is reused for all four runs, so each exec() restarts a dialog that has
// already ended once. Button1, Button2 and Button3 end it with 1, 2 and 7. Closing the window
// gives 2, the same as Button2.
TEST(DialogFrameTest, ResultsOfTheButtonsAndTheFrame)
{
    TextParamDialog dialog(*FindTextDialogSpec("TFormLoopBegin"));
    struct Case {
        const char* button;
        int result;
    };
    for (const Case& c : {Case{"Button1", 1}, Case{"Button2", 2}, Case{"Button3", 7}}) {
        const int result = RunModal(
            dialog, [&](QWidget& modal) { QTest::mouseClick(modal.findChild<QWidget*>(c.button), Qt::LeftButton); });
        EXPECT_EQ(result, c.result) << c.button;
    }
    EXPECT_EQ(RunModal(dialog, [](QWidget& modal) { modal.close(); }), 2);
}

// In every block dialog Enter presses "确定" and Escape "取消", wherever the
// focus is; a dialog without "确定" stays open on Enter.
TEST(DialogFrameTest, EnterPressesOkAndEscapeCancelInEveryDialog)
{
    DialogSet dialogs(nullptr, NoFile());
    // frames counts only the dialogs that cast to DialogFrame. The final check of 28 means every
    // dialog of the set is one.
    int frames = 0;
    for (QDialog* dialog : dialogs.All()) {
        auto* frame = qobject_cast<DialogFrame*>(dialog);
        if (!frame)
            continue;
        ++frames;
        // Return and the keypad Enter are both expected to act as Enter.
        for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
            SCOPED_TRACE(frame->objectName().toStdString() + " key " + std::to_string(key));
            bool stillOpen = false;
            QPushButton* focusedButton = nullptr;
            const int result = RunModal(*frame, [&](QWidget& modal) {
                // Like a real key press, the key goes to the focused widget when there is one,
                // else to the dialog itself.
                QWidget* target = modal.focusWidget() ? modal.focusWidget() : &modal;
                focusedButton = qobject_cast<QPushButton*>(target);
                QTest::keyClick(target, key);
                // Visibility right after the key tells whether the key ended exec(). If it did
                // not, Button3 is clicked so the loop still ends and the next key can be tried.
                stillOpen = modal.isVisible();
                if (stillOpen)
                    frame->DeleteButton()->click();
            });
            // Escape always gives mrCancel. Enter presses a focused Button2 or Button3. Otherwise
            // it presses Button1 when the frame has one. If not, Enter does nothing and the result
            // comes from the Button3 click made afterwards, mrDelete.
            const bool cancel = key == Qt::Key_Escape;
            // A dialog of buttons alone starts with the focus on one of them.
            const int entered = focusedButton == frame->CancelButton()   ? mrCancel
                                : focusedButton == frame->DeleteButton() ? mrDelete
                                : frame->OkButton()                      ? mrOk
                                                                         : mrDelete;
            EXPECT_EQ(result, cancel ? mrCancel : entered);
            // The dialog should stay open only for Enter, in a frame without Button1, with the
            // focus on no button.
            EXPECT_EQ(stillOpen, !cancel && !focusedButton && !frame->OkButton());
        }
    }
    EXPECT_EQ(frames, 28);
}

// A multi-line field keeps both keys for its text; Enter on a focused button
// presses that button.
TEST(DialogFrameTest, MultiLineFieldsAndFocusedButtonsKeepTheirKeys)
{
    // A bare DialogFrame, not one from the set, sized to host a QPlainTextEdit. Its client area is
    // 300x160, its panel 280x100 and its buttons sit at y 120.
    FrameGeometry geometry;
    geometry.clientWidth = 300;
    geometry.clientHeight = 160;
    geometry.panelWidth = 280;
    geometry.panelHeight = 100;
    geometry.buttonsY = 120;
    DialogFrame dialog("TFormNotes", u8"说明", geometry);
    // Parented to the panel, so the edit is destroyed with the dialog.
    auto* notes = new QPlainTextEdit(dialog.Panel());
    notes->setGeometry(8, 8, 200, 80);
    bool stillOpen = false;
    QString typed;
    // Return inside the edit inserts a line break and Escape leaves the dialog open, so the text
    // reads a, a newline, then b. Button1 is then clicked to end the loop with mrOk.
    int result = RunModal(dialog, [&](QWidget& modal) {
        notes->setFocus();
        QTest::keyClicks(notes, QStringLiteral("a"));
        QTest::keyClick(notes, Qt::Key_Return);
        QTest::keyClicks(notes, QStringLiteral("b"));
        QTest::keyClick(notes, Qt::Key_Escape);
        stillOpen = modal.isVisible();
        typed = notes->toPlainText();
        dialog.OkButton()->click();
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(typed, QStringLiteral("a\nb"));
    EXPECT_EQ(result, mrOk);

    // A second run of the same dialog. Return with the focus on Button2 presses Button2 and ends
    // with mrCancel rather than mrOk.
    result = RunModal(dialog, [&](QWidget&) {
        dialog.CancelButton()->setFocus();
        QTest::keyClick(dialog.CancelButton(), Qt::Key_Return);
    });
    EXPECT_EQ(result, mrCancel);
}

// Text typed into Edit1, leading and trailing spaces included, is still there after Button2 ends
// the dialog.
TEST(DialogFrameTest, FieldKeepsItsTextBetweenShowings)
{
    TextParamDialog dialog(*FindTextDialogSpec("TFormWhileBegin"));
    RunModal(dialog, [](QWidget& modal) {
        QTest::keyClicks(modal.findChild<QLineEdit*>("Edit1"), "  a<3 ");
        QTest::mouseClick(modal.findChild<QWidget*>("Button2"), Qt::LeftButton);
    });
    EXPECT_EQ(dialog.findChild<QLineEdit*>("Edit1")->text(), "  a<3 ");
}
