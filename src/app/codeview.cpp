#include "app/codeview.h"

#include "app/programhighlighter.h"

#include <QContextMenuEvent>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>

#include <memory>

namespace talvex {

namespace {

class Gutter : public QWidget {
  public:
    explicit Gutter(CodeView* view) : QWidget(view), m_view(view) { setObjectName(QStringLiteral("LineNumbers")); }
    QSize sizeHint() const override { return QSize(m_view->LineNumberWidth(), 0); }

  protected:
    void paintEvent(QPaintEvent* event) override { m_view->PaintLineNumbers(event); }

  private:
    CodeView* m_view;
};

// Readable at 1280 x 800: 14 pixels, a typewriter face (CJK comments fall
// back to the system's CJK font).
QFont CodeFont()
{
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setFamilies({QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Monospace"), font.family()});
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPixelSize(14);
    return font;
}

enum class TextHistoryKey { None, Undo, Redo };

TextHistoryKey HistoryKeyOf(const QKeyEvent& key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    if (key.key() == Qt::Key_Z && modifiers == Qt::ControlModifier)
        return TextHistoryKey::Undo;
    if ((key.key() == Qt::Key_Y && modifiers == Qt::ControlModifier) ||
        (key.key() == Qt::Key_Z && modifiers == (Qt::ControlModifier | Qt::ShiftModifier)))
        return TextHistoryKey::Redo;
    return TextHistoryKey::None;
}

} // namespace

CodeView::CodeView(QWidget* parent)
    : QPlainTextEdit(parent), m_gutter(new Gutter(this)), m_highlighter(new ProgramHighlighter(document()))
{
    setFont(CodeFont());
    connect(this, &QPlainTextEdit::blockCountChanged, this, &CodeView::UpdateGutterWidth);
    connect(this, &QPlainTextEdit::updateRequest, this, &CodeView::UpdateGutter);
    UpdateGutterWidth();
}

CodeView::~CodeView() = default;

int CodeView::LineNumberWidth() const
{
    int digits = 1;
    for (int n = std::max(1, blockCount()); n >= 10; n /= 10)
        ++digits;
    return 8 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * std::max(digits, 2);
}

void CodeView::UpdateGutterWidth()
{
    setViewportMargins(LineNumberWidth(), 0, 0, 0);
}

void CodeView::UpdateGutter(const QRect& rect, int dy)
{
    if (dy != 0)
        m_gutter->scroll(0, dy);
    else
        m_gutter->update(0, rect.y(), m_gutter->width(), rect.height());
    if (rect.contains(viewport()->rect()))
        UpdateGutterWidth();
}

bool CodeView::event(QEvent* event)
{
    // Claiming the keys before shortcuts are matched keeps the window's undo
    // and redo of the flowchart from taking them while the text has the focus.
    if (event->type() == QEvent::ShortcutOverride &&
        HistoryKeyOf(*static_cast<QKeyEvent*>(event)) != TextHistoryKey::None) {
        event->accept();
        return true;
    }
    return QPlainTextEdit::event(event);
}

void CodeView::keyPressEvent(QKeyEvent* event)
{
    switch (HistoryKeyOf(*event)) {
    case TextHistoryKey::Undo:
        undo();
        break;
    case TextHistoryKey::Redo:
        redo();
        break;
    case TextHistoryKey::None:
        QPlainTextEdit::keyPressEvent(event);
        return;
    }
    event->accept();
}

void CodeView::resizeEvent(QResizeEvent* event)
{
    QPlainTextEdit::resizeEvent(event);
    const QRect area = contentsRect();
    m_gutter->setGeometry(QRect(area.left(), area.top(), LineNumberWidth(), area.height()));
}

void CodeView::PaintLineNumbers(QPaintEvent* event)
{
    QPainter painter(m_gutter);
    painter.fillRect(event->rect(), QColor(236, 236, 236));
    painter.setPen(QColor(120, 120, 120));
    painter.setFont(font());
    const QFontMetrics metrics = fontMetrics();
    QTextBlock block = firstVisibleBlock();
    qreal top = blockBoundingGeometry(block).translated(contentOffset()).top();
    while (block.isValid() && top <= event->rect().bottom()) {
        const qreal bottom = top + blockBoundingRect(block).height();
        if (block.isVisible() && bottom >= event->rect().top()) {
            // On the baseline of the line's first row: a Chinese character
            // comes from a taller fallback face and moves the row's baseline
            // down, so the top of the block is no guide.
            const QTextLayout* layout = block.layout();
            qreal baseline = top + metrics.ascent();
            if (layout && layout->lineCount() > 0) {
                const QTextLine first = layout->lineAt(0);
                baseline = top + first.y() + first.ascent();
            }
            const QString number = QString::number(block.blockNumber() + 1);
            const int x = m_gutter->width() - 4 - metrics.horizontalAdvance(number);
            painter.drawText(QPointF(x, baseline), number);
        }
        block = block.next();
        top = bottom;
    }
}

void CodeView::AddContextAction(QAction* action)
{
    m_contextActions.append(action);
}

void CodeView::contextMenuEvent(QContextMenuEvent* event)
{
    // Qt's own items (undo, copy, paste, select all) stay as every text field
    // has them; the editor's commands follow.
    std::unique_ptr<QMenu> menu(createStandardContextMenu(event->pos()));
    if (!m_contextActions.isEmpty()) {
        menu->addSeparator();
        menu->addActions(m_contextActions);
    }
    menu->exec(event->globalPos());
}

void CodeView::SelectLine(int line)
{
    const QTextBlock block = document()->findBlockByNumber(line - 1);
    if (!block.isValid())
        return;
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    centerCursor();
    setFocus();
}

} // namespace talvex
