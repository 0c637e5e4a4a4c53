#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace talvex {

// The diagram canvas as an object model: shapes, straight connections between
// their link points, one selection and an update bracket. It knows nothing of
// flowcharts; the canvas widget draws it and forwards mouse actions.

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(Rgb a, Rgb b) { return a.r == b.r && a.g == b.g && a.b == b.b; }
    friend bool operator!=(Rgb a, Rgb b) { return !(a == b); }
};

struct FcPoint {
    int32_t x = 0, y = 0;
    friend bool operator==(FcPoint a, FcPoint b) { return a.x == b.x && a.y == b.y; }
};

struct FcRect {
    int32_t left = 0, top = 0, width = 0, height = 0;
    int32_t Right() const { return left + width; }  // exclusive
    int32_t Bottom() const { return top + height; } // exclusive
    bool Intersects(const FcRect& o) const
    {
        return left < o.Right() && o.left < Right() && top < o.Bottom() && o.top < Bottom();
    }
    bool Contains(int32_t x, int32_t y) const { return x >= left && x < Right() && y >= top && y < Bottom(); }
};

enum TShapeKind { skNone, skRectangle, skRoundRect };
enum TTextAlign { taNear, taCenter, taFar };

// Raised edge as DrawEdge draws it: EDGE_RAISED = 5, BF_RECT = 15.
constexpr int kEdgeRaised = 5;
constexpr int kBorderRect = 15;

struct FcFont {
    std::string name;     // GBK face name
    int32_t height = -16; // negative: character height in pixels
    bool bold = false;
    Rgb color{0, 0, 0};
};

class CanvasModel;
class FcConnection;

// An object's links as a list to read: pointers in the order they were made.
class FcLinks {
  public:
    FcLinks(FcConnection* const* data, size_t size) : m_data(data), m_size(size) {}
    FcConnection* const* begin() const { return m_data; }
    FcConnection* const* end() const { return m_data + m_size; }
    size_t size() const { return m_size; }
    bool empty() const { return m_size == 0; }
    FcConnection* operator[](size_t index) const { return m_data[index]; }
    FcConnection* front() const { return m_data[0]; }
    FcConnection* back() const { return m_data[m_size - 1]; }

  private:
    FcConnection* const* m_data;
    size_t m_size;
};

// Names an object across calls. Ids are never reused, so a stale id finds
// nothing instead of whatever took the old object's place.
using ObjectId = uint64_t;
constexpr ObjectId kNoObject = 0;

class FcObject {
  public:
    ~FcObject();
    FcObject(const FcObject&) = delete;
    FcObject& operator=(const FcObject&) = delete;

    ObjectId Id() const { return m_id; }
    int32_t Left() const { return m_rect.left; }
    int32_t Top() const { return m_rect.top; }
    int32_t Width() const { return m_rect.width; }
    int32_t Height() const { return m_rect.height; }
    const FcRect& Rect() const { return m_rect; }
    void SetLeft(int32_t v);
    void SetTop(int32_t v);
    void SetWidth(int32_t v);
    void SetHeight(int32_t v);
    void SetBounds(int32_t left, int32_t top, int32_t width, int32_t height);
    // Moves the object by this much: one change, however far.
    void MoveBy(int32_t dx, int32_t dy);

    TShapeKind ShapeKind() const { return static_cast<TShapeKind>(m_shape); }
    void SetShapeKind(TShapeKind kind);
    Rgb FillColor() const { return m_fill; }
    void SetFillColor(Rgb c);
    int EdgeStyle() const { return m_edgeStyle; }
    int BorderFlags() const { return m_borderFlags; }
    void SetBevel(int edgeStyle, int borderFlags);
    const std::string& Text() const { return m_text ? *m_text : NoText(); } // GBK
    void SetText(std::string text);
    const FcFont& Font() const { return SharedFont(m_font); }
    void SetFont(FcFont font);
    TTextAlign HAlign() const { return static_cast<TTextAlign>(m_align & 0x0f); }
    TTextAlign VAlign() const { return static_cast<TTextAlign>(m_align >> 4); }
    void SetTextAlign(TTextAlign h, TTextAlign v);

    int ChildCount() const;
    FcObject* Child(int index) const;
    // The children in the order they were added: the first, then each one's next.
    FcObject* FirstChild() const { return m_firstChild; }
    FcObject* NextSibling() const { return m_nextSibling; }
    bool Selected() const { return m_selected; }
    CanvasModel* Owner() const { return m_owner; }
    FcLinks Links() const
    {
        return m_linkCount == kManyLinks ? FcLinks(m_moreLinks->data(), m_moreLinks->size())
                                         : FcLinks(m_fewLinks, m_linkCount);
    }

    // Link point n (0..15), numbered clockwise from the top-left corner.
    FcPoint LinkPoint(int n) const;

    // A mark of the owner's choosing (0 unless set), so that an owner of many
    // objects tells a kind of its own apart without searching its lists.
    uint8_t Tag() const { return m_tag; }
    void SetTag(uint8_t tag) { m_tag = tag; }

  private:
    friend class CanvasModel;
    FcObject(CanvasModel* owner, ObjectId id);
    void Changed();
    void GeometryChanged();
    static const std::string& NoText();
    // The font held under an index: fonts are few and kept for good.
    static const FcFont& SharedFont(uint16_t index);
    static uint16_t ShareFont(const FcFont& font);
    void AddLinkEnd(FcConnection* connection);
    void RemoveLinkEnd(const FcConnection* connection);
    void AppendChild(FcObject* child);
    void RemoveChild(const FcObject* child);

    // A large flowchart has five objects a block, most without text, children
    // or more than two links, so none of these costs an allocation of its
    // own until it is there; the small fields are packed and the font, which
    // whole columns share, is held once for all and named by its index. The
    // id is kept in 32 bits: a canvas makes far fewer objects in a session.
    // 88 bytes in all, which the allocator takes as they are.
    CanvasModel* m_owner;
    uint32_t m_id;
    uint16_t m_font = 0;
    bool m_selected = false;
    uint8_t m_tag = 0;
    FcRect m_rect;
    std::unique_ptr<std::string> m_text; // none: empty
    FcObject* m_parent = nullptr;
    FcObject* m_firstChild = nullptr;
    FcObject* m_nextSibling = nullptr;
    // Up to two links in place; with more, a list of their own holds them all.
    union {
        FcConnection* m_fewLinks[2] = {nullptr, nullptr};
        std::vector<FcConnection*>* m_moreLinks;
    };
    // Links in m_fewLinks, or kManyLinks while m_moreLinks holds them.
    static constexpr uint8_t kManyLinks = 0xff;
    uint8_t m_linkCount = 0;
    uint8_t m_edgeStyle = 0;
    uint8_t m_borderFlags = 0;
    Rgb m_fill;
    uint8_t m_shape = skNone;
    uint8_t m_align = taNear | taNear << 4; // horizontal, vertical << 4
};

class FcConnection {
  public:
    FcObject* Source() const { return m_source; }
    int SourcePoint() const { return m_sourcePoint; }
    FcObject* Target() const { return m_target; }
    int TargetPoint() const { return m_targetPoint; }
    FcPoint From() const { return m_source->LinkPoint(m_sourcePoint); }
    FcPoint To() const { return m_target->LinkPoint(m_targetPoint); }
    FcRect Bounds() const; // the segment's bounding box, one pixel wide at least

  private:
    friend class CanvasModel;
    FcConnection(FcObject* s, int sp, FcObject* t, int tp)
        : m_source(s), m_target(t), m_sourcePoint(static_cast<int16_t>(sp)), m_targetPoint(static_cast<int16_t>(tp))
    {
    }
    // Link points are numbered 0..15; two a flowchart spot, so packed.
    FcObject* m_source;
    FcObject* m_target;
    int16_t m_sourcePoint;
    int16_t m_targetPoint;
};

// What the widget needs to hear from the model.
class CanvasObserver {
  public:
    virtual ~CanvasObserver() = default;
    virtual void CanvasChanged() = 0; // repaint (never called inside an update bracket)
    virtual void CanvasScrollIntoView(const FcRect& rect) = 0;
    // The model is going away before its view; the view must not touch it again.
    virtual void CanvasDestroyed() {}
};

class CanvasModel {
  public:
    CanvasModel();
    ~CanvasModel();
    CanvasModel(const CanvasModel&) = delete;
    CanvasModel& operator=(const CanvasModel&) = delete;

    FcObject* AddShape(int32_t left, int32_t top, int32_t width, int32_t height, TShapeKind kind);
    FcConnection* AddLink(FcObject* source, int sourcePoint, FcObject* target, int targetPoint);
    void RemoveShape(FcObject* object);
    void AddChildShape(FcObject* parent, FcObject* child);
    // Whether a live object belongs to this canvas; raw pointers are only
    // valid until the next removal, ids for good.
    bool Owns(const FcObject* object) const { return object && object->m_owner == this; }
    // The object with that id, or nullptr once it has been removed.
    FcObject* Find(ObjectId id) const;

    // Objects in creation order (drawing order), and so in the order of their
    // ids; connections in creation order.
    const std::vector<std::unique_ptr<FcObject>>& Objects() const { return m_objects; }
    const std::vector<std::unique_ptr<FcConnection>>& Connections() const { return m_connections; }

    FcObject* SingleSelection() const;
    int SelectedCount() const { return m_selection ? 1 : 0; }
    // Nothing when the object already is the single selection; otherwise clears
    // the selection and selects the object if the selection filter allows.
    void SelectExclusively(FcObject* object);
    // A user's click: the filter decides; a refused object or empty space
    // leaves nothing selected.
    void ClickSelect(FcObject* object);
    void ClearSelection();

    // A drag has brought the object's top-left corner here: one repaint.
    // A removed object's id moves nothing.
    void MoveObject(ObjectId id, int32_t left, int32_t top);
    void ScrollIntoView(FcObject* object);
    void BeginCanvasUpdate();
    void EndCanvasUpdate();
    bool Updating() const { return m_updateDepth > 0; }
    // Counts the changes of any object's position or size: an owner that has
    // placed objects tells by it whether anything has moved them since.
    uint64_t GeometryEdits() const { return m_geometryEdits; }

    // The topmost visible object under a point, or nullptr.
    FcObject* ObjectAt(int32_t x, int32_t y) const;
    // Bounding box of every object and connection (the scrollable extent).
    FcRect Extent() const;

    Rgb Color{166, 202, 240}; // background

    // Selection filter: called before an object (or a connection) is selected.
    std::function<void(FcObject* object, FcConnection* connection, bool& allow)> OnSelection;

    void SetView(CanvasObserver* view) { m_view = view; }
    void NotifyChanged();

  private:
    friend class FcObject;
    bool AskFilter(FcObject* object);
    void SetSelection(FcObject* object);
    void RemoveConnection(FcConnection* connection);

    std::vector<std::unique_ptr<FcObject>> m_objects;
    std::vector<std::unique_ptr<FcConnection>> m_connections;
    ObjectId m_lastId = kNoObject;
    FcObject* m_selection = nullptr;
    uint64_t m_geometryEdits = 0;
    int m_updateDepth = 0;
    bool m_dirty = false;
    CanvasObserver* m_view = nullptr;
};

} // namespace talvex
