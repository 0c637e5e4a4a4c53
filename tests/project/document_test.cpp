/*
 * Tests Document, which owns the flow list and canvas, takes edits by block or object id, keeps an
 * undo history and a saved snapshot, and reports changes through Qt signals. Each test starts from
 * a new flowchart of three items. Inserting a block after the first spot adds a panel and a spot,
 * giving five items. Modified state is judged against the last successful snapshot, and undo or
 * redo can return to it.
 */
#include "project/document.h"

#include "catalog/catalog.h"
#include "nodetext.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

namespace talvex {
namespace {

using testing::NodeText;

class DocumentTest : public ::testing::Test {
  protected:
    // The signals are connected after NewFlowchart, so the recorded lists hold only what each test
    // itself causes.
    DocumentTest()
    {
        m_document.NewFlowchart();
        QObject::connect(&m_document, &Document::fileNameChanged,
                         [this](const QString& name) { m_names.push_back(name); });
        QObject::connect(&m_document, &Document::modifiedChanged,
                         [this](bool modified) { m_modified.push_back(modified); });
    }

    // Inserts a block of palette item after the first spot marker.
    FcObject* Insert(int item)
    {
        const CanvasModel& canvas = m_document.Canvas();
        m_document.Select(static_cast<TNormalSpot*>(m_document.Flows().Item(1))->Marker->Id());
        m_document.InsertBlock(item);
        return canvas.SingleSelection();
    }

    // The block a panel object shows.
    BlockId Id(const FcObject* object) const { return m_document.BlockOf(object->Id()); }

    Document m_document;
    std::vector<QString> m_names;
    std::vector<bool> m_modified;
};

TEST_F(DocumentTest, FileNameIsAnnouncedWhenItChanges)
{
    m_document.SetCurrentFileName(QStringLiteral("/a/robot1.lcc"));
    m_document.SetCurrentFileName(QStringLiteral("/a/robot1.lcc"));
    m_document.SetCurrentFileName(QString());
    // Setting the same name twice emits once, so two names are recorded, the second empty.
    EXPECT_EQ(m_names, (std::vector<QString>{QStringLiteral("/a/robot1.lcc"), QString()}));
    EXPECT_TRUE(m_document.CurrentFileName().isEmpty());
}

TEST_F(DocumentTest, EditsMarkItModifiedUntilTheNextSnapshot)
{
    EXPECT_FALSE(m_document.IsModified());
    FcObject* block = Insert(5);
    ASSERT_NE(block, nullptr);
    EXPECT_TRUE(m_document.IsModified());
    ASSERT_TRUE(m_document.TakeSnapshot());
    EXPECT_FALSE(m_document.IsModified());
    m_document.DeleteBlock(Id(block));
    EXPECT_TRUE(m_document.IsModified());
    // modifiedChanged fires only on a transition: the insert gives true, the snapshot false, the
    // delete true.
    EXPECT_EQ(m_modified, (std::vector<bool>{true, false, true}));
}

TEST_F(DocumentTest, OnlyARealBlockChangeCounts)
{
    FcObject* block = Insert(5);
    ASSERT_TRUE(m_document.TakeSnapshot());
    const std::string node = m_document.Flows().BlockShownBy(block)->data.nodeText;

    // None of these three calls changes anything: the node text is the same, the start terminal is
    // not a block, and InsertBlock with a block selected instead of a spot marker inserts nothing,
    // so the count stays 5.
    m_document.ChangeBlock(Id(block), node, std::nullopt);      // the same text
    m_document.DeleteBlock(Id(m_document.Flows().StartObject)); // not a block
    m_document.InsertBlock(5);                                  // the block, not a spot marker, is selected
    EXPECT_FALSE(m_document.IsModified());
    EXPECT_EQ(m_document.Flows().Count(), 5);

    const std::string changed = NodeText(5, {{"wait", Gbk(u8"三")}});
    m_document.ChangeBlock(Id(block), changed, std::nullopt);
    EXPECT_EQ(m_document.Flows().BlockShownBy(block)->data.nodeText, changed);
    EXPECT_TRUE(m_document.IsModified());
    // IsDocumentModified returns a Result; it fails when the flowchart cannot be described, and
    // otherwise holds whether it differs from the snapshot.
    const Result<bool> modified = m_document.IsDocumentModified();
    ASSERT_TRUE(modified);
    EXPECT_TRUE(*modified);
}

TEST_F(DocumentTest, CaptionChangeResizesTheBlockAndLaysTheColumnOutAgain)
{
    FcObject* block = Insert(20);
    ASSERT_TRUE(m_document.TakeSnapshot());
    // The caption change carries a new caption and a height of 40; the spot after the block, item
    // 3, must move so its frame starts at block top + 40.
    CaptionChange caption{true, Gbk(u8"表达式:x=1"), 40};
    m_document.ChangeBlock(Id(block), m_document.Flows().BlockShownBy(block)->data.nodeText, caption);
    EXPECT_EQ(block->Text(), caption.caption);
    EXPECT_EQ(block->Height(), 40);
    auto* spotAfter = static_cast<TNormalSpot*>(m_document.Flows().Item(3));
    EXPECT_EQ(spotAfter->Base->Top(), block->Top() + 40);
    EXPECT_TRUE(m_document.IsModified());
}

TEST_F(DocumentTest, ASnapshotThatCannotDescribeTheFlowchartLeavesItModified)
{
    FcObject* block = Insert(5);
    // An unparseable node makes TakeSnapshot fail, so there is no snapshot, the document stays
    // modified and IsDocumentModified fails with a message.
    m_document.ChangeBlock(Id(block), "<CtrlNode", std::nullopt);
    EXPECT_FALSE(m_document.TakeSnapshot());
    EXPECT_FALSE(m_document.Snapshot());
    EXPECT_TRUE(m_document.IsModified());
    const Result<bool> modified = m_document.IsDocumentModified();
    EXPECT_FALSE(modified);
    EXPECT_FALSE(modified.Message().empty());
}

// Loading a list of blocks makes a fresh document: the node texts as given,
// even one that does not parse, the kind's caption or, with the phrase list,
// the one loading gives, and nothing to undo.
TEST_F(DocumentTest, LoadedBlocksKeepTheirNodeTextsAndStartAHistoryOfTheirOwn)
{
    Insert(5);
    ASSERT_TRUE(m_document.CanUndo());
    // With the phrase list, index 1 picks the second phrase, "one", for the caption.
    const std::string voice = NodeText(bkVOICEX - kBlockKindBase, {{"index", "1"}});
    const std::vector<BlockData> blocks = {
        {bkYanShi, "<CtrlNode"}, {bkStart, NodeText(5, {})}, {bkVOICEX, voice}, {0, ""}};
    for (bool phrases : {false, true}) {
        SCOPED_TRACE(phrases);
        if (phrases)
            m_document.LoadBlocks(blocks, {"zero", "one"});
        else
            m_document.LoadBlocks(blocks);
        EXPECT_FALSE(m_document.CanUndo());
        EXPECT_FALSE(m_document.IsModified());
        const FlowList& flow = m_document.Flows();
        ASSERT_EQ(flow.Count(), 7);
        EXPECT_EQ(m_document.Canvas().SingleSelection(), static_cast<TNormalSpot*>(flow.Item(1))->Marker);
        const std::vector<BlockState> records = flow.BlockRecords();
        ASSERT_EQ(records.size(), 2u);
        // The unparseable node is kept as given, with the kind's caption and the standard panel
        // height.
        EXPECT_EQ(records[0], (BlockState{{bkYanShi, "<CtrlNode"}, KindCaption(bkYanShi), kPanelHeight}));
        EXPECT_EQ(records[1].data.nodeText, voice);
        EXPECT_EQ(records[1].caption, phrases ? Gbk(u8"语音: ") + "one" : KindCaption(bkVOICEX));
        // Laid out as one column.
        EXPECT_EQ(static_cast<TNormalSpot*>(flow.Item(3))->Base->Top(),
                  flow.BlockObjects()[0]->Top() + flow.BlockObjects()[0]->Height());
    }
}

// Edits name a block by its id; once the block has gone, its id changes
// nothing and finds nothing, even after its panel's place is taken again.
TEST_F(DocumentTest, AnIdOfABlockThatHasGoneChangesNothing)
{
    const BlockId gone = Id(Insert(5));
    ASSERT_NE(gone, kNoBlock);
    const ObjectId panel = m_document.PanelOf(gone);
    EXPECT_EQ(m_document.BlockOf(panel), gone);
    m_document.DeleteBlock(gone);
    const BlockId pasted = m_document.PasteBlock({bkYanShi, NodeText(5, {{"wait", "3"}})}, {});
    EXPECT_EQ(pasted, kNoBlock) << "nothing is selected after a deletion until the event is over";
    // DeferredSelect applies the selection a deletion leaves; only then can PasteBlock insert, and
    // the new id must differ from the deleted one.
    m_document.DeferredSelect();
    const BlockId kept = m_document.PasteBlock({bkYanShi, NodeText(5, {{"wait", "3"}})}, {});
    ASSERT_NE(kept, kNoBlock);
    EXPECT_NE(kept, gone);
    EXPECT_EQ(m_document.PanelOf(kept), m_document.Canvas().SingleSelection()->Id());
    EXPECT_EQ(m_document.SelectedBlock(), kept);

    // The column and history size are saved here so the edits below, which name the deleted id,
    // can be shown to change neither.
    const std::vector<BlockState> column = m_document.Flows().BlockRecords();
    const size_t steps = m_document.HistorySize();
    m_document.ChangeBlock(gone, NodeText(5, {{"wait", "8"}}), CaptionChange{true, "x", 40});
    m_document.DeleteBlock(gone);
    EXPECT_FALSE(m_document.CopyBlock(gone));
    EXPECT_EQ(m_document.PanelOf(gone), kNoObject);
    EXPECT_EQ(m_document.BlockOf(panel), kNoBlock);
    EXPECT_EQ(m_document.Flows().BlockRecords(), column);
    EXPECT_EQ(m_document.HistorySize(), steps);
    EXPECT_EQ(m_document.CopyBlock(kept), (BlockData{bkYanShi, NodeText(5, {{"wait", "3"}})}));
}

// The FlowList as kinds and node texts, spots included, for comparing states.
std::vector<BlockState> Column(const FlowList& flow)
{
    // Unlike BlockRecords, RecordAt covers every item, spots and terminals too, so the whole
    // column is compared.
    std::vector<BlockState> column;
    for (int i = 0; i < flow.Count(); ++i)
        column.push_back(flow.RecordAt(i));
    return column;
}

TEST_F(DocumentTest, EveryEditUndoesAndRedoesToTheSameColumn)
{
    const FlowList& flow = m_document.Flows();
    std::vector<std::vector<BlockState>> states{Column(flow)};
    FcObject* delay = Insert(5);
    states.push_back(Column(flow));
    // Insert always goes after the first spot, so the expression lands above the delay; that is
    // why item 2 later holds the edited expression.
    FcObject* expression = Insert(20); // before the delay
    states.push_back(Column(flow));
    const std::string gbkText = NodeText(20, {{"command", Gbk(u8"甲=乙+1")}});
    m_document.ChangeBlock(Id(expression), gbkText, CaptionChange{true, Gbk(u8"表达式:甲=乙+1"), 40});
    states.push_back(Column(flow));
    m_document.DeleteBlock(Id(delay));
    states.push_back(Column(flow));
    // The four steps are two inserts, one change and one delete; the first state is the untouched
    // flowchart.
    ASSERT_EQ(m_document.HistorySize(), 4u);

    // The post-decrement visits size - 2 down to 0; with five states, i takes 3, 2, 1, 0, undoing
    // all four steps.
    for (size_t i = states.size() - 1; i-- > 0;) {
        ASSERT_TRUE(m_document.CanUndo());
        m_document.Undo();
        EXPECT_EQ(Column(flow), states[i]) << "undo to state " << i;
    }
    EXPECT_FALSE(m_document.CanUndo());
    for (size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(m_document.CanRedo());
        m_document.Redo();
        EXPECT_EQ(Column(flow), states[i]) << "redo to state " << i;
    }
    EXPECT_FALSE(m_document.CanRedo());
    // The edited block's node text came back byte for byte, GBK included.
    EXPECT_EQ(flow.RecordAt(2).data.nodeText, gbkText);
    EXPECT_EQ(flow.RecordAt(2).height, 40);
}

TEST_F(DocumentTest, UndoAndRedoSelectTheBlockOrTheSpotItWentAfter)
{
    const FlowList& flow = m_document.Flows();
    const CanvasModel& canvas = m_document.Canvas();
    Insert(5);
    m_document.Undo();
    // Undoing an insertion selects the marker of the spot the block followed; redoing it selects
    // the block's panel at item 2.
    EXPECT_EQ(canvas.SingleSelection(), static_cast<TNormalSpot*>(flow.Item(1))->Marker);
    m_document.Redo();
    EXPECT_EQ(canvas.SingleSelection(), static_cast<PanelItem*>(flow.Item(2))->Object);

    m_document.DeleteSelectedBlock();
    EXPECT_EQ(flow.Count(), 3);
    m_document.Undo();
    ASSERT_EQ(flow.Count(), 5);
    EXPECT_EQ(canvas.SingleSelection(), static_cast<PanelItem*>(flow.Item(2))->Object);

    FcObject* block = canvas.SingleSelection();
    m_document.ChangeBlock(Id(block), NodeText(5, {{"wait", "7"}}), std::nullopt);
    // The selection is cleared first, so it is the undo itself that selects the changed block
    // again.
    m_document.ClearSelection();
    m_document.Undo();
    EXPECT_EQ(canvas.SingleSelection(), block);
}

// A block an undo or redo puts back comes in a new panel; the document says
// which panel it had, so that what referred to that one can follow it,
// however often the step is undone and redone.
TEST_F(DocumentTest, ABlockPutBackTellsThePanelItHadBefore)
{
    std::vector<std::pair<ObjectId, ObjectId>> returned;
    // blockReturned gives the old and new panel ids whenever an undo or redo recreates a block.
    QObject::connect(&m_document, &Document::blockReturned,
                     [&](ObjectId before, ObjectId now) { returned.emplace_back(before, now); });
    const FlowList& flow = m_document.Flows();
    auto panelAt = [&](int index) { return static_cast<PanelItem*>(flow.Item(index))->Object->Id(); };
    ObjectId panel = Insert(5)->Id();
    m_document.DeleteBlock(m_document.BlockOf(panel));
    // A deletion alone emits nothing; only putting a block back does.
    EXPECT_TRUE(returned.empty());
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // Per round: undoing the deletion emits once, undoing the insertion emits nothing, redoing
        // the insertion emits a second time, and redoing the deletion emits nothing; panel follows
        // the current id into the next round.
        m_document.Undo(); // the deletion: the block is back
        ASSERT_EQ(returned.size(), 1u);
        EXPECT_EQ(returned.back().first, panel);
        EXPECT_EQ(returned.back().second, panelAt(2));
        panel = panelAt(2);
        m_document.Undo(); // the insertion: the block goes
        m_document.Redo(); // and comes back
        ASSERT_EQ(returned.size(), 2u);
        EXPECT_EQ(returned.back().first, panel);
        EXPECT_EQ(returned.back().second, panelAt(2));
        panel = panelAt(2);
        m_document.Redo(); // the deletion again
        EXPECT_EQ(returned.size(), 2u);
        returned.clear();
    }
}

TEST_F(DocumentTest, UndoingBackToTheSnapshotCountsAsUnchanged)
{
    FcObject* block = Insert(5);
    ASSERT_TRUE(m_document.TakeSnapshot());
    m_document.ChangeBlock(Id(block), NodeText(5, {{"wait", "9"}}), std::nullopt);
    EXPECT_TRUE(m_document.IsModified());
    EXPECT_TRUE(*m_document.IsDocumentModified());
    m_document.Undo();
    EXPECT_FALSE(m_document.IsModified());
    EXPECT_FALSE(*m_document.IsDocumentModified());
    // The state before the snapshot counts as modified, and redoing back to the snapshot counts as
    // unmodified again.
    m_document.Undo(); // before the snapshot
    EXPECT_TRUE(m_document.IsModified());
    m_document.Redo();
    EXPECT_FALSE(m_document.IsModified());

    // A new edit after undoing past the snapshot makes that state unreachable.
    m_document.Undo();
    // The new insert drops the redo branch that held the snapshot state, so the document stays
    // modified with nothing to redo.
    Insert(9);
    EXPECT_FALSE(m_document.CanRedo());
    EXPECT_TRUE(m_document.IsModified());
}

TEST_F(DocumentTest, NothingToUndoAfterClearingAndEditsThatChangeNothingAddNoStep)
{
    int announcements = 0;
    QObject::connect(&m_document, &Document::historyChanged, [&] { ++announcements; });
    FcObject* block = Insert(5);
    // historyChanged fires once per recorded step.
    EXPECT_EQ(announcements, 1);
    m_document.ChangeBlock(Id(block), m_document.Flows().BlockShownBy(block)->data.nodeText, std::nullopt);
    m_document.DeleteBlock(Id(m_document.Flows().EndObject));
    // The same-text change and deleting the end terminal add no step; DeleteSelectedBlock removes
    // the still-selected inserted block, making two steps.
    m_document.DeleteSelectedBlock();
    EXPECT_EQ(m_document.HistorySize(), 2u); // the insert and the last delete
    m_document.ClearHistory();
    EXPECT_FALSE(m_document.CanUndo());
    EXPECT_FALSE(m_document.CanRedo());
    m_document.Undo(); // nothing happens
    // After ClearHistory, Undo does nothing, so the count stays 3 from the deletion.
    EXPECT_EQ(m_document.Flows().Count(), 3);
}

// The canvas widget's clicks and drags, and the selection the keys and links
// make, reach the canvas through the document: the selection filter still
// decides, a drag moves one object outside the history, and a removed
// object's id selects nothing.
TEST_F(DocumentTest, SelectionAndDragsGoThroughTheDocument)
{
    // The observer attaches itself when built and detaches in its destructor, so the document
    // holds no pointer to it once it is destroyed.
    struct Scrolls : CanvasObserver {
        explicit Scrolls(Document& document) : owner(document) { owner.AttachView(this); }
        ~Scrolls() override { owner.AttachView(nullptr); }
        void CanvasChanged() override { ++changes; }
        void CanvasScrollIntoView(const FcRect& rect) override { shown.push_back(rect); }
        int changes = 0;
        std::vector<FcRect> shown;
        Document& owner;
    } view{m_document};
    const CanvasModel& canvas = m_document.Canvas();
    FcObject* block = Insert(5);
    const FcObject* marker = static_cast<TNormalSpot*>(m_document.Flows().Item(1))->Marker;

    // ClickSelect goes through the selection filter, which refuses the start terminal and leaves
    // nothing selected.
    m_document.ClickSelect(m_document.Flows().StartObject->Id()); // a terminal: refused
    EXPECT_EQ(canvas.SingleSelection(), nullptr);
    m_document.ClickSelect(marker->Id());
    EXPECT_EQ(canvas.SingleSelection(), marker);
    m_document.ClearSelection();
    EXPECT_EQ(canvas.SelectedCount(), 0);

    m_document.Select(block->Id());
    EXPECT_EQ(canvas.SingleSelection(), block);
    view.shown.clear();
    m_document.ScrollIntoView(block->Id());
    ASSERT_EQ(view.shown.size(), 1u);
    EXPECT_EQ(view.shown[0].top, block->Top());

    const size_t steps = m_document.HistorySize();
    const int changes = view.changes;
    // A drag moves one object with a single repaint and records no undo step.
    m_document.MoveObject(block->Id(), 300, 400);
    EXPECT_EQ(block->Left(), 300);
    EXPECT_EQ(block->Top(), 400);
    EXPECT_EQ(view.changes, changes + 1); // one repaint for the whole move
    EXPECT_EQ(m_document.HistorySize(), steps);

    const ObjectId gone = block->Id();
    m_document.DeleteSelectedBlock();
    const size_t scrolls = view.shown.size();
    m_document.Select(marker->Id());
    // Selecting the deleted id leaves no selection, even though the marker was selected just
    // before.
    m_document.Select(gone);
    EXPECT_EQ(canvas.SingleSelection(), nullptr);
    m_document.MoveObject(gone, 1, 1); // nothing to move
    m_document.ScrollIntoView(gone);
    // Neither the move nor the scroll for the deleted id reaches the view, so no scroll request is
    // added.
    EXPECT_EQ(view.shown.size(), scrolls);
}

} // namespace
} // namespace talvex
