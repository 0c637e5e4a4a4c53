#include "sim/ui/steadylabel.h"

namespace talvex::sim {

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
}

} // namespace talvex::sim
