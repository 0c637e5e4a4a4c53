#include "sim/ui/steadylabel.h"

#include <QFontMetrics>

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
    }
    if (minimumSize() != wanted || maximumSize() != wanted)
        setFixedSize(wanted);
    // Only a label of a given width: the height of a line that does not
    // wrap is the same whatever its digits, and lines well short of the
    // width do not wrap for another digit's width.
    const int longest = fontMetrics().boundingRect(QRect(0, 0, QWIDGETSIZE_MAX, QWIDGETSIZE_MAX), 0, text()).width();
    m_shapeHolds = m_width > 0 && (!wordWrap() || longest <= m_width * 4 / 5);
    m_shape = std::move(shape);
    m_shapeFont = font();
}

} // namespace talvex::sim
