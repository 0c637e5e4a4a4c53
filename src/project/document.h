#pragma once

#include "catalog/ctrlnode.h"
#include "diagram/canvas.h"
#include "diagram/canvasinput.h"
#include "diagram/flowlist.h"
#include "project/blockclip.h"
#include "project/loader.h"
#include "project/projectfile.h"
#include "text/status.h"

#include <QObject>
#include <QString>
#include <QUndoStack>

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace talvex {

// The open project: the flowchart on its canvas, the file it belongs to, the
// snapshot of what that file holds and whether the flowchart has changed since.
// It is the one owner of these; the window shows what it announces, and every
// flowchart edit goes through it.
class Document : public QObject, public CanvasInput {
    Q_OBJECT
  public:
    explicit Document(QObject* parent = nullptr);
    ~Document() override;

    // The flowchart as views draw and read it; every change goes through the
    // operations below.
    const CanvasModel& Canvas() const { return m_canvas; }
    const FlowList& Flows() const { return m_flowList; }
    // Between a block and the panel object that shows it, for views: the
    // block of a panel (kNoBlock for any other object or a removed one), and
    // the panel of a block (kNoObject once the block has gone).
    BlockId BlockOf(ObjectId object) const;
    ObjectId PanelOf(BlockId block) const;
    // The block whose panel is the single selection, or kNoBlock.
    BlockId SelectedBlock() const;

    // The selection. The canvas widget's clicks and drags (CanvasInput): the
    // selection filter decides what a click may select; a drag moves an object
    // on its own, outside the history.
    void AttachView(CanvasObserver* view) override;
    void ClickSelect(ObjectId object) override;
    void ClearSelection() override;
    void MoveObject(ObjectId object, int32_t left, int32_t top) override;
    // Selects the object alone; nothing is selected when it has gone.
    void Select(ObjectId object);
    // Asks the canvas's view to bring the object into sight.
    void ScrollIntoView(ObjectId object);
    // How the selection a deletion leaves for later is posted; the main window
    // queues DeferredSelect on its own event loop. Without one, tests call
    // DeferredSelect() themselves.
    void SetDeferredSelectPoster(std::function<void()> post);
    // Selects what the last deletion left for later, or nothing once it has gone.
    void DeferredSelect();

    // Full path of the project file; empty for an untitled document.
    const QString& CurrentFileName() const { return m_fileName; }
    void SetCurrentFileName(const QString& path);

    // The result of the last unsaved-changes check (0 or 1).
    int ModifiedFlag() const { return m_modifiedFlag; }
    void SetModifiedFlag(int flag) { m_modifiedFlag = flag ? 1 : 0; }

    // Whether the flowchart has been edited since the snapshot was taken.
    bool IsModified() const;

    // Whether the flowchart's project document differs from the snapshot; the
    // reader's message when a block's node text cannot be parsed.
    Result<bool> IsDocumentModified();
    // Takes the flowchart as the saved state; the reader's message when a
    // block cannot be described, and then no snapshot at all.
    Status TakeSnapshot();
    // A save has written, or Open has read, exactly this document (made by
    // BuildProjectDocument, or read by ReadProjectFile and cut to its blocks).
    void SetSnapshot(XmlElement document);
    // The same for the snapshot ReadProjectToOpen made.
    void SetSnapshot(SavedProject saved);
    const ProjectDocument& Snapshot() const;
    // Writes the flowchart's project file (WriteProjectFile's checks); once it
    // is written, it is the document's file, unmodified, and what it holds the
    // snapshot. On failure nothing changes and the message is returned.
    Status SaveProjectFile(const QString& fileName);

    // A new flowchart (start, one spot, end) with a history of its own.
    void NewFlowchart();
    // The flowchart of a parsed project document (the loader's reading rules),
    // with a history of its own; voicePhrases name the voice blocks' phrases.
    void LoadFlowchart(const XmlElement& root, const std::vector<std::string>& voicePhrases);
    // The same for the blocks ReadProjectToOpen made.
    void LoadFlowchart(std::vector<LoadedBlock> blocks);
    // A flowchart of these blocks in order, with a history of its own, as New
    // and Open make one. Each block keeps its node text exactly, even one that
    // does not parse, and gets its kind's caption and height, as appending it
    // gives; with voicePhrases, the caption and height loading gives its node.
    // Kinds that make no block are passed over. The snapshot stays as it is.
    void LoadBlocks(const std::vector<BlockData>& blocks);
    void LoadBlocks(const std::vector<BlockData>& blocks, const std::vector<std::string>& voicePhrases);

    // Flowchart edits; each one that changes something is one undoable step.
    // Blocks are named by their ids: an id whose block has gone changes nothing.
    // A block of palette item after the selected spot marker; nothing without one.
    void InsertBlock(int item);
    // Removes the block. The previous spot's marker is selected once the
    // current event is over.
    void DeleteBlock(BlockId block);
    // DeleteBlock on the single selection, when that is a block panel.
    void DeleteSelectedBlock();
    // Gives the block a new node text. For kinds whose caption shows a
    // parameter, caption is the caption rule's answer, and the column is laid
    // out again whether it changes or not.
    void ChangeBlock(BlockId block, std::string nodeText, const std::optional<CaptionChange>& caption);
    // The block's kind and node text, or nothing once it has gone.
    std::optional<BlockData> CopyBlock(BlockId block) const;
    // A block of the clip's kind and node text after the selected spot marker,
    // with the caption and height loading gives that node, selected; nothing
    // without a selected marker. The new block's id, or kNoBlock.
    BlockId PasteBlock(const BlockData& block, const std::vector<std::string>& voicePhrases);
    // Replaces every block by these, in order, each with the caption and
    // height loading gives its node; kinds that make no block are passed
    // over. The first spot marker is selected, as on a new flowchart. One
    // step, which undo turns back into the whole previous column.
    void ReplaceFlowchart(const std::vector<BlockData>& blocks, const std::vector<std::string>& voicePhrases);

    // The history, on Qt's undo stack: one command per edit. After an undo or
    // redo the block it touched (after undoing an insert, the marker of the
    // spot it went after) is selected and scrolled into view.
    bool CanUndo() const { return m_history.canUndo(); }
    bool CanRedo() const { return m_history.canRedo(); }
    void Undo() { m_history.undo(); }
    void Redo() { m_history.redo(); }
    // New and Open start a history of their own.
    void ClearHistory();
    size_t HistorySize() const { return static_cast<size_t>(m_history.count()); }
    // For views of the history (an undo list, actions); edits go through the
    // operations above.
    const QUndoStack& History() const { return m_history; }

  signals:
    void fileNameChanged(const QString& fileName);
    void modifiedChanged(bool modified);
    // CanUndo or CanRedo may have changed.
    void historyChanged();
    // An undo or redo put back a block that an edit had taken out: the
    // panel it had then, and the one it has now.
    void blockReturned(ObjectId before, ObjectId now);

  private:
    class EditCommand;
    // One edit, as positions and the block's state around it; never a copy of
    // the flowchart. index is the block panel's position in the FlowList. A
    // replacement of the whole column keeps every block's state on both sides.
    struct Step {
        enum class Kind : uint8_t { Insert, Delete, Change, Replace } kind;
        int index;
        BlockState before;                         // Delete, Change
        BlockState after;                          // Insert, Change
        std::vector<BlockState> columnBefore = {}; // Replace
        std::vector<BlockState> columnAfter = {};  // Replace
        ObjectId panel = kNoObject; // Delete, and Insert once undone: the block's panel when it last went
    };
    // The column these blocks make; loaded captions only with voicePhrases.
    static std::vector<BlockState> ColumnOf(const std::vector<BlockData>& blocks,
                                            const std::vector<std::string>* voicePhrases);
    // Records an edit that has just been made on the flowchart.
    void Push(Step step);
    // Makes the step again or takes it back, noting the panel a block put
    // back is shown in.
    void Apply(Step& step, bool forward);
    ObjectId PanelAt(int index) const;
    void MarkSaved(bool saved);
    void UpdateModified();
    // Every block's node text, in column order.
    std::vector<std::string_view> NodeTexts() const;
    void KeepSnapshot(std::optional<SavedProject> saved);

    CanvasModel m_canvas;
    FlowList m_flowList{m_canvas};
    QString m_fileName;
    int m_modifiedFlag = 0;
    // The snapshot as the bytes it writes, with the node texts they come
    // from: saving and the unsaved-changes check copy and compare bytes, and
    // read only the blocks whose texts differ. Nothing before it is taken.
    std::optional<SavedProject> m_saved;
    // The snapshot as a document, made when asked for; kept from SetSnapshot
    // when the bytes do not know every record's node text.
    mutable ProjectDocument m_snapshotDocument;
    mutable bool m_snapshotDocumentMade = true;
    QUndoStack m_history;
    bool m_modified = false;
};

} // namespace talvex
