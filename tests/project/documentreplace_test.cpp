/*
 * Tests ReplaceFlowchart, which swaps the whole column for a list of blocks as one undoable step.
 * The result must look exactly like loading a project built from the same node texts with the same
 * phrases. It must repaint once, restore the old column and selection on undo, and add no step for
 * an unchanged column. Kinds that make no block are passed over.
 */
#include "catalog/catalog.h"
#include "catalog/ctrlnode.h"
#include "nodetext.h"
#include "project/document.h"
#include "project/loader.h"
#include "project/projectfile.h"
#include "text/gbk.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>

namespace talvex {
namespace {

using testing::NodeText;

// A phrase list of three; the voice block with index 1 names the second phrase, and index 200
// falls outside the list.
const std::vector<std::string> kPhrases = {Gbk(u8"你好"), Gbk(u8"前进"), Gbk(u8"再见")};

BlockData Block(int32_t code, const testing::Params& params)
{
    // NodeText takes the palette item number, which is the kind code minus kBlockKindBase.
    return {code, NodeText(code - kBlockKindBase, params)};
}

// Every kind that makes a block with its default node, then the kinds whose
// caption shows a parameter with values that change the caption, leave it
// or fall outside the phrase list.
std::vector<BlockData> EveryKind()
{
    // One block per catalog kind marked isBlock, followed by seven extras; later checks rely on
    // those seven being last.
    std::vector<BlockData> blocks;
    for (const BlockInfo& info : BlockCatalog())
        if (info.isBlock)
            blocks.push_back({info.code, info.hasDefaultNode ? DefaultCtrlNode(info.code) : NodeText(info.item, {})});
    blocks.push_back(Block(bkBiaoDaShi, {{"command", EscapeValueText(Gbk(u8"甲=a<b"))}}));
    blocks.push_back(Block(bkBiaoDaShi, {{"command", ""}}));
    blocks.push_back(Block(bkSubBegin, {{"sub", EscapeSubName(Gbk(u8"子程序<1>"))}}));
    blocks.push_back(Block(bkGOSUB, {{"sub", EscapeSubName("main")}}));
    blocks.push_back(Block(bkVOICEX, {{"index", "1"}}));
    blocks.push_back(Block(bkVOICEX, {{"index", "200"}}));
    blocks.push_back(Block(bkYanShi, {{"wait", "37"}}));
    return blocks;
}

// What the canvas holds, in drawing order: enough to tell two columns apart
// by any shape, place, caption or node.
struct Shape {
    int32_t typeCode;
    FcRect rect;
    std::string text;
    std::string node;
    TShapeKind kind;
    // Rectangles are compared field by field.
    friend bool operator==(const Shape& a, const Shape& b)
    {
        return a.typeCode == b.typeCode && a.rect.left == b.rect.left && a.rect.top == b.rect.top &&
               a.rect.width == b.rect.width && a.rect.height == b.rect.height && a.text == b.text && a.node == b.node &&
               a.kind == b.kind;
    }
};

// GoogleTest uses this to print shapes in failure messages; the caption is converted from GBK so
// it reads as text.
void PrintTo(const Shape& shape, std::ostream* out)
{
    *out << shape.typeCode << " at " << shape.rect.left << "," << shape.rect.top << " " << shape.rect.width << "x"
         << shape.rect.height << " \"" << FromGbk(shape.text).toStdString() << "\" " << shape.node;
}

Shape ShapeOf(const FlowList& flow, const FcObject& object)
{
    // Spots, markers and terminals show no block, so their node is empty.
    const auto* block = flow.BlockShownBy(&object);
    return {flow.KindOf(&object), object.Rect(), object.Text(), block ? block->data.nodeText : std::string(),
            object.ShapeKind()};
}

// Every object of the flowchart's canvas in drawing order.
std::vector<Shape> Shapes(const FlowList& flow)
{
    std::vector<Shape> shapes;
    for (const auto& object : flow.Canvas().Objects())
        shapes.push_back(ShapeOf(flow, *object));
    return shapes;
}

// The column as it shows, top to bottom: each panel, each spot's frame and marker.
std::vector<Shape> ColumnShapes(const FlowList& flow)
{
    std::vector<Shape> shapes;
    for (const auto& item : flow.Items()) {
        if (item->Class() == ItemClass::NormalSpot) {
            const auto& spot = static_cast<const TNormalSpot&>(*item);
            shapes.push_back(ShapeOf(flow, *spot.Base));
            shapes.push_back(ShapeOf(flow, *spot.Marker));
        } else {
            shapes.push_back(ShapeOf(flow, *static_cast<const PanelItem&>(*item).Object));
        }
    }
    return shapes;
}

// Counts the repaints the canvas asks for.
class RepaintCounter : public CanvasObserver {
  public:
    void CanvasChanged() override { ++repaints; }
    void CanvasScrollIntoView(const FcRect& rect) override { scrolledTo.push_back(rect); }
    int repaints = 0;
    std::vector<FcRect> scrolledTo;
};

class DocumentReplaceTest : public ::testing::Test {
  protected:
    DocumentReplaceTest() { m_document.NewFlowchart(); }

    FcObject* FirstMarker() { return static_cast<TNormalSpot*>(m_document.Flows().Item(1))->Marker; }

    // Inserts a block of palette item after the first spot marker.
    FcObject* Insert(int item)
    {
        m_document.Select(FirstMarker()->Id());
        m_document.InsertBlock(item);
        return m_document.Canvas().SingleSelection();
    }

    Document m_document;
};

TEST_F(DocumentReplaceTest, BlocksLookExactlyAsOpeningTheSameProjectShowsThem)
{
    const std::vector<BlockData> blocks = EveryKind();
    Insert(5);
    // The replacement follows an insertion, so the earlier column must be fully discarded.
    m_document.ReplaceFlowchart(blocks, kPhrases);

    std::vector<std::string_view> nodes;
    for (const BlockData& block : blocks)
        nodes.push_back(block.nodeText);
    XmlElement project;
    // The reference is a separate Document loading a project built from the same node texts and
    // phrases.
    ASSERT_TRUE(BuildProjectDocument(nodes, project));
    Document opened;
    opened.LoadFlowchart(project, kPhrases);

    // The three fixed items plus one panel and one spot per block.
    EXPECT_EQ(m_document.Flows().Count(), 3 + 2 * static_cast<int>(blocks.size()));
    EXPECT_EQ(Shapes(m_document.Flows()), Shapes(opened.Flows()));
    EXPECT_EQ(m_document.Flows().BlockRecords(), opened.Flows().BlockRecords());
    // Spot checks of the rule itself, so that a loader gone wrong cannot hide.
    const std::vector<BlockState> records = m_document.Flows().BlockRecords();
    // extra indexes the first of the seven appended blocks: an expression with a command gets a
    // caption showing it and height 40; an empty one keeps the kind caption and height 32; the
    // voice captions end in the second phrase (four GBK bytes) or in the raw index 200.
    const size_t extra = records.size() - 7;
    EXPECT_EQ(records[extra].caption, Gbk(u8"表达式:甲=a<b"));
    EXPECT_EQ(records[extra].height, 40);
    EXPECT_EQ(records[extra + 1].caption, Gbk(u8"表达式"));
    EXPECT_EQ(records[extra + 1].height, 32);
    EXPECT_EQ(records[extra + 2].caption, Gbk(u8"子程序开始:子程序<1>"));
    EXPECT_EQ(records[extra + 4].caption.substr(records[extra + 4].caption.size() - 4), Gbk(u8"前进"));
    EXPECT_EQ(records[extra + 5].caption.substr(records[extra + 5].caption.size() - 3), "200");
    EXPECT_EQ(m_document.Canvas().SingleSelection(), FirstMarker());
}

TEST_F(DocumentReplaceTest, OneRepaintForTheWholeColumnAndTheTopInView)
{
    RepaintCounter view;
    m_document.AttachView(&view);
    m_document.ReplaceFlowchart(EveryKind(), kPhrases);
    // The whole replacement, and its undo and redo, each cause exactly one repaint; the last
    // scroll request is at the top of the first marker.
    EXPECT_EQ(view.repaints, 1);
    ASSERT_FALSE(view.scrolledTo.empty());
    EXPECT_EQ(view.scrolledTo.back().top, FirstMarker()->Top());
    view.repaints = 0;
    m_document.Undo();
    EXPECT_EQ(view.repaints, 1);
    view.repaints = 0;
    m_document.Redo();
    EXPECT_EQ(view.repaints, 1);
    // Detaches before the counter on the stack goes away.
    m_document.AttachView(nullptr);
}

TEST_F(DocumentReplaceTest, UndoBringsBackTheColumnAndRedoTheImport)
{
    FcObject* delay = Insert(5);
    FcObject* expression = Insert(20);
    m_document.ChangeBlock(m_document.BlockOf(expression->Id()), NodeText(20, {{"command", "x=1"}}),
                           CaptionChange{true, Gbk(u8"表达式:x=1"), 40});
    // A caption no rule would give, to show that undo restores what was there.
    m_document.ChangeBlock(m_document.BlockOf(delay->Id()), NodeText(5, {{"wait", "9"}}),
                           CaptionChange{true, Gbk(u8"自己的"), 40});
    ASSERT_TRUE(m_document.TakeSnapshot());
    const std::vector<Shape> before = ColumnShapes(m_document.Flows());
    const std::vector<BlockState> recordsBefore = m_document.Flows().BlockRecords();
    const size_t steps = m_document.HistorySize();

    m_document.ReplaceFlowchart(EveryKind(), kPhrases);
    const std::vector<Shape> imported = ColumnShapes(m_document.Flows());
    // The whole import is one history step.
    EXPECT_EQ(m_document.HistorySize(), steps + 1);
    EXPECT_TRUE(m_document.IsModified());
    EXPECT_TRUE(*m_document.IsDocumentModified());

    m_document.Undo();
    EXPECT_EQ(ColumnShapes(m_document.Flows()), before);
    EXPECT_EQ(m_document.Flows().BlockRecords(), recordsBefore);
    EXPECT_EQ(m_document.Canvas().SingleSelection(), FirstMarker());
    // Undoing the import returns to the snapshot, so the document counts as unchanged.
    EXPECT_FALSE(m_document.IsModified());
    EXPECT_FALSE(*m_document.IsDocumentModified());

    m_document.Redo();
    EXPECT_EQ(ColumnShapes(m_document.Flows()), imported);
    EXPECT_EQ(m_document.Canvas().SingleSelection(), FirstMarker());
    EXPECT_TRUE(m_document.IsModified());

    // The steps before the import still undo one by one on the restored column.
    m_document.Undo();
    m_document.Undo();
    // After undoing the import and the delay's change, the delay is record 1, because the
    // expression was inserted above it; the next three undos revert the expression's change and
    // both inserts.
    EXPECT_EQ(m_document.Flows().BlockRecords()[1].caption, KindCaption(bkYanShi));
    m_document.Undo();
    m_document.Undo();
    m_document.Undo();
    EXPECT_TRUE(m_document.Flows().BlockRecords().empty());
    EXPECT_FALSE(m_document.CanUndo());
}

TEST_F(DocumentReplaceTest, TheSameColumnAgainAddsNoStepAndKindsWithoutBlocksArePassedOver)
{
    const std::vector<BlockData> blocks = EveryKind();
    m_document.ReplaceFlowchart(blocks, kPhrases);
    ASSERT_EQ(m_document.HistorySize(), 1u);
    const std::vector<BlockState> records = m_document.Flows().BlockRecords();
    m_document.ReplaceFlowchart(blocks, kPhrases);
    EXPECT_EQ(m_document.HistorySize(), 1u);

    std::vector<BlockData> withStrangers = blocks;
    // bkJieShu, bkStart, kind 0 and bkVOICEX + 1 make no block, so this list yields the same
    // column and adds no step.
    withStrangers.insert(withStrangers.begin(), BlockData{bkJieShu, DefaultCtrlNode(bkYanShi)});
    withStrangers.push_back(BlockData{bkStart, ""});
    withStrangers.push_back(BlockData{0, ""});
    withStrangers.push_back(BlockData{bkVOICEX + 1, ""});
    m_document.ReplaceFlowchart(withStrangers, kPhrases);
    EXPECT_EQ(m_document.HistorySize(), 1u);
    EXPECT_EQ(m_document.Flows().BlockRecords(), records);

    // An empty list leaves only the three fixed items; that is a real change and adds the second
    // step.
    m_document.ReplaceFlowchart({}, kPhrases);
    EXPECT_EQ(m_document.Flows().Count(), 3);
    EXPECT_EQ(m_document.HistorySize(), 2u);
    EXPECT_EQ(m_document.Canvas().SingleSelection(), FirstMarker());
}

TEST_F(DocumentReplaceTest, AnUnreadableNodeKeepsTheKindCaption)
{
    // Unparseable nodes keep the kind caption and the plain height of 32, even for the expression,
    // which would otherwise show its command.
    m_document.ReplaceFlowchart({{bkBiaoDaShi, "<CtrlNode"}, {bkYanShi, "<CtrlNode"}}, kPhrases);
    const std::vector<BlockState> records = m_document.Flows().BlockRecords();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0], (BlockState{{bkBiaoDaShi, "<CtrlNode"}, KindCaption(bkBiaoDaShi), 32}));
    EXPECT_EQ(records[1], (BlockState{{bkYanShi, "<CtrlNode"}, KindCaption(bkYanShi), 32}));
}

} // namespace
} // namespace talvex
