#pragma once

#include "catalog/blockdata.h"
#include "catalog/caption.h"
#include "diagram/canvas.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace talvex {

struct BlockInfo;

// The four FlowList item classes. They share no behaviour; the tag lets every
// operation test an item's class in the fixed order start, end, spot, panel.
enum class ItemClass { StartPanel, EndPanel, NormalSpot, SeqPanel };

class FlowItem {
  public:
    virtual ~FlowItem() = default;
    ItemClass Class() const { return m_class; }

  protected:
    explicit FlowItem(ItemClass cls) : m_class(cls) {}

  private:
    ItemClass m_class;
};

// Names a block for as long as it is in the column; ids are never reused.
using BlockId = uint64_t;
constexpr BlockId kNoBlock = 0;

// A block of the column: its id, what it is, and the canvas object that shows
// it. The canvas objects hold geometry and looks only; a block's kind and node
// text live here.
struct Block {
    BlockId id = kNoBlock;
    BlockData data;
    ObjectId panel = kNoObject;
};

// Common record of the three panel classes. A large flowchart has one a
// block, so it holds only what is read; its object knows its canvas.
class PanelItem : public FlowItem {
  public:
    ~PanelItem() override;
    int32_t Top = 0;
    int32_t Left = 0;
    int32_t Height = 32;
    FcObject* Object = nullptr;

  protected:
    PanelItem(ItemClass cls, CanvasModel& canvas);
};

class TStartPanel : public PanelItem {
  public:
    explicit TStartPanel(CanvasModel& canvas);
};

class TEndPanel : public PanelItem {
  public:
    explicit TEndPanel(CanvasModel& canvas);
};

class TSeqPanel : public PanelItem {
  public:
    TSeqPanel(CanvasModel& canvas, const std::string& caption);
    Block Content;
};

// A spot between blocks, one a block as well: its place, and its objects,
// which know their canvas.
class TNormalSpot : public FlowItem {
  public:
    explicit TNormalSpot(CanvasModel& canvas);
    ~TNormalSpot() override;
    int32_t Top = 0;
    int32_t Left = 0;
    FcObject* EntryPoint = nullptr;
    FcObject* ExitPoint = nullptr;
    FcObject* Base = nullptr;
    FcObject* Marker = nullptr;
};

// Geometry and colours of the column.
constexpr int32_t kColumnLeft = 70;
constexpr int32_t kColumnTop = 16;
constexpr int32_t kPanelWidth = 90;
constexpr int32_t kPanelHeight = 32;
constexpr int32_t kTallPanelHeight = 40;
constexpr Rgb kTerminalFill{255, 255, 0};
constexpr Rgb kPanelFill{0, 128, 128};
constexpr Rgb kMarkerFill{255, 235, 170};
constexpr Rgb kCanvasColor{166, 202, 240};
extern const char* const kPanelFontUtf8; // "宋体"

// A block as the FlowList shows it: enough to put it back exactly. What it
// is, and how its panel shows it (the caption and height, which a caption
// rule may have made from a node that no longer reads, so they are kept).
struct BlockState {
    BlockData data;
    std::string caption; // GBK
    int32_t height = kPanelHeight;
    friend bool operator==(const BlockState& a, const BlockState& b)
    {
        return a.data == b.data && a.caption == b.caption && a.height == b.height;
    }
};

// The FlowList and the model operations on it. The main window owns one, with
// its canvas; everything here runs without a screen.
class FlowList {
  public:
    explicit FlowList(CanvasModel& canvas);
    ~FlowList();
    FlowList(const FlowList&) = delete;
    FlowList& operator=(const FlowList&) = delete;

    CanvasModel& Canvas() { return m_canvas; }
    const CanvasModel& Canvas() const { return m_canvas; }
    const std::vector<std::unique_ptr<FlowItem>>& Items() const { return m_items; }
    int Count() const { return static_cast<int>(m_items.size()); }
    FlowItem* Item(int index) const; // nullptr outside the list

    // Every block panel's diagram object, in FlowList order.
    std::vector<FcObject*> BlockObjects() const;
    // Every block, in FlowList order (the same order as BlockObjects()).
    std::vector<const Block*> Blocks() const;
    // The block with this id, or nullptr once it has gone.
    const Block* FindBlock(BlockId id) const;
    // The block at item index, or nullptr when index holds no block.
    const Block* BlockAt(int index) const;
    // The block a panel object shows, or nullptr for any other object.
    const Block* BlockShownBy(const FcObject* object) const;
    // The kind of what an object shows: a block's kind, bkStart and bkEnd for
    // the terminals, bkSpot for a spot marker, 0 for anything else.
    int32_t KindOf(const FcObject* object) const;
    // Gives the block a panel object shows this node text; nothing for any
    // other object. No caption or height changes.
    void SetNodeText(const FcObject* object, std::string nodeText);

    void BuildNewFlowchart();
    void RelayoutFlowchart();
    void SetItemLeft(FlowItem* item, int32_t left);
    void SetItemPosition(FlowItem* item, int32_t left, int32_t top);
    void MoveShapeGroup(FcObject* object, int32_t left, int32_t top);
    void SetBlockHeight(FcObject* object, int32_t height);
    int IndexOfPanelObject(const FcObject* object) const;
    // The item index of the block with this id, or -1 once it has gone.
    int IndexOfBlock(BlockId id) const;
    int IndexOfSpotMarker(const FcObject* object) const;
    int IndexOfSpotBase(const FcObject* object) const;
    int32_t ItemLeft(const FlowItem* item) const;
    // The spot marker or block panel step places after (step > 0) or before
    // the object in column order; from nothing, the first or the last one;
    // nullptr past either end.
    FcObject* ColumnNeighbour(const FcObject* object, int step) const;
    int32_t ItemHeight(const FlowItem* item) const;

    void InsertBlock(int item);
    // The same with a given node text, and the caption and height a loaded
    // block with that text gets; the new panel's object, or nullptr when
    // nothing was inserted.
    FcObject* InsertBlock(int item, std::string nodeText, const CaptionChange& caption);
    void AppendBlock(int item);
    // The same with a given node text; the new panel's object, or nullptr
    // when nothing was appended.
    FcObject* AppendBlock(int item, std::string nodeText);
    void DeleteBlock(FcObject* object);
    void ClearFlowchart();

    // The block at index; kind code 0 when index holds no block.
    BlockState RecordAt(int index) const;
    // Puts a block at index, which must follow a spot, with a new spot after
    // it, and lays the column out; returns its diagram object (nullptr when
    // index does not follow a spot).
    FcObject* PlaceBlock(int index, const BlockState& record);
    // Removes the block at index and the spot after it, and lays the column out.
    bool RemoveBlockAt(int index);
    // Gives the block at index the record's caption, height and node text.
    void RestoreBlock(int index, const BlockState& record);
    // Every block, in column order.
    std::vector<BlockState> BlockRecords() const;
    // Makes a new flowchart holding these blocks in order, inside one update
    // bracket and laid out once; its first spot marker is selected.
    void ReplaceBlocks(const std::vector<BlockState>& records);

    // Selection filter (dxFlowChart1Selection); installed on the canvas.
    void SelectionFilter(FcObject* object, FcConnection* connection, bool& allow) const;
    // Handler of the deferred selection request: selects PendingSelection, or
    // nothing when that object has gone in the meantime.
    void DeferredSelect();
    // How a deferred selection is posted; the main window queues it on its own
    // event loop. Without one, tests call DeferredSelect() themselves.
    std::function<void()> PostDeferredSelect;

    ObjectId PendingSelection = kNoObject;
    FcObject* StartObject = nullptr;
    FcObject* EndObject = nullptr;
    FcObject* LastAppendedObject = nullptr;

  private:
    std::unique_ptr<TSeqPanel> NewBlockPanel(const BlockInfo& info, std::string nodeText);
    TSeqPanel* PanelShowing(const FcObject* object) const;
    std::unique_ptr<TSeqPanel> RecordPanel(const BlockState& record);
    FcObject* InsertBlockWith(int item, std::string* nodeText, const CaptionChange* caption);
    void MoveGroup(FcObject* object, int32_t left, int32_t top);
    // Whether every object is still where the last layout put it.
    bool LaidOut() const { return m_laidOutAt == m_canvas.GeometryEdits(); }
    // Lays out the items from index first on, those before it staying where
    // they are; from the top unless laidOut held before the edit that calls.
    void RelayoutFrom(size_t first, bool laidOut);
    // Block panels are made with ever larger object ids and block ids, in the
    // same order, so a list of them in the order they were made is sorted by
    // both: a lookup from a panel object or a block id is a binary search
    // there instead of a walk down the column. A pointer a block.
    void Register(TSeqPanel& panel);
    void Forget(const TSeqPanel& panel);

    CanvasModel& m_canvas;
    std::vector<std::unique_ptr<FlowItem>> m_items;
    std::vector<TSeqPanel*> m_panels;
    BlockId m_lastBlockId = kNoBlock;
    std::vector<FcObject*> m_scratch;
    std::vector<FcObject*> m_pending;
    // The canvas's geometry count when the last layout ended; an edit made
    // while it still holds lays out only the items from the edit on.
    uint64_t m_laidOutAt = ~uint64_t{0};
};

} // namespace talvex
