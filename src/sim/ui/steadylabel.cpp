#include "sim/ui/steadylabel.h"

#include <QEvent>
#include <QFontMetrics>

#include <algorithm>
#include <utility>

namespace talvex::sim {

namespace {

// The text with every digit a 0: the numbers a run changes each frame
// leave it as it was.
QString DigitShape(const QString& text)
{
    QString shape = text;
    for (QChar& c : shape)
        if (c.isDigit())
            c = QLatin1Char('0');
    return shape;
}

// Whether every digit takes the same room in a font: a text of one
// shape then takes the same width whatever its digits.
bool EvenDigits(const QFontMetrics& metrics)
{
    const int width = metrics.horizontalAdvance(QLatin1Char('0'));
    for (char digit = '1'; digit <= '9'; ++digit)
        if (metrics.horizontalAdvance(QLatin1Char(digit)) != width)
            return false;
    return true;
}

} // namespace

SteadyLabel::SteadyLabel(int width, bool wrap, QWidget* parent) : QLabel(parent), m_width(width)
{
    setWordWrap(wrap);
    m_measure.setWordWrap(wrap);
    FitText();
}

void SteadyLabel::SetText(const QString& text)
{
    if (text == this->text())
        return;
    // While the size is fixed, the new text asks no layout of the column.
    setText(text);
    FitText();
}

bool SteadyLabel::event(QEvent* event)
{
    const bool handled = QLabel::event(event);
    if (event->type() == QEvent::Polish) {
        m_shapeHolds = false;
        FitText();
    }
    return handled;
}

void SteadyLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        m_shapeHolds = false;
        FitText();
    }
}

void SteadyLabel::FitText()
{
    // Measuring a text shapes it, every frame; a text of the shape last
    // measured needs the same size where its width cannot matter.
    QString shape = DigitShape(text());
    if (m_shapeHolds && shape == m_shape && font() == m_shapeFont)
        return;
    m_measure.setFont(font());
    m_measure.setText(text());
    QSize wanted = m_measure.sizeHint();
    if (m_width > 0) {
        // The height a layout gives a wrapping label of that width.
        const int height = wordWrap() ? m_measure.heightForWidth(m_width) : -1;
        wanted = QSize(m_width, height >= 0 ? height : wanted.height());
        // Never lower than a line of Latin or of Chinese, whichever face is
        // the taller where the editor runs (an empty text measures as Latin):
        // a message that comes and goes moves nothing below it, where the
        // whole column would be laid out and painted again each time.
        for (const QString& line : {QStringLiteral("0"), QStringLiteral("中")}) {
            m_measure.setText(line);
            wanted.setHeight(std::max(wanted.height(), m_measure.sizeHint().height()));
        }
    }
    if (minimumSize() != wanted || maximumSize() != wanted)
        setFixedSize(wanted);
    // A label of a given width: the height of a line that does not wrap is
    // the same whatever its digits, and lines well short of the width do
    // not wrap for another digit's width. A label as wide as its one line:
    // where the font's digits all take the same room, and this text takes
    // the room of its shape.
    const QFontMetrics metrics = fontMetrics();
    const QRect unbounded(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    if (m_width > 0) {
        const int longest = metrics.boundingRect(unbounded, 0, text()).width();
        m_shapeHolds = !wordWrap() || longest <= m_width * 4 / 5;
    } else {
        m_shapeHolds = !wordWrap() && EvenDigits(metrics) &&
                       metrics.boundingRect(unbounded, 0, text()) == metrics.boundingRect(unbounded, 0, shape);
    }
    m_shape = std::move(shape);
    m_shapeFont = font();
}

} // namespace talvex::sim
