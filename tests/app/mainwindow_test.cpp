/*
 * Drives the main window TForm1 through its real widgets and event paths, then checks its layout,
 * caption, palette and flowchart editing. Each MainWindowTest case builds its own form and shows
 * it. The helpers read the form's FlowList, which starts as start, spot, end, and click palette
 * items or canvas objects much as a user would. A palette insert lands after the selected spot
 * marker, so several tests first click a marker on the canvas to choose where the next block goes.
 * Modal dialogs are answered through AnswerModals so that no test waits on a user.
 */
#include "app/canvasview.h"
#include "app/formabout.h"
#include "app/mainwindow.h"
#include "app/navbar.h"
#include "catalog/catalog.h"
#include "catalog/ctrlnode.h"
#include "text/gbk.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <QToolButton>

#include <algorithm>
#include <memory>

#include "paletteclick.h"

#include "modaldialogs.h"

#include <gtest/gtest.h>

namespace talvex {
namespace {

class MainWindowTest : public ::testing::Test {
  protected:
    // Showing the form here gives its widgets real geometry, which the position, click and pixel
    // checks below depend on.
    void SetUp() override { m_form.show(); }

    const FlowList& Flow() const { return m_form.Flows(); }
    // Neither helper checks the item's class: the index must name a TNormalSpot for Marker and a
    // PanelItem for PanelObject, or the static_cast gives a wrong pointer.
    FcObject* Marker(int index) { return static_cast<TNormalSpot*>(Flow().Item(index))->Marker; }
    FcObject* PanelObject(int index) { return static_cast<PanelItem*>(Flow().Item(index))->Object; }

    // The number is a palette item number as listed in PaletteGroups, not a row of a list; the
    // result tells whether the click happened.
    bool ClickPaletteItem(int number) { return talvex::ClickPaletteItem(*m_form.dxNavBar1(), number); }

    void ClickOnCanvas(const FcObject* o)
    {
        // Aims at the object's centre in canvas coordinates and converts with ToViewport, so
        // scrolling or zoom cannot move the click off the object.
        TdxFlowChart* view = m_form.dxFlowChart1();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->ToViewport(o->Left() + o->Width() / 2, o->Top() + o->Height() / 2));
    }

    TForm1 m_form;
};

TEST_F(MainWindowTest, StartsWithTheTitleAnEmptyCodeViewAndANewFlowchart)
{
    EXPECT_EQ(m_form.windowTitle(), QString::fromUtf8("TALVEX流程图(VEVO8)------VORNACO"));
    EXPECT_TRUE(m_form.CurrentFileName().isEmpty());
    EXPECT_TRUE(m_form.Memo1()->toPlainText().isEmpty());
    EXPECT_FALSE(m_form.Memo1()->isReadOnly());
    EXPECT_EQ(m_form.Memo1()->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(m_form.geometry(), QRect(106, 80, 618, 463));
    EXPECT_EQ(m_form.dxNavBar1()->width(), 145);
    EXPECT_EQ(m_form.dxFlowChart1()->width(), 282);
    EXPECT_EQ(m_form.Panel1()->height(), 37);
    // A new flowchart holds start, spot and end, and the spot at index 1 is already selected, so
    // the first palette click has a place to insert.
    ASSERT_EQ(Flow().Count(), 3);
    EXPECT_EQ(m_form.Chart().SingleSelection(), Marker(1));
    EXPECT_EQ(m_form.Chart().Color, (Rgb{166, 202, 240}));
}

TEST(MainWindowLifetime, TheCanvasGoesBeforeTheDocumentItShows)
{
    auto form = std::make_unique<TForm1>();
    form->show();
    QPointer<TdxFlowChart> canvas = form->dxFlowChart1();
    bool canvasAliveWhenDocumentWent = true;
    // At the moment the document is destroyed, the lambda records whether the QPointer still
    // reaches a live canvas; resetting the form must already have deleted the canvas.
    QObject::connect(&form->CurrentDocument(), &QObject::destroyed,
                     [&] { canvasAliveWhenDocumentWent = !canvas.isNull(); });
    form.reset();
    EXPECT_FALSE(canvasAliveWhenDocumentWent);
}

TEST_F(MainWindowTest, ToolbarButtonsSitAtTheirPlaces)
{
    // Numbers do not follow screen order: SpeedButton8 at 170 sits left of SpeedButton7 at 362 and
    // SpeedButton6 at 394, so each place is checked per number.
    const int lefts[] = {2, 34, 66, 98, 138, 394, 362, 170, 506, 474}; // SpeedButton1..10
    for (int n = 1; n <= 10; ++n) {
        QToolButton* b = m_form.SpeedButton(n);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(b->objectName(), QStringLiteral("SpeedButton%1").arg(n));
        EXPECT_EQ(b->geometry(), QRect(lefts[n - 1], 2, 32, 32)) << n;
        EXPECT_FALSE(b->icon().isNull()) << n;
    }
}

TEST_F(MainWindowTest, CaptionRule)
{
    const QString title = QString::fromUtf8("TALVEX流程图(VEVO8)------VORNACO");
    struct Case {
        QString path;
        QString caption;
    };
    // Only the part after the last slash is appended, and non-ASCII names are kept as they are; an
    // empty path restores the bare title and an empty current file name.
    const Case cases[] = {
        {QStringLiteral("/home/pupil/robots/robot1.lcc"), title + QStringLiteral(" - robot1.lcc")},
        {QStringLiteral("robot1.lcc"), title + QStringLiteral(" - robot1.lcc")},
        {QString::fromUtf8("/tmp/小车/巡线.lcc"), title + QString::fromUtf8(" - 巡线.lcc")},
        {QString(), title},
    };
    for (const Case& c : cases) {
        m_form.SetCurrentFile(c.path);
        EXPECT_EQ(m_form.windowTitle(), c.caption) << c.path.toStdString();
        EXPECT_EQ(m_form.CurrentFileName(), c.path);
    }
}

TEST_F(MainWindowTest, PaletteShowsTheCatalogGroupsAndNeverTheHiddenItems)
{
    TdxNavBar* bar = m_form.dxNavBar1();
    const auto& groups = PaletteGroups();
    // Exactly four groups; the expected order of shown items is built from the catalog's groups in
    // turn and compared with ShownItems at the end.
    ASSERT_EQ(bar->GroupCount(), 4);
    std::vector<int> expected;
    for (int g = 0; g < 4; ++g) {
        const PaletteGroupInfo& info = groups[static_cast<size_t>(g)];
        EXPECT_EQ(bar->itemText(g), FromGbk(info.caption));
        QListWidget* list = bar->Group(g);
        ASSERT_EQ(list->count(), static_cast<int>(info.items.size()));
        for (int row = 0; row < list->count(); ++row) {
            const BlockInfo* block = FindPaletteItem(info.items[static_cast<size_t>(row)]);
            EXPECT_EQ(list->item(row)->text(), FromGbk(block->caption));
            // actualSize never returns more than the size asked for, so equality shows the icon
            // can be drawn at the full 38 by 38.
            EXPECT_EQ(list->item(row)->icon().actualSize(QSize(38, 38)), QSize(38, 38));
        }
        expected.insert(expected.end(), info.items.begin(), info.items.end());
    }
    EXPECT_EQ(bar->Group(3)->count(), 0);
    EXPECT_EQ(bar->currentIndex(), 0);
    EXPECT_EQ(bar->ShownItems(), expected);
    // Each of these item numbers is checked to be absent from every shown group.
    for (int hidden : {7, 8, 13, 14, 23, 24, 25}) {
        const std::vector<int> shown = bar->ShownItems();
        EXPECT_EQ(std::count(shown.begin(), shown.end(), hidden), 0) << hidden;
    }
}

class PaletteInsertTest : public MainWindowTest, public ::testing::WithParamInterface<int> {};

TEST_P(PaletteInsertTest, InsertsAfterTheSelectedSpot)
{
    // With the first spot selected, one click gives start, spot, panel, spot, end: the new panel
    // at index 2 sits at left 70 and top 80, and the end is pushed to top 144. Its kind is
    // kBlockKindBase plus the item number, with that kind's default node text.
    const int item = GetParam();
    ASSERT_TRUE(ClickPaletteItem(item));
    ASSERT_EQ(Flow().Count(), 5);
    ASSERT_EQ(Flow().Item(2)->Class(), ItemClass::SeqPanel);
    const FcObject* panel = PanelObject(2);
    EXPECT_EQ(panel->Text(), KindCaption(kBlockKindBase + item));
    EXPECT_EQ(Flow().KindOf(panel), kBlockKindBase + item);
    EXPECT_EQ(Flow().BlockShownBy(panel)->data.nodeText, DefaultCtrlNode(kBlockKindBase + item));
    EXPECT_EQ(panel->Left(), 70);
    EXPECT_EQ(panel->Top(), 80);
    EXPECT_EQ(PanelObject(4)->Top(), 144);
    EXPECT_EQ(m_form.Chart().SingleSelection(), panel);

    // A block, not a marker, is selected now: a second click does nothing.
    const int other = item == 1 ? 2 : 1;
    ASSERT_TRUE(ClickPaletteItem(other));
    EXPECT_EQ(Flow().Count(), 5);
    EXPECT_EQ(m_form.Chart().SingleSelection(), panel);
}

// One item of each group and the last of the first.
INSTANTIATE_TEST_SUITE_P(Items, PaletteInsertTest, ::testing::Values(1, 32, 17, 9, 31));

TEST_F(MainWindowTest, InsertingAtTheLastSpotAppendsBeforeTheEnd)
{
    // Marker(3) is the spot just above the end, so the item 5 block goes in at index 4, after the
    // item 1 block, and the kinds show click order kept.
    ASSERT_TRUE(ClickPaletteItem(1));
    ClickOnCanvas(Marker(3));
    ASSERT_TRUE(ClickPaletteItem(5));
    ASSERT_EQ(Flow().Count(), 7);
    EXPECT_EQ(Flow().KindOf(PanelObject(2)), bkZhiXing);
    EXPECT_EQ(Flow().KindOf(PanelObject(4)), bkYanShi);
}

TEST_F(MainWindowTest, DeletingTheOnlyBlockSelectsTheFirstMarkerAfterTheEvent)
{
    ASSERT_TRUE(ClickPaletteItem(1));
    // DeleteBlock leaves nothing selected at first; Marker(1) is selected again only once queued
    // events run, which is why processEvents sits between the two checks.
    m_form.CurrentDocument().DeleteBlock(Flow().BlockAt(2)->id);
    EXPECT_EQ(Flow().Count(), 3);
    EXPECT_EQ(m_form.Chart().SelectedCount(), 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(m_form.Chart().SingleSelection(), Marker(1));
    // The same spot takes a new block straight away.
    ASSERT_TRUE(ClickPaletteItem(2));
    EXPECT_EQ(Flow().Count(), 5);
}

TEST_F(MainWindowTest, ATallPanelMovesEverythingBelowByEight)
{
    ASSERT_TRUE(ClickPaletteItem(1));
    ClickOnCanvas(Marker(3));
    ASSERT_TRUE(ClickPaletteItem(2)); // start, spot, A, spot, B, spot, end
    // Tops are taken from the spot itself for spots and from the panel's object for panels, in
    // list order.
    std::vector<int32_t> before;
    for (const auto& item : Flow().Items())
        before.push_back(item->Class() == ItemClass::NormalSpot ? static_cast<TNormalSpot*>(item.get())->Top
                                                                : static_cast<PanelItem*>(item.get())->Object->Top());

    const Block* tall = Flow().BlockAt(2);
    // The block keeps its node text and caption text; the 40 is checked below as the panel's new
    // height.
    m_form.CurrentDocument().ChangeBlock(tall->id, tall->data.nodeText,
                                         CaptionChange{true, PanelObject(2)->Text(), 40});
    for (int i = 0; i < Flow().Count(); ++i) {
        FlowItem* item = Flow().Item(i);
        const int32_t top = item->Class() == ItemClass::NormalSpot ? static_cast<TNormalSpot*>(item)->Top
                                                                   : static_cast<PanelItem*>(item)->Object->Top();
        // Only items after index 2 move, each by exactly 8; the spot below the panel then has its
        // Base at the panel's top plus 40.
        EXPECT_EQ(top, before[static_cast<size_t>(i)] + (i > 2 ? 8 : 0)) << i;
    }
    EXPECT_EQ(static_cast<TNormalSpot*>(Flow().Item(3))->Base->Top(), PanelObject(2)->Top() + 40);

    // On screen the panel's dark bottom edge moved down with it.
    TdxFlowChart* view = m_form.dxFlowChart1();
    QImage image(view->viewport()->size(), QImage::Format_RGB32);
    QPainter painter(&image);
    // PaintCanvas draws into an offscreen image, so the pixel test does not need the window on
    // screen. The panel's top is 80 and its height 40, so row 80 + 39 = 119 is its last row, the
    // dark edge.
    view->PaintCanvas(painter, QRect(QPoint(0, 0), image.size()));
    EXPECT_EQ(QColor(image.pixel(159, 80 + 39)), QColor(64, 64, 64));
}

TEST_F(MainWindowTest, AnInsertFromThePaletteMarksTheWindowModified)
{
    EXPECT_FALSE(m_form.isWindowModified());
    ASSERT_TRUE(ClickPaletteItem(1));
    EXPECT_TRUE(m_form.CurrentDocument().IsModified());
    EXPECT_TRUE(m_form.isWindowModified());
    // The caption compared is ApplicationTitle, the same before and after the change, so only the
    // window's modified state carries the change.
    EXPECT_EQ(m_form.windowTitle(), ApplicationTitle()); // the caption itself stays
}

TEST_F(MainWindowTest, DoubleClickOnTheCanvasReachesTheHandler)
{
    ASSERT_TRUE(ClickPaletteItem(1));
    const FcObject* panel = PanelObject(2);
    const FcObject* seen = nullptr;
    TdxFlowChart* view = m_form.dxFlowChart1();
    // The slot reads the selection when OnDblClick is emitted, which shows that the double click
    // selected the panel before the signal went out.
    QObject::connect(view, &TdxFlowChart::OnDblClick, [&] { seen = m_form.Chart().SingleSelection(); });
    QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->ToViewport(panel->Left() + 10, panel->Top() + 10));
    EXPECT_EQ(seen, panel);
}

TEST_F(MainWindowTest, AboutShowsProductVersionAndMaker)
{
    QStringList texts;
    talvex::testing::AnswerModals([&] { QTest::mouseClick(m_form.SpeedButton(8), Qt::LeftButton); },
                                  [&](QDialog& dialog) {
                                      auto* about = qobject_cast<TFormAbout*>(&dialog);
                                      ASSERT_NE(about, nullptr) << dialog.metaObject()->className();
                                      for (const QLabel* label : about->findChildren<QLabel*>())
                                          texts << label->text();
                                      about->accept();
                                  });
    EXPECT_TRUE(texts.contains(QString::fromUtf8("版本:2.0 ")));
    EXPECT_TRUE(texts.contains(QStringLiteral("VORNACO")));
    EXPECT_TRUE(texts.contains(QString::fromUtf8("TALVEX流程图(VEVO8)")));
}

TEST_F(MainWindowTest, CloseButtonClosesAnUnchangedWindowWithoutAQuestion)
{
    // Generated text is the flowchart's, which has not changed.
    m_form.SpeedButton7Click();
    ASSERT_FALSE(m_form.Memo1()->toPlainText().isEmpty());
    // Because the text matches the flowchart's generated text, SpeedButton5 hides the window
    // straight away and leaves no modal widget open.
    QTest::mouseClick(m_form.SpeedButton(5), Qt::LeftButton);
    EXPECT_FALSE(m_form.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

} // namespace
} // namespace talvex
