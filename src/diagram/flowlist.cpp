/*
 * Keeps a flowchart as one vertical column of items on a CanvasModel: a start terminal, a spot,
 * then any number of block panel and spot pairs, then an end terminal. Each panel owns one canvas
 * shape, and each spot owns a base shape whose children are a marker, an entry point and an exit
 * point, joined by two links through the marker; destroying an item removes its shapes. FlowList
 * owns the items in column order in m_items and also keeps m_panels, the block panels sorted both
 * by block id and by object id, so a canvas object can be traced to its block by binary search.
 * Edits run inside an update bracket so the canvas repaints once, and most end in RelayoutFrom,
 * which stacks items top to bottom from the edited index, or from the top when something has moved
 * objects since the last layout. SelectionFilter keeps connections, terminals and spot bases from
 * being selected, and selections made after a deletion go through an object id.
 */
#include "diagram/flowlist.h"

#include "catalog/catalog.h"
#include "catalog/ctrlnode.h"
#include "text/gbk.h"

#include <algorithm>

namespace talvex {

// Face name for every panel caption, held in UTF-8 and converted to GBK by PanelFont.
const char* const kPanelFontUtf8 = "宋体";

namespace {

// The tag of a spot's base object, which no click may select.
constexpr uint8_t kSpotBaseTag = 1;

// A bold caption font 16 pixels high in the given colour; the face is converted once, on the first
// call, and the same string serves every later font.
FcFont PanelFont(Rgb color)
{
    static const std::string face = Gbk(kPanelFontUtf8);
    return FcFont{face, -16, true, color};
}

// Keeps the canvas from repainting while a model operation moves many objects.
class UpdateBracket {
  public:
    // Begins in the constructor and ends in the destructor, so every return path closes the
    // bracket; brackets nest, as ReplaceBlocks opens one around the ones in ClearFlowchart and
    // BuildNewFlowchart.
    explicit UpdateBracket(CanvasModel& canvas) : m_canvas(canvas) { m_canvas.BeginCanvasUpdate(); }
    ~UpdateBracket() { m_canvas.EndCanvasUpdate(); }
    UpdateBracket(const UpdateBracket&) = delete;
    UpdateBracket& operator=(const UpdateBracket&) = delete;

  private:
    CanvasModel& m_canvas;
};

// The item as a panel when it is a start, end or block panel; a spot, null or a class outside the
// switch gives nullptr.
PanelItem* AsPanel(FlowItem* item)
{
    if (!item)
        return nullptr;
    switch (item->Class()) {
    case ItemClass::StartPanel:
    case ItemClass::EndPanel:
    case ItemClass::SeqPanel:
        return static_cast<PanelItem*>(item);
    case ItemClass::NormalSpot:
        return nullptr;
    }
    return nullptr;
}

// The const overloads cast const away only to share the lookup, and hand back a const pointer.
const PanelItem* AsPanel(const FlowItem* item)
{
    return AsPanel(const_cast<FlowItem*>(item));
}

// The item as a spot, or nullptr for a panel or null.
TNormalSpot* AsSpot(FlowItem* item)
{
    return item && item->Class() == ItemClass::NormalSpot ? static_cast<TNormalSpot*>(item) : nullptr;
}

const TNormalSpot* AsSpot(const FlowItem* item)
{
    return AsSpot(const_cast<FlowItem*>(item));
}

} // namespace

// Block panels are plain rectangles and terminals round rectangles; every panel starts at the
// origin with the standard size and is placed later by the list's layout.
PanelItem::PanelItem(ItemClass cls, CanvasModel& canvas) : FlowItem(cls)
{
    const TShapeKind shape = cls == ItemClass::SeqPanel ? skRectangle : skRoundRect;
    Object = canvas.AddShape(0, 0, kPanelWidth, kPanelHeight, shape);
}

// The panel's shape goes with it, removed from the canvas that made it.
PanelItem::~PanelItem()
{
    Object->Owner()->RemoveShape(Object);
}

TStartPanel::TStartPanel(CanvasModel& canvas) : PanelItem(ItemClass::StartPanel, canvas)
{
    Object->SetText(KindCaption(bkStart));
    Object->SetTextAlign(taCenter, taCenter);
    Object->SetFillColor(kTerminalFill);
    Object->SetFont(PanelFont(Rgb{0, 0, 0}));
}

TEndPanel::TEndPanel(CanvasModel& canvas) : PanelItem(ItemClass::EndPanel, canvas)
{
    Object->SetText(KindCaption(bkEnd));
    Object->SetTextAlign(taCenter, taCenter);
    Object->SetFillColor(kTerminalFill);
    Object->SetFont(PanelFont(Rgb{0, 0, 0}));
}

// A block panel shows its palette caption centred in white on a raised, bevelled rectangle; its
// content and block id are set afterwards by NewBlockPanel or RecordPanel.
TSeqPanel::TSeqPanel(CanvasModel& canvas, const std::string& caption) : PanelItem(ItemClass::SeqPanel, canvas)
{
    Object->SetText(caption);
    Object->SetFillColor(kPanelFill);
    Object->SetBevel(kEdgeRaised, kBorderRect);
    Object->SetTextAlign(taCenter, taCenter);
    Object->SetFont(PanelFont(Rgb{255, 255, 255}));
}

// Base is a shape without outline of panel size that holds the spot's place in the column and
// carries the tag the selection filter refuses; its three children move with it.
TNormalSpot::TNormalSpot(CanvasModel& canvas) : FlowItem(ItemClass::NormalSpot)
{
    Base = canvas.AddShape(0, 0, kPanelWidth, kPanelHeight, skNone);
    Base->SetTag(kSpotBaseTag);
    // The marker starts 25 across and 9 down from the base, which is at the origin; SetItemLeft
    // and SetItemPosition keep that offset.
    Marker = canvas.AddShape(25, 9, 40, 14, skRectangle);
    Marker->SetFillColor(kMarkerFill);
    Marker->SetBevel(kEdgeRaised, kBorderRect);
    canvas.AddChildShape(Base, Marker);
    EntryPoint = canvas.AddShape(0, 0, 0, 0, skNone);
    canvas.AddChildShape(Base, EntryPoint);
    ExitPoint = canvas.AddShape(0, 0, 0, 0, skNone);
    canvas.AddChildShape(Base, ExitPoint);
    // Entry and exit are zero-size points at x 45, the marker's middle (25 plus half of its 40),
    // one pixel above the base's top and 32 below it.
    EntryPoint->SetBounds(45, -1, 0, 0);
    ExitPoint->SetBounds(45, 32, 0, 0);
    // Two links draw the line through the spot: from the entry point into the marker, and from the
    // marker on to the exit point.
    canvas.AddLink(EntryPoint, 0, Marker, 2);
    canvas.AddLink(Marker, 10, ExitPoint, 0);
}

// All four shapes are removed from the canvas that holds the base.
TNormalSpot::~TNormalSpot()
{
    CanvasModel& canvas = *Base->Owner();
    canvas.RemoveShape(EntryPoint);
    canvas.RemoveShape(ExitPoint);
    canvas.RemoveShape(Base);
    canvas.RemoveShape(Marker);
}

FlowList::FlowList(CanvasModel& canvas) : m_canvas(canvas) {}

// Removes every item, and so every shape the list has put on the canvas.
FlowList::~FlowList()
{
    ClearFlowchart();
}

// Out-of-range indexes, negative ones included, give nullptr, which calls such as AsSpot(Item(i -
// 1)) rely on at the column's ends.
FlowItem* FlowList::Item(int index) const
{
    if (index < 0 || index >= Count())
        return nullptr;
    return m_items[static_cast<size_t>(index)].get();
}

std::vector<FcObject*> FlowList::BlockObjects() const
{
    std::vector<FcObject*> objects;
    // Panels alternate with spots, so about half the items are block panels; the reserve assumes
    // that.
    objects.reserve(m_items.size() / 2);
    for (const auto& item : m_items)
        if (item->Class() == ItemClass::SeqPanel)
            objects.push_back(static_cast<TSeqPanel*>(item.get())->Object);
    return objects;
}

std::vector<const Block*> FlowList::Blocks() const
{
    std::vector<const Block*> blocks;
    blocks.reserve(m_items.size() / 2);
    for (const auto& item : m_items)
        if (item->Class() == ItemClass::SeqPanel)
            blocks.push_back(&static_cast<const TSeqPanel*>(item.get())->Content);
    return blocks;
}

// Binary search on m_panels, which is sorted by block id because each panel is registered as it
// gets the next, larger id; the final comparison turns a near miss into nullptr.
const Block* FlowList::FindBlock(BlockId id) const
{
    const auto it = std::lower_bound(m_panels.begin(), m_panels.end(), id,
                                     [](const TSeqPanel* made, BlockId wanted) { return made->Content.id < wanted; });
    return it != m_panels.end() && (*it)->Content.id == id ? &(*it)->Content : nullptr;
}

// A linear search giving the block's index among all items, not among blocks only; kNoBlock and
// unknown ids give -1.
int FlowList::IndexOfBlock(BlockId id) const
{
    if (id == kNoBlock)
        return -1;
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->Class() == ItemClass::SeqPanel && static_cast<TSeqPanel*>(m_items[i].get())->Content.id == id)
            return static_cast<int>(i);
    return -1;
}

// nullptr for an index out of range or one that holds a spot or terminal.
const Block* FlowList::BlockAt(int index) const
{
    const FlowItem* item = Item(index);
    if (!item || item->Class() != ItemClass::SeqPanel)
        return nullptr;
    return &static_cast<const TSeqPanel*>(item)->Content;
}

// m_panels is also sorted by Content.panel, the panel's object id, since each registered panel's
// shape was made after those before it, so this too is a binary search.
TSeqPanel* FlowList::PanelShowing(const FcObject* object) const
{
    if (!object)
        return nullptr;
    const ObjectId id = object->Id();
    const auto it = std::lower_bound(m_panels.begin(), m_panels.end(), id, [](const TSeqPanel* made, ObjectId wanted) {
        return made->Content.panel < wanted;
    });
    // Another canvas's object may carry the same id.
    return it != m_panels.end() && (*it)->Object == object ? *it : nullptr;
}

// Appending keeps m_panels sorted only because each panel registered has a larger block id and
// object id than all before it: both are the newest ids when NewBlockPanel or RecordPanel
// registers it.
void FlowList::Register(TSeqPanel& panel)
{
    m_panels.push_back(&panel);
}

// Finds the panel by its object id and erases the entry only when it is this very panel, so a
// panel not in the list leaves it unchanged.
void FlowList::Forget(const TSeqPanel& panel)
{
    const auto it =
        std::lower_bound(m_panels.begin(), m_panels.end(), panel.Object->Id(),
                         [](const TSeqPanel* made, ObjectId wanted) { return made->Content.panel < wanted; });
    if (it != m_panels.end() && *it == &panel)
        m_panels.erase(it);
}

const Block* FlowList::BlockShownBy(const FcObject* object) const
{
    const TSeqPanel* panel = PanelShowing(object);
    return panel ? &panel->Content : nullptr;
}

// 0 for null and for any object that is neither a block panel, a terminal nor a spot marker, such
// as a spot's base or one of its link points.
int32_t FlowList::KindOf(const FcObject* object) const
{
    if (!object)
        return 0;
    // Blocks and terminals without a walk; only a spot marker is looked for.
    if (const TSeqPanel* panel = PanelShowing(object))
        return panel->Content.data.kindCode;
    if (object == StartObject)
        return bkStart;
    if (object == EndObject)
        return bkEnd;
    return IndexOfSpotMarker(object) != -1 ? bkSpot : 0;
}

// Objects that show no block are ignored.
void FlowList::SetNodeText(const FcObject* object, std::string nodeText)
{
    if (TSeqPanel* panel = PanelShowing(object))
        panel->Content.data.nodeText = std::move(nodeText);
}

// Whatever was in the list is destroyed first, removing its shapes; then the smallest column,
// start, spot, end, is built with the spot's marker selected, which is what InsertBlock needs to
// add a block.
void FlowList::BuildNewFlowchart()
{
    UpdateBracket bracket(m_canvas);
    m_items.clear();
    m_panels.clear();
    auto* start = static_cast<TStartPanel*>(m_items.emplace_back(std::make_unique<TStartPanel>(m_canvas)).get());
    auto* spot = static_cast<TNormalSpot*>(m_items.emplace_back(std::make_unique<TNormalSpot>(m_canvas)).get());
    auto* end = static_cast<TEndPanel*>(m_items.emplace_back(std::make_unique<TEndPanel>(m_canvas)).get());
    // Before the selection: its filter tells the terminals apart by these.
    StartObject = start->Object;
    EndObject = end->Object;
    m_canvas.SelectExclusively(spot->Marker);
    // Each item's column left is stored before the layout, which places items at their stored
    // left.
    SetItemLeft(start, kColumnLeft);
    SetItemLeft(spot, kColumnLeft);
    SetItemLeft(end, kColumnLeft);
    RelayoutFlowchart();
}

void FlowList::RelayoutFlowchart()
{
    RelayoutFrom(0, false);
}

// Example: with first 3 and item 2 at top 100 and 32 high, item 3 goes to y 132 and each later one
// below the sum of the heights above it. Only tops are computed; lefts come from each item's
// stored Left, so a full layout also puts dragged objects back in the column.
void FlowList::RelayoutFrom(size_t first, bool laidOut)
{
    UpdateBracket bracket(m_canvas);
    // The items above an edit stay where the last layout put them, unless
    // something (a drag) has moved an object since; then all are placed again.
    if (!laidOut || first > m_items.size())
        first = 0;
    int32_t y = kColumnTop;
    if (first > 0) {
        const FlowItem* above = m_items[first - 1].get();
        const PanelItem* panel = AsPanel(above);
        y = (panel ? panel->Object->Top() : AsSpot(above)->Base->Top()) + ItemHeight(above);
    }
    for (size_t i = first; i < m_items.size(); ++i) {
        FlowItem* item = m_items[i].get();
        SetItemPosition(item, ItemLeft(item), y);
        y += ItemHeight(item);
    }
    // Records the edit count this layout leaves behind, against which a later edit can tell
    // whether anything has moved objects since.
    m_laidOutAt = m_canvas.GeometryEdits();
}

// Changes only the left: a spot's base keeps its top and its children go along, then the marker is
// set back at 25, 9 from the base. The stored Left is updated too, since layout reads it.
void FlowList::SetItemLeft(FlowItem* item, int32_t left)
{
    if (PanelItem* panel = AsPanel(item)) {
        panel->Object->SetLeft(left);
        panel->Left = left;
    } else if (TNormalSpot* spot = AsSpot(item)) {
        MoveGroup(spot->Base, left, spot->Base->Top());
        spot->Marker->SetLeft(spot->Base->Left() + 25);
        spot->Marker->SetTop(spot->Base->Top() + 9);
        spot->Left = left;
    }
}

// As SetItemLeft, but the top is set as well; a spot placed at 60, 200 has its marker at 85, 209.
void FlowList::SetItemPosition(FlowItem* item, int32_t left, int32_t top)
{
    if (PanelItem* panel = AsPanel(item)) {
        panel->Object->SetLeft(left);
        panel->Object->SetTop(top);
        panel->Left = left;
        panel->Top = top;
    } else if (TNormalSpot* spot = AsSpot(item)) {
        MoveGroup(spot->Base, left, top);
        spot->Marker->SetLeft(spot->Base->Left() + 25);
        spot->Marker->SetTop(spot->Base->Top() + 9);
        spot->Left = left;
        spot->Top = top;
    }
}

// Only objects of this canvas are moved; others, and null, are ignored.
void FlowList::MoveShapeGroup(FcObject* object, int32_t left, int32_t top)
{
    if (m_canvas.Owns(object))
        MoveGroup(object, left, top);
}

// Moves an object and all its descendants by the offset from the object's own top-left: moving a
// base from 60, 100 to 60, 132 shifts each child down by 32.
void FlowList::MoveGroup(FcObject* object, int32_t left, int32_t top)
{
    const int32_t dx = left - object->Left();
    const int32_t dy = top - object->Top();
    // Relayout passes every spot; those above an edit stay where they are.
    if (dx == 0 && dy == 0)
        return;
    // A relayout moves every spot below an edit, inside an update bracket: a
    // spot's children have none of their own, so it moves without a walk, and
    // each object by one change.
    if (m_canvas.Updating()) {
        bool flat = true;
        for (const FcObject* child = object->FirstChild(); child && flat; child = child->NextSibling())
            flat = !child->FirstChild();
        if (flat) {
            object->MoveBy(dx, dy);
            for (FcObject* child = object->FirstChild(); child; child = child->NextSibling())
                child->MoveBy(dx, dy);
            return;
        }
    }
    // Otherwise every descendant is collected first and then moved by two changes each; children
    // are pushed last to first so that Child(0) is popped first.
    m_scratch.clear();
    // Pre-order, depth first, without recursion; both lists are reused
    // because relayout moves every spot.
    m_pending.clear();
    m_pending.push_back(object);
    while (!m_pending.empty()) {
        FcObject* current = m_pending.back();
        m_pending.pop_back();
        m_scratch.push_back(current);
        for (int i = current->ChildCount(); i-- > 0;)
            m_pending.push_back(current->Child(i));
    }
    for (FcObject* moved : m_scratch) {
        moved->SetLeft(moved->Left() + dx);
        moved->SetTop(moved->Top() + dy);
    }
}

// Sets both the shape's height and the stored Height; an object that is no block panel changes
// nothing, and the column is not laid out again here.
void FlowList::SetBlockHeight(FcObject* object, int32_t height)
{
    // From the back: the loader sizes the block it has just appended.
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it) {
        FlowItem* item = it->get();
        if (item->Class() != ItemClass::SeqPanel)
            continue;
        auto* panel = static_cast<TSeqPanel*>(item);
        if (panel->Object == object) {
            object->SetHeight(height);
            panel->Height = height;
            return;
        }
    }
}

// Linear search; -1 when no block panel shows the object.
int FlowList::IndexOfPanelObject(const FcObject* object) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i]->Class() == ItemClass::SeqPanel && static_cast<TSeqPanel*>(m_items[i].get())->Object == object)
            return static_cast<int>(i);
    return -1;
}

// Linear search; -1 when the object is no spot's marker.
int FlowList::IndexOfSpotMarker(const FcObject* object) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (const TNormalSpot* spot = AsSpot(m_items[i].get()); spot && spot->Marker == object)
            return static_cast<int>(i);
    return -1;
}

// The nearest spot marker or block panel after or before the given object, skipping terminals: a
// step above 0 goes down, any other step up, and nullptr comes back past the end. Null or an
// object not in the column starts from the column's end: with step 1 that gives the marker of the
// spot at index 1.
FcObject* FlowList::ColumnNeighbour(const FcObject* object, int step) const
{
    auto selectable = [](const FlowItem* item) -> FcObject* {
        if (const TNormalSpot* spot = AsSpot(item))
            return spot->Marker;
        if (item->Class() == ItemClass::SeqPanel)
            return static_cast<const TSeqPanel*>(item)->Object;
        return nullptr;
    };
    const int count = Count();
    int at = step > 0 ? -1 : count;
    if (object) {
        for (int i = 0; i < count; ++i)
            if (selectable(m_items[static_cast<size_t>(i)].get()) == object) {
                at = i;
                break;
            }
    }
    const int direction = step > 0 ? 1 : -1;
    for (int i = at + direction; i >= 0 && i < count; i += direction)
        if (FcObject* found = selectable(m_items[static_cast<size_t>(i)].get()))
            return found;
    return nullptr;
}

// Linear search; -1 when the object is no spot's base.
int FlowList::IndexOfSpotBase(const FcObject* object) const
{
    for (size_t i = 0; i < m_items.size(); ++i)
        if (const TNormalSpot* spot = AsSpot(m_items[i].get()); spot && spot->Base == object)
            return static_cast<int>(i);
    return -1;
}

// The stored column left, not the shape's current left, so layout does not keep a drag.
int32_t FlowList::ItemLeft(const FlowItem* item) const
{
    if (const PanelItem* panel = AsPanel(item))
        return panel->Left;
    if (const TNormalSpot* spot = AsSpot(item))
        return spot->Left;
    return 0;
}

// Heights come from the shapes themselves: a panel's current height or a spot's base height.
int32_t FlowList::ItemHeight(const FlowItem* item) const
{
    if (const PanelItem* panel = AsPanel(item))
        return panel->Object->Height();
    if (const TNormalSpot* spot = AsSpot(item))
        return spot->Base->Height();
    return 0;
}

// The new panel is registered at once, while its block id and object id are the newest, as
// m_panels' order requires.
std::unique_ptr<TSeqPanel> FlowList::NewBlockPanel(const BlockInfo& info, std::string nodeText)
{
    auto panel = std::make_unique<TSeqPanel>(m_canvas, info.caption);
    panel->Content = Block{++m_lastBlockId, BlockData{info.code, std::move(nodeText)}, panel->Object->Id()};
    Register(*panel);
    return panel;
}

void FlowList::InsertBlock(int item)
{
    InsertBlockWith(item, nullptr, nullptr);
}

FcObject* FlowList::InsertBlock(int item, std::string nodeText, const CaptionChange& caption)
{
    return InsertBlockWith(item, &nodeText, &caption);
}

// Works only while the single selection is a spot marker; otherwise, or for a palette item that is
// no block, nullptr. Example: in start, spot, end with the marker at 1, the new spot and then the
// panel go in at 2, giving start, spot, panel, new spot, end.
FcObject* FlowList::InsertBlockWith(int item, std::string* nodeText, const CaptionChange* caption)
{
    const BlockInfo* info = FindPaletteItem(item);
    if (!info || !info->isBlock)
        return nullptr;
    FcObject* selected = m_canvas.SingleSelection();
    const int marker = selected ? IndexOfSpotMarker(selected) : -1;
    if (marker == -1)
        return nullptr;
    // Read before the edits below, which move shapes themselves and are counted by GeometryEdits.
    const bool laidOut = LaidOut();
    TSeqPanel* panel = nullptr;
    {
        UpdateBracket bracket(m_canvas);
        const auto at = static_cast<size_t>(marker) + 1;
        auto spot = std::make_unique<TNormalSpot>(m_canvas);
        SetItemLeft(spot.get(), kColumnLeft);
        m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), std::move(spot));
        std::unique_ptr<TSeqPanel> owned =
            NewBlockPanel(*info, nodeText ? std::move(*nodeText) : DefaultCtrlNode(info->code));
        panel = owned.get();
        // A caption change replaces the palette caption and sets the height it carries, both on
        // the shape and in the stored Height.
        if (caption && caption->changes) {
            panel->Object->SetText(caption->caption);
            panel->Object->SetHeight(caption->height);
            panel->Height = caption->height;
        }
        SetItemLeft(panel, kColumnLeft);
        m_items.insert(m_items.begin() + static_cast<std::ptrdiff_t>(at), std::move(owned));
        RelayoutFrom(at, laidOut);
        m_canvas.SelectExclusively(panel->Object);
    }
    // Once the view has heard of the change, which it measures after the
    // event, as after an undo: not here, over every object.
    m_canvas.ScrollIntoView(panel->Object);
    return panel->Object;
}

// Palette items without a default node get empty node text.
void FlowList::AppendBlock(int item)
{
    const BlockInfo* info = FindPaletteItem(item);
    if (!info || !info->isBlock)
        return;
    AppendBlock(item, info->hasDefaultNode ? DefaultCtrlNode(info->code) : std::string());
}

// Builds a column in order: the new panel and spot go in just before the last item, the end panel,
// so start, spot, end becomes start, spot, panel, spot, end. An empty list gives nullptr, and
// nothing is laid out or selected here.
FcObject* FlowList::AppendBlock(int item, std::string nodeText)
{
    const BlockInfo* info = FindPaletteItem(item);
    if (!info || !info->isBlock || m_items.empty())
        return nullptr;
    UpdateBracket bracket(m_canvas);
    const auto k = static_cast<std::ptrdiff_t>(m_items.size());
    auto spot = std::make_unique<TNormalSpot>(m_canvas);
    SetItemLeft(spot.get(), kColumnLeft);
    m_items.insert(m_items.begin() + (k - 1), std::move(spot));
    std::unique_ptr<TSeqPanel> panel = NewBlockPanel(*info, std::move(nodeText));
    SetItemLeft(panel.get(), kColumnLeft);
    LastAppendedObject = panel->Object;
    m_items.insert(m_items.begin() + (k - 1), std::move(panel));
    return LastAppendedObject;
}

// Only block panels are deleted; null and any other object do nothing.
void FlowList::DeleteBlock(FcObject* object)
{
    if (!object)
        return;
    const int i = IndexOfPanelObject(object);
    if (i == -1)
        return;
    RemoveBlockAt(i);
    // After the bracket, as for an insertion.
    if (TNormalSpot* previous = AsSpot(Item(i - 1))) {
        m_canvas.ScrollIntoView(previous->Marker);
        PendingSelection = previous->Marker->Id();
        if (PostDeferredSelect)
            PostDeferredSelect();
    }
}

// Removes the panel at i together with the spot below it, so start, spot, panel, spot, end with i
// 2 becomes start, spot, end, then lays out from i. Returns false, changing nothing, when i holds
// no block panel.
bool FlowList::RemoveBlockAt(int i)
{
    FlowItem* item = Item(i);
    if (!item || item->Class() != ItemClass::SeqPanel)
        return false;
    const bool laidOut = LaidOut();
    UpdateBracket bracket(m_canvas);
    const auto at = static_cast<std::ptrdiff_t>(i);
    // Out of the list before it dies: the list never holds a dying item.
    std::unique_ptr<FlowItem> panel = std::move(m_items[static_cast<size_t>(i)]);
    m_items.erase(m_items.begin() + at);
    Forget(static_cast<const TSeqPanel&>(*panel));
    panel.reset();
    // The item now at i is the spot that followed the panel; it too leaves the list before it is
    // destroyed at the end of this block.
    if (i < Count()) {
        std::unique_ptr<FlowItem> spot = std::move(m_items[static_cast<size_t>(i)]);
        m_items.erase(m_items.begin() + at);
    }
    RelayoutFrom(static_cast<size_t>(i), laidOut);
    return true;
}

// A record enough to rebuild the block: its data, caption text and height; an empty record for an
// item that is no block panel.
BlockState FlowList::RecordAt(int index) const
{
    const FlowItem* item = Item(index);
    if (!item || item->Class() != ItemClass::SeqPanel)
        return {};
    const auto* panel = static_cast<const TSeqPanel*>(item);
    const FcObject* object = panel->Object;
    return {panel->Content.data, object->Text(), object->Height()};
}

// Puts a recorded block back at index, which must follow a spot, else nullptr: the panel lands at
// index and a new spot after it. The block gets a new block id, not the one it had.
FcObject* FlowList::PlaceBlock(int index, const BlockState& record)
{
    if (!AsSpot(Item(index - 1)))
        return nullptr;
    const bool laidOut = LaidOut();
    UpdateBracket bracket(m_canvas);
    auto spot = std::make_unique<TNormalSpot>(m_canvas);
    SetItemLeft(spot.get(), kColumnLeft);
    m_items.insert(m_items.begin() + index, std::move(spot));
    std::unique_ptr<TSeqPanel> panel = RecordPanel(record);
    FcObject* object = panel->Object;
    m_items.insert(m_items.begin() + index, std::move(panel));
    RelayoutFrom(static_cast<size_t>(index), laidOut);
    return object;
}

// Builds and registers a panel from a record with a fresh block id, the recorded caption and
// height and the column left; the caller inserts it into m_items.
std::unique_ptr<TSeqPanel> FlowList::RecordPanel(const BlockState& record)
{
    auto panel = std::make_unique<TSeqPanel>(m_canvas, record.caption);
    FcObject* object = panel->Object;
    panel->Content = Block{++m_lastBlockId, record.data, object->Id()};
    Register(*panel);
    object->SetHeight(record.height);
    panel->Height = record.height;
    SetItemLeft(panel.get(), kColumnLeft);
    return panel;
}

// One record for each block panel, in column order, as ReplaceBlocks takes them.
std::vector<BlockState> FlowList::BlockRecords() const
{
    std::vector<BlockState> records;
    records.reserve(m_items.size() / 2);
    for (int i = 0; i < Count(); ++i)
        if (m_items[static_cast<size_t>(i)]->Class() == ItemClass::SeqPanel)
            records.push_back(RecordAt(i));
    return records;
}

// The outer bracket covers ClearFlowchart, BuildNewFlowchart and the rebuild, so nothing repaints
// in between.
void FlowList::ReplaceBlocks(const std::vector<BlockState>& records)
{
    UpdateBracket bracket(m_canvas);
    ClearFlowchart();
    BuildNewFlowchart();
    // The end panel goes back on last, so that no block is inserted in the
    // middle of the list: thousands of blocks stay linear.
    std::unique_ptr<FlowItem> end = std::move(m_items.back());
    m_items.pop_back();
    m_items.reserve(m_items.size() + 2 * records.size() + 1);
    for (const BlockState& record : records) {
        // The spot's shapes before the panel's, in the order appending makes
        // them, so the canvas draws an imported column as it draws a loaded one.
        auto spot = std::make_unique<TNormalSpot>(m_canvas);
        SetItemLeft(spot.get(), kColumnLeft);
        // Pushed after the panel so the column reads panel, spot; the first record's panel follows
        // the spot BuildNewFlowchart made.
        m_items.push_back(RecordPanel(record));
        m_items.push_back(std::move(spot));
    }
    m_items.push_back(std::move(end));
    RelayoutFlowchart();
}

// Puts back a block's node text, caption and height as recorded; the rest of its data stays as it
// is. Only a changed height moves the items below, so layout runs only then.
void FlowList::RestoreBlock(int index, const BlockState& record)
{
    FlowItem* item = Item(index);
    if (!item || item->Class() != ItemClass::SeqPanel)
        return;
    auto* panel = static_cast<TSeqPanel*>(item);
    const bool laidOut = LaidOut();
    UpdateBracket bracket(m_canvas);
    panel->Content.data.nodeText = record.data.nodeText;
    panel->Object->SetText(record.caption);
    if (panel->Object->Height() != record.height) {
        panel->Object->SetHeight(record.height);
        panel->Height = record.height;
        RelayoutFrom(static_cast<size_t>(index), laidOut);
    }
}

// Items are taken from the back, each out of the list before its destructor removes its shapes, as
// in RemoveBlockAt.
void FlowList::ClearFlowchart()
{
    UpdateBracket bracket(m_canvas);
    while (!m_items.empty()) {
        std::unique_ptr<FlowItem> item = std::move(m_items.back());
        m_items.pop_back();
    }
    m_panels.clear();
    // A new object may take a freed terminal's address; a stale pointer here
    // would make the selection filter refuse it.
    StartObject = nullptr;
    EndObject = nullptr;
}

// A null object leaves allow as the caller set it; connections are always refused, as are
// terminals and spot bases, and other objects keep the caller's value.
void FlowList::SelectionFilter(FcObject* object, FcConnection* connection, bool& allow) const
{
    if (connection) {
        allow = false;
        return;
    }
    if (!object)
        return;
    // Only a live spot's base carries the tag: the column is not searched on
    // every selection.
    if (object == StartObject || object == EndObject || (m_canvas.Owns(object) && object->Tag() == kSpotBaseTag))
        allow = false;
}

// Selects the object recorded in PendingSelection; an id whose object has been removed since finds
// nullptr.
void FlowList::DeferredSelect()
{
    m_canvas.SelectExclusively(m_canvas.Find(PendingSelection));
}

} // namespace talvex
