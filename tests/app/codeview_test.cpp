#include "app/codeview.h"
#include "app/mainwindow.h"
#include "catalog/catalog.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include "screengrab.h"

namespace talvex {
namespace {

// While the code view has the keyboard, the undo and redo keys act on its
// text; the flowchart's history stays as it was.
TEST(CodeViewKeysTest, UndoAndRedoKeysActOnTheTextOnly)
{
    TForm1 form;
    form.show();
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    Document& document = form.CurrentDocument();
    form.CurrentDocument().Select(form.Flows().ColumnNeighbour(nullptr, 1)->Id());
    document.InsertBlock(bkZhiXing - kBlockKindBase);
    document.Undo();
    ASSERT_TRUE(document.CanRedo());
    const size_t blocks = form.Flows().BlockObjects().size();

    QPlainTextEdit* view = form.Memo1();
    view->setFocus();
    QTest::keyClicks(view, QStringLiteral("fd(1);"));
    QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_TRUE(view->toPlainText().isEmpty());
    for (const QKeyCombination redo : {Qt::CTRL | Qt::Key_Y, Qt::CTRL | Qt::SHIFT | Qt::Key_Z}) {
        QTest::keyClick(view, redo.key(), redo.keyboardModifiers());
        EXPECT_EQ(view->toPlainText(), QStringLiteral("fd(1);"));
        QTest::keyClick(view, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(view->toPlainText().isEmpty());
    }
    EXPECT_EQ(form.Flows().BlockObjects().size(), blocks);
    EXPECT_TRUE(document.CanRedo());
    EXPECT_FALSE(document.CanUndo());
}

// The rows of pixels that differ from the background inside rect.
std::pair<int, int> InkRows(const QImage& image, const QRect& rect)
{
    const QRgb background = image.pixel(rect.right(), rect.top());
    int first = -1;
    int last = -1;
    for (int y = rect.top(); y <= rect.bottom(); ++y) {
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const QColor b = QColor::fromRgb(background);
            if (std::abs(c.lightness() - b.lightness()) > 60) {
                first = first < 0 ? y : first;
                last = y;
                break;
            }
        }
    }
    return {first, last};
}

// A line number sits on its line's baseline, also where Chinese text (from a
// taller face than the code font) makes the line higher than the others.
TEST(CodeViewLineNumbersTest, NumbersShareTheBaselineOfTheirLine)
{
    CodeView view;
    view.resize(400, 300);
    view.setCursorWidth(0); // the caret would count as ink
    view.setPlainText(QString::fromUtf8(u8"1\n2 中文注释\n3"));
    // Where the fonts at hand draw Chinese from a face taller than the code
    // font, the line grows and its baseline moves down; this makes it so here.
    QTextCursor chinese(view.document()->findBlockByNumber(1));
    chinese.setPosition(chinese.position() + 2);
    chinese.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    QTextCharFormat taller;
    taller.setFontPointSize(view.font().pixelSize() * 1.6);
    chinese.mergeCharFormat(taller);
    view.show();
    QApplication::processEvents();
    const QImage shot = view.grab().toImage();
    const QPoint viewport = view.viewport()->geometry().topLeft();
    const int digit = view.fontMetrics().horizontalAdvance(QLatin1Char('2'));
    for (int line : {0, 1, 2}) {
        SCOPED_TRACE(line);
        const QRect row = view.cursorRect(QTextCursor(view.document()->findBlockByNumber(line)));
        // The number in the gutter, and the digit the line starts with.
        const QRect gutter(viewport.x() - view.LineNumberWidth() + 1, viewport.y() + row.top(),
                           view.LineNumberWidth() - 2, row.height());
        const QRect text(viewport.x() + row.left(), viewport.y() + row.top(), digit + 1, row.height());
        const auto number = InkRows(shot, gutter);
        const auto first = InkRows(shot, text);
        ASSERT_GE(number.first, 0);
        ASSERT_GE(first.first, 0);
        // The digits' feet stand on one baseline (antialiasing may differ by a row).
        EXPECT_NEAR(number.second, first.second, 1);
        EXPECT_NEAR(number.first, first.first, 1);
    }
}

// Following a run that jumps pages at a time: after each jump the screen
// shows the running line and its row as a fresh paint would, and the row is
// marked while it is in sight, also when a scroll by hand brings it back.
TEST(CodeViewRunningLineTest, JumpsShowTheRunningLineAsAFreshPaintWould)
{
    CodeView view;
    view.resize(400, 300);
    QStringList lines;
    for (int i = 1; i <= 3000; ++i)
        lines << QStringLiteral("a=a+%1;").arg(i % 7);
    view.setPlainText(lines.join(QLatin1Char('\n')));
    view.show();
    QApplication::processEvents();
    QWidget* gutter = view.findChild<QWidget*>(QStringLiteral("LineNumbers"));
    ASSERT_NE(gutter, nullptr);
    auto firstShown = [&] { return view.cursorForPosition(QPoint(0, 0)).blockNumber() + 1; };
    const int rows = view.viewport()->height() / view.fontMetrics().height();
    for (int line : {400, 1700, 2990, 5, 12}) {
        SCOPED_TRACE(line);
        view.SetRunningLine(line);
        view.ScrollToLine(line);
        QApplication::processEvents();
        EXPECT_LE(firstShown(), line);
        EXPECT_GT(firstShown() + rows, line);
        ASSERT_EQ(view.extraSelections().size(), 1);
        EXPECT_EQ(view.extraSelections().front().cursor.blockNumber(), line - 1);
        EXPECT_EQ(testing::OnScreen(*view.viewport()), testing::Fresh(*view.viewport()));
        EXPECT_EQ(testing::OnScreen(*gutter), testing::Fresh(*gutter));
    }
    // The scroll bar is painted a frame after the jumps, as the last one left it.
    QScrollBar& bar = *view.verticalScrollBar();
    EXPECT_TRUE(QTest::qWaitFor([&] { return bar.updatesEnabled(); }, 1000));
    QApplication::processEvents();
    EXPECT_EQ(testing::OnScreen(bar), testing::Fresh(bar));
    // Far out of sight the row needs no mark; scrolled to by hand, it has one.
    view.SetRunningLine(2500);
    EXPECT_TRUE(view.extraSelections().isEmpty());
    view.verticalScrollBar()->setValue(2490);
    QApplication::processEvents();
    ASSERT_EQ(view.extraSelections().size(), 1);
    EXPECT_EQ(view.extraSelections().front().cursor.blockNumber(), 2499);
    EXPECT_EQ(testing::OnScreen(*view.viewport()), testing::Fresh(*view.viewport()));
}

} // namespace
} // namespace talvex
