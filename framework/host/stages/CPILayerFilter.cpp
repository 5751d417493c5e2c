/*
 * Supplies the plain defaults of a stage and a way to render an area one tile per call.
 * ProcessNextDirtyTile and ProcessNextTile find their tile with StepCursor and hand it to
 * ProcessCursor, which runs the stage's own ProcessViewRect on it. The position between calls
 * lives only in the caller's cursor rectangle, so the caller passes back the same cursor with the
 * same area until it comes back zero.
 */
#include "framework/host/stages/CPILayerFilter.h"

#include "framework/host/ports/CPILayerPort.h"
#include "libs/geometric/TileGrid.h"
#include "libs/utilities/Boundary.h"

CPILayerFilter::CPILayerFilter(const PSChannelPortsSuite3* suite, CNewDataController* controller)
    : CBroadcaster(controller), CListener(controller), m_suite(suite), m_controller(controller)
{
}

CPILayerFilter::~CPILayerFilter() = default;

int32_t CPILayerFilter::GetFilterType() const
{
    return kFilterType;
}

const PSChannelPortsSuite3* CPILayerFilter::GetPortsSuite() const
{
    return m_suite;
}

CNewDataController* CPILayerFilter::GetController() const
{
    return m_controller;
}

const ChannelSelection* CPILayerFilter::GetOutputSelection() const
{
    return nullptr;
}

const void* CPILayerFilter::GetAuxiliaryRecord() const
{
    return nullptr;
}

bool CPILayerFilter::IsBusy() const
{
    return m_busy != 0;
}

// This is a flag, not a count: one call with false ends the busy state, however many calls with
// true came before.
void CPILayerFilter::SetBusy(bool busy)
{
    m_busy = busy ? 1 : 0;
}

CPILayerFilterCTNR* CPILayerFilter::GetContainer() const
{
    return m_container;
}

void CPILayerFilter::SetContainer(CPILayerFilterCTNR* container)
{
    m_container = container;
}

void* CPILayerFilter::GetFilterData() const
{
    return nullptr;
}

void CPILayerFilter::SetFilterData(void*) {}

void CPILayerFilter::SetStageFlag(bool) {}

void CPILayerFilter::ListenToMessage(int32_t message, void* parameter)
{
    if (message == kInvalidateViews) {
        // A null parameter reads as a zero flag, so the views still get the call, with dirty
        // false.
        const bool dirty = parameter && *static_cast<const uint8_t*>(parameter) != 0;
        InvalidateViews(dirty, nullptr);
    }
}

// Keeps no index between calls: the column and row are worked out again from the cursor rectangle.
bool CPILayerFilter::StepCursor(const CPILayerPort& port, const VRect& area, VRect& cursor, int32_t& column,
                                int32_t& row)
{
    VPoint origin{}, size{};
    port.GetTileGrid(&origin, &size);
    if (VRectIsEmpty(cursor)) {
        if (VRectIsEmpty(area)) {
            cursor = VRect{};
            return false;
        }
        RectFirstTileWithIndex(area, size.h, size.v, origin.h, origin.v, cursor, column, row);
        return !VRectIsEmpty(cursor);
    }
    // The cursor's own indices, then one step on.
    int32_t c0 = 0, r0 = 0, c1 = 0, r1 = 0;
    // The cursor covers one tile, so the first column and row identify it. With 256-pixel tiles
    // from origin 0, a cursor from left 256 to right 512 is column 1.
    RectGetTileRange(cursor, size.h, size.v, origin.h, origin.v, c0, r0, c1, r1);
    column = c0;
    row = r0;
    return RectNextTileWithIndex(area, size.h, size.v, origin.h, origin.v, cursor, column, row, true);
}

// The zero total lets a chain sum its pixel count afresh for this tile. The progress and the
// computed flag are dropped; only the result code goes back.
int16_t CPILayerFilter::ProcessCursor(const VRect& cursor, const ChannelSelection* defaults, int32_t id)
{
    bool computed = false;
    double count = 0;
    double total = 0;
    return ProcessViewRect(nullptr, cursor, defaults, &computed, &count, &total, id);
}

int16_t CPILayerFilter::ProcessNextDirtyTile(const VRect& area, VRect* cursor,
                                             const ChannelSelection* defaults, int32_t id)
{
    return tvrk::AtBoundary("CPILayerFilter::ProcessNextDirtyTile", -108, [&]() -> int16_t {
        const CPILayerPort* port = GetViewPort(id);
        if (!port)
            return -109;
        int32_t column = 0, row = 0;
        bool more = StepCursor(*port, area, *cursor, column, row);
        VPoint origin{}, size{};
        port->GetTileGrid(&origin, &size);
        // Walks past valid tiles within the one call, so a call either processes a dirty tile or
        // ends the area.
        while (more && !IsViewTileDirty(column, row, id))
            more =
                RectNextTileWithIndex(area, size.h, size.v, origin.h, origin.v, *cursor, column, row, true);
        if (!more) {
            *cursor = VRect{};
            return 0;
        }
        return ProcessCursor(*cursor, defaults, id);
    });
}

int16_t CPILayerFilter::ProcessNextTile(const VRect& area, VRect* cursor, const ChannelSelection* defaults,
                                        int32_t id)
{
    return tvrk::AtBoundary("CPILayerFilter::ProcessNextTile", -108, [&]() -> int16_t {
        const CPILayerPort* port = GetViewPort(id);
        if (!port)
            return -108;
        int32_t column = 0, row = 0;
        if (!StepCursor(*port, area, *cursor, column, row)) {
            *cursor = VRect{};
            return 0;
        }
        // A valid tile also answers 0, but the cursor stays on it. Only a zero cursor tells the
        // caller that the area is done.
        if (!IsViewTileDirty(column, row, id))
            return 0;
        return ProcessCursor(*cursor, defaults, id);
    });
}
