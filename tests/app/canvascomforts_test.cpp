/*
 * Drives the real main window by keyboard and checks canvas navigation, Enter on a panel, zoom
 * shortcuts and palette tooltips. The fixture creates the forms, shows and activates the window,
 * loads three palette blocks and focuses the canvas. Each test then sends keys and reads the
 * single selection, the canvas zoom or the list items. Marker and PanelObject cast flow items by
 * index, so they depend on the column layout listed in the first test. ModalDuring turns any
 * dialog an action opens into its object name and cancels it, so opening a dialog changes nothing.
 */
#include "app/canvascommands.h"
#include "app/canvasview.h"
#include "app/mainwindow.h"
#include "app/navbar.h"
#include "app/startup.h"
#include "catalog/catalog.h"
#include "text/gbk.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

#include "blockfill.h"
#include "modaldialogs.h"

#include <gtest/gtest.h>

namespace talvex {
namespace {

// The real window with its dialogs, a few blocks in the column and the
// keyboard on the canvas.
class CanvasComfortsTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        CreateForms(m_form);
        m_form.show();
        // Shortcuts go to the active window only.
        QApplication::setActiveWindow(&m_form);
        m_form.CurrentDocument().LoadBlocks(testing::PaletteBlocks({1, 5, 10}));
        Canvas()->setFocus();
    }

    TdxFlowChart* Canvas() { return m_form.dxFlowChart1(); }
    FcObject* Selected() { return m_form.Chart().SingleSelection(); }
    // The index must name a spot, an odd index in that layout; static_cast does not check the
    // item's type.
    FcObject* Marker(int index) { return static_cast<TNormalSpot*>(m_form.Flows().Item(index))->Marker; }
    // The index must name a panel, an even index from 2 to 6 in that layout.
    FcObject* PanelObject(int index) { return static_cast<PanelItem*>(m_form.Flows().Item(index))->Object; }
    // The key press and release go straight to the canvas widget.
    void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = {}) { QTest::keyClick(Canvas(), key, modifiers); }

    // The name of the modal dialog that comes up while action runs, which is
    // then cancelled; empty when none does.
    template <typename Action> QString ModalDuring(Action action)
    {
        // Stays empty when no dialog comes up, and QString() compares equal to the empty name the
        // cases give.
        QString seen;
        talvex::testing::AnswerModals(action, [&](QDialog& dialog) {
            seen = dialog.objectName();
            // Rejecting closes the dialog without applying it, so the action returns and the block
            // keeps its settings.
            dialog.reject();
        });
        return seen;
    }

    TForm1 m_form;
};

TEST_F(CanvasComfortsTest, UpAndDownWalkTheMarkersAndPanelsInColumnOrder)
{
    // start, spot, 直行, spot, 延时, spot, 多次循环尾, spot, end
    const std::vector<FcObject*> column = {Marker(1), PanelObject(2), Marker(3), PanelObject(4),
                                           Marker(5), PanelObject(6), Marker(7)};
    m_form.CurrentDocument().ClearSelection();
    // Starting with no selection tests the case where there is nothing to move from.
    Key(Qt::Key_Down); // from nothing: the first marker
    EXPECT_EQ(Selected(), column.front());
    for (size_t i = 1; i < column.size(); ++i) {
        Key(Qt::Key_Down);
        EXPECT_EQ(Selected(), column[i]) << i;
    }
    Key(Qt::Key_Down); // the last marker stays
    EXPECT_EQ(Selected(), column.back());
    // The post-decrement walks i from 5 down to 0 for the seven entries, one Up press per step.
    for (size_t i = column.size() - 1; i-- > 0;) {
        Key(Qt::Key_Up);
        EXPECT_EQ(Selected(), column[i]) << i;
    }
    Key(Qt::Key_Up);
    EXPECT_EQ(Selected(), column.front());
    m_form.CurrentDocument().ClearSelection();
    // Up with no selection mirrors Down and picks the last marker.
    Key(Qt::Key_Up); // from nothing upwards: the last marker
    EXPECT_EQ(Selected(), column.back());
    Key(Qt::Key_Escape);
    EXPECT_EQ(Selected(), nullptr);
    // Nothing changed in the flowchart.
    EXPECT_FALSE(m_form.CurrentDocument().IsModified());
}

TEST_F(CanvasComfortsTest, EnterOpensTheSelectedPanelsDialogAsADoubleClickDoes)
{
    struct Case {
        const char* what;
        FcObject* selected;
        Qt::Key key;
        const char* dialog;
    };
    const Case cases[] = {
        {"drive panel, Return", PanelObject(2), Qt::Key_Return, "TFormZhiXing"},
        {"delay panel, keypad Enter", PanelObject(4), Qt::Key_Enter, "TFormYanShi"},
        {"loop tail panel", PanelObject(6), Qt::Key_Return, "TFormLoopEnd"},
        {"a marker opens nothing", Marker(3), Qt::Key_Return, ""},
    };
    for (const Case& c : cases) {
        // Each case selects its own object first, so a case does not depend on the one before it.
        m_form.CurrentDocument().Select(c.selected->Id());
        EXPECT_EQ(ModalDuring([&] { Key(c.key); }), QString::fromLatin1(c.dialog)) << c.what;
        // Closing the dialog must leave the selection on the block that opened it.
        EXPECT_EQ(Selected(), c.selected) << c.what;
    }
    m_form.CurrentDocument().ClearSelection();
    EXPECT_EQ(ModalDuring([&] { Key(Qt::Key_Return); }), QString()) << "nothing selected";
}

TEST_F(CanvasComfortsTest, ZoomShortcutsWorkFromTheWindowAndAreInTheCanvasMenu)
{
    struct Case {
        QKeySequence keys;
        int zoomAfter;
    };
    // From 100 the steps trace 100→110→125, back to 110, reset to 100, then down to 90, so the
    // zoom steps are not all the same size.
    const Case cases[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Equal), 110}, {QKeySequence(Qt::CTRL | Qt::Key_Equal), 125},
        {QKeySequence(Qt::CTRL | Qt::Key_Minus), 110}, {QKeySequence(Qt::CTRL | Qt::Key_0), 100},
        {QKeySequence(Qt::CTRL | Qt::Key_Minus), 90},
    };
    for (const Case& c : cases) {
        // The keys go to the palette bar rather than the canvas, so the shortcuts must work
        // anywhere in the window.
        QTest::keySequence(m_form.dxNavBar1(), c.keys);
        EXPECT_EQ(Canvas()->Zoom(), c.zoomAfter) << c.keys.toString().toStdString();
    }
    // The canvas's actions make up its context menu.
    const QList<QAction*> menu = Canvas()->actions();
    for (QAction* a : {m_form.CanvasComforts().ZoomInAction(), m_form.CanvasComforts().ZoomOutAction(),
                       m_form.CanvasComforts().ZoomResetAction()})
        EXPECT_TRUE(menu.contains(a)) << a->text().toStdString();
    // The code view keeps the keyboard's own meaning of the arrow keys.
    m_form.Memo1()->setPlainText(QStringLiteral("a\nb"));
    m_form.Memo1()->setFocus();
    FcObject* before = Selected();
    // Down in the code view must not change the canvas selection.
    QTest::keyClick(m_form.Memo1(), Qt::Key_Down);
    EXPECT_EQ(Selected(), before);
}

TEST_F(CanvasComfortsTest, PaletteItemsCarryTheirCatalogDescriptionAsTooltip)
{
    TdxNavBar* bar = m_form.dxNavBar1();
    int shown = 0;
    for (int g = 0; g < bar->GroupCount(); ++g) {
        QListWidget* list = bar->Group(g);
        for (int row = 0; row < list->count(); ++row) {
            // The item number stored in the row is what looks up the catalog entry.
            const int item = list->item(row)->data(TdxNavBar::kItemRole).toInt();
            EXPECT_EQ(list->item(row)->toolTip(), FromGbk(FindPaletteItem(item)->description)) << item;
            EXPECT_FALSE(list->item(row)->toolTip().isEmpty());
            ++shown;
        }
    }
    // Counts every row of every group, which must equal the number of items the bar reports as
    // shown.
    EXPECT_EQ(shown, static_cast<int>(bar->ShownItems().size()));
}

} // namespace
} // namespace talvex
