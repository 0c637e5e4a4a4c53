/*
 * Owns the project's flowchart, its undo history, its file name and its saved snapshot. Each edit
 * runs on the FlowList first; Push then records a Step, made of an index plus block states before
 * and after, as an EditCommand on the QUndoStack. Undo and redo replay that Step through Apply,
 * which also selects and scrolls to what it touched. Modified state follows the stack's clean
 * index: MarkSaved sets or resets it, and UpdateModified turns each change into modifiedChanged.
 * The snapshot is held as a SavedProject, and its document form is built lazily by Snapshot.
 */
#include "project/document.h"

#include "catalog/catalog.h"
#include "project/filebytes.h"
#include "project/loader.h"

namespace talvex {

// A step on the undo stack. The document makes each edit itself before
// recording it, so the push's own redo has nothing left to do.
class Document::EditCommand : public QUndoCommand {
  public:
    EditCommand(Document& document, Step step) : m_document(document), m_step(std::move(step)) {}
    void undo() override { m_document.Apply(m_step, false); }
    void redo() override
    {
        // QUndoStack::push calls redo at once, and that first call only sets m_done, so the edit
        // already made is not applied twice; every later redo, after an undo, replays the step
        // forward.
        if (m_done)
            m_document.Apply(m_step, true);
        m_done = true;
    }

  private:
    // A plain reference, which is why the destructor clears the stack before the document's
    // members go.
    Document& m_document;
    Step m_step;
    bool m_done = false;
};

Document::Document(QObject* parent) : QObject(parent)
{
    m_canvas.Color = kCanvasColor;
    // One notion of "changed since saved": the stack's clean state.
    connect(&m_history, &QUndoStack::cleanChanged, this, [this] { UpdateModified(); });
    // indexChanged fires on each push, undo and redo, so views hear of every change to CanUndo or
    // CanRedo.
    connect(&m_history, &QUndoStack::indexChanged, this, [this] { emit historyChanged(); });
    // The canvas asks on each click; the FlowList's filter decides by setting allow.
    m_canvas.OnSelection = [this](FcObject* object, FcConnection* connection, bool& allow) {
        m_flowList.SelectionFilter(object, connection, allow);
    };
}

Document::~Document()
{
    // The commands refer to the document; the filter to the FlowList, which goes first.
    m_history.blockSignals(true);
    // With signals blocked, clearing the stack emits no cleanChanged or indexChanged into the
    // lambdas above while the document is being destroyed.
    m_history.clear();
    m_canvas.OnSelection = nullptr;
}

void Document::SetCurrentFileName(const QString& path)
{
    // Setting the same path again emits nothing.
    const bool changed = path != m_fileName;
    m_fileName = path;
    if (changed)
        emit fileNameChanged(m_fileName);
}

bool Document::IsModified() const
{
    return m_modified;
}

// The views point into the panels' own strings and stay valid only until the flowchart changes.
std::vector<std::string_view> Document::NodeTexts() const
{
    std::vector<std::string_view> texts;
    // Half the item count is reserved as an estimate of how many items are block panels.
    texts.reserve(static_cast<size_t>(m_flowList.Count()) / 2);
    for (const auto& item : m_flowList.Items())
        if (item->Class() == ItemClass::SeqPanel)
            texts.push_back(static_cast<const TSeqPanel*>(item.get())->Content.data.nodeText);
    return texts;
}

void Document::KeepSnapshot(std::optional<SavedProject> saved)
{
    m_saved = std::move(saved);
    // Dropping the cached document makes the next Snapshot call build it again from the new
    // SavedProject.
    m_snapshotDocument.reset();
    m_snapshotDocumentMade = false;
}

const ProjectDocument& Document::Snapshot() const
{
    // The flag is set before building, so a failed build is not retried and the empty document is
    // returned until the snapshot changes.
    if (!m_snapshotDocumentMade) {
        m_snapshotDocumentMade = true;
        if (m_saved) {
            // Known texts were all read when the snapshot was taken.
            XmlElement document;
            if (const auto texts = m_saved->NodeTexts(); texts && BuildProjectDocument(*texts, document))
                m_snapshotDocument = std::move(document);
        }
    }
    return m_snapshotDocument;
}

Result<bool> Document::IsDocumentModified()
{
    const std::vector<std::string_view> texts = NodeTexts();
    // With no snapshot, Write is tried only to surface an unreadable block's message; its bytes
    // are discarded.
    if (m_saved)
        return m_saved->DiffersFrom(texts);
    // Without a snapshot every flowchart differs, once its blocks can be read.
    if (Result<SavedProject> current = SavedProject::Write(texts, nullptr); !current)
        return current.GetStatus();
    return true;
}

Status Document::TakeSnapshot()
{
    // The previous snapshot is passed to Write as the base it compares against.
    Result<SavedProject> saved = SavedProject::Write(NodeTexts(), m_saved ? &*m_saved : nullptr);
    if (!saved) {
        // A snapshot that cannot describe the flowchart must not claim it is saved.
        KeepSnapshot(std::nullopt);
        MarkSaved(false);
        return saved.GetStatus();
    }
    KeepSnapshot(std::move(*saved));
    MarkSaved(true);
    return Status();
}

void Document::SetSnapshot(XmlElement document)
{
    // OfDocument is given the current node texts; when the snapshot's own texts stay unknown, the
    // given document itself becomes Snapshot()'s answer. That assignment comes after KeepSnapshot,
    // which would otherwise clear it.
    SavedProject saved = SavedProject::OfDocument(document, NodeTexts());
    const bool textsKnown = saved.NodeTexts().has_value();
    KeepSnapshot(std::move(saved));
    if (!textsKnown) {
        m_snapshotDocument = std::move(document);
        m_snapshotDocumentMade = true;
    }
    MarkSaved(true);
}

void Document::SetSnapshot(SavedProject saved)
{
    KeepSnapshot(std::move(saved));
    MarkSaved(true);
}

Status Document::SaveProjectFile(const QString& fileName)
{
    // Everything that can fail comes before any state changes, so on failure the file name, flag,
    // snapshot and clean state stay as they were.
    Result<SavedProject> saved = SavedProject::Write(NodeTexts(), m_saved ? &*m_saved : nullptr);
    if (!saved)
        return saved.GetStatus();
    if (Status fits = CheckProjectSize(saved->Bytes()); !fits)
        return fits;
    if (Status written = WriteWholeFile(fileName, saved->Bytes()); !written)
        return written;
    SetCurrentFileName(fileName);
    SetModifiedFlag(0);
    KeepSnapshot(std::move(*saved));
    MarkSaved(true);
    return Status();
}

void Document::MarkSaved(bool saved)
{
    // setClean marks the current index as saved. resetClean leaves no clean index at all, so even
    // undoing back to this point does not count as saved.
    if (saved)
        m_history.setClean();
    else
        m_history.resetClean();
    UpdateModified();
}

void Document::UpdateModified()
{
    // modifiedChanged fires only on a real change.
    const bool modified = !m_history.isClean();
    if (modified == m_modified)
        return;
    m_modified = modified;
    emit modifiedChanged(m_modified);
}

void Document::Push(Step step)
{
    // A new edit ends the redo branch; a clean state on it cannot come back,
    // which the stack itself records.
    m_history.push(new EditCommand(*this, std::move(step)));
}

void Document::ClearHistory()
{
    // Afterwards nothing can be undone or redone and the flowchart counts as unchanged;
    // UpdateModified and historyChanged tell the views.
    m_history.clear();
    m_history.setClean();
    UpdateModified();
    emit historyChanged();
}

void Document::NewFlowchart()
{
    // The history is cleared between tearing down and building, so no step of the old flowchart is
    // left to replay on the new one.
    m_flowList.ClearFlowchart();
    ClearHistory();
    m_flowList.BuildNewFlowchart();
}

void Document::LoadFlowchart(const XmlElement& root, const std::vector<std::string>& voicePhrases)
{
    RebuildFlowchart(m_flowList, root, voicePhrases);
    ClearHistory();
}

void Document::LoadFlowchart(std::vector<LoadedBlock> blocks)
{
    RebuildFlowchart(m_flowList, std::move(blocks));
    ClearHistory();
}

void Document::InsertBlock(int item)
{
    const int before = m_flowList.Count();
    m_flowList.InsertBlock(item);
    // An unchanged count means the FlowList inserted nothing, for instance with no selected spot
    // marker, so no step is recorded.
    if (m_flowList.Count() == before)
        return;
    // The index is that of the panel now singly selected; the step's before state stays empty and
    // after holds the new block.
    const int index = m_flowList.IndexOfPanelObject(m_canvas.SingleSelection());
    Push({Step::Kind::Insert, index, {}, m_flowList.RecordAt(index)});
}

BlockId Document::BlockOf(ObjectId object) const
{
    const Block* block = m_flowList.BlockShownBy(m_canvas.Find(object));
    return block ? block->id : kNoBlock;
}

ObjectId Document::PanelOf(BlockId block) const
{
    const Block* found = m_flowList.FindBlock(block);
    return found ? found->panel : kNoObject;
}

BlockId Document::SelectedBlock() const
{
    const Block* block = m_flowList.BlockShownBy(m_canvas.SingleSelection());
    return block ? block->id : kNoBlock;
}

void Document::DeleteBlock(BlockId block)
{
    const int index = m_flowList.IndexOfBlock(block);
    // A kNoBlock or gone id gives -1, so nothing is removed or recorded.
    if (index == -1)
        return;
    // The record and panel are taken before removal: undo needs the state to place back, and the
    // old panel id to report through blockReturned.
    BlockState record = m_flowList.RecordAt(index);
    const ObjectId panel = PanelAt(index);
    m_flowList.DeleteBlock(static_cast<TSeqPanel*>(m_flowList.Item(index))->Object);
    Push({Step::Kind::Delete, index, std::move(record), {}, {}, {}, panel});
}

void Document::DeleteSelectedBlock()
{
    DeleteBlock(SelectedBlock());
}

void Document::ChangeBlock(BlockId block, std::string nodeText, const std::optional<CaptionChange>& caption)
{
    const int index = m_flowList.IndexOfBlock(block);
    if (index == -1)
        return;
    BlockState before = m_flowList.RecordAt(index);
    // Through the item at index: finding the block again from its object
    // would walk the column on every change.
    auto* panel = static_cast<TSeqPanel*>(m_flowList.Item(index));
    FcObject* object = panel->Object;
    panel->Content.data.nodeText = std::move(nodeText);
    if (caption && caption->changes) {
        object->SetText(caption->caption);
        m_flowList.SetBlockHeight(object, caption->height);
    }
    // The column is laid out again whenever a caption is given, even an unchanged one.
    if (caption)
        m_flowList.RelayoutFlowchart();
    BlockState after = m_flowList.RecordAt(index);
    // Equal states, for example the same node text and caption again, push no step, so the history
    // gains nothing.
    if (after == before)
        return;
    Push({Step::Kind::Change, index, std::move(before), std::move(after)});
}

void Document::AttachView(CanvasObserver* view)
{
    m_canvas.SetView(view);
}

void Document::ClickSelect(ObjectId object)
{
    m_canvas.ClickSelect(m_canvas.Find(object));
}

void Document::ClearSelection()
{
    m_canvas.ClearSelection();
}

void Document::MoveObject(ObjectId object, int32_t left, int32_t top)
{
    m_canvas.MoveObject(object, left, top);
}

void Document::Select(ObjectId object)
{
    m_canvas.SelectExclusively(m_canvas.Find(object));
}

void Document::ScrollIntoView(ObjectId object)
{
    m_canvas.ScrollIntoView(m_canvas.Find(object));
}

void Document::SetDeferredSelectPoster(std::function<void()> post)
{
    m_flowList.PostDeferredSelect = std::move(post);
}

void Document::DeferredSelect()
{
    m_flowList.DeferredSelect();
}

ObjectId Document::PanelAt(int index) const
{
    const Block* block = m_flowList.BlockAt(index);
    return block ? block->panel : kNoObject;
}

void Document::Apply(Step& step, bool forward)
{
    FcObject* shown = nullptr;
    // place says whether this direction puts a block into the column: an Insert redone or a Delete
    // undone gives true, an Insert undone or a Delete redone gives false. Change and Replace
    // ignore it.
    const bool place = (step.kind == Step::Kind::Insert) == forward;
    switch (step.kind) {
    case Step::Kind::Insert:
    case Step::Kind::Delete:
        if (place) {
            // A redone Insert places the after state; an undone Delete places the before state.
            shown = m_flowList.PlaceBlock(step.index, forward ? step.after : step.before);
            // The block is back, in a panel of its own: what referred to the
            // panel it had when it went follows it.
            if (shown && step.panel != kNoObject) {
                const ObjectId before = std::exchange(step.panel, shown->Id());
                emit blockReturned(before, step.panel);
            }
        } else {
            // The panel is noted before removal, so the next put-back can report the old id and
            // the new one.
            step.panel = PanelAt(step.index);
            m_flowList.RemoveBlockAt(step.index);
            // After a removal, the marker of the spot just before the removed block is shown, when
            // that item is a normal spot.
            if (FlowItem* spot = m_flowList.Item(step.index - 1); spot && spot->Class() == ItemClass::NormalSpot)
                shown = static_cast<TNormalSpot*>(spot)->Marker;
        }
        break;
    case Step::Kind::Change:
        m_flowList.RestoreBlock(step.index, forward ? step.after : step.before);
        if (FlowItem* panel = m_flowList.Item(step.index); panel && panel->Class() == ItemClass::SeqPanel)
            shown = static_cast<TSeqPanel*>(panel)->Object;
        break;
    case Step::Kind::Replace:
        m_flowList.ReplaceBlocks(forward ? step.columnAfter : step.columnBefore);
        // Replace selects whatever single selection ReplaceBlocks left.
        shown = m_canvas.SingleSelection();
        break;
    }
    m_canvas.SelectExclusively(shown);
    m_canvas.ScrollIntoView(shown);
}

std::optional<BlockData> Document::CopyBlock(BlockId block) const
{
    const Block* found = m_flowList.FindBlock(block);
    if (!found)
        return std::nullopt;
    return found->data;
}

BlockId Document::PasteBlock(const BlockData& block, const std::vector<std::string>& voicePhrases)
{
    const BlockInfo* info = FindBlockKind(block.kindCode);
    // An unknown kind, or one that makes no block, returns kNoBlock without any edit.
    if (!info || !info->isBlock)
        return kNoBlock;
    CaptionChange caption;
    // When the node does not parse, caption keeps its default, so the block keeps the plain
    // caption InsertBlock gives its kind.
    if (Result<XmlElement> node = ParseCtrlNode(block.nodeText))
        caption = LoadedCaption(block.kindCode, *node, voicePhrases);
    FcObject* pasted = m_flowList.InsertBlock(info->item, block.nodeText, caption);
    // A null result, for instance with no selected spot marker, pushes no step.
    if (!pasted)
        return kNoBlock;
    // One undoable step, as an insertion from the palette.
    const int index = m_flowList.IndexOfPanelObject(pasted);
    Push({Step::Kind::Insert, index, {}, m_flowList.RecordAt(index)});
    return m_flowList.BlockAt(index)->id;
}

std::vector<BlockState> Document::ColumnOf(const std::vector<BlockData>& blocks,
                                           const std::vector<std::string>* voicePhrases)
{
    std::vector<BlockState> column;
    column.reserve(blocks.size());
    for (const BlockData& block : blocks) {
        const BlockInfo* info = FindBlockKind(block.kindCode);
        if (!info || !info->isBlock)
            continue;
        // Each state starts with its kind's caption and kPanelHeight; skipped kinds leave no
        // entry, so 5 blocks with one unknown kind give 4 states.
        BlockState& state = column.emplace_back(BlockState{block, info->caption, kPanelHeight});
        // Only a caption that shows a parameter needs the node read; the
        // other kinds keep their kind caption whatever the node holds.
        if (!voicePhrases || !info->captionRule.prefix)
            continue;
        // A node that does not parse, or a caption with no change, keeps the kind caption and
        // height.
        if (Result<XmlElement> node = ParseCtrlNode(block.nodeText)) {
            const CaptionChange caption = LoadedCaption(block.kindCode, *node, *voicePhrases);
            if (caption.changes) {
                state.caption = caption.caption;
                state.height = caption.height;
            }
        }
    }
    return column;
}

void Document::LoadBlocks(const std::vector<BlockData>& blocks)
{
    // Without voice phrases only kind captions are used; the history restarts and the snapshot is
    // left as it is.
    m_flowList.ReplaceBlocks(ColumnOf(blocks, nullptr));
    ClearHistory();
}

void Document::LoadBlocks(const std::vector<BlockData>& blocks, const std::vector<std::string>& voicePhrases)
{
    m_flowList.ReplaceBlocks(ColumnOf(blocks, &voicePhrases));
    ClearHistory();
}

void Document::ReplaceFlowchart(const std::vector<BlockData>& blocks, const std::vector<std::string>& voicePhrases)
{
    std::vector<BlockState> after = ColumnOf(blocks, &voicePhrases);
    std::vector<BlockState> before = m_flowList.BlockRecords();
    // An identical column records nothing, so undo never sees a step that changes nothing.
    if (after == before)
        return;
    Step step{Step::Kind::Replace, 0, {}, {}, std::move(before), std::move(after)};
    // The step is applied first and then pushed, like the other edits; its index is unused for
    // Replace.
    m_flowList.ReplaceBlocks(step.columnAfter);
    m_canvas.ScrollIntoView(m_canvas.SingleSelection());
    Push(std::move(step));
}

} // namespace talvex
