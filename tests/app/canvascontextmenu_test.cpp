#include "app/canvasview.h"
#include "app/editcommands.h"
#include "app/mainwindow.h"
#include "catalog/catalog.h"

#include "blockfill.h"

#include <QAction>
#include <QTest>

#include <gtest/gtest.h>

namespace talvex {
namespace {

// A right click chooses what the context menu then acts on, as in file
// managers: the block under the pointer, or nothing on empty canvas.
TEST(CanvasContextMenuTest, RightClickSelectsWhatIsUnderThePointer)
{
    TForm1 form;
    form.show();
    form.CurrentDocument().LoadBlocks(testing::KindBlocks({bkZhiXing, bkYanShi}));
    const std::vector<FcObject*> blocks = form.Flows().BlockObjects();
    TdxFlowChart* canvas = form.dxFlowChart1();
    auto centre = [&](const FcObject* object) {
        return canvas->ToViewport(object->Left() + object->Width() / 2, object->Top() + object->Height() / 2);
    };
    QAction* remove = form.findChild<QAction*>(QStringLiteral("DeleteBlockAction"));
    ASSERT_NE(remove, nullptr);
    ASSERT_TRUE(canvas->actions().contains(remove));

    form.CurrentDocument().Select(blocks[0]->Id());
    QTest::mouseClick(canvas->viewport(), Qt::RightButton, {}, centre(blocks[1]));
    EXPECT_EQ(form.Chart().SingleSelection(), blocks[1]);
    const ObjectId kept = blocks[0]->Id();
    const ObjectId clicked = blocks[1]->Id();
    remove->trigger(); // "删除模块" from the menu
    EXPECT_NE(form.Chart().Find(kept), nullptr);
    EXPECT_EQ(form.Chart().Find(clicked), nullptr);

    // A right click beside the column leaves nothing for the menu to delete.
    form.CurrentDocument().Select(blocks[0]->Id());
    QTest::mouseClick(canvas->viewport(), Qt::RightButton, {}, QPoint(5, canvas->viewport()->height() - 5));
    EXPECT_EQ(form.Chart().SingleSelection(), nullptr);
    remove->trigger();
    EXPECT_NE(form.Chart().Find(kept), nullptr);
}

} // namespace
} // namespace talvex
