/*
 * Drives PropertyDispatcher::EditBlockProperties against a real Document and DialogSet. Each test
 * inserts or loads blocks, replaces the modal show step with a callback that inspects or edits the
 * dialog and returns a modal result, then parses the block's stored node text to check what was
 * written. The fixture records every dialog shown and every message sent, so a test can also
 * assert that nothing was shown. Deferred selection is queued through a zero-delay timer, so a
 * test that checks the selection after a deletion has to process events first.
 */
#include "catalog/catalog.h"
#include "catalog/ctrlnode.h"
#include "diagram/flowlist.h"
#include "dialogs/dialogframe.h"
#include "dialogs/dialogset.h"
#include "dialogs/dispatcher.h"
#include "dialogs/hardwaredialogs.h"
#include "dialogs/melodydialog.h"
#include "dialogs/motiondialogs.h"
#include "project/document.h"
#include "text/gbk.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include "blockfill.h"
#include "modaldialogs.h"

#include <gtest/gtest.h>

#include <random>

using namespace talvex;

namespace {

DialogSetOptions TestOptions()
{
    DialogSetOptions options;
    // Three phrases with the last one empty; the voice test uses index 2 as a blank phrase.
    options.phrases = std::vector<std::string>{Gbk(u8"你好"), Gbk(u8"再见(*)"), ""};
    return options;
}

class DispatcherTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // Queuing the document's deferred selection on the event loop means it runs only when a
        // test processes events, not inside the call that requested it.
        document.SetDeferredSelectPoster([this] { QTimer::singleShot(0, [this] { document.DeferredSelect(); }); });
        // A fresh flowchart supplies the spot 1 with a marker that Insert selects.
        document.NewFlowchart();
        // Records the dialog and lets act pick the result; with no act every dialog counts as
        // cancelled.
        dispatcher.ShowModal = [this](QDialog& dialog) {
            shown.push_back(&dialog);
            return act ? act(dialog) : mrCancel;
        };
        dispatcher.ShowMessage = [this](const std::string& message) { messages.push_back(message); };
    }

    // The cast is unchecked, so index must name a normal spot in the flow list.
    TNormalSpot* Spot(int index) { return static_cast<TNormalSpot*>(flow.Item(index)); }
    // A block of palette item n after the first spot; it ends up selected.
    FcObject* Insert(int item)
    {
        // Inserting after the marker of spot 1 gives every test the same position in the flow.
        document.Select(Spot(1)->Marker->Id());
        document.InsertBlock(item);
        return chart.SingleSelection();
    }
    FcObject* WithNode(int item, const std::string& nodeText)
    {
        FcObject* object = Insert(item);
        // Overwrites the node text the insertion stored, including with an empty string.
        document.ChangeBlock(document.BlockOf(object->Id()), nodeText, std::nullopt);
        return object;
    }
    std::string Node(int type, const std::string& children)
    {
        // Children must carry their own indentation and CRLF endings; the wrapper adds only the
        // declaration and the CtrlNode element.
        return "<?xml version=\"1.0\" encoding=\"iso-8859-1\"?>\r\n<CtrlNode type=\"" + std::to_string(type) +
               "\">\r\n" + children + "</CtrlNode>\r\n";
    }
    CtrlNode Parsed(const FcObject* object)
    {
        // Parses what the block holds now, so each check sees the last edit. On failure it records
        // the reader's message and returns an empty node so the test can continue.
        Result<XmlElement> r = ParseCtrlNode(flow.BlockShownBy(object)->data.nodeText);
        EXPECT_TRUE(r) << r.Message();
        return r ? *r : CtrlNode{};
    }
    template <class T> T* Child(QDialog& dialog, const char* name)
    {
        // Searches every descendant by object name; a missing child fails the test and yields
        // null.
        T* child = dialog.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }

    Document document;
    const CanvasModel& chart = document.Canvas();
    const FlowList& flow = document.Flows();
    DialogSet dialogs{nullptr, TestOptions()};
    PropertyDispatcher dispatcher{document, dialogs};
    // Decides each shown dialog's result. Tests reassign it between steps because its captures
    // refer to their locals.
    std::function<int(QDialog&)> act;
    std::vector<QDialog*> shown;
    std::vector<std::string> messages;
};

} // namespace

TEST_F(DispatcherTest, EveryKindWithADialogHasItAndEveryParameterAControl)
{
    for (const BlockInfo& info : BlockCatalog()) {
        // An empty dialog name marks a kind that opens nothing.
        if (info.dialog[0] == '\0')
            continue;
        QDialog* dialog = dialogs.Find(QString::fromLatin1(info.dialog));
        ASSERT_NE(dialog, nullptr) << info.dialog;
        if (info.params.empty()) {
            // A kind without parameters must not offer a Button1 in its dialog.
            EXPECT_EQ(dialog->findChild<QWidget*>("Button1"), nullptr) << info.dialog;
            continue;
        }
        const std::vector<ControlBinding>& bindings = info.controls;
        ASSERT_FALSE(bindings.empty()) << info.member;
        for (const ParamSpec& paramSpec : info.params) {
            const auto binding = std::find_if(bindings.begin(), bindings.end(), [&](const ControlBinding& b) {
                // A binding can carry no parameter name, so null is checked before comparing.
                return b.param && paramSpec.name == b.param;
            });
            ASSERT_NE(binding, bindings.end()) << info.member << " " << paramSpec.name;
            if (binding->control) {
                EXPECT_NE(dialog->findChild<QObject*>(binding->control), nullptr)
                    << info.dialog << " " << binding->control;
            }
        }
    }
}

TEST_F(DispatcherTest, OpensTheKindsDialogWithTheUnescapedValue)
{
    struct Case {
        int item;
        const char* child;
        const char* shownUtf8;
    };
    // Each child holds escaped XML. The edit must show it unescaped, with numeric character
    // references turned back into GBK bytes and then decoded for display.
    const Case cases[] = {
        {20, "<command>a&lt;5 &amp;&amp; &#xB1;&#xED;</command>", u8"a<5 && 表"},
        {23, "<sub>a&lt;b&amp;c</sub>", "a<b&c"},
        {25, "<sub>MOVE</sub>", "MOVE"},
        {9, "<times>abc</times>", "abc"},
        {26, "<condition>a&gt;3 &amp;&amp; b&lt;2</condition>", "a>3 && b<2"},
    };
    for (const Case& c : cases) {
        const BlockInfo* info = FindPaletteItem(c.item);
        // Each case adds a new block, which becomes the selection that EditBlockProperties opens.
        WithNode(c.item, Node(c.item, std::string("  ") + c.child + "\r\n"));
        QLineEdit* edit = nullptr;
        // The edit is read after the modal step returns, which requires the dialog to outlive that
        // step.
        act = [&](QDialog& dialog) {
            edit = Child<QLineEdit>(dialog, "Edit1");
            return mrCancel;
        };
        shown.clear();
        dispatcher.EditBlockProperties();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0]->objectName(), QString::fromLatin1(info->dialog));
        ASSERT_NE(edit, nullptr);
        EXPECT_EQ(edit->text(), QString::fromUtf8(c.shownUtf8)) << c.child;
    }
}

TEST_F(DispatcherTest, AcceptedExpressionIsStoredEscapedAndCaptionedAtHeight40)
{
    FcObject* block = Insert(20);
    const int32_t endTop = flow.EndObject->Top();
    // Accepting a nonempty expression stores it escaped, captions the block with the raw text, and
    // grows the block from 32 to 40, which pushes the end object down by 8.
    act = [&](QDialog& dialog) {
        Child<QLineEdit>(dialog, "Edit1")->setText("a<5");
        return mrOk;
    };
    dispatcher.EditBlockProperties();
    EXPECT_EQ(TextParam(Parsed(block), "command"), "a&lt;5");
    EXPECT_NE(flow.BlockShownBy(block)->data.nodeText.find("<command>a&lt;5</command>"), std::string::npos);
    EXPECT_EQ(block->Text(), Gbk(u8"表达式:a<5"));
    EXPECT_EQ(block->Height(), 40);
    EXPECT_EQ(flow.EndObject->Top(), endTop + 8);

    // Clearing the expression reverses all three: the caption drops its colon part, the height
    // goes back to 32, and the end object returns to its old place.
    act = [&](QDialog& dialog) {
        Child<QLineEdit>(dialog, "Edit1")->clear();
        return mrOk;
    };
    dispatcher.EditBlockProperties();
    EXPECT_EQ(TextParam(Parsed(block), "command"), "");
    EXPECT_EQ(block->Text(), Gbk(u8"表达式"));
    EXPECT_EQ(block->Height(), 32);
    EXPECT_EQ(flow.EndObject->Top(), endTop);
}

TEST_F(DispatcherTest, SubroutineNamesAreStoredEscapedAndShownAsTyped)
{
    FcObject* block = Insert(23);
    // Subroutine names are escaped with EscapeSubName, and the caption keeps the text as typed,
    // GBK bytes included.
    act = [&](QDialog& dialog) {
        Child<QLineEdit>(dialog, "Edit1")->setText(QString::fromUtf8(u8"a<b&c子"));
        return mrOk;
    };
    dispatcher.EditBlockProperties();
    EXPECT_EQ(TextParam(Parsed(block), "sub"), Gbk(u8"a&lt;b&amp;c子"));
    EXPECT_EQ(block->Text(), Gbk(u8"子程序开始:a<b&c子"));
    EXPECT_EQ(block->Height(), 40);

    QString reopened;
    // Reopening must show the unescaped name, not the stored form.
    act = [&](QDialog& dialog) {
        reopened = Child<QLineEdit>(dialog, "Edit1")->text();
        return mrCancel;
    };
    dispatcher.EditBlockProperties();
    EXPECT_EQ(reopened, QString::fromUtf8(u8"a<b&c子"));
}

TEST_F(DispatcherTest, CancelChangesNothingButStoresTheDefaultOfAnEmptyText)
{
    // Moving the bar and cancelling must leave the node text byte for byte as it was, and the
    // caption unchanged.
    FcObject* drive = WithNode(1, Node(1, "  <mode>2</mode>\r\n  <wait>77</wait>\r\n"));
    const std::string before = flow.BlockShownBy(drive)->data.nodeText;
    act = [&](QDialog& dialog) {
        Child<QScrollBar>(dialog, "ScrollBar1")->setValue(5);
        return mrCancel;
    };
    dispatcher.EditBlockProperties();
    EXPECT_EQ(flow.BlockShownBy(drive)->data.nodeText, before);
    EXPECT_EQ(drive->Text(), Gbk(u8"直行"));

    // With no act every dialog is cancelled. A block of item 20 with empty text still ends up
    // holding its kind's default text.
    act = nullptr;
    FcObject* empty = WithNode(20, "");
    dispatcher.EditBlockProperties();
    EXPECT_EQ(flow.BlockShownBy(empty)->data.nodeText, DefaultCtrlNode(bkBiaoDaShi));

    // Item 10 has no parameters: its dialog is still shown, but its empty text stays empty, which
    // makes three dialogs shown in all.
    FcObject* tail = WithNode(10, "");
    dispatcher.EditBlockProperties();
    EXPECT_EQ(flow.BlockShownBy(tail)->data.nodeText, "");
    EXPECT_EQ(shown.size(), 3u);
}

TEST_F(DispatcherTest, ABlockRemovedWhileItsDialogIsOpenIsLeftAlone)
{
    FcObject* drive = Insert(1);
    const size_t steps = document.HistorySize();
    // The callback removes the block and then answers OK; the only new history step must be the
    // deletion.
    act = [&](QDialog&) {
        // The user's edit elsewhere takes the block away before "确定".
        document.DeleteBlock(document.BlockOf(drive->Id()));
        return mrOk;
    };
    dispatcher.EditBlockProperties();
    EXPECT_EQ(document.HistorySize(), steps + 1); // the deletion only
    EXPECT_EQ(flow.BlockObjects().size(), 0u);

    drive = Insert(1);
    act = [&](QDialog&) {
        document.DeleteBlock(document.BlockOf(drive->Id()));
        // Answering delete for a block that is already gone removes nothing more.
        return mrDelete;
    };
    dispatcher.EditBlockProperties();
    EXPECT_EQ(flow.BlockObjects().size(), 0u);
}

TEST_F(DispatcherTest, TheDefaultStoredForAnEmptyTextIsOneStepOfTheHistory)
{
    FcObject* empty = WithNode(20, "");
    const size_t steps = document.HistorySize();
    // Even though the dialog is cancelled, the default filled into the empty text forms its own
    // undoable step, and Undo restores the empty text.
    dispatcher.EditBlockProperties(); // cancelled
    EXPECT_EQ(flow.BlockShownBy(empty)->data.nodeText, DefaultCtrlNode(bkBiaoDaShi));
    EXPECT_EQ(document.HistorySize(), steps + 1);
    document.Undo();
    EXPECT_EQ(flow.BlockShownBy(empty)->data.nodeText, "");
}

TEST_F(DispatcherTest, AcceptingUnchangedRewritesTheSameCanonicalText)
{
    FcObject* block = Insert(1);
    // Accepting an untouched new block writes exactly its kind's default text.
    act = [](QDialog&) { return mrOk; };
    dispatcher.EditBlockProperties();
    EXPECT_EQ(flow.BlockShownBy(block)->data.nodeText, DefaultCtrlNode(bkZhiXing));
}

// Every byte a text parameter can hold comes back unchanged when a dialog is
// accepted as shown: text dialogs, subroutine names and melody notes alike.
TEST_F(DispatcherTest, AcceptingUnchangedKeepsEveryByteOfTextValues)
{
    std::vector<std::string> values;
    // Each byte value appears both first and last in a two-byte value.
    for (int b = 0; b <= 0xFF; ++b) {
        values.push_back(std::string(1, static_cast<char>(b)) + "1");
        values.push_back("a" + std::string(1, static_cast<char>(b)));
    }
    values.push_back("\x80\xFF\x81\x30"); // melody notes are byte pairs
    values.push_back("x\ry\n");
    // A fixed seed keeps the same 40 random strings on every run; their lengths are even, from 2
    // to 24 bytes.
    std::mt19937 random(936u);
    for (int i = 0; i < 40; ++i) {
        std::string bytes(2 * (1 + random() % 12), '\0');
        for (char& c : bytes)
            c = static_cast<char>(random() & 0xFF);
        values.push_back(bytes);
    }
    // Each kind pairs the text parameter it checks with the escaping its stored form needs; melody
    // content is stored raw.
    const struct {
        int item;
        const char* param;
        std::string (*stored)(std::string_view);
    } kinds[] = {
        {20, "command", EscapeValueText},   {9, "times", EscapeValueText},
        {26, "condition", EscapeValueText}, {28, "condition", EscapeValueText},
        {29, "condition", EscapeValueText}, {23, "sub", EscapeSubName},
        {25, "sub", EscapeSubName},         {6, "content", [](std::string_view v) { return std::string(v); }},
    };
    act = [](QDialog&) { return mrOk; };
    for (const auto& kind : kinds) {
        for (const std::string& value : values) {
            CtrlNode node = NewCtrlNode(kind.item);
            AddTextParam(node, kind.param, kind.stored(value));
            // Formatting and parsing first means the comparison starts from what the reader
            // yields, not from the raw value.
            const auto original = ParseCtrlNode(FormatCtrlNode(node));
            // Bytes the node text itself cannot carry, such as "<" in a note,
            // and notes left with an odd byte once the reader drops leading blanks.
            if (!original || (kind.item == 6 && TextParam(*original, kind.param).size() % 2 != 0))
                continue;
            // Every value gets a fresh block, and that block is deleted before the next value.
            FcObject* block = WithNode(kind.item, FormatCtrlNode(*original));
            dispatcher.EditBlockProperties();
            ASSERT_EQ(TextParam(Parsed(block), kind.param), TextParam(*original, kind.param))
                << kind.param << " " << ::testing::PrintToString(value);
            document.DeleteBlock(document.BlockOf(block->Id()));
            QCoreApplication::processEvents(); // the deferred selection, while the flowchart lives
        }
    }
}

TEST_F(DispatcherTest, DeleteRemovesBlockAndSpotAndSelectsThePreviousMarkerLater)
{
    // Inserting adds a block and a spot, taking the flow from 3 to 5 entries; deleting through the
    // dialog removes both again.
    for (int item : {20, 10}) { // a kind with parameters and one without
        FcObject* block = Insert(item);
        ASSERT_EQ(flow.Count(), 5);
        // Clears the node text, so item 20 takes the empty-text path before the delete answer.
        document.ChangeBlock(document.BlockOf(block->Id()), "", std::nullopt);
        act = [](QDialog&) { return mrDelete; };
        dispatcher.EditBlockProperties();
        EXPECT_EQ(flow.Count(), 3);
        EXPECT_EQ(flow.IndexOfPanelObject(block), -1);
        // The selection stays empty until the queued selection runs.
        EXPECT_EQ(chart.SelectedCount(), 0);
        QApplication::processEvents();
        // The queued selection chooses the marker of spot 1, the one just before the deleted
        // block.
        EXPECT_EQ(chart.SingleSelection(), Spot(1)->Marker);
    }
}

TEST_F(DispatcherTest, MarkersAndKindsWithoutDialogIgnoreTheDoubleClick)
{
    // A selected marker opens nothing.
    document.Select(Spot(1)->Marker->Id());
    dispatcher.EditBlockProperties();
    // Items 7, 8 and 13 are loaded as blocks whose double click must leave their text alone.
    document.LoadBlocks(talvex::testing::PaletteBlocks({7, 8, 13}));
    for (FcObject* block : flow.BlockObjects()) {
        const std::string text = flow.BlockShownBy(block)->data.nodeText;
        document.Select(block->Id());
        ASSERT_EQ(chart.SingleSelection(), block);
        dispatcher.EditBlockProperties();
        EXPECT_EQ(flow.BlockShownBy(block)->data.nodeText, text);
    }
    document.ClearSelection();
    // An empty selection opens nothing either; no dialog is shown across the whole test, and the
    // flow keeps its 9 entries.
    dispatcher.EditBlockProperties();
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(flow.Count(), 9);
}

TEST_F(DispatcherTest, UnreadableNodeShowsTheReadersMessageAndNoDialog)
{
    // The mode element is never closed, so the reader fails. The message passed on is exactly the
    // reader's, and the broken text is kept.
    const std::string broken = "<CtrlNode type=\"1\"><mode>0</CtrlNode>";
    FcObject* block = WithNode(1, broken);
    dispatcher.EditBlockProperties();
    EXPECT_TRUE(shown.empty());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], ParseCtrlNode(broken).Message());
    EXPECT_EQ(flow.BlockShownBy(block)->data.nodeText, broken);
}

TEST_F(DispatcherTest, IntegersReachTheControlsClampedAndComeBackAsTheControlsHoldThem)
{
    struct Case {
        int item;
        std::string children;
        const char* param;
        int32_t written;
    };
    // A missing radio value becomes -1, one past the buttons becomes the last button 3, and a
    // negative one becomes -1. wait is clamped to 32767 above and to 0 below, and motorL to -255.
    // A list index past the items clears to -1. Item 19's data1 tops out at 18, and its missing
    // speed becomes 1.
    const Case cases[] = {
        {1, "  <wait>5</wait>\r\n", "mode", -1},                    // missing: no button chosen
        {1, "  <mode>9</mode>\r\n  <wait>5</wait>\r\n", "mode", 3}, // beyond: the last button
        {2, "  <mode>-4</mode>\r\n", "mode", -1},
        {1, "  <mode>1</mode>\r\n  <wait>40000</wait>\r\n", "wait", 32767},
        {5, "  <wait>-3</wait>\r\n", "wait", 0},
        {3, "  <motorL>-300</motorL>\r\n  <motorR>120</motorR>\r\n", "motorL", -255},
        {21, "  <var>2</var>\r\n  <index>9</index>\r\n", "index", -1},
        {21, "  <var>2</var>\r\n  <index>5</index>\r\n", "index", 5},
        {17, "  <var>30</var>\r\n  <port>1</port>\r\n", "var", -1},
        {22, "  <var>3</var>\r\n  <index>7</index>\r\n", "index", 7},
        {4, "  <mode>1</mode>\r\n", "mode", 1},
        {19, "  <data1>40</data1>\r\n", "data1", 18},
        {19, "  <data1>4</data1>\r\n", "speed", 1},
        {32, "  <index>2</index>\r\n", "index", 2},
    };
    for (const Case& c : cases) {
        FcObject* block = WithNode(c.item, Node(c.item, c.children));
        act = [](QDialog&) { return mrOk; };
        dispatcher.EditBlockProperties();
        const CtrlNode node = Parsed(block);
        EXPECT_EQ(IntParam(node, c.param), c.written) << c.item << " " << c.children;
        EXPECT_EQ(NodeType(node), c.item);
        // The written node holds one child per parameter of the kind, so missing parameters are
        // filled in.
        EXPECT_EQ(node.children.size(), FindPaletteItem(c.item)->params.size());
    }
}

TEST_F(DispatcherTest, SwitchSensorShowsItsInputByName)
{
    // Index 5 of this kind's input list shows the name MIC.
    WithNode(21, Node(21, "  <var>0</var>\r\n  <index>5</index>\r\n"));
    QString shownInput;
    act = [&](QDialog& dialog) {
        shownInput = Child<QComboBox>(dialog, "ComboBox2")->currentText();
        return mrCancel;
    };
    dispatcher.EditBlockProperties();
    EXPECT_EQ(shownInput, "MIC");
}

TEST_F(DispatcherTest, LedMasks)
{
    struct Case {
        int stored;
        bool lit[3];  // PB0, PB1, PB2
        int clickPB0; // clicks on PB0's lamp before "确定"
        int written;
    };
    // A lamp is lit when its bit is clear. Bits above the three lamps are dropped, so 8 writes 0.
    // A click toggles PB0's lamp and its bit, so 7 becomes 6, while two clicks leave 5 as it was.
    const Case cases[] = {
        {7, {false, false, false}, 1, 6},
        {0, {true, true, true}, 0, 0},
        {8, {true, true, true}, 0, 0},
        {5, {false, true, false}, 2, 5},
    };
    for (const Case& c : cases) {
        FcObject* block = WithNode(15, Node(15, "  <led>" + std::to_string(c.stored) + "</led>\r\n"));
        act = [&](QDialog& dialog) {
            auto& led = static_cast<TFormLED&>(dialog);
            for (int bit = 0; bit < 3; ++bit) {
                EXPECT_EQ(led.Lamp(bit)->Lit(), c.lit[bit]) << c.stored << " bit " << bit;
                EXPECT_EQ(led.Lamp(bit)->Color(), c.lit[bit] ? QColor(0, 255, 0) : QColor(0, 128, 128));
            }
            // Shown so that the mouse clicks reach the lamp widget.
            dialog.show();
            for (int i = 0; i < c.clickPB0; ++i)
                QTest::mouseClick(Child<LedLamp>(dialog, "JvLED1"), Qt::LeftButton);
            dialog.hide();
            return mrOk;
        };
        dispatcher.EditBlockProperties();
        EXPECT_EQ(IntParam(Parsed(block), "led"), c.written) << c.stored;
    }
}

TEST_F(DispatcherTest, LedLabelSwitchesItsLamp)
{
    FcObject* block = Insert(15);
    act = [&](QDialog& dialog) {
        dialog.show();
        QLabel* pb2 = nullptr;
        for (QLabel* label : dialog.findChildren<QLabel*>()) {
            if (label->text() == "PB2")
                pb2 = label;
        }
        EXPECT_NE(pb2, nullptr);
        // A click on the PB2 label toggles that lamp, and the new block then writes mask 3.
        if (pb2)
            QTest::mouseClick(pb2, Qt::LeftButton);
        dialog.hide();
        return mrOk;
    };
    dispatcher.EditBlockProperties();
    EXPECT_EQ(IntParam(Parsed(block), "led"), 3);
}

TEST_F(DispatcherTest, PinMaskFiveOnBothListDialogs)
{
    struct Case {
        int item;
        const char* setUtf8;
        const char* clearedUtf8;
    };
    const Case cases[] = {{18, u8"高电平", u8"低电平"}, {16, u8"输出", u8"输入"}};
    for (const Case& c : cases) {
        // data 5 sets bits 0 and 2, and port 1 selects list index 1. Both dialogs list eight rows,
        // bit0 to bit7, checked and labelled by bit, and accepting writes 5 back.
        FcObject* block = WithNode(c.item, Node(c.item, "  <port>1</port>\r\n  <ddr>1</ddr>\r\n  <data>5</data>\r\n"));
        act = [&](QDialog& dialog) {
            QTreeWidget* list = Child<QTreeWidget>(dialog, "ListView1");
            EXPECT_EQ(Child<QComboBox>(dialog, "ComboBox1")->currentIndex(), 1);
            for (int i = 0; i < 8; ++i) {
                QTreeWidgetItem* row = list->topLevelItem(i);
                const bool set = i == 0 || i == 2;
                EXPECT_EQ(row->text(0), QStringLiteral("bit%1").arg(i));
                EXPECT_EQ(row->checkState(0), set ? Qt::Checked : Qt::Unchecked) << c.item << " row " << i;
                EXPECT_EQ(row->text(1), set ? "1" : "0");
                EXPECT_EQ(row->text(2), QString::fromUtf8(set ? c.setUtf8 : c.clearedUtf8));
            }
            return mrOk;
        };
        dispatcher.EditBlockProperties();
        EXPECT_EQ(IntParam(Parsed(block), "data"), 5) << c.item;
    }
}

TEST_F(DispatcherTest, ServoBarMovedToTheBottom)
{
    FcObject* block = Insert(19);
    act = [&](QDialog& dialog) {
        // A new servo block starts with all five position bars at 9 and speed at 1.
        for (int n = 1; n <= 5; ++n) {
            const QByteArray bar = "ScrollBar" + QByteArray::number(n);
            EXPECT_EQ(Child<QScrollBar>(dialog, bar.constData())->value(), 9);
        }
        EXPECT_EQ(Child<QScrollBar>(dialog, "ScrollBarSpeed")->value(), 1);
        dialog.show();
        QScrollBar* bar3 = Child<QScrollBar>(dialog, "ScrollBar3");
        bar3->setFocus();
        // End moves bar 3 to its maximum of 18. Its label follows, while bar 2's label keeps 9.
        QTest::keyClick(bar3, Qt::Key_End);
        EXPECT_EQ(Child<QLabel>(dialog, "LabelVal3")->text(), "18");
        EXPECT_EQ(Child<QLabel>(dialog, "LabelVal2")->text(), "9");
        QScrollBar* speed = Child<QScrollBar>(dialog, "ScrollBarSpeed");
        speed->setValue(4);
        EXPECT_EQ(Child<QLabel>(dialog, "LabelSpdVal")->text(), "4");
        dialog.hide();
        return mrOk;
    };
    dispatcher.EditBlockProperties();
    const CtrlNode node = Parsed(block);
    EXPECT_EQ(IntParam(node, "data3"), 18);
    EXPECT_EQ(IntParam(node, "data1"), 9);
    EXPECT_EQ(IntParam(node, "speed"), 4);
}

TEST_F(DispatcherTest, MotorSpeedTypedBeyondTheRangeIsClamped)
{
    FcObject* block = Insert(3);
    act = [&](QDialog& dialog) {
        dialog.show();
        QLineEdit* left = Child<QLineEdit>(dialog, "JvValidateEdit1");
        QLineEdit* right = Child<QLineEdit>(dialog, "JvValidateEdit2");
        left->selectAll();
        // Typing 300 is clamped to 255 in both the bar and the edit; -100 lies inside the range
        // and is kept.
        QTest::keyClicks(left, "300");
        EXPECT_EQ(Child<QScrollBar>(dialog, "ScrollBar1")->value(), 255);
        EXPECT_EQ(left->text(), "255");
        right->selectAll();
        QTest::keyClicks(right, "-100");
        EXPECT_EQ(Child<QScrollBar>(dialog, "ScrollBar2")->value(), -100);
        EXPECT_EQ(right->text(), "-100");
        dialog.hide();
        return mrOk;
    };
    dispatcher.EditBlockProperties();
    EXPECT_EQ(IntParam(Parsed(block), "motorL"), 255);
    EXPECT_EQ(IntParam(Parsed(block), "motorR"), -100);
}

TEST_F(DispatcherTest, VoiceCaptionTakesThePhraseShown)
{
    FcObject* block = Insert(32);
    const int32_t endTop = flow.EndObject->Top();
    act = [&](QDialog& dialog) {
        // Index 1 picks the second phrase. The caption shows it after a colon and a space, growing
        // the block by 8.
        SetListIndex(Child<QComboBox>(dialog, "ComboBox1"), 1);
        return mrOk;
    };
    dispatcher.EditBlockProperties();
    EXPECT_EQ(IntParam(Parsed(block), "index"), 1);
    EXPECT_EQ(block->Text(), Gbk(u8"语音: 再见(*)"));
    EXPECT_EQ(block->Height(), 40);
    EXPECT_EQ(flow.EndObject->Top(), endTop + 8);

    // No selection and the blank phrase are still stored as the index, but neither changes the
    // caption or the height.
    for (int index : {-1, 2}) { // no selection, and a blank phrase
        act = [&](QDialog& dialog) {
            SetListIndex(Child<QComboBox>(dialog, "ComboBox1"), index);
            return mrOk;
        };
        dispatcher.EditBlockProperties();
        EXPECT_EQ(IntParam(Parsed(block), "index"), index);
        EXPECT_EQ(block->Text(), Gbk(u8"语音: 再见(*)"));
        EXPECT_EQ(block->Height(), 40);
    }
}

TEST_F(DispatcherTest, MelodyRoundTripAndRangeClamp)
{
    // key 9 is clamped to combo index 7 and keycmd 0 leaves the box unchecked. The content shows
    // as two list entries, and only 8454 is written back.
    FcObject* block = WithNode(6, Node(6, "  <key>9</key>\r\n  <keycmd>0</keycmd>\r\n  <content>8454Z</content>\r\n"));
    act = [&](QDialog& dialog) {
        auto& melody = static_cast<TFormFaYin&>(dialog);
        EXPECT_EQ(melody.ComboBox1()->currentIndex(), 7);
        EXPECT_FALSE(melody.CheckBox1()->isChecked());
        EXPECT_EQ(melody.SelectedPitch(), 23);
        EXPECT_FALSE(melody.PitchButton(7)->isEnabled());
        EXPECT_TRUE(melody.PitchButton(22)->isEnabled());
        EXPECT_EQ(melody.JvListBox1()->count(), 2);
        melody.CheckBox1()->setChecked(true);
        return mrOk;
    };
    dispatcher.EditBlockProperties();
    const CtrlNode node = Parsed(block);
    EXPECT_EQ(IntParam(node, "key"), 7);
    EXPECT_TRUE(FlagParam(node, "keycmd"));
    EXPECT_EQ(TextParam(node, "content"), "8454");
    ASSERT_EQ(node.children.size(), 3u);
    EXPECT_EQ(node.children[0].name, "key");
    EXPECT_EQ(node.children[1].name, "keycmd");
    // A checked flag is written as the text -1, and the children keep the order key, keycmd,
    // content.
    EXPECT_EQ(node.children[1].text, "-1");
    EXPECT_EQ(node.children[2].name, "content");

    WithNode(6, Node(6, "  <content>12</content>\r\n")); // key missing: clamped to 0, keycmd missing: true
    act = [&](QDialog& dialog) {
        auto& melody = static_cast<TFormFaYin&>(dialog);
        EXPECT_EQ(melody.ComboBox1()->currentIndex(), 0);
        EXPECT_TRUE(melody.CheckBox1()->isChecked());
        return mrCancel;
    };
    dispatcher.EditBlockProperties();
}

TEST_F(DispatcherTest, RealModalLoopTakesEnterAsOkAndEscapeAsCancel)
{
    // Without a replaced show step: the dialog runs its own event loop.
    PropertyDispatcher real{document, dialogs};
    FcObject* block = Insert(20);
    // AnswerModals answers the dialog the real loop opens. Return accepts x=1, then Escape
    // discards y=2, so both rounds expect x=1.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Escape}) {
        const int answered =
            talvex::testing::AnswerModals([&] { real.EditBlockProperties(); },
                                          [key](QDialog& modal) {
                                              auto* edit = modal.findChild<QLineEdit*>("Edit1");
                                              ASSERT_NE(edit, nullptr);
                                              // Focusing the edit first makes the key presses
                                              // reach it, and clearing it makes the typed text the
                                              // whole value.
                                              edit->setFocus();
                                              edit->clear();
                                              QTest::keyClicks(edit, key == Qt::Key_Return ? "x=1" : "y=2");
                                              QTest::keyClick(edit, key);
                                          },
                                          true);
        EXPECT_EQ(answered, 1);
        // Escape leaves the block as Enter made it.
        EXPECT_EQ(TextParam(Parsed(block), "command"), "x=1");
        EXPECT_EQ(block->Text(), Gbk(u8"表达式:x=1"));
    }
}
