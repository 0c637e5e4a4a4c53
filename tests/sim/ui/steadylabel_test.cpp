#include "sim/ui/steadylabel.h"

#include <QApplication>
#include <QEvent>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace talvex::sim {
namespace {

// Counts the layout requests a widget gets.
class LayoutRequests : public QObject {
  public:
    int count = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

// A new text of the size the label has repaints the label alone; a text
// that needs more or less room gets it, as a free label would.
TEST(SteadyLabelTest, OnlyATextOfAnotherSizeLaysOutTheColumn)
{
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    auto* wrapped = new SteadyLabel(200, true, &column);
    auto* free = new SteadyLabel(0, false, &column);
    layout->addWidget(wrapped);
    layout->addWidget(free);
    layout->addStretch(1);
    wrapped->SetText(QStringLiteral("时间 1.00 秒\n位置 x=100 y=200"));
    free->SetText(QStringLiteral("1.00 / 2.00 秒"));
    column.show();
    QApplication::processEvents();
    LayoutRequests requests;
    column.installEventFilter(&requests);

    const int twoLines = wrapped->height();
    const int width = free->width();
    wrapped->SetText(QStringLiteral("时间 2.00 秒\n位置 x=101 y=199"));
    free->SetText(QStringLiteral("1.50 / 2.00 秒"));
    QApplication::processEvents();
    EXPECT_EQ(requests.count, 0);
    EXPECT_EQ(wrapped->height(), twoLines);
    EXPECT_EQ(wrapped->text(), QStringLiteral("时间 2.00 秒\n位置 x=101 y=199"));

    struct Case {
        SteadyLabel* label;
        QString text;
    } cases[] = {
        {wrapped, QStringLiteral("时间 2.00 秒\n位置 x=101 y=199\n手动设定: adc0=5")},
        // Only its digits changed: the size it had still fits.
        {wrapped, QStringLiteral("时间 9.99 秒\n位置 x=888 y=777\n手动设定: adc0=1")},
        {wrapped, QStringLiteral("a long line that wraps in two hundred pixels, surely, and then some more")},
        {free, QStringLiteral("10.00 / 20.00 秒")},
        // Only its digits changed: as wide as a free label all the same.
        {free, QStringLiteral("17.35 / 29.48 秒")},
        {free, QStringLiteral("17.35 / 129.48 秒")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        c.label->SetText(c.text);
        QApplication::processEvents();
        // What a label free to take its height (and, unwrapped, its width)
        // gets in the same place.
        QWidget reference;
        auto* referenceLayout = new QVBoxLayout(&reference);
        auto* plain = new QLabel(c.text, &reference);
        plain->setWordWrap(c.label->wordWrap());
        if (c.label->wordWrap())
            plain->setFixedWidth(200);
        referenceLayout->addWidget(plain);
        referenceLayout->addStretch(1);
        reference.show();
        QApplication::processEvents();
        EXPECT_EQ(c.label->height(), plain->height());
        EXPECT_EQ(c.label->width(), c.label->wordWrap() ? 200 : plain->sizeHint().width());
    }
    EXPECT_GT(wrapped->height(), twoLines);
    EXPECT_GT(free->width(), width);
    EXPECT_GT(requests.count, 0);
}

// A message that comes and goes (empty, Chinese, Latin) keeps the label's
// height, so nothing below it moves.
TEST(SteadyLabelTest, AMessageThatComesAndGoesMovesNothing)
{
    QWidget column;
    auto* layout = new QVBoxLayout(&column);
    auto* message = new SteadyLabel(200, true, &column);
    auto* below = new QLabel(QStringLiteral("below"), &column);
    layout->addWidget(message);
    layout->addWidget(below);
    layout->addStretch(1);
    column.show();
    QApplication::processEvents();
    LayoutRequests requests;
    column.installEventFilter(&requests);
    const QRect belowAt = below->geometry();
    for (const QString& text : {QStringLiteral("程序运行结束"), QString(), QStringLiteral("ok"), QString()}) {
        SCOPED_TRACE(text.toStdString());
        message->SetText(text);
        QApplication::processEvents();
        EXPECT_EQ(below->geometry(), belowAt);
    }
    EXPECT_EQ(requests.count, 0);
}

} // namespace
} // namespace talvex::sim
