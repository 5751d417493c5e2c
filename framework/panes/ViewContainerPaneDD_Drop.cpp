// The container as drag source and drop target: the dragged cells with their
// element and model data, the drop classification with its markers, and the
// moves, insertions and takes a drop makes.
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutContainer.h"
#include "framework/layout/CLayoutFillData.h"
#include "framework/panes/DragRegistry.h"
#include "framework/panes/FramePaneDD.h"
#include "framework/panes/ViewContainerPaneDD.h"
#include "framework/separation/CContainerMarked.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/CSortableListOfLongs.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace {

// Modifier bit tested with `modifiers & kControl`; during a drop it turns an own reorder into an
// insert and is required for a drop on the container as a whole.
constexpr int32_t kControl = 64;
constexpr int32_t kColorFieldTypes = 100;
// Half the thickness of an insertion bar: an edge at 100 gives a bar from 96 to 104, before the
// left column's width is added.
constexpr int32_t kBarHalf = 4;

// Narrows a sum to the 16-bit pane coordinates by saturating, so 40000 becomes 32767 instead of
// wrapping to a negative number. The parameter is 64 bits wide so that callers can add several
// 32-bit values without overflow first.
int16_t Clamp16(int64_t v)
{
    return static_cast<int16_t>(std::clamp<int64_t>(v, INT16_MIN, INT16_MAX));
}

// A rectangle without width or height counts as empty, and so does an inverted one. A zeroed
// PaneRect therefore serves throughout the drop code as "no marker" or "nothing hit".
bool IsEmpty(const PaneRect& r)
{
    return !(r.left < r.right && r.top < r.bottom);
}

bool SameRect(const PaneRect& a, const PaneRect& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// Shifts a cell rectangle by a horizontal and a vertical distance. The arguments come horizontal
// first, while PaneRect is initialised in the order top, left, bottom, right. Each sum is widened
// before it is added and then clamped.
PaneRect Moved(const ViewCellRect& r, int32_t dh, int32_t dv)
{
    return PaneRect{Clamp16(int64_t{r.top} + dv), Clamp16(int64_t{r.left} + dh),
                    Clamp16(int64_t{r.bottom} + dv), Clamp16(int64_t{r.right} + dh)};
}

// Tells an item that carries a cell index from one that does not; a null item answers false.
// ClassifyDrop offers a position between cells only for items that pass this test.
bool HasCellIndex(CDataContainer* item)
{
    return item && item->CountRecords(kCellIndexType, 0) > 0;
}

// A data name as a length-prefixed string.
void LengthPrefixed(const char* name, unsigned char (&out)[256])
{
    // The length has to fit the single leading byte, so longer names are cut to 255 characters.
    // "abc" becomes 3, 'a', 'b', 'c'; no terminator is written, and the callers pass a zeroed
    // buffer.
    const size_t n = std::min<size_t>(std::strlen(name), 255);
    out[0] = static_cast<unsigned char>(n);
    std::memcpy(out + 1, name, n);
}

} // namespace

// Reads the cell index that AddItemData stored in the item. It answers -1 for a null item, a
// failed read, or a record whose length is not that of an int32_t, so callers need only one test.
int32_t ViewContainerPaneDD::DraggedCellIndex(CDataContainer* item)
{
    int32_t cell = -1;
    uint32_t length = sizeof cell;
    if (!item || item->GetRecordData(kCellIndexType, 0, 1, &cell, &length) != 0 || length != sizeof cell)
        return -1;
    return cell;
}

// --- Drag source ------------------------------------------------------------------

void ViewContainerPaneDD::BeginDrag()
{
    // Both timers have to stop before the base class starts the drag; otherwise a hold could be
    // announced or an editor opened in the middle of it. A hold that was already announced gets
    // its release here.
    AbortClickTimer();
    AbortEditTimer();
    DragAndDropADMPane::BeginDrag();
}

// Finds what lies under the press and the rectangle to show for it. The record is reset first, so
// a press outside the body or between cells leaves cell and element index at -1 and the frame
// empty.
void ViewContainerPaneDD::DragCellRecord(ViewCellRecord& record, PaneRect& dragFrame, int32_t point)
{
    dragFrame = PaneRect{};
    record.cell = -1;
    record.element = LayoutChildInfo{};
    record.element.index = -1;
    int32_t contentH = 0, contentV = 0, cell = -1, before = -1, after = -1;
    HitTest(point, contentH, contentV, cell, before, after);
    int32_t h = 0, v = 0, oh = 0, ov = 0;
    ReadPanePoint(&point, h, v);
    GetBodyOrigin(oh, ov);
    const VRect body = GetBodyRect();
    // The body's right and bottom are added to its origin, and both edges count as inside.
    const bool inBody = h >= oh && h <= oh + body.right && v >= ov && v <= ov + body.bottom;
    if (!inBody || cell == -1)
        return;
    HitTestCellRecord(contentH, contentV, cell, 0, record);
    _t_ADMRect b{};
    sADMItem.GetBoundsRect(m_item, &b);
    // An element whose field type is 100 or more is dragged by its own outline, everything else by
    // the whole cell. The element lies relative to its cell and the cell relative to the item, so
    // three offsets add up: item top 50, cell top 20 and element top 5 give 75.
    if (record.element.index != -1 && record.element.fieldType >= kColorFieldTypes) {
        const ViewCellRect& c = record.cellRect;
        const LayoutChildInfo& e = record.element;
        dragFrame =
            PaneRect{Clamp16(int64_t{b.top} + c.top + e.top), Clamp16(int64_t{b.left} + c.left + e.left),
                     Clamp16(int64_t{b.top} + c.top + e.bottom), Clamp16(int64_t{b.left} + c.left + e.right)};
    } else {
        dragFrame = Moved(record.cellRect, b.left, b.top);
    }
}

// Builds one drag item per dragged cell. The pressed cell always comes first, which matters
// because ClassifyDrop judges a drop by item 1 alone. The first failure stops the loop and makes
// the result false.
bool ViewContainerPaneDD::PrepareDrag(PaneRect& dragFrame, CDataContainer* dragData, int16_t modifiers,
                                      int32_t point)
{
    DragCellRecord(m_dragRecord, dragFrame, point);
    CDataContainer* item = NewDragItem(dragData);
    int16_t status = item ? AddItemData(item, modifiers, point, &m_dragRecord, 0, 0) : int16_t(-108);
    const int32_t pressed = m_dragRecord.cell;
    // The other selected cells come along only if the pressed cell is itself selected; pressing an
    // unselected cell drags just that one.
    if (status == 0 && m_model && pressed != -1 && m_model->IsMarked(pressed, CContainerMarked::kSelected)) {
        for (int32_t c = m_model->FirstMarked(CContainerMarked::kSelected); c != -1 && status == 0;
             c = m_model->NextMarked(c, CContainerMarked::kSelected)) {
            if (c == pressed)
                continue;
            // The copy keeps the pressed element and changes only the cell, so each further item
            // offers the same field of another cell. m_dragRecord itself goes on naming the
            // pressed cell.
            ViewCellRecord copy = m_dragRecord;
            copy.cell = c;
            CDataContainer* more = NewDragItem(dragData);
            status = more ? AddItemData(more, modifiers, point, &copy, 0, 0) : int16_t(-108);
        }
    }
    return status == 0;
}

// Fills one drag item in three stages: the cell index, the data of the pressed element, then
// whatever the model adds. Each stage runs only while the status is still 0. The untyped record
// must point to a ViewCellRecord.
int16_t ViewContainerPaneDD::AddItemData(CDataContainer* item, int32_t modifiers, int32_t point, void* record,
                                         int32_t, int32_t)
{
    auto* cellRecord = static_cast<ViewCellRecord*>(record);
    if (!cellRecord || !item)
        return -108;
    // A press that met no cell is not an error: the item stays without a cell index and the status
    // is 0.
    if (cellRecord->cell == -1)
        return 0;
    int16_t status = item->AddRecord(kCellIndexType, 0, "", &cellRecord->cell, sizeof cellRecord->cell);
    const bool named = cellRecord->element.index != -1;
    // PrepareEdit is called for its side effect: it fills the shared layout body with this cell's
    // values, without which the child would put the data of whichever cell was filled last. If it
    // answers false, the element's data is left out and the model still gets its turn.
    if (status == 0 && named && Body() && PrepareEdit(*cellRecord))
        status = Body()->PutChildToContainer(cellRecord->element.index, item, point);
    if (status == 0 && m_model) {
        unsigned char name[256] = {};
        LengthPrefixed(cellRecord->element.dataName, name);
        status = m_model->AddDragData(cellRecord->cell, *item, modifiers, name, 0,
                                      named ? &cellRecord->element.gradientColumn : nullptr,
                                      named ? cellRecord->element.gradientLabel : nullptr);
    }
    return status;
}

// --- Drop target ------------------------------------------------------------------

void ViewContainerPaneDD::UpdateDropEnabled()
{
    // Calls the base class by name, because this class's own SetDropEnabled would overwrite all
    // four permissions. The pane stays a drop target while at least one of them is on.
    DragAndDropADMPane::SetDropEnabled(m_reorder || m_insert || m_containerDrop || m_cellDrop);
}

void ViewContainerPaneDD::SetDropEnabled(bool enabled)
{
    // The general switch sets all four permissions to the same value, so settings made one by one
    // before this call are lost.
    m_reorder = m_insert = m_containerDrop = m_cellDrop = enabled;
    DragAndDropADMPane::SetDropEnabled(enabled);
}

void ViewContainerPaneDD::SetReorderAllowed(bool on)
{
    m_reorder = on;
    UpdateDropEnabled();
}

void ViewContainerPaneDD::SetInsertAllowed(bool on)
{
    m_insert = on;
    UpdateDropEnabled();
}

void ViewContainerPaneDD::SetContainerDropAllowed(bool on)
{
    m_containerDrop = on;
    UpdateDropEnabled();
}

void ViewContainerPaneDD::SetCellDropAllowed(bool on)
{
    m_cellDrop = on;
    UpdateDropEnabled();
}

// Works out the candidate rectangles for a point, all shifted by the item's bounds. A rectangle
// that does not apply stays empty, and ClassifyDrop reads it that way. The container rectangle is
// set before the body test, so it is there even for a point outside the body.
void ViewContainerPaneDD::DropHitTest(int32_t point, ViewCellRecord& record, PaneRect& element,
                                      PaneRect& cell, PaneRect& marker, PaneRect& container, int32_t& before,
                                      int32_t& after)
{
    element = cell = marker = container = PaneRect{};
    int32_t contentH = 0, contentV = 0, hit = -1;
    HitTest(point, contentH, contentV, hit, before, after);
    _t_ADMRect b{};
    sADMItem.GetBoundsRect(m_item, &b);
    const VRect inner = InnerRect();
    container = PaneRect{Clamp16(int64_t{inner.top} + b.top), Clamp16(int64_t{inner.left} + b.left),
                         Clamp16(int64_t{inner.bottom} + b.top), Clamp16(int64_t{inner.right} + b.left)};
    int32_t h = 0, v = 0, oh = 0, ov = 0;
    ReadPanePoint(&point, h, v);
    GetBodyOrigin(oh, ov);
    const VRect body = GetBodyRect();
    if (!(h >= oh && h <= oh + body.right && v >= ov && v <= ov + body.bottom))
        return;
    const int32_t w = GetCellWidth(), ch = GetCellHeight();
    const int32_t leftColumn = m_leftColumnWidth + m_gapH * m_leftColumnGaps;
    if (before != -1 || after != -1) {
        // The cell's corner relative to the body, placed with the item's bounds.
        const int32_t cellLeft = (w > 0 ? contentH - contentH % w : 0) - m_scrollH;
        const int32_t cellTop = (ch > 0 ? contentV - contentV % ch : 0) - m_scrollV;
        // If the cell under the point is the one before the gap, the gap lies at its far edge and
        // the bar moves on by one cell size; otherwise the bar sits at the near edge.
        const bool trailing = hit == before;
        const int64_t left = int64_t{b.left} + m_gapH + cellLeft;
        const int64_t top = int64_t{b.top} + m_gapV + GetRulesHeight() + cellTop;
        // With fill order 1 neighbouring cells are parted left and right, so the bar is upright
        // and as tall as a cell. In the other case it lies flat and is as wide as a cell plus the
        // left column.
        if (m_fillOrder == 1) {
            const int64_t x = trailing ? left + w : left;
            marker = PaneRect{Clamp16(top), Clamp16(x - kBarHalf), Clamp16(top + ch),
                              Clamp16(x + kBarHalf + leftColumn)};
        } else {
            const int64_t y = trailing ? top + ch : top;
            marker = PaneRect{Clamp16(y - kBarHalf), Clamp16(left), Clamp16(y + kBarHalf),
                              Clamp16(left + w + leftColumn)};
        }
    }
    // Without a hit the caller's record is left untouched, while cell and element stay empty, so
    // neither can be chosen as a target.
    if (hit != -1) {
        HitTestCellRecord(contentH, contentV, hit, 0, record);
        cell = Moved(record.cellRect, b.left, b.top);
        if (record.element.index != -1 && record.element.fieldType >= kColorFieldTypes) {
            const LayoutChildInfo& e = record.element;
            // The cell rectangle already contains the item's bounds, so only the element's offset
            // within the cell is added here.
            element = PaneRect{Clamp16(int64_t{cell.top} + e.top), Clamp16(int64_t{cell.left} + e.left),
                               Clamp16(int64_t{cell.top} + e.bottom), Clamp16(int64_t{cell.left} + e.right)};
        }
    }
}

// Decides what a drop at this point would do, and the first match wins: a gap between cells, the
// container, an element, then a cell. Only the first drag item is examined. Marker, before and
// after are reset, and the last two are set only for a gap.
int32_t ViewContainerPaneDD::ClassifyDrop(DragAndDropADMPane* source, CDataContainer* dragData,
                                          int32_t modifiers, ViewCellRecord& record, PaneRect& marker,
                                          int32_t& before, int32_t& after, int32_t point)
{
    marker = PaneRect{};
    before = after = -1;
    PaneRect element{}, cell{}, insertion{}, container{};
    int32_t hitBefore = -1, hitAfter = -1;
    DropHitTest(point, record, element, cell, insertion, container, hitBefore, hitAfter);
    CDataContainer* item = GetDragItem(dragData, 1);
    const bool own = source == this;
    if (!IsEmpty(insertion) && (hitBefore != -1 || hitAfter != -1) && HasCellIndex(item)) {
        // Within this container the control key chooses insert and its absence reorder, each
        // subject to its own permission. Cells from another pane need both permissions and always
        // classify as an insert. With no kind found here, the later targets still get their
        // chance.
        int32_t kind = kDropNone;
        if (own)
            kind = (modifiers & kControl) ? (m_insert ? kDropInsert : kDropNone)
                                          : (m_reorder ? kDropReorder : kDropNone);
        else if (m_insert && m_reorder)
            kind = kDropInsert;
        if (kind != kDropNone) {
            marker = insertion;
            before = hitBefore;
            after = hitAfter;
            return kind;
        }
    }
    if (m_containerDrop && (modifiers & kControl) && m_model && item &&
        m_model->CanAcceptDrop(0, *item, modifiers)) {
        marker = container;
        return kDropOnContainer;
    }
    if (m_cellDrop && item) {
        // A cell dragged over itself is no target: with cell 7 dragged from here and the point
        // over cell 7, neither its elements nor the cell are asked.
        if (own && ViewContainerPaneDD::DraggedCellIndex(item) == record.cell)
            return kDropNone;
        // The element is asked before its cell because it is the narrower target; the cell takes
        // over when the element refuses.
        if (!IsEmpty(element) && Body() &&
            Body()->CanChildTakeFromContainer(record.element.index, item, modifiers, point)) {
            marker = element;
            return kDropOnElement;
        }
        if (!IsEmpty(cell) && m_model && m_model->CanAcceptDrop(record.cell, *item, modifiers)) {
            marker = cell;
            return kDropOnCell;
        }
    }
    return kDropNone;
}

// Classifies into local variables, so that merely asking leaves alone the kind, record and
// positions that ReceiveDrop will use.
bool ViewContainerPaneDD::CanAcceptDrag(DragAndDropADMPane* source, CDataContainer* dragData,
                                        int32_t modifiers, int32_t point)
{
    if (!m_model)
        return false;
    ViewCellRecord record;
    PaneRect marker{};
    int32_t before = -1, after = -1;
    return ClassifyDrop(source, dragData, modifiers, record, marker, before, after, point) != kDropNone;
}

void ViewContainerPaneDD::ShowMarker(const PaneRect& marker)
{
    if (IsEmpty(marker))
        return;
    // The frame pane is fetched when the first marker is to be shown and then kept; if none was
    // available, the next marker tries again.
    if (!m_framePane)
        m_framePane = AcquireDragFramePane(sADMItem.GetDialog(m_item));
    if (m_framePane)
        m_framePane->SetDropMarker(marker);
}

void ViewContainerPaneDD::DragEnter(DragAndDropADMPane* source, CDataContainer* dragData, int32_t modifiers,
                                    int32_t point)
{
    PaneRect marker{};
    // The kind, the record and the two positions are kept in members because ReceiveDrop acts on
    // them without classifying again.
    m_dropKind =
        ClassifyDrop(source, dragData, modifiers, m_dropRecord, marker, m_insertBefore, m_insertAfter, point);
    ShowMarker(marker);
    m_marker = marker;
}

// Classifies on each call, since the modifier keys can change the kind while the point stays put.
// The marker is drawn again only if its rectangle differs from the last one.
void ViewContainerPaneDD::DragWithin(DragAndDropADMPane* source, CDataContainer* dragData, int32_t modifiers,
                                     int32_t point)
{
    PaneRect marker{};
    m_dropKind =
        ClassifyDrop(source, dragData, modifiers, m_dropRecord, marker, m_insertBefore, m_insertAfter, point);
    if (!SameRect(marker, m_marker)) {
        ShowMarker(marker);
        m_marker = marker;
    }
}

void ViewContainerPaneDD::DragLeave() {}

// Carries out what the last DragEnter or DragWithin decided, so one of them must have run for this
// drag. The pane is redrawn only if something was taken.
bool ViewContainerPaneDD::ReceiveDrop(DragAndDropADMPane*, CDataContainer* dragData, int32_t modifiers,
                                      int32_t point)
{
    CDataContainer* item = GetDragItem(dragData, 1);
    if (!item)
        return false;
    bool done = false;
    switch (m_dropKind) {
    case kDropOnElement:
        // The model gets the first chance, with the element's data name; the layout element takes
        // the data itself only if the model refuses.
        done = DropOnCell(m_dropRecord, item, modifiers, point) ||
               DropOnElement(m_dropRecord, item, modifiers, point);
        break;
    case kDropOnCell:
        done = DropOnCell(m_dropRecord, item, modifiers, point);
        break;
    case kDropReorder:
        done = MoveCells(dragData, modifiers, point, m_insertBefore, m_insertAfter);
        break;
    case kDropInsert:
        done = InsertCells(dragData, modifiers, point, m_insertBefore, m_insertAfter);
        break;
    case kDropOnContainer:
        done = DropOnContainer(dragData, modifiers, point);
        break;
    default:
        break;
    }
    if (done)
        sADMItem.Invalidate(m_item);
    return done;
}

// Moves the dragged cells into the gap between before and after, one at a time, correcting the
// indices for the moves already made.
bool ViewContainerPaneDD::MoveCells(CDataContainer* dragData, int32_t, int32_t, int32_t before, int32_t after)
{
    if (!m_model || !dragData)
        return false;
    SaveUndoState(true);
    CSortableListOfLongs cells(m_controller);
    const int32_t count = dragData->CountRecords(kDragItemType, 0);
    for (int32_t n = 1; n <= count; ++n) {
        const int32_t cell = ViewContainerPaneDD::DraggedCellIndex(GetDragItem(dragData, n));
        if (cell != -1)
            cells.AddItems(&cell, 1);
    }
    // The index corrections below hold only if the cells are handled in ascending order.
    cells.Sort();
    bool result = false;
    int32_t k = 0;
    for (int32_t i = 0; i < cells.GetCount(); ++i) {
        int32_t v = 0;
        cells.GetItem(i, &v);
        // A cell from before the gap leaves a hole that shifts the later ones down by one, which k
        // makes up for. With before 5 and cells 2 and 4, the calls are MoveItem(2, 5) and
        // MoveItem(3, 5).
        if (v <= before) {
            result = m_model->MoveItem(v - k, before);
            ++k;
        } else {
            // A cell from behind the gap does not shift those still to come, but the next one must
            // land one place further. With after 6 and cells 8 and 9, the calls are MoveItem(8, 6)
            // and MoveItem(9, 7).
            result = m_model->MoveItem(v, after);
            ++after;
        }
        if (result)
            BroadcastCellMoved(v);
    }
    return result;
}

bool ViewContainerPaneDD::InsertCells(CDataContainer*, int32_t, int32_t, int32_t, int32_t)
{
    return false;
}

// Gives each drag item an index of its own from the model, asked for anew on every round. Items
// that are refused are passed over, and one taken item is enough for true.
bool ViewContainerPaneDD::DropOnContainer(CDataContainer* dragData, int32_t modifiers, int32_t)
{
    if (!m_model || !dragData)
        return false;
    SaveUndoState(true);
    const unsigned char empty[1] = {0};
    bool any = false;
    const int32_t count = dragData->CountRecords(kDragItemType, 0);
    for (int32_t n = 1; n <= count; ++n) {
        CDataContainer* item = GetDragItem(dragData, n);
        const int32_t index = m_model->GetReservedIndex();
        // Only items the model took are announced: a listener counts the cells.
        if (item && index != -1 && m_model->ReceiveDrop(index, *item, modifiers, empty) == 0) {
            any = true;
            BroadcastCellInserted(index);
        }
    }
    return any;
}

bool ViewContainerPaneDD::DropOnCell(ViewCellRecord& record, CDataContainer* item, int32_t modifiers, int32_t)
{
    // Saved before the model is touched, and also on behalf of DropOnElement, which ReceiveDrop
    // calls after a refusal here and which saves no undo state itself.
    SaveUndoState(true);
    if (!m_model || !item)
        return false;
    unsigned char name[256] = {};
    LengthPrefixed(record.element.dataName, name);
    if (m_model->ReceiveDrop(record.cell, *item, modifiers, name) != 0)
        return false;
    BroadcastCellChanged(record);
    return true;
}

bool ViewContainerPaneDD::DropOnElement(ViewCellRecord& record, CDataContainer* item, int32_t modifiers,
                                        int32_t point)
{
    CLayoutContainer* body = Body();
    if (!m_layout || !body || !item)
        return false;
    // The body is shared by all cells, so it must hold this cell's values before the child takes
    // the data. StoreBack then carries the changed child from the body back to the cell; without
    // it the next FillBody would lose the change.
    FillBody(record.cell);
    // The colour, gradient and field elements answer 0 for a take.
    if (body->ChildTakeFromContainer(record.element.index, item, modifiers, point, 1) != 0)
        return false;
    StoreBack(record.cell, record.element.index);
    BroadcastCellChanged(record);
    return true;
}
