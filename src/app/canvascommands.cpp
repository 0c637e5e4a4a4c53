/*
 * Builds the canvas's copy, cut, paste and zoom actions, adds them to the window's canvas menu,
 * and routes them to the current document and the flowchart widget. Copy puts the selected block
 * on the clipboard in the editor's own MIME format, with its generated program lines added as
 * plain text. Cut runs Copy and then deletes that block. Paste decodes the format and inserts it
 * at a selected spot. The zoom actions' enabled state and label follow the canvas's zoomChanged
 * signal. OnStepSelection moves the single selection to a column neighbour and scrolls to it.
 */
#include "app/canvascommands.h"

#include "app/canvasview.h"
#include "app/documentcommands.h"
#include "app/mainwindow.h"
#include "app/prompter.h"
#include "catalog/catalog.h"
#include "codegen/generator.h"
#include "project/blockclip.h"
#include "text/gbk.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMimeData>

#include <memory>

namespace talvex {

// The window is the QObject parent and owns this object. The actions are parented to this object.
CanvasCommands::CanvasCommands(TForm1& window) : QObject(&window), m_window(window)
{
    TdxFlowChart* canvas = window.dxFlowChart1();

    // The code view has its own Ctrl+C, Ctrl+X and Ctrl+V for text; these are
    // the canvas's while it has the keyboard.
    m_copy = NewCanvasAction("复制", "CopyBlock", QKeySequence(Qt::CTRL | Qt::Key_C));
    connect(m_copy, &QAction::triggered, this, &CanvasCommands::Copy);
    m_cut = NewCanvasAction("剪切", "CutBlock", QKeySequence(Qt::CTRL | Qt::Key_X));
    connect(m_cut, &QAction::triggered, this, &CanvasCommands::Cut);
    m_paste = NewCanvasAction("粘贴", "PasteBlock", QKeySequence(Qt::CTRL | Qt::Key_V));
    connect(m_paste, &QAction::triggered, this, &CanvasCommands::Paste);
    window.AddCanvasMenuAction(nullptr);
    window.AddCanvasMenuAction(m_copy);
    window.AddCanvasMenuAction(m_cut);
    window.AddCanvasMenuAction(m_paste);

    m_zoomIn = new QAction(QString::fromUtf8("放大"), this);
    m_zoomIn->setObjectName(QStringLiteral("ZoomIn"));
    // "=" is the unshifted key of "+" on most keyboards; both mean the same here.
    m_zoomIn->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Equal), QKeySequence(Qt::CTRL | Qt::Key_Plus)});
    // The zoom actions call the canvas slots directly, with no handler of their own.
    connect(m_zoomIn, &QAction::triggered, canvas, &TdxFlowChart::ZoomIn);

    m_zoomOut = new QAction(QString::fromUtf8("缩小"), this);
    m_zoomOut->setObjectName(QStringLiteral("ZoomOut"));
    m_zoomOut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    connect(m_zoomOut, &QAction::triggered, canvas, &TdxFlowChart::ZoomOut);

    m_zoomReset = new QAction(QString::fromUtf8("实际大小"), this);
    m_zoomReset->setObjectName(QStringLiteral("ZoomReset"));
    m_zoomReset->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    connect(m_zoomReset, &QAction::triggered, canvas, &TdxFlowChart::ResetZoom);

    window.AddCanvasMenuAction(nullptr);
    window.AddCanvasMenuAction(m_zoomIn);
    window.AddCanvasMenuAction(m_zoomOut);
    window.AddCanvasMenuAction(m_zoomReset);

    connect(canvas, &TdxFlowChart::zoomChanged, this, &CanvasCommands::ShowZoom);
    connect(canvas, &TdxFlowChart::OnStepSelection, this, &CanvasCommands::StepSelection);
    // Called once here so the enabled states and the label are right before the first zoom change.
    ShowZoom(canvas->Zoom());
}

QAction* CanvasCommands::NewCanvasAction(const char* textUtf8, const char* name, const QKeySequence& keys)
{
    auto* action = new QAction(QString::fromUtf8(textUtf8), this);
    action->setObjectName(QString::fromLatin1(name));
    action->setShortcut(keys);
    // With WidgetWithChildrenShortcut, a shortcut fires only while focus is inside the widget that
    // holds the action. This leaves Ctrl+C, Ctrl+X and Ctrl+V to the code view when it has focus.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    return action;
}

bool CanvasCommands::Copy()
{
    const Document& document = m_window.CurrentDocument();
    const std::optional<BlockData> block = document.CopyBlock(document.SelectedBlock());
    // When CopyBlock gives no block, the clipboard stays as it was, and the false result keeps Cut
    // from deleting anything.
    if (!block)
        return false;
    // The unique_ptr owns the data until setMimeData takes it, so the early return above leaks
    // nothing.
    auto mime = std::make_unique<QMimeData>();
    const std::string bytes = EncodeClipBlock(*block);
    mime->setData(QString::fromLatin1(kClipBlockMimeType), QByteArray(bytes.data(), static_cast<int>(bytes.size())));
    // For a worksheet: the block's program lines, as the code view would show them.
    std::vector<std::string> lines;
    // Program lines are GBK and are converted for the clipboard's text. If generation fails, only
    // the block format is offered.
    if (GenerateBlockLines(*block, lines).Ok()) {
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        mime->setText(FromGbk(text));
    }
    QGuiApplication::clipboard()->setMimeData(mime.release());
    return true;
}

bool CanvasCommands::Cut()
{
    // The selection is read before Copy, so the delete targets the same block that was copied.
    const BlockId selected = m_window.CurrentDocument().SelectedBlock();
    if (!Copy())
        return false;
    m_window.CurrentDocument().DeleteBlock(selected);
    return true;
}

bool CanvasCommands::Paste()
{
    // Pasting needs exactly one selected spot as the insertion point. Otherwise nothing is read or
    // changed.
    FcObject* selected = m_window.Chart().SingleSelection();
    if (!selected || m_window.Flows().KindOf(selected) != bkSpot)
        return false;
    const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
    const QString format = QString::fromLatin1(kClipBlockMimeType);
    if (!mime || !mime->hasFormat(format))
        return false;
    const QByteArray bytes = mime->data(format);
    const Result<BlockData> block =
        DecodeClipBlock(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
    // Data in the format that does not decode is reported with the decoder's message, and nothing
    // is inserted.
    if (!block) {
        Prompts().Tell(&m_window, Prompter::Icon::Warning, m_window.windowTitle(),
                       FromGbk(block.GetStatus().Message()));
        return false;
    }
    // VoicePhrases is an optional callback. When it is unset, an empty list is passed.
    const std::vector<std::string> phrases =
        m_window.Documents().VoicePhrases ? m_window.Documents().VoicePhrases() : std::vector<std::string>();
    // Success means PasteBlock returned a real block id.
    return m_window.CurrentDocument().PasteBlock(*block, phrases) != kNoBlock;
}

void CanvasCommands::StepSelection(int step)
{
    // When ColumnNeighbour gives null, the selection and the scroll position stay as they are.
    const FcObject* next = m_window.Flows().ColumnNeighbour(m_window.Chart().SingleSelection(), step);
    if (!next)
        return;
    Document& document = m_window.CurrentDocument();
    document.Select(next->Id());
    document.ScrollIntoView(next->Id());
}

void CanvasCommands::ShowZoom(int percent)
{
    // Each zoom action is disabled at its limit. The reset label shows the percent, so at 125 it
    // reads "实际大小 (125%)".
    m_zoomIn->setEnabled(percent < TdxFlowChart::kMaxZoom);
    m_zoomOut->setEnabled(percent > TdxFlowChart::kMinZoom);
    m_zoomReset->setText(QString::fromUtf8("实际大小 (%1%)").arg(percent));
}

} // namespace talvex
