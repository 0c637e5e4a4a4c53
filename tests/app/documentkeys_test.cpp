#include "app/canvasview.h"
#include "app/mainwindow.h"

#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace talvex {
namespace {

// Ctrl+N, Ctrl+O, Ctrl+S and Ctrl+Shift+S press the New, Open, Save and Save
// As buttons, from the canvas and from the code view alike.
TEST(DocumentKeysTest, KeysPressTheirButtons)
{
    TForm1 form;
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    const struct {
        int button;
        QKeyCombination keys;
    } cases[] = {
        {1, Qt::CTRL | Qt::Key_N},
        {2, Qt::CTRL | Qt::Key_O},
        {3, Qt::CTRL | Qt::Key_S},
        {4, Qt::CTRL | Qt::SHIFT | Qt::Key_S},
    };
    for (const auto& c : cases) {
        // Only the press is watched: the commands' own dialogs are tested elsewhere.
        QToolButton* button = form.SpeedButton(c.button);
        QObject::disconnect(button, &QToolButton::clicked, &form, nullptr);
        QSignalSpy pressed(button, &QToolButton::clicked);
        for (QWidget* focus : {static_cast<QWidget*>(form.dxFlowChart1()), static_cast<QWidget*>(form.Memo1())}) {
            focus->setFocus();
            QTest::keyClick(focus, c.keys.key(), c.keys.keyboardModifiers());
        }
        EXPECT_EQ(pressed.count(), 2) << c.button;
    }
    EXPECT_TRUE(form.Memo1()->toPlainText().isEmpty());
}

} // namespace
} // namespace talvex
