/*
 * Keeps the canvas: CanvasModel owns every shape and connection and holds shapes in creation
 * order, so their growing ids can be binary-searched. Each FcObject links its children as a
 * sibling list. It keeps the connections touching it in two inline slots or, past two, in a heap
 * vector, and names its font by an index into a process-wide table. Every object change reaches
 * the model through Changed, which tells the view at once or, between BeginCanvasUpdate and
 * EndCanvasUpdate, marks the model dirty for one later report. At most one object is selected, and
 * an OnSelection handler may refuse it.
 */
#include "diagram/canvas.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <stdexcept>

namespace talvex {

namespace {

template <class T> void EraseFromBack(std::vector<T*>& list, const T* item)
{
    // Objects removed together were usually created together, near the end.
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i] == item) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
    }
}

// Takes the item out of its owning list; the caller's unique_ptr destroys it.
template <class T> std::unique_ptr<T> TakeFromBack(std::vector<std::unique_ptr<T>>& list, const T* item)
{
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i].get() == item) {
            std::unique_ptr<T> taken = std::move(list[i]);
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            return taken;
        }
    }
    return nullptr;
}

// The fonts objects have been given, each held once for good: a column
// shows two or three among tens of thousands of objects. An entry is written
// before its index is handed out and never changes, so reading one needs no
// lock; only our own code names fonts, and it names a handful.
constexpr size_t kMaxFonts = 256;
std::mutex fontGuard;
// A deque never moves its elements when one is appended, so the pointers kept in fontTable stay
// valid as the store grows.
std::deque<FcFont> fontStore;
const FcFont* fontTable[kMaxFonts] = {};

} // namespace

const FcFont& FcObject::SharedFont(uint16_t index)
{
    static const FcFont defaultFont;
    // An index past the table, or one not yet handed out, falls back to a default-constructed
    // font.
    const FcFont* font = index < kMaxFonts ? fontTable[index] : nullptr;
    return font ? *font : defaultFont;
}

uint16_t FcObject::ShareFont(const FcFont& font)
{
    const std::lock_guard<std::mutex> lock(fontGuard);
    if (fontStore.empty())
        fontTable[0] = &fontStore.emplace_back(); // the default font first
    for (size_t i = 0; i < fontStore.size(); ++i) {
        const FcFont& known = fontStore[i];
        if (known.name == font.name && known.height == font.height && known.bold == font.bold &&
            known.color == font.color)
            return static_cast<uint16_t>(i);
    }
    // Once 256 fonts are held, a new one throws and nothing is stored.
    if (fontStore.size() == kMaxFonts)
        throw std::length_error("too many canvas fonts");
    const size_t index = fontStore.size();
    // The table entry is written before the index is returned, as the unlocked read in SharedFont
    // needs.
    fontTable[index] = &fontStore.emplace_back(font);
    return static_cast<uint16_t>(index);
}

FcObject::FcObject(CanvasModel* owner, ObjectId id) : m_owner(owner), m_id(static_cast<uint32_t>(id)) {}

// Five objects a block: a few bytes more and the allocator rounds each up to
// the next 16.
static_assert(sizeof(void*) != 8 || sizeof(FcObject) <= 88, "a canvas object grew");

FcObject::~FcObject()
{
    // m_moreLinks is owned only after a third link end switched the object to kManyLinks.
    if (m_linkCount == kManyLinks)
        delete m_moreLinks;
}

const std::string& FcObject::NoText()
{
    static const std::string none;
    return none;
}

int FcObject::ChildCount() const
{
    int count = 0;
    for (const FcObject* child = m_firstChild; child; child = child->m_nextSibling)
        ++count;
    return count;
}

// Walks index steps along the sibling list: an index past the end gives nullptr, and zero or a
// negative index gives the first child.
FcObject* FcObject::Child(int index) const
{
    FcObject* child = m_firstChild;
    for (; child && index > 0; --index)
        child = child->m_nextSibling;
    return child;
}

void FcObject::AppendChild(FcObject* child)
{
    // Follows next-sibling pointers to the empty slot at the tail, so appending is linear in the
    // number of children.
    FcObject** end = &m_firstChild;
    while (*end)
        end = &(*end)->m_nextSibling;
    *end = child;
    child->m_nextSibling = nullptr;
    child->m_parent = this;
}

void FcObject::RemoveChild(const FcObject* child)
{
    // Unlinks the child from this list only; its m_parent and m_nextSibling are left to the
    // caller, and a child that is not found leaves the list unchanged.
    for (FcObject** at = &m_firstChild; *at; at = &(*at)->m_nextSibling) {
        if (*at == child) {
            *at = child->m_nextSibling;
            return;
        }
    }
}

void FcObject::AddLinkEnd(FcConnection* connection)
{
    // An object in the many state stays in it as links are removed; RemoveLinkEnd only shrinks the
    // vector.
    if (m_linkCount == kManyLinks) {
        m_moreLinks->push_back(connection);
    } else if (m_linkCount < 2) {
        m_fewLinks[m_linkCount++] = connection;
    } else {
        // The third end moves the two inline ends and the new one, in that order, into a heap
        // vector.
        auto* all = new std::vector<FcConnection*>{m_fewLinks[0], m_fewLinks[1], connection};
        m_moreLinks = all;
        m_linkCount = kManyLinks;
    }
}

void FcObject::RemoveLinkEnd(const FcConnection* connection)
{
    if (m_linkCount == kManyLinks) {
        EraseFromBack(*m_moreLinks, connection);
        return;
    }
    // Keeps the order of the others, as a list does.
    for (int i = m_linkCount; i-- > 0;) {
        if (m_fewLinks[i] == connection) {
            // Later ends shift down one slot and the freed last slot is cleared, so the slots
            // below m_linkCount are always filled.
            for (int j = i; j + 1 < m_linkCount; ++j)
                m_fewLinks[j] = m_fewLinks[j + 1];
            m_fewLinks[--m_linkCount] = nullptr;
            return;
        }
    }
}

void FcObject::Changed()
{
    if (m_owner)
        m_owner->NotifyChanged();
}

void FcObject::GeometryChanged()
{
    if (m_owner)
        ++m_owner->m_geometryEdits;
    Changed();
}

void FcObject::SetLeft(int32_t v)
{
    // Setting the value already held sends no change and counts no geometry edit.
    if (m_rect.left == v)
        return;
    m_rect.left = v;
    GeometryChanged();
}

void FcObject::SetTop(int32_t v)
{
    if (m_rect.top == v)
        return;
    m_rect.top = v;
    GeometryChanged();
}

void FcObject::SetWidth(int32_t v)
{
    if (m_rect.width == v)
        return;
    m_rect.width = v;
    GeometryChanged();
}

void FcObject::SetHeight(int32_t v)
{
    if (m_rect.height == v)
        return;
    m_rect.height = v;
    GeometryChanged();
}

void FcObject::SetBounds(int32_t left, int32_t top, int32_t width, int32_t height)
{
    const FcRect r{left, top, width, height};
    if (r.left == m_rect.left && r.top == m_rect.top && r.width == m_rect.width && r.height == m_rect.height)
        return;
    m_rect = r;
    GeometryChanged();
}

void FcObject::MoveBy(int32_t dx, int32_t dy)
{
    if (dx == 0 && dy == 0)
        return;
    m_rect.left += dx;
    m_rect.top += dy;
    GeometryChanged();
}

void FcObject::SetShapeKind(TShapeKind kind)
{
    // The shape, fill, bevel, text, font and alignment setters report a change even when the value
    // is unchanged.
    m_shape = static_cast<uint8_t>(kind);
    Changed();
}

void FcObject::SetFillColor(Rgb c)
{
    m_fill = c;
    Changed();
}

void FcObject::SetBevel(int edgeStyle, int borderFlags)
{
    // Edge styles and border flags are small sets of bits.
    m_edgeStyle = static_cast<uint8_t>(edgeStyle);
    m_borderFlags = static_cast<uint8_t>(borderFlags);
    Changed();
}

// An empty text frees the string, so an object without text holds only a null pointer; a non-empty
// text reuses the existing string when there is one.
void FcObject::SetText(std::string text)
{
    if (text.empty())
        m_text.reset();
    else if (m_text)
        *m_text = std::move(text);
    else
        m_text = std::make_unique<std::string>(std::move(text));
    Changed();
}

void FcObject::SetFont(FcFont font)
{
    // Only the shared font's index is stored; if ShareFont throws, the font stays as it was and no
    // change is reported.
    m_font = ShareFont(font);
    Changed();
}

void FcObject::SetTextAlign(TTextAlign h, TTextAlign v)
{
    // The horizontal alignment fills the low four bits and the vertical one the high four: h 2
    // with v 1 gives 0x12.
    m_align = static_cast<uint8_t>(h | v << 4);
    Changed();
}

FcPoint FcObject::LinkPoint(int n) const
{
    const int32_t l = m_rect.left, t = m_rect.top, w = m_rect.width, h = m_rect.height;
    if (w == 0 && h == 0)
        return {l, t};
    // Right and bottom are the last pixels inside the rect. Points 0 to 15 run clockwise from the
    // top-left corner, four to a side: for a 100 by 40 rect at the origin, point 2 is (50, 0),
    // point 6 is (99, 20) and point 9 is (75, 39).
    const int32_t r = l + w - 1, b = t + h - 1;
    switch (n) {
    case 0:
        return {l, t};
    case 1:
        return {l + w / 4, t};
    case 2:
        return {l + w / 2, t};
    case 3:
        return {l + w - w / 4, t};
    case 4:
        return {r, t};
    case 5:
        return {r, t + h / 4};
    case 6:
        return {r, t + h / 2};
    case 7:
        return {r, t + h - h / 4};
    case 8:
        return {r, b};
    case 9:
        return {l + w - w / 4, b};
    case 10:
        return {l + w / 2, b};
    case 11:
        return {l + w / 4, b};
    case 12:
        return {l, b};
    case 13:
        return {l, t + h - h / 4};
    case 14:
        return {l, t + h / 2};
    case 15:
        return {l, t + h / 4};
    default:
        return {l, t};
    }
}

FcRect FcConnection::Bounds() const
{
    const FcPoint a = From(), b = To();
    const int32_t left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    // Both ends lie inside the bounds, hence the +1: ends (10, 5) and (3, 8) give left 3, top 5,
    // width 8 and height 4.
    return {left, top, std::max(a.x, b.x) - left + 1, std::max(a.y, b.y) - top + 1};
}

CanvasModel::CanvasModel() = default;

CanvasModel::~CanvasModel()
{
    // The view is told while the objects still exist, since members are destroyed only after this
    // body runs.
    if (m_view)
        m_view->CanvasDestroyed();
}

FcObject* CanvasModel::Find(ObjectId id) const
{
    // Ids grow with every new object, and objects stay in creation order.
    const auto it =
        std::lower_bound(m_objects.begin(), m_objects.end(), id,
                         [](const std::unique_ptr<FcObject>& o, ObjectId wanted) { return o->m_id < wanted; });
    return it != m_objects.end() && (*it)->m_id == id ? it->get() : nullptr;
}

void CanvasModel::NotifyChanged()
{
    if (m_updateDepth > 0) {
        m_dirty = true;
        return;
    }
    if (m_view)
        m_view->CanvasChanged();
}

FcObject* CanvasModel::AddShape(int32_t left, int32_t top, int32_t width, int32_t height, TShapeKind kind)
{
    // Ids stay within the 32 bits an object keeps: some four thousand million
    // objects, more than any session makes.
    if (m_lastId == UINT32_MAX)
        throw std::length_error("canvas object ids used up");
    // Ids are handed out by pre-increment, so each new object's id is one above the last and the
    // list stays sorted for Find.
    auto owned = std::unique_ptr<FcObject>(new FcObject(this, ++m_lastId));
    FcObject* object = owned.get();
    object->m_rect = {left, top, width, height};
    object->m_shape = static_cast<uint8_t>(kind);
    object->m_fill = Color;
    m_objects.push_back(std::move(owned));
    NotifyChanged();
    return object;
}

FcConnection* CanvasModel::AddLink(FcObject* source, int sourcePoint, FcObject* target, int targetPoint)
{
    if (!Owns(source) || !Owns(target))
        return nullptr;
    auto owned = std::unique_ptr<FcConnection>(new FcConnection(source, sourcePoint, target, targetPoint));
    FcConnection* connection = owned.get();
    m_connections.push_back(std::move(owned));
    source->AddLinkEnd(connection);
    // A link from an object to itself is registered on it once, and RemoveConnection likewise
    // removes it once.
    if (target != source)
        target->AddLinkEnd(connection);
    NotifyChanged();
    return connection;
}

void CanvasModel::RemoveConnection(FcConnection* connection)
{
    connection->m_source->RemoveLinkEnd(connection);
    if (connection->m_target != connection->m_source)
        connection->m_target->RemoveLinkEnd(connection);
    // The unique_ptr returned by TakeFromBack is a temporary, so the connection is destroyed at
    // the end of this statement, after both ends have dropped it.
    TakeFromBack(m_connections, connection);
}

void CanvasModel::RemoveShape(FcObject* object)
{
    if (!Owns(object))
        return;
    // Each RemoveConnection takes the last link end off this object, so the loop ends once none is
    // left.
    while (!object->Links().empty())
        RemoveConnection(object->Links().back());
    // The selection is cleared so that it never points at the destroyed object.
    if (m_selection == object)
        m_selection = nullptr;
    if (object->m_parent)
        object->m_parent->RemoveChild(object);
    // Children are not destroyed with the object; each becomes a top-level object without
    // siblings.
    for (FcObject* child = object->m_firstChild; child;) {
        FcObject* next = child->m_nextSibling;
        child->m_parent = nullptr;
        child->m_nextSibling = nullptr;
        child = next;
    }
    TakeFromBack(m_objects, object);
    NotifyChanged();
}

void CanvasModel::AddChildShape(FcObject* parent, FcObject* child)
{
    if (!Owns(parent) || !Owns(child) || parent == child)
        return;
    // Refuse a child that is already below the parent, or above it (a cycle).
    for (FcObject* p = child->m_parent; p; p = p->m_parent)
        if (p == parent)
            return;
    for (FcObject* p = parent->m_parent; p; p = p->m_parent)
        if (p == child)
            return;
    // A child under another parent is moved; AppendChild then sets its new parent and resets its
    // sibling link.
    if (child->m_parent)
        child->m_parent->RemoveChild(child);
    parent->AppendChild(child);
}

FcObject* CanvasModel::SingleSelection() const
{
    return m_selection;
}

bool CanvasModel::AskFilter(FcObject* object)
{
    // Without an OnSelection handler every object may be selected; a handler can set allow to
    // false to refuse the object.
    bool allow = true;
    if (OnSelection)
        OnSelection(object, nullptr, allow);
    return allow;
}

void CanvasModel::SetSelection(FcObject* object)
{
    if (m_selection == object)
        return;
    if (m_selection)
        m_selection->m_selected = false;
    m_selection = object;
    if (object)
        object->m_selected = true;
    NotifyChanged();
}

void CanvasModel::SelectExclusively(FcObject* object)
{
    if (object && object == m_selection)
        return;
    // The old selection is cleared before the filter is asked, so a refused or foreign object
    // leaves nothing selected, after up to two change reports.
    SetSelection(nullptr);
    if (Owns(object) && AskFilter(object))
        SetSelection(object);
}

void CanvasModel::ClickSelect(FcObject* object)
{
    if (object && object == m_selection)
        return;
    if (Owns(object) && AskFilter(object))
        SetSelection(object);
    else
        SetSelection(nullptr);
}

void CanvasModel::ClearSelection()
{
    SetSelection(nullptr);
}

void CanvasModel::MoveObject(ObjectId id, int32_t left, int32_t top)
{
    FcObject* moved = Find(id);
    if (!moved)
        return;
    // Batching the two setters sends at most one CanvasChanged for the move.
    BeginCanvasUpdate();
    moved->SetLeft(left);
    moved->SetTop(top);
    EndCanvasUpdate();
}

void CanvasModel::ScrollIntoView(FcObject* object)
{
    if (Owns(object) && m_view)
        m_view->CanvasScrollIntoView(object->Rect());
}

void CanvasModel::BeginCanvasUpdate()
{
    ++m_updateDepth;
}

void CanvasModel::EndCanvasUpdate()
{
    if (m_updateDepth == 0)
        return;
    // An End without a matching Begin is ignored; only the outermost End reports, and only if
    // something changed inside.
    if (--m_updateDepth == 0 && m_dirty) {
        m_dirty = false;
        if (m_view)
            m_view->CanvasChanged();
    }
}

FcObject* CanvasModel::ObjectAt(int32_t x, int32_t y) const
{
    // The search runs from the newest object down, so where objects overlap the one created last
    // wins; objects of kind skNone are never hit.
    for (size_t i = m_objects.size(); i-- > 0;) {
        FcObject* object = m_objects[i].get();
        if (object->m_shape != skNone && object->m_rect.Contains(x, y))
            return object;
    }
    return nullptr;
}

FcRect CanvasModel::Extent() const
{
    // The origin always belongs to the extent; an object dragged above or left
    // of it widens the extent that way, so it can be scrolled to.
    int32_t left = 0, top = 0, right = 0, bottom = 0;
    auto include = [&](const FcRect& r) {
        left = std::min(left, r.left);
        top = std::min(top, r.top);
        right = std::max(right, r.Right());
        bottom = std::max(bottom, r.Bottom());
    };
    for (const auto& object : m_objects) {
        if (object->m_shape != skNone)
            include(object->m_rect);
    }
    for (const auto& connection : m_connections)
        include(connection->Bounds());
    return {left, top, right - left, bottom - top};
}

} // namespace talvex
