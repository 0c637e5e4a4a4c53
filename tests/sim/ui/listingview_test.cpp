#include "sim/ui/listingview.h"

#include <QApplication>
#include <QScrollBar>
#include <QTextBlock>

#include <gtest/gtest.h>

namespace talvex::sim {
namespace {

QString Lines(int count)
{
    QString text;
    for (int i = 1; i <= count; ++i)
        text += QStringLiteral("line %1\n").arg(i);
    return text;
}

// A listing as the simulator shows it: no wrapping, a fixed size.
void Prepare(ListingView& listing, int lines)
{
    listing.setLineWrapMode(QPlainTextEdit::NoWrap);
    listing.setReadOnly(true);
    listing.resize(220, 173);
    listing.SetListing(Lines(lines), {});
    listing.show();
    QApplication::processEvents();
}

struct MarkCase {
    int top;    // the first line shown before
    int target; // the block marked
};

// The mark brings its line into sight where the text cursor's own scroll
// would, from wherever the listing stood and wherever the line is.
TEST(ListingViewTest, MarkingALineScrollsAsTheTextCursorWould)
{
    const MarkCase cases[] = {
        {0, 3},     {0, 0},     {0, 7},     {0, 8},     {0, 9},   {0, 12},   {0, 240}, {100, 105},
        {100, 99},  {100, 60},  {100, 2},   {100, 0},   {100, 1}, {100, 20}, {5, 499}, {5, 500},
        {480, 470}, {480, 499}, {300, 320}, {300, 340}, {0, 490}, {490, 0},
    };
    ListingView marked;
    ListingView cursor;
    Prepare(marked, 500);
    Prepare(cursor, 500);
    // A view that ends within a row, and one that holds ten rows exactly.
    const int frame = marked.height() - marked.viewport()->height();
    for (const int height : {173, frame + 10 * marked.fontMetrics().height()}) {
        marked.resize(220, height);
        cursor.resize(220, height);
        QApplication::processEvents();
        for (const MarkCase& c : cases) {
            marked.MarkLine(-1, false, true);
            marked.verticalScrollBar()->setValue(c.top);
            cursor.verticalScrollBar()->setValue(c.top);
            QApplication::processEvents();
            ASSERT_EQ(marked.cursorForPosition(QPoint(0, 0)).blockNumber(),
                      cursor.cursorForPosition(QPoint(0, 0)).blockNumber());
            marked.MarkLine(c.target, false, true);
            cursor.setTextCursor(QTextCursor(cursor.document()->findBlockByNumber(c.target)));
            cursor.ensureCursorVisible();
            QApplication::processEvents();
            EXPECT_EQ(marked.verticalScrollBar()->value(), cursor.verticalScrollBar()->value())
                << "height " << height << " from " << c.top << " to " << c.target;
            ASSERT_EQ(marked.extraSelections().size(), 1);
            EXPECT_EQ(marked.extraSelections().at(0).cursor.blockNumber(), c.target);
        }
    }
}

// The text cursor moves only when asked; no line clears the mark.
TEST(ListingViewTest, TheTextCursorMovesOnlyWhenAsked)
{
    ListingView listing;
    Prepare(listing, 100);
    listing.MarkLine(40, false, true);
    EXPECT_EQ(listing.textCursor().blockNumber(), 0);
    EXPECT_EQ(listing.MarkedLine(), 40);
    listing.MarkLine(40, true, true);
    EXPECT_EQ(listing.textCursor().blockNumber(), 40);
    listing.MarkLine(70, true, true);
    EXPECT_EQ(listing.textCursor().blockNumber(), 70);
    listing.MarkLine(-1, false, true);
    EXPECT_TRUE(listing.extraSelections().isEmpty());
    EXPECT_EQ(listing.MarkedLine(), -1);
    listing.MarkLine(1000, false, true);
    EXPECT_TRUE(listing.extraSelections().isEmpty());
}

// Without a scroll the view stays, and a line out of sight goes unmarked
// until the scroll comes.
TEST(ListingViewTest, ALineOutOfSightIsMarkedWhenTheListingCatchesUp)
{
    ListingView listing;
    Prepare(listing, 300);
    listing.MarkLine(3, false, false);
    ASSERT_EQ(listing.extraSelections().size(), 1);
    EXPECT_EQ(listing.extraSelections().at(0).cursor.blockNumber(), 3);
    listing.MarkLine(200, false, false);
    EXPECT_EQ(listing.verticalScrollBar()->value(), 0);
    EXPECT_TRUE(listing.extraSelections().isEmpty());
    EXPECT_EQ(listing.MarkedLine(), 200);
    listing.MarkLine(listing.MarkedLine(), false, true);
    EXPECT_GT(listing.verticalScrollBar()->value(), 150);
    ASSERT_EQ(listing.extraSelections().size(), 1);
    EXPECT_EQ(listing.extraSelections().at(0).cursor.blockNumber(), 200);
}

} // namespace
} // namespace talvex::sim
