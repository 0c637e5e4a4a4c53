/*
 * Builds the note dialog: a keyboard of radio buttons in numbered notation, a range list and a
 * duration list that together with the chosen pitch encode one note, and a list of encoded notes
 * the user adds to, replaces, deletes from and reorders. NoteButton draws the degree digit itself
 * with octave dots above or below it in place of the style's label. Changing the range re-enables
 * only the pitch buttons PitchButtonEnabled allows and resets the choice to the rest button. The
 * note list is converted from and to GBK on load and save, and Notes and ShowNotes carry the whole
 * melody as one byte string.
 */
#include "dialogs/melodydialog.h"

#include "catalog/catalog.h"
#include "catalog/melody.h"
#include "dialogs/controls.h"
#include "text/gbk.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QToolButton>

namespace talvex {

namespace {

// Diameter of an octave dot and the gap between dots, and between a dot and the digit, in pixels.
constexpr int kDotSize = 3;
constexpr int kDotGap = 2;

} // namespace

NoteButton::NoteButton(int degree, int dotsAbove, int dotsBelow, QWidget* parent)
    : QRadioButton(QString::number(degree), parent), m_dotsAbove(dotsAbove), m_dotsBelow(dotsBelow)
{
}

QSize NoteButton::sizeHint() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const int indicator = style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, &option, this);
    const int spacing = style()->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, &option, this);
    const QFontMetrics fm = fontMetrics();
    // Room for two dots with their gaps plus one more dot: 2 × (3 + 2) + 3 = 13 pixels.
    const int dots = 2 * (kDotSize + kDotGap) + kDotSize;
    // Width fits the indicator, its spacing and the digit with 4 pixels spare; height adds the
    // dots and 6 pixels to the ascent.
    return {indicator + spacing + fm.horizontalAdvance(text()) + 4, fm.ascent() + dots + 6};
}

void NoteButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    const QString digit = option.text;
    // The label is cleared so the style draws only the indicator; the digit and dots are painted
    // below.
    option.text.clear();
    style()->drawControl(QStyle::CE_RadioButton, &option, &painter, this);

    const QRect contents = style()->subElementRect(QStyle::SE_RadioButtonContents, &option, this);
    const QFontMetrics fm = fontMetrics();
    const int digitWidth = fm.horizontalAdvance(digit);
    // For a face with ascent 11 and descent 3 this gives 11 - 1 = 10 pixels.
    const int digitHeight = fm.ascent() - fm.descent() / 2; // the figure's own height, not the line's
    const int centreY = contents.center().y();
    // Centres the digit vertically in the contents rectangle; the dots are placed from this top
    // edge.
    const int digitTop = centreY - digitHeight / 2;
    const QColor color =
        option.palette.color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText);
    painter.setPen(color);
    painter.drawText(QPoint(contents.left() + 1, digitTop + digitHeight), digit);

    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    // Dots are centred horizontally over the digit.
    const qreal dotX = contents.left() + 1 + (digitWidth - kDotSize) / 2.0;
    for (int i = 0; i < m_dotsAbove; ++i) {
        // Dot i above starts (i + 1) × 5 pixels above the digit's top: the first 5 pixels up,
        // leaving a 2-pixel gap above the digit.
        const qreal y = digitTop - (kDotGap + kDotSize) * (i + 1);
        painter.drawEllipse(QRectF(dotX, y, kDotSize, kDotSize));
    }
    for (int i = 0; i < m_dotsBelow; ++i) {
        // Dots below start 2 pixels under the digit's bottom and step down 5 pixels each.
        const qreal y = digitTop + digitHeight + kDotGap + (kDotGap + kDotSize) * i;
        painter.drawEllipse(QRectF(dotX, y, kDotSize, kDotSize));
    }
}

TFormFaYin::TFormFaYin(QWidget* parent)
    : DialogFrame("TFormFaYin", u8"发音", FrameGeometry{465, 299, 449, 250, 266}, parent)
{
    auto* keyboard = new QGroupBox(QString::fromUtf8(u8"音高"), Panel());
    keyboard->setObjectName("GroupBox1");
    keyboard->setGeometry(8, 6, 300, 168);
    // The group's id for each button is its number, 1 to kPitchButtonCount.
    auto* group = new QButtonGroup(this);
    group->setExclusive(true);

    // Numbered-notation labels: buttons 1..7 low, 8..14 middle, 15..21 high,
    // 22 the 1 two octaves above the middle, 23 the rest.
    for (int number = 1; number <= kPitchButtonCount; ++number) {
        QRadioButton* button = nullptr;
        if (number == kRestButton) {
            button = new QRadioButton(QString::fromUtf8(u8"休止符"), keyboard);
        } else {
            // Number 10 gives degree 3, octave 1, no dots; 16 gives degree 2, octave 2, one dot
            // above; 22 gives degree 1, octave 3, two dots above; 5 gives octave 0, one dot below.
            const int degree = (number - 1) % 7 + 1;
            const int octave = (number - 1) / 7; // 0 low, 1 middle, 2 high, 3 the top 1
            button = new NoteButton(degree, octave >= 2 ? octave - 1 : 0, octave == 0 ? 1 : 0, keyboard);
        }
        button->setObjectName(QStringLiteral("RadioButton%1").arg(number));
        group->addButton(button, number);
        m_pitch[static_cast<size_t>(number - 1)] = button;
    }
    // Four rows, highest first: 22 with the rest, 15..21, 8..14, 1..7.
    const int left = 10;
    const int column = 41;
    const int rowTop = 24;
    const int rowHeight = 35;
    // Button 22 starts the top row; the rest button sits from the fifth column and spans three
    // columns less 8 pixels.
    m_pitch[21]->setGeometry(left, rowTop, column - 2, rowHeight);
    m_pitch[22]->setGeometry(left + 4 * column, rowTop, 3 * column - 8, rowHeight);
    for (int row = 1; row <= 3; ++row) {
        // Row 1 holds 15 to 21 at y 59, row 2 holds 8 to 14, row 3 holds 1 to 7.
        const int first = 15 - (row - 1) * 7; // 15, 8, 1
        for (int i = 0; i < 7; ++i)
            m_pitch[static_cast<size_t>(first - 1 + i)]->setGeometry(left + i * column, rowTop + row * rowHeight,
                                                                     column - 2, rowHeight);
    }

    AddLabel(u8"音域范围:", 8, 184);
    // A stored range beyond the list shows as the nearest one.
    m_range = new ListBox(Panel(), ListBox::Beyond::Nearest);
    m_range->setObjectName("ComboBox1");
    const ParamRange ranges = RangeOf(bkFaYin, "key");
    // One item per value from min to max; Range() reads the item index, not its text.
    for (int r = ranges.min; r <= ranges.max; ++r)
        m_range->addItem(QString::number(r));
    m_range->setGeometry(90, 181, 56, 24);
    m_range->setCurrentIndex(0);

    AddLabel(u8"音长:", 158, 184);
    m_duration = new QComboBox(Panel());
    m_duration->setObjectName("ComboBox2");
    // The duration's index, not its text, is what EncodeNoteCode receives.
    for (const char* item :
         {u8"1/4拍", u8"2/4拍", u8"3/4拍", u8"1拍", u8"1又1/4拍", u8"1又2/4拍", u8"1又3/4拍", u8"2拍"})
        m_duration->addItem(QString::fromUtf8(item));
    m_duration->setGeometry(204, 181, 104, 24);
    m_duration->setCurrentIndex(0);

    m_keyCmd = new QCheckBox(QString::fromUtf8(u8"生成KEY语句 "), Panel());
    m_keyCmd->setObjectName("CheckBox1");
    m_keyCmd->setGeometry(8, 214, 150, 26);

    m_notes = new QListWidget(Panel());
    m_notes->setObjectName("JvListBox1");
    m_notes->setGeometry(318, 12, 80, 196);
    m_notes->setSelectionMode(QAbstractItemView::SingleSelection);

    auto* up = new QToolButton(Panel());
    up->setObjectName("SpeedButton1");
    up->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    up->setGeometry(406, 70, 32, 32);
    auto* down = new QToolButton(Panel());
    down->setObjectName("SpeedButton2");
    down->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    down->setGeometry(406, 110, 32, 32);

    struct Edit {
        const char* name;
        const char* text;
        int x;
        void (TFormFaYin::*handler)();
    };
    const Edit edits[] = {{"Button4", u8"添加", 170, &TFormFaYin::Button4Click},
                          {"Button5", u8"替换", 254, &TFormFaYin::Button5Click},
                          {"Button6", u8"删除", 338, &TFormFaYin::Button6Click}};
    for (const Edit& e : edits) {
        auto* button = new QPushButton(QString::fromUtf8(e.text), Panel());
        button->setObjectName(e.name);
        // Not auto-default, so Enter is left to the frame's "确定" handling instead of pressing
        // these buttons.
        button->setAutoDefault(false);
        button->setGeometry(e.x, 215, 75, 25);
        connect(button, &QPushButton::clicked, this, e.handler);
    }

    // A range change re-enables the pitch buttons and resets the choice to the rest button.
    connect(m_range, &QComboBox::currentIndexChanged, this, &TFormFaYin::ComboBox1Change);
    connect(up, &QToolButton::clicked, this, &TFormFaYin::SpeedButton1Click);
    connect(down, &QToolButton::clicked, this, &TFormFaYin::SpeedButton2Click);
    // Applied once here so the enabled state matches the first range before the dialog is shown.
    ApplyRange();
}

int TFormFaYin::Range() const
{
    // The index, including -1 for an empty list, passes through ClampMelodyRange before use.
    return ClampMelodyRange(m_range->currentIndex());
}

void TFormFaYin::ApplyRange()
{
    const int range = Range();
    // Only pitch buttons are enabled or disabled; the rest button is left as it is.
    for (int number = 1; number <= kHighestPitchButton; ++number)
        m_pitch[static_cast<size_t>(number - 1)]->setEnabled(PitchButtonEnabled(number, range));
    // Checking the rest button clears any pitch in the exclusive group, so a pitch disabled by the
    // new range cannot stay chosen.
    m_pitch[kRestButton - 1]->setChecked(true);
}

int TFormFaYin::SelectedPitch() const
{
    for (int number = 1; number <= kPitchButtonCount; ++number) {
        if (m_pitch[static_cast<size_t>(number - 1)]->isChecked())
            return number;
    }
    // -1 when no button in the group is checked.
    return -1;
}

std::string TFormFaYin::EncodeNote() const
{
    return EncodeNoteCode(SelectedPitch(), Range(), m_duration->currentIndex());
}

void TFormFaYin::LoadNotes(const std::string& content)
{
    m_notes->clear();
    // Each field is converted from GBK separately.
    for (const std::string& note : SplitMelody(content))
        m_notes->addItem(FromGbkField(note));
}

std::string TFormFaYin::JoinNotes() const
{
    std::vector<std::string> notes;
    notes.reserve(static_cast<size_t>(m_notes->count()));
    for (int i = 0; i < m_notes->count(); ++i)
        notes.push_back(ToGbk(m_notes->item(i)->text()));
    // The texts go back to GBK before JoinMelody joins them.
    return JoinMelody(notes);
}

QByteArray TFormFaYin::Notes() const
{
    const std::string notes = JoinNotes();
    // The GBK bytes are placed in the byte array unchanged, with no text conversion.
    return QByteArray(notes.data(), static_cast<qsizetype>(notes.size()));
}

void TFormFaYin::ShowNotes(const QByteArray& content)
{
    LoadNotes(content.toStdString());
    // Loading notes also resets the pitch to the rest button; the range list is left as it was.
    ApplyRange();
}

int TFormFaYin::SelectedRow() const
{
    const QList<QListWidgetItem*> selected = m_notes->selectedItems();
    // Single selection, so the first selected item is the only one.
    return selected.isEmpty() ? -1 : m_notes->row(selected.first());
}

void TFormFaYin::ComboBox1Change()
{
    ApplyRange();
}

void TFormFaYin::Button4Click()
{
    const std::string code = EncodeNote();
    // An empty code adds nothing.
    if (!code.empty())
        m_notes->addItem(FromGbkField(code));
}

void TFormFaYin::Button5Click()
{
    const int row = SelectedRow();
    const std::string code = EncodeNote();
    // Replacing needs both a selected row and a non-empty code.
    if (row < 0 || code.empty())
        return;
    m_notes->item(row)->setText(FromGbkField(code));
}

void TFormFaYin::Button6Click()
{
    const int row = SelectedRow();
    if (row < 0)
        return;
    // takeItem hands the item over, so it is deleted here; the selection is cleared so a second
    // click does nothing.
    delete m_notes->takeItem(row);
    m_notes->clearSelection();
}

void TFormFaYin::SwapWith(int row, int other)
{
    QListWidgetItem* a = m_notes->item(row);
    QListWidgetItem* b = m_notes->item(other);
    // Texts are swapped rather than items, and the selection follows the moved text to the other
    // row.
    const QString text = a->text();
    a->setText(b->text());
    b->setText(text);
    m_notes->setCurrentRow(other, QItemSelectionModel::ClearAndSelect);
}

void TFormFaYin::SpeedButton1Click()
{
    const int row = SelectedRow();
    // Row 0 cannot move up; -1 means nothing is selected.
    if (row > 0)
        SwapWith(row, row - 1);
}

void TFormFaYin::SpeedButton2Click()
{
    const int row = SelectedRow();
    // The last row cannot move down.
    if (row >= 0 && row + 1 < m_notes->count())
        SwapWith(row, row + 1);
}

} // namespace talvex
