/*
 * Checks copy, cut and paste of flowchart blocks through the main form. Blocks are loaded into the
 * column with every parameter changed from its default, then moved through the system clipboard by
 * the canvas's key shortcuts or command objects. Results are compared as snapshots of every
 * FlowList item (kind, node bytes, caption, top and height), so a round trip must restore layout
 * as well as data. Undo and redo are checked across the cut and paste steps. The last pair of
 * tests runs the test binary as two processes on one X server, one copying and one pasting, so a
 * real clipboard is crossed.
 */
#include "app/canvascommands.h"
#include "app/canvasview.h"
#include "app/documentcommands.h"
#include "app/mainwindow.h"
#include "catalog/catalog.h"
#include "catalog/ctrlnode.h"
#include "codegen/generator.h"
#include "project/blockclip.h"
#include "project/loader.h"
#include "text/gbk.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTest>

#include <gtest/gtest.h>

#include "blockfill.h"
#include "eventwait.h"
#include "spawnedprocess.h"

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace talvex {
namespace {

// The voice phrase list shared by the form and the caption checks, so captions computed at load
// and at paste both read the same data.
const std::vector<std::string> kPhrases = {Gbk("你好"), Gbk("再见"), Gbk("前进")};

// A node of the kind with every parameter away from its default, free texts
// holding GBK bytes.
std::string TypicalNode(const BlockInfo& info)
{
    // Every parameter is set away from its default. Integers take 2 when the default is 1 and 1
    // otherwise, flags are true, and texts are fixed strings, so a paste that dropped any
    // parameter would show.
    CtrlNode node = NewCtrlNode(info.item);
    for (const ParamSpec& param : info.params) {
        switch (param.cls) {
        case ParamClass::Integer:
            AddIntParam(node, param.name, param.defaultValue == 1 ? 2 : 1);
            break;
        case ParamClass::Flag:
            AddFlagParam(node, param.name, true);
            break;
        case ParamClass::Text:
            // A parameter named sub goes through EscapeSubName with a GBK name containing angle
            // brackets; other text parameters get a plain string.
            AddTextParam(node, param.name,
                         param.name == "sub" ? EscapeSubName(Gbk("子程序<甲>")) : std::string("1C2D"));
            break;
        case ParamClass::EscapedText:
            // Escaped text mixes GBK bytes, a '<' and ASCII, so the escaping is exercised.
            AddTextParam(node, param.name, EscapeValueText(Gbk("a<变量") + "+1"));
            break;
        }
    }
    // The node is returned as formatted text, the form in which blocks store their data.
    return FormatCtrlNode(node);
}

// What the tests compare: every FlowList item's object as the user sees and
// saves it.
struct ItemState {
    int32_t typeCode;
    std::string nodeText;
    std::string caption;
    int32_t top;
    int32_t height;
    // All five fields must match, so the comparison covers position and height as well as content.
    bool operator==(const ItemState& o) const
    {
        return typeCode == o.typeCode && nodeText == o.nodeText && caption == o.caption && top == o.top &&
               height == o.height;
    }
    // gtest calls PrintTo to describe a failing value. Node text is shown by size only, since it
    // holds raw bytes.
    friend void PrintTo(const ItemState& s, std::ostream* os)
    {
        *os << s.typeCode << " top " << s.top << " height " << s.height << " caption "
            << FromGbk(s.caption).toStdString() << " node " << s.nodeText.size() << " bytes";
    }
};

class ClipboardTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        // The document asks this function for voice phrases. Returning kPhrases keeps it equal to
        // the list LoadedCaption is given below.
        m_form.Documents().VoicePhrases = [] { return kPhrases; };
        m_form.show();
        // An active form with the canvas focused lets the key sequences below reach the canvas's
        // shortcuts.
        QApplication::setActiveWindow(&m_form);
        Canvas()->setFocus();
    }

    TdxFlowChart* Canvas() { return m_form.dxFlowChart1(); }
    CanvasCommands& Commands() { return m_form.CanvasComforts(); }
    const FlowList& Flow() const { return m_form.Flows(); }
    FcObject* Selected() { return m_form.Chart().SingleSelection(); }
    // The cast is unchecked, so the index must name a spot. Count - 2 is the spot just before the
    // end terminal.
    FcObject* Marker(int index) { return static_cast<TNormalSpot*>(Flow().Item(index))->Marker; }
    FcObject* LastMarker() { return Marker(Flow().Count() - 2); }
    void Keys(const QKeySequence& keys) { QTest::keySequence(Canvas(), keys); }

    // The column loaded again with this block after the others, each as a
    // loaded file shows it.
    FcObject* AppendBlock(const BlockInfo& info, std::string nodeText)
    {
        // The whole document is reloaded with the new block last, so the block's caption and
        // height come from the loader exactly as when a file is opened.
        const BlockId id =
            testing::LoadWithBlockAppended(m_form.CurrentDocument(), {info.code, std::move(nodeText)}, &kPhrases);
        return testing::PanelOf(m_form.CurrentDocument(), id);
    }

    std::vector<ItemState> State()
    {
        std::vector<ItemState> state;
        for (const auto& item : Flow().Items()) {
            // Spots report their marker and every other item its panel object. Terminals and
            // markers show no block, so their node text is empty.
            const FcObject* o = item->Class() == ItemClass::NormalSpot ? static_cast<TNormalSpot*>(item.get())->Marker
                                                                       : static_cast<PanelItem*>(item.get())->Object;
            const Block* block = Flow().BlockShownBy(o);
            state.push_back(
                {Flow().KindOf(o), block ? block->data.nodeText : std::string(), o->Text(), o->Top(), o->Height()});
        }
        return state;
    }

    TForm1 m_form;
};

TEST_F(ClipboardTest, CopyAndPasteOfEveryKindKeepTheNodeBytesTheLinesAndTheLoadedCaption)
{
    for (const BlockInfo& info : BlockCatalog()) {
        if (!info.isBlock)
            continue;
        SCOPED_TRACE(info.member);
        const std::string node = TypicalNode(info);
        FcObject* original = AppendBlock(info, node);
        std::vector<std::string> lines;
        // Lines from the code generator are the reference for both the clipboard text and the
        // pasted block.
        ASSERT_TRUE(GenerateBlockLines({info.code, node}, lines).Ok());

        m_form.CurrentDocument().Select(original->Id());
        Keys(QKeySequence(Qt::CTRL | Qt::Key_C));
        const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
        ASSERT_NE(mime, nullptr);
        // The payload under the block MIME type must decode back to the exact node bytes.
        const QByteArray bytes = mime->data(QString::fromLatin1(kClipBlockMimeType));
        EXPECT_EQ(DecodeClipBlock(std::string(bytes.constData(), static_cast<size_t>(bytes.size())))->nodeText, node);
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        // The plain-text form is the generated lines, each ended by a newline, decoded from GBK.
        EXPECT_EQ(mime->text(), FromGbk(text));

        // Pasting onto the last marker puts the new block at the end, so BlockObjects().back() is
        // the pasted block, distinct from the original.
        m_form.CurrentDocument().Select(LastMarker()->Id());
        Keys(QKeySequence(Qt::CTRL | Qt::Key_V));
        FcObject* pasted = Flow().BlockObjects().back();
        ASSERT_NE(pasted, original);
        EXPECT_EQ(Selected(), pasted);
        EXPECT_EQ(Flow().KindOf(pasted), info.code);
        EXPECT_EQ(Flow().BlockShownBy(pasted)->data.nodeText, node);
        std::vector<std::string> pastedLines;
        ASSERT_TRUE(GenerateBlockLines(Flow().BlockShownBy(pasted)->data, pastedLines).Ok());
        EXPECT_EQ(pastedLines, lines);
        // Caption and height as loading a file with that node gives them.
        const CaptionChange loaded = LoadedCaption(info.code, *ParseCtrlNode(node), kPhrases);
        // LoadedCaption reports whether loading changes the caption. If it does not, the catalog
        // caption and height 32 are expected.
        EXPECT_EQ(pasted->Text(), loaded.changes ? loaded.caption : info.caption);
        EXPECT_EQ(pasted->Height(), loaded.changes ? loaded.height : 32);
    }
    // Pasting through the shortcut marks the document modified.
    EXPECT_TRUE(m_form.CurrentDocument().IsModified());
}

TEST_F(ClipboardTest, CutThenPasteAtThePreviousMarkerRestoresTheFlowchart)
{
    // These are the same five palette items as the next test, each appended with every parameter
    // changed.
    for (int item : {1, 20, 27, 5, 32})
        AppendBlock(*FindPaletteItem(item), TypicalNode(*FindPaletteItem(item)));
    const std::vector<ItemState> before = State();
    const int count = Flow().Count();
    // Indices 2, 6 and count - 3 are the first panel, a middle one and the last, since the list
    // runs start, spot, panel, spot, ..., spot, end.
    for (int panelIndex : {2, 6, count - 3}) {
        SCOPED_TRACE(panelIndex);
        FcObject* panel = static_cast<PanelItem*>(Flow().Item(panelIndex))->Object;
        m_form.CurrentDocument().Select(panel->Id());
        Keys(QKeySequence(Qt::CTRL | Qt::Key_X));
        // A cut removes the panel and the spot after it, which is two items.
        EXPECT_EQ(Flow().Count(), count - 2);
        // The previous spot's marker is selected after the event, as "删除" does.
        ASSERT_TRUE(ProcessEventsUntil([&] { return Selected() == Marker(panelIndex - 1); }, 5000));
        // Triggering the QAction runs the same paste as the context menu. The selected previous
        // marker decides where the block lands, so the snapshot comes back identical.
        Commands().PasteAction()->trigger(); // the context menu's command
        EXPECT_EQ(State(), before);
        // After the paste, the new panel sits at the cut panel's old index and is selected.
        EXPECT_EQ(Selected(), static_cast<PanelItem*>(Flow().Item(panelIndex))->Object);
    }
}

// A block moved with the keyboard is two steps of the history; undoing both
// gives back the flowchart as it was, and redoing both the moved one.
TEST_F(ClipboardTest, CutPasteElsewhereThenUndoRestoresTheFlowchartExactly)
{
    // Voice and subroutine blocks take their caption and height from the node.
    for (int item : {1, 20, 27, 5, 32})
        AppendBlock(*FindPaletteItem(item), TypicalNode(*FindPaletteItem(item)));
    const std::vector<ItemState> before = State();
    const int count = Flow().Count();
    struct Case {
        const char* what;
        int cutPanel;         // FlowList index before the cut
        int pasteMarkerIndex; // FlowList index after the cut
    };
    const Case cases[] = {
        {"first block to the end", 2, count - 4},
        {"last block to the start", count - 3, 1},
        {"middle block one spot down", 6, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This is what the moved block looked like. The pasted one must match it in everything but
        // its top.
        const ItemState moved = before[static_cast<size_t>(c.cutPanel)];
        m_form.CurrentDocument().Select(static_cast<PanelItem*>(Flow().Item(c.cutPanel))->Object->Id());
        Keys(QKeySequence(Qt::CTRL | Qt::Key_X));
        ASSERT_EQ(Flow().Count(), count - 2);
        const std::vector<ItemState> afterCut = State();
        // The cut's own selection of the previous marker comes after the event.
        ASSERT_TRUE(ProcessEventsUntil([&] { return Selected() == Marker(c.cutPanel - 1); }, 5000));

        // Marker indices are taken after the cut, when the list is two items shorter, so count - 4
        // is then the last spot.
        m_form.CurrentDocument().Select(Marker(c.pasteMarkerIndex)->Id());
        Keys(QKeySequence(Qt::CTRL | Qt::Key_V));
        ASSERT_EQ(Flow().Count(), count);
        const std::vector<ItemState> afterPaste = State();
        ASSERT_NE(afterPaste, before);
        // The pasted panel follows the marker it was pasted on.
        const ItemState& pasted = afterPaste[static_cast<size_t>(c.pasteMarkerIndex + 1)];
        EXPECT_EQ(pasted.typeCode, moved.typeCode);
        EXPECT_EQ(pasted.nodeText, moved.nodeText);
        EXPECT_EQ(pasted.caption, moved.caption);
        EXPECT_EQ(pasted.height, moved.height);

        // The first undo removes the paste and the second undoes the cut. Each must restore its
        // snapshot exactly.
        Keys(QKeySequence(Qt::CTRL | Qt::Key_Z));
        EXPECT_EQ(State(), afterCut);
        Keys(QKeySequence(Qt::CTRL | Qt::Key_Z));
        EXPECT_EQ(State(), before);
        // Undoing the cut selects the restored panel again.
        EXPECT_EQ(Selected(), static_cast<PanelItem*>(Flow().Item(c.cutPanel))->Object);

        // Redoing both steps must reproduce the post-paste state. Undoing both again leaves the
        // document as it started for the next case.
        Keys(QKeySequence(Qt::CTRL | Qt::Key_Y));
        Keys(QKeySequence(Qt::CTRL | Qt::Key_Y));
        EXPECT_EQ(State(), afterPaste);
        Keys(QKeySequence(Qt::CTRL | Qt::Key_Z));
        Keys(QKeySequence(Qt::CTRL | Qt::Key_Z));
        ASSERT_EQ(State(), before);
        // Events queued by these steps, such as the deferred selection, are flushed before the
        // next case's cut.
        QCoreApplication::processEvents();
    }
}

TEST_F(ClipboardTest, CommandsNeedTheirSelection)
{
    FcObject* panel = AppendBlock(*FindPaletteItem(5), TypicalNode(*FindPaletteItem(5)));
    const std::vector<ItemState> before = State();
    // Known plain text on the clipboard shows whether a refused command touched it.
    QGuiApplication::clipboard()->setText(QStringLiteral("worksheet"));

    // Copy and cut of a marker, the terminals or nothing leave the clipboard alone.
    for (FcObject* selected : {Marker(1), Flow().StartObject, static_cast<FcObject*>(nullptr)}) {
        m_form.CurrentDocument().ClearSelection();
        m_form.CurrentDocument().Select(selected ? selected->Id() : kNoObject);
        // Copy and Cut return false when no block panel is selected.
        EXPECT_FALSE(Commands().Copy());
        EXPECT_FALSE(Commands().Cut());
        EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("worksheet"));
    }
    // Paste of plain text, or onto a panel, does nothing.
    m_form.CurrentDocument().Select(Marker(1)->Id());
    // The clipboard holds only plain text here, so paste refuses.
    EXPECT_FALSE(Commands().Paste());
    m_form.CurrentDocument().Select(panel->Id());
    ASSERT_TRUE(Commands().Copy());
    // Even with a block on the clipboard, paste onto a panel is refused, and so is paste with
    // nothing selected.
    EXPECT_FALSE(Commands().Paste());
    m_form.CurrentDocument().ClearSelection();
    EXPECT_FALSE(Commands().Paste());
    EXPECT_EQ(State(), before);

    // While the code view has the keyboard, Ctrl+V is the code view's.
    m_form.CurrentDocument().Select(Marker(1)->Id());
    // With the code view focused, Ctrl+V is handled there and the flowchart stays untouched.
    m_form.Memo1()->setFocus();
    QTest::keySequence(m_form.Memo1(), QKeySequence(Qt::CTRL | Qt::Key_V));
    EXPECT_EQ(State(), before);
    EXPECT_EQ(m_form.Memo1()->toPlainText(), QStringLiteral("wait(1);\n"));
}

// Two editors on one display: the first copies, the second pastes. The
// offscreen platform keeps its clipboard inside the process, so both run on
// an X server of their own (xvfb-run); without one the test is skipped.
TEST(ClipboardBetweenEditors, ABlockCopiedInOneEditorPastesInAnother)
{
    // xvfb-run -a picks a free display number, and -s passes the screen size to the server.
    const QString xvfbRun = QStandardPaths::findExecutable(QStringLiteral("xvfb-run"));
    if (xvfbRun.isEmpty())
        GTEST_SKIP() << "xvfb-run is not installed";
    talvex::testing::SpawnedProcess paster;
    // The same test binary runs again as the paster, on the xcb platform inside xvfb-run, limited
    // to the disabled role test.
    ASSERT_TRUE(paster.Start(QStringLiteral("/usr/bin/env"),
                             {QStringLiteral("QT_QPA_PLATFORM=xcb"), QStringLiteral("TALVEX_CLIPBOARD_ROLE=paster"),
                              xvfbRun, QStringLiteral("-a"), QStringLiteral("-s"),
                              QStringLiteral("-screen 0 800x600x24"), QCoreApplication::applicationFilePath(),
                              QStringLiteral("--gtest_filter=ClipboardBetweenEditors.DISABLED_Role"),
                              QStringLiteral("--gtest_also_run_disabled_tests")}));
    QString result;
    // Lines are read until ReadLine returns empty, at the time limit or when output ends, and the
    // last line starting with "clipboard: " is kept.
    for (QString line = paster.ReadLine(60000); !line.isEmpty(); line = paster.ReadLine(60000)) {
        if (line.startsWith(QStringLiteral("clipboard: ")))
            result = line;
    }
    // A nonzero exit means the paster's assertions failed.
    EXPECT_EQ(paster.Wait(60000), 0);
    EXPECT_EQ(result, QStringLiteral("clipboard: pasted"));
}

// The two editors of the test above, chosen by TALVEX_CLIPBOARD_ROLE.
TEST(ClipboardBetweenEditors, DISABLED_Role)
{
    const QByteArray role = qgetenv("TALVEX_CLIPBOARD_ROLE");
    const BlockInfo& sub = *FindBlockKind(bkSubBegin);
    const std::string node = TypicalNode(sub);
    TForm1 form;
    form.show();
    QApplication::setActiveWindow(&form);
    // Each status line is flushed at once, so the parent reading the output sees it while this
    // process is still running.
    auto report = [](const char* what) {
        std::printf("clipboard: %s\n", what);
        std::fflush(stdout);
    };
    // The copier loads one subroutine-begin block, copies it and reports.
    if (role == "copier") {
        form.CurrentDocument().LoadBlocks({{sub.code, node}});
        form.CurrentDocument().Select(form.Flows().BlockObjects().front()->Id());
        ASSERT_TRUE(form.CanvasComforts().Copy());
        report("copied");
        // The clipboard's owner answers the other editor until it is ended.
        ProcessEventsUntil([] { return false; }, 60000);
        return;
    }
    ASSERT_EQ(role, "paster");
    talvex::testing::SpawnedProcess copier;
    // The copier is started from inside the paster, with env adding its role to the environment.
    ASSERT_TRUE(copier.Start(QStringLiteral("/usr/bin/env"),
                             {QStringLiteral("TALVEX_CLIPBOARD_ROLE=copier"), QCoreApplication::applicationFilePath(),
                              QStringLiteral("--gtest_filter=ClipboardBetweenEditors.DISABLED_Role"),
                              QStringLiteral("--gtest_also_run_disabled_tests")}));
    QString line;
    // Lines are read until the copied report arrives. An empty line means a timeout or an exit,
    // and the assertion then fails.
    do
        line = copier.ReadLine(30000);
    while (!line.isEmpty() && line != QStringLiteral("clipboard: copied"));
    ASSERT_EQ(line, QStringLiteral("clipboard: copied"));
    // The clipboard's owner is the other process now.
    ASSERT_TRUE(ProcessEventsUntil(
        [] {
            const QMimeData* mime = QGuiApplication::clipboard()->mimeData();
            return mime && mime->hasFormat(QString::fromLatin1(kClipBlockMimeType));
        },
        10000));
    // Item(1) is the first spot of the new document, so the pasted block becomes the first block.
    form.CurrentDocument().Select(static_cast<TNormalSpot*>(form.Flows().Item(1))->Marker->Id());
    ASSERT_TRUE(form.CanvasComforts().Paste());
    const FcObject* pasted = form.Flows().BlockObjects().front();
    EXPECT_EQ(form.Flows().KindOf(pasted), bkSubBegin);
    EXPECT_EQ(form.Flows().BlockShownBy(pasted)->data.nodeText, node);
    // The clipboard's text form is still the one the copier wrote.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), FromGbk("/* sub: " + Gbk("子程序<甲>") + "\n"));
    // Otherwise the copier would wait out its 60 seconds.
    copier.Kill();
    // "pasted" is reported only if no assertion failed, and the parent test requires that line.
    if (!::testing::Test::HasFailure())
        report("pasted");
}

} // namespace
} // namespace talvex
