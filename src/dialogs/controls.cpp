/*
 * Qt widgets and helpers for the parameter dialogs. A radio-button group and a combo box expose an
 * item index as their user property, which lets BindControls bind them; a number edit and a scroll
 * bar are made by factories and kept in step by two helpers; a label and a round lamp report left
 * clicks. For an edit and bar pair, the bar's changes go through ShowBarInEdit and the edit's
 * through MoveBarToEdit. The bar's value is the one that counts.
 */
#include "dialogs/controls.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScrollBar>

#include <algorithm>

namespace talvex {

// Button ids equal item positions, so the group's checked id is the item index.
RadioGroup::RadioGroup(const QString& title, const QStringList& items, QWidget* parent)
    : QGroupBox(title, parent), m_group(new QButtonGroup(this))
{
    m_group->setExclusive(true);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        m_group->addButton(button, i);
        m_buttons.push_back(button);
    }
    Arrange();
}

int RadioGroup::ItemIndex() const
{
    // checkedId gives -1 while no button is checked.
    return m_group->checkedId();
}

void RadioGroup::SetItemIndex(int index)
{
    if (m_buttons.isEmpty())
        return;
    // With 3 buttons, 7 becomes 2. A negative index stays negative and clears every button.
    index = std::min(index, static_cast<int>(m_buttons.size()) - 1);
    if (index < 0) {
        // An exclusive group refuses to uncheck its last button.
        m_group->setExclusive(false);
        for (QRadioButton* button : m_buttons)
            button->setChecked(false);
        m_group->setExclusive(true);
        return;
    }
    // The exclusive group unchecks the previously checked button.
    m_buttons[index]->setChecked(true);
}

void RadioGroup::resizeEvent(QResizeEvent* event)
{
    QGroupBox::resizeEvent(event);
    Arrange();
}

void RadioGroup::Arrange()
{
    if (m_buttons.isEmpty())
        return;
    const QRect area = contentsRect();
    const int top = area.top();
    // Integer division: with a contents rect running from 20 to 100 and 4 buttons, rows are 20 px
    // tall, and any remainder is left empty at the bottom.
    const int rowHeight = (area.bottom() - top) / static_cast<int>(m_buttons.size());
    for (int i = 0; i < m_buttons.size(); ++i)
        m_buttons[i]->setGeometry(area.left() + 8, top + i * rowHeight, area.width() - 12, rowHeight);
}

QLineEdit* NewNumberEdit(const char* objectName, bool negatives, QWidget* parent)
{
    auto* edit = new QLineEdit(QStringLiteral("0"), parent);
    edit->setObjectName(objectName);
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Ten digits can exceed int, which is why MoveBarToEdit parses as long long before clamping.
    // An empty text or a lone "-" still passes the validator.
    const QString pattern = negatives ? QStringLiteral("-?[0-9]{0,10}") : QStringLiteral("[0-9]{0,10}");
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), edit));
    return edit;
}

QScrollBar* NewScrollBar(const char* objectName, Qt::Orientation orientation, int min, int max, int position,
                         int singleStep, int pageStep, QWidget* parent)
{
    auto* bar = new QScrollBar(orientation, parent);
    bar->setObjectName(objectName);
    bar->setRange(min, max);
    bar->setSingleStep(singleStep);
    bar->setPageStep(pageStep);
    // Set after the range so the position falls inside it.
    bar->setValue(position);
    return bar;
}

void ShowBarInEdit(const QScrollBar* bar, QLineEdit* edit)
{
    const QString text = QString::number(bar->value());
    // When the text already matches, nothing is written, so no textChanged round trip back into
    // MoveBarToEdit occurs and the cursor stays put.
    if (edit->text() != text)
        edit->setText(text);
}

void MoveBarToEdit(QLineEdit* edit, QScrollBar* bar)
{
    bool ok = false;
    const qlonglong typed = edit->text().toLongLong(&ok);
    // With a bar ranging 0..100, typing 250 moves the bar to 100 and rewrites the edit to 100.
    // Typing "-" fails to parse, so the bar goes to 0 and the text stays.
    const qlonglong value = ok ? typed : 0;
    const int clamped = static_cast<int>(std::clamp<qlonglong>(value, bar->minimum(), bar->maximum()));
    {
        // Half-typed text ("-", "") stays as it is while the bar follows;
        // the bar's own change handler must not overwrite it.
        const QSignalBlocker block(bar);
        bar->setValue(clamped);
    }
    // Only a parsed value that had to be clamped rewrites the edit; "007" parses as 7 and is left
    // as typed.
    if (ok && clamped != typed)
        edit->setText(QString::number(clamped));
}

void SetListIndex(QComboBox* box, int index)
{
    // Any index outside the items becomes -1, which clears the selection.
    box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

ListBox::ListBox(QWidget* parent, Beyond beyond) : QComboBox(parent), m_beyond(beyond) {}

void ListBox::SetItemIndex(int index)
{
    // A Nearest list clamps into its items. An empty Nearest list is left unchanged.
    if (m_beyond == Beyond::Clears)
        SetListIndex(this, index);
    else if (count() > 0)
        setCurrentIndex(std::clamp(index, 0, count() - 1));
}

void ClickLabel::mousePressEvent(QMouseEvent* event)
{
    // Emits on left press, then the base handling still runs.
    if (event->button() == Qt::LeftButton)
        emit clicked();
    QLabel::mousePressEvent(event);
}

LedLamp::LedLamp(QWidget* parent) : QWidget(parent)
{
    setFixedSize(17, 17);
    setCursor(Qt::PointingHandCursor);
}

void LedLamp::SetLit(bool lit)
{
    // No repaint when the state does not change.
    if (m_lit == lit)
        return;
    m_lit = lit;
    update();
}

void LedLamp::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(64, 64, 64), 1));
    painter.setBrush(Color());
    // The half-pixel inset keeps the 1 px outline inside the 17×17 widget.
    painter.drawEllipse(QRectF(0.5, 0.5, width() - 1.0, height() - 1.0));
    // A small highlight so the lamp reads as a lamp, lit or not.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(255, 255, 255, 110));
    painter.drawEllipse(QRectF(4, 3, 5, 4));
}

void LedLamp::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit clicked();
    QWidget::mousePressEvent(event);
}

} // namespace talvex
