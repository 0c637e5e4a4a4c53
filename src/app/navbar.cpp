/*
 * Builds the block palette as a tool box with one icon list per palette group. Each list item
 * stores its block number under kItemRole, and a click on an item is passed on as that number
 * through ItemClicked. GroupList keeps each cell as wide as its list's viewport, so icons and
 * captions stay centred when the bar is resized. ShownItems reads the numbers back in group order,
 * then row order.
 */
#include "app/navbar.h"

#include "render/fonts.h"

#include "app/images.h"
#include "catalog/catalog.h"
#include "text/gbk.h"

#include <QIcon>
#include <QListWidget>

#include <algorithm>

namespace talvex {

namespace {

QFont PaletteFont()
{
    return SongFont(16);
}

// Each item's size hint is 2 pixels lower than this, which leaves a small gap between cells.
constexpr int kCellHeight = 66;

// Icons with their captions under them, centred in cells as wide as the bar.
class GroupList : public QListWidget {
  public:
    using QListWidget::QListWidget;

  protected:
    // The grid follows the viewport width but never drops below the image size. For example, a
    // 120-pixel-wide viewport gives 120x66 cells with items hinted at 120x64. The grid is set
    // again only when it changes, so a height-only resize does nothing.
    void resizeEvent(QResizeEvent* event) override
    {
        const QSize cell(std::max(kPaletteImageSize, viewport()->width()), kCellHeight);
        if (gridSize() != cell) {
            setGridSize(cell);
            for (int row = 0; row < count(); ++row)
                item(row)->setSizeHint(cell - QSize(0, 2));
        }
        // Runs after the new grid is in place, so the base layout uses it.
        QListWidget::resizeEvent(event);
    }
};

// Items whose number FindPaletteItem does not know are skipped, so a list may hold fewer items
// than its group names.
QListWidget* NewGroupList(const PaletteGroupInfo& group, QWidget* parent)
{
    auto* list = new GroupList(parent);
    list->setObjectName(QString::fromLatin1(group.objectName));
    list->setViewMode(QListView::IconMode);
    list->setFlow(QListView::TopToBottom);
    list->setWrapping(false);
    list->setMovement(QListView::Static);
    list->setResizeMode(QListView::Adjust);
    list->setDragEnabled(false);
    list->setSelectionMode(QAbstractItemView::NoSelection);
    list->setFocusPolicy(Qt::NoFocus);
    list->setIconSize(QSize(kPaletteImageSize, kPaletteImageSize));
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setFrameShape(QFrame::NoFrame);
    QPalette pal = list->palette();
    pal.setColor(QPalette::Base, Qt::white);
    pal.setColor(QPalette::Text, Qt::black);
    list->setPalette(pal);

    for (int number : group.items) {
        const BlockInfo* info = FindPaletteItem(number);
        if (!info)
            continue;
        auto* item = new QListWidgetItem(QIcon(PaletteImage(info->picture)), FromGbk(info->caption), list);
        item->setData(TdxNavBar::kItemRole, number);
        item->setToolTip(FromGbk(info->description));
        item->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
        // Enabled but not selectable: itemClicked still fires, but no item stays highlighted.
        item->setFlags(Qt::ItemIsEnabled);
    }
    return list;
}

} // namespace

TdxNavBar::TdxNavBar(QWidget* parent) : QToolBox(parent)
{
    setObjectName(QStringLiteral("dxNavBar1"));
    setFont(PaletteFont());
    for (const PaletteGroupInfo& group : PaletteGroups()) {
        QListWidget* list = NewGroupList(group, this);
        // Every group list reports clicks to the same handler, which reads the block number from
        // the item itself.
        connect(list, &QListWidget::itemClicked, this, &TdxNavBar::OnItemClicked);
        m_groups.push_back(list);
        addItem(list, FromGbk(group.caption));
    }
    // The first group starts open.
    setCurrentIndex(0);
}

QListWidget* TdxNavBar::Group(int index) const
{
    // Out-of-range indexes, negative ones included, give nullptr rather than touching the vector.
    if (index < 0 || index >= GroupCount())
        return nullptr;
    return m_groups[static_cast<size_t>(index)];
}

std::vector<int> TdxNavBar::ShownItems() const
{
    std::vector<int> items;
    for (const QListWidget* list : m_groups)
        for (int row = 0; row < list->count(); ++row)
            items.push_back(list->item(row)->data(kItemRole).toInt());
    return items;
}

void TdxNavBar::OnItemClicked(QListWidgetItem* item)
{
    // A null item emits nothing.
    if (item)
        emit ItemClicked(item->data(kItemRole).toInt());
}

} // namespace talvex
