/*
 * Caches the pixels of one request in a layer port and tracks, with one bit per tile, which of
 * them are valid. Update compares a request with the stored one, rebuilds the port, channels or
 * storage where they differ, and clears the bits; callers then query NeedsUpdate or IsTileDirty
 * and mark finished tiles through SetTileDirty or SetRectDirty. The release methods give storage
 * back early and clear the bits that go with it. An empty m_rect means that no storage is held,
 * and m_releasedOf must be reset wherever storage or validity is renewed as a whole.
 */
#include "framework/host/stages/CPILayerView.h"

#include "framework/filters/StripRunners.h"
#include "framework/host/ports/CPILayerPort.h"
#include "framework/host/tiles/CPSChannelProcs.h"
#include "libs/geometric/TileGrid.h"
#include "libs/utilities/Boundary.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

namespace {

// Compares the mode, every mask and the whole map byte for byte, so a difference in the map alone
// makes Update set the channels again.
bool SameSelection(const ChannelSelection& a, const ChannelSelection& b)
{
    return a.mode == b.mode && std::memcmp(a.mask, b.mask, sizeof a.mask) == 0 &&
           std::memcmp(a.map, b.map, sizeof a.map) == 0;
}

// Turns the view's own listening off while it broadcasts, so that a view listening to
// its listener does not hear its own message back.
class QuietWhile
{
public:
    explicit QuietWhile(CListener& listener) : m_listener(listener), m_was(listener.listening)
    {
        listener.listening = false;
    }
    // Puts back the earlier value instead of true, so a broadcast nested in another does not turn
    // listening on before the outer one has ended.
    ~QuietWhile() { m_listener.listening = m_was; }
    QuietWhile(const QuietWhile&) = delete;
    QuietWhile& operator=(const QuietWhile&) = delete;

private:
    CListener& m_listener;
    bool m_was;
};

} // namespace

CPILayerView::CPILayerView(const PSChannelPortsSuite3* suite, CNewDataController* controller, VPoint tileSize)
    : CBroadcaster(controller), CListener(controller), m_suite(suite), m_controller(controller),
      m_tileMap(new CBitMap2D(controller, 1, 1))
{
    // A size with one zero half, such as 0 by 256, is ignored as a whole: the port is then created
    // with {0, 0}, and Update reads the grid back from it.
    if (tileSize.v != 0 && tileSize.h != 0) {
        m_tileSize = tileSize;
        m_tileSizeFixed = true;
    }
}

CPILayerView::~CPILayerView()
{
    delete m_tileMap;
    delete m_port;
}

int32_t CPILayerView::GetViewType() const
{
    return kViewType;
}

const PSChannelPortsSuite3* CPILayerView::GetPortsSuite() const
{
    return m_suite;
}

CNewDataController* CPILayerView::GetController() const
{
    return m_controller;
}

// Emptying m_rect makes the next Update with a non-empty rectangle see a difference and create the
// storage again. The selection is kept, so the channels need not be set anew, and the tile map
// keeps its size with every bit cleared.
void CPILayerView::Purge()
{
    if (!m_port)
        return;
    m_rect = VRect{};
    m_releasedOf = VRect{};
    (void)m_port->SetSelectedRect(VRect{}, m_selection);
    m_tileMap->Fill(false);
}

int16_t CPILayerView::ReleaseTiles()
{
    m_releasedOf = VRect{};
    if (!m_port || VRectIsEmpty(m_rect))
        return 0;
    // Storage is made afresh over the rectangle, its tiles only when written.
    (void)m_port->SetSelectedRect(VRect{}, m_selection);
    // The same rectangle leaves the grid and the map size unchanged, so clearing the bits is
    // enough. If the storage cannot be had again, Purge brings m_rect in line with the port, which
    // no longer holds any.
    if (const int16_t result = m_port->SetSelectedRect(m_rect, m_selection)) {
        Purge();
        return result;
    }
    SetRectDirty(true, nullptr);
    return 0;
}

int16_t CPILayerView::ReleaseChannel(int32_t list, int32_t position)
{
    m_releasedOf = VRect{};
    CPIChannelPort* channel = m_port && list >= 0 && list < kChannelListCount && position >= 0
                                  ? m_port->GetChannelList(list)
                                  : nullptr;
    // Channels form a linked list, so the position is reached by walking it; a position past the
    // end leaves channel null and the call answers 0.
    for (int32_t p = 0; channel && p < position; ++p)
        channel = static_cast<CPIChannelPort*>(channel->GetNext());
    if (!channel || VRectIsEmpty(m_rect))
        return 0;
    // The channel's own rectangle is saved before it is emptied, since SetRect needs it again to
    // make the fresh storage.
    const VRect rect = channel->GetRect();
    (void)channel->SetRect(VRect{});
    if (const int16_t result = channel->SetRect(rect)) {
        Purge();
        return result;
    }
    SetRectDirty(true, nullptr);
    return 0;
}

int16_t CPILayerView::ReleaseRowsAbove(int32_t bottom)
{
    if (!m_port || VRectIsEmpty(m_rect))
        return 0;
    int32_t end = m_rect.bottom;
    if (bottom < m_rect.bottom) {
        // The grid line at or above bottom.
        const int64_t step = std::max<int32_t>(m_tileSize.v, 1);
        // The double remainder keeps the offset between 0 and step - 1 for a bottom above the
        // origin too. With origin 0 and step 256, bottom 600 gives offset 88 and end 512, while
        // bottom -10 gives offset 246 and end -256. The 64-bit arithmetic keeps the subtraction
        // from overflowing.
        const int64_t offset = ((int64_t{bottom} - m_tileOrigin.v) % step + step) % step;
        end = int32_t(int64_t{bottom} - offset);
    }
    if (end <= m_rect.top)
        return 0;
    const VRect rows{m_rect.top, m_rect.left, end, m_rect.right};
    // Rows cleared before hold the fill unless a tile of theirs was made valid again since:
    // clearing starts at the first such row, or where the last clearing ended.
    int32_t from = m_rect.top;
    // Applies only while the rectangle is the one the last clearing was made for. With rows of 256
    // from 0, a last clearing down to 512 and a new end of 768, clearing starts at 512; if the row
    // at 256 has gained a valid tile since, it starts at 256.
    if (VRectEquals(m_releasedOf, m_rect) && m_releasedBottom > m_rect.top) {
        from = std::min(m_releasedBottom, end);
        int32_t columns = 0, mapRows = 0;
        MapSize(columns, mapRows);
        const int64_t step = std::max<int32_t>(m_tileSize.v, 1);
        for (int32_t r = 0; r < mapRows; ++r) {
            // Map row r is counted from the view's first grid row, so its top may lie above the
            // rectangle; the result is raised to m_rect.top below.
            const int64_t top = int64_t{m_tileOrigin.v} + (int64_t{m_firstRow} + r) * step;
            if (top >= from)
                break;
            bool valid = false;
            for (int32_t c = 0; c < columns && !valid; ++c)
                valid = m_tileMap->GetBit(r, c);
            if (valid) {
                from = int32_t(std::max<int64_t>(top, m_rect.top));
                break;
            }
        }
    }
    const VRect cleared{from, m_rect.left, end, m_rect.right};
    // Forgotten before any channel is filled and set again only after all of them succeeded, so a
    // pass that fails halfway is never remembered as cleared.
    m_releasedOf = VRect{};
    ChannelSelection held = EmptyChannelSelection();
    m_port->GetChannels(&held);
    // Sized for the largest number of channels in every list, so the collection has room for any
    // selection the port holds.
    std::vector<PIChannelPort> ports(size_t(kChannelListCount) * CPILayerPort::kMaxChannels);
    int32_t count = 0, transparencyAt = -1;
    int16_t result =
        m_port->CollectHostPorts(held, ports.data(), int32_t(ports.size()), &count, &transparencyAt);
    // The channels at once on the band threads, each with buffers of its own: the host
    // takes writes of different planes together.
    if (result == 0 && !VRectIsEmpty(cleared))
        result = RunEachOnWorkers(count, [&](int32_t i) -> int16_t {
            CNewDataController controller;
            return ports[size_t(i)] ? CPSChannelProcs::FillChannelRect(m_suite, &controller, ports[size_t(i)],
                                                                       0, cleared, nullptr)
                                    : int16_t{0};
        });
    if (result != 0) {
        Purge();
        return result;
    }
    // Marks the whole range, not just the part filled now, and sends the change message even when
    // nothing had to be filled.
    SetRectDirty(true, &rows);
    m_releasedOf = m_rect;
    m_releasedBottom = end;
    return 0;
}

// The message carries the address of this local flag, so a listener must read it during the call
// and not keep the pointer.
void CPILayerView::Broadcast(bool flag)
{
    const QuietWhile quiet(*this);
    BroadcastMessage(kViewChanged, &flag);
}

void CPILayerView::BroadcastChanged(bool flag)
{
    Broadcast(flag);
}

void CPILayerView::MapSize(int32_t& columns, int32_t& rows) const
{
    m_tileMap->GetSize(rows, columns);
}

// Both outputs are written even when the answer is false, so they may be used as map indices only
// after a true result. With a first column of 4, grid column 6 is map column 2.
bool CPILayerView::MapPlace(int32_t column, int32_t row, int32_t& mapColumn, int32_t& mapRow) const
{
    int32_t columns = 0;
    int32_t rows = 0;
    MapSize(columns, rows);
    mapColumn = column - m_firstColumn;
    mapRow = row - m_firstRow;
    return mapColumn >= 0 && mapRow >= 0 && mapColumn < columns && mapRow < rows;
}

void CPILayerView::TileRange(const VRect& rect, int32_t& firstColumn, int32_t& firstRow, int32_t& lastColumn,
                             int32_t& lastRow) const
{
    RectGetTileRange(rect, m_tileSize.h, m_tileSize.v, m_tileOrigin.h, m_tileOrigin.v, firstColumn, firstRow,
                     lastColumn, lastRow);
}

// The map stores valid tiles, hence the inverted bit. A tile outside the map changes nothing, but
// the message is still sent.
void CPILayerView::SetTileDirty(bool dirty, int32_t column, int32_t row)
{
    int32_t c = 0;
    int32_t r = 0;
    if (MapPlace(column, row, c, r))
        m_tileMap->SetBit(r, c, !dirty);
    Broadcast(dirty);
}

void CPILayerView::SetRectDirty(bool dirty, const VRect* rect)
{
    if (!rect) {
        m_tileMap->Fill(!dirty);
    } else if (!VRectIsEmpty(*rect)) {
        // An empty range to begin with; the limits are then moved to map positions and clamped.
        // For a map of 3 columns starting at grid column 4, tiles 2 to 5 become map columns 0 to
        // 1. A range wholly outside leaves the loops without a step.
        int32_t c0 = 0, r0 = 0, c1 = -1, r1 = -1;
        TileRange(*rect, c0, r0, c1, r1);
        int32_t columns = 0, rows = 0;
        MapSize(columns, rows);
        // Only the part of the range inside the map.
        const int32_t firstC = std::max(c0 - m_firstColumn, 0);
        const int32_t lastC = std::min(c1 - m_firstColumn, columns - 1);
        const int32_t firstR = std::max(r0 - m_firstRow, 0);
        const int32_t lastR = std::min(r1 - m_firstRow, rows - 1);
        if (m_tileMap->Lock()) {
            for (int32_t r = firstR; r <= lastR; ++r)
                for (int32_t c = firstC; c <= lastC; ++c)
                    m_tileMap->SetBit(r, c, !dirty);
            m_tileMap->Unlock();
        }
    }
    Broadcast(dirty);
}

bool CPILayerView::IsTileDirty(int32_t column, int32_t row) const
{
    int32_t c = 0;
    int32_t r = 0;
    return !MapPlace(column, row, c, r) || !m_tileMap->GetBit(r, c);
}

bool CPILayerView::TileSpan(const VRect* rect, int32_t& c0, int32_t& r0, int32_t& c1, int32_t& r1) const
{
    if (rect) {
        const VRect area{std::max(rect->top, m_rect.top), std::max(rect->left, m_rect.left),
                         std::min(rect->bottom, m_rect.bottom), std::min(rect->right, m_rect.right)};
        if (VRectIsEmpty(area))
            return false;
        TileRange(area, c0, r0, c1, r1);
        return true;
    }
    // For the whole map the last tile is the first plus the count less one, so a map without
    // columns or rows yields a last index below the first, which NeedsUpdate treats as nothing to
    // do.
    int32_t columns = 0, rows = 0;
    MapSize(columns, rows);
    c0 = m_firstColumn;
    r0 = m_firstRow;
    c1 = m_firstColumn + columns - 1;
    r1 = m_firstRow + rows - 1;
    return true;
}

bool CPILayerView::NeedsUpdate(const VRect* rect) const
{
    int32_t c0 = 0, r0 = 0, c1 = -1, r1 = -1;
    if (!TileSpan(rect, c0, r0, c1, r1))
        return false;
    // A tile outside the map is never valid; inside, the map is read a word of tiles at
    // a time, so that a redraw over a view whose tiles are all valid stays cheap.
    int32_t columns = 0, rows = 0;
    MapSize(columns, rows);
    const int32_t firstC = c0 - m_firstColumn, lastC = c1 - m_firstColumn;
    const int32_t firstR = r0 - m_firstRow, lastR = r1 - m_firstRow;
    if (firstC > lastC || firstR > lastR)
        return false;
    // This test must come before AllSet, which is given map positions and so may only be asked
    // about a range lying inside the map.
    if (firstC < 0 || firstR < 0 || lastC >= columns || lastR >= rows)
        return true;
    return !m_tileMap->AllSet(firstR, lastR, firstC, lastC);
}

void CPILayerView::AddChannels(const ChannelSelection& selection)
{
    m_releasedOf = VRect{};
    if (!m_port)
        return;
    (void)m_port->AddChannels(selection);
    // Keeping m_selection in step with the port lets a later Update for the widened selection find
    // it equal and leave the channels and storage alone.
    for (int32_t k = 0; k < kChannelListCount; ++k)
        m_selection.mask[k] |= selection.mask[k];
}

// The target position advances for every bit that is not removed, whether or not it is set in the
// mask. Mask 1011 with 0010 removed gives 101: bit 0 stays, bit 1 goes, the unset bit 2 moves to 1
// and bit 3 moves to 2.
uint64_t CPILayerView::CompactMask(uint64_t mask, uint64_t removed)
{
    uint64_t out = 0;
    int32_t to = 0;
    for (int32_t from = 0; from < 64; ++from) {
        if (removed & (uint64_t{1} << from))
            continue;
        if (mask & (uint64_t{1} << from))
            out |= uint64_t{1} << to;
        ++to;
    }
    return out;
}

void CPILayerView::CompactMasks(ChannelSelection& target, const ChannelSelection& removed)
{
    for (int32_t k = 0; k < kChannelListCount; ++k)
        if (removed.mask[k] != 0)
            target.mask[k] = CompactMask(target.mask[k], removed.mask[k]);
}

void CPILayerView::RemoveChannels(const ChannelSelection& selection)
{
    m_releasedOf = VRect{};
    if (!m_port)
        return;
    (void)m_port->RemoveChannels(selection);
    CompactMasks(m_selection, selection);
}

void CPILayerView::SetActive(bool active)
{
    m_active = active;
}

bool CPILayerView::IsActive() const
{
    return m_active;
}

const ChannelSelection* CPILayerView::GetSelection() const
{
    return &m_selection;
}

int32_t CPILayerView::GetMode() const
{
    return m_mode;
}

double CPILayerView::GetScale() const
{
    return m_scale;
}

VRect CPILayerView::GetRect() const
{
    return m_rect;
}

CPILayerPort* CPILayerView::GetLayerPort() const
{
    return m_port;
}

CBitMap2D* CPILayerView::GetTileMap() const
{
    return m_tileMap;
}

int32_t CPILayerView::GetDepth() const
{
    return m_depth;
}

VRect CPILayerView::GetRequestRect() const
{
    return m_requestRect;
}

void CPILayerView::SetTileSize(VPoint size)
{
    // Purging empties m_rect while the old grid still applies, so the next Update with a non-empty
    // rectangle reads the new grid from the port and sizes the map for it. A port created later
    // gets this size as well.
    Purge();
    m_tileSize = size;
    m_tileSizeFixed = true;
    if (m_port)
        m_port->SetTileSize(size);
}

void CPILayerView::GetTileOrigin(VPoint* origin) const
{
    *origin = m_tileOrigin;
}

void CPILayerView::GetTileSize(VPoint* size) const
{
    *size = m_tileSize;
}

CPILayerViewCTNR* CPILayerView::GetOwner() const
{
    return m_owner;
}

void CPILayerView::SetOwner(CPILayerViewCTNR* owner)
{
    m_owner = owner;
}

// The steps run from port to channels to rectangle, and each one resets what the next compares: a
// new port empties the selection and the rectangle, and new channels empty the rectangle. A change
// of mode therefore carries through to fresh storage and a fresh map even when the rest of the
// request is the same.
int16_t CPILayerView::Update(const VRect& requestRect, const VRect& rect, const ChannelSelection& selection,
                             int32_t mode, double scale, const ChannelSelection& reference, int32_t depth,
                             bool* changed)
{
    return tvrk::AtBoundary("CPILayerView::Update", -108, [&]() -> int16_t {
        if (changed)
            *changed = false;
        ChannelSelection working = selection;
        for (int32_t k = 0; k < kChannelListCount; ++k)
            if (working.mask[k] == InheritMask)
                working.mask[k] = reference.mask[k];
        std::memcpy(working.map, reference.map, sizeof working.map);
        m_requestRect = requestRect;

        bool rebuilt = false;
        if (mode != m_mode || depth != m_depth) {
            delete m_port;
            m_port = nullptr;
            rebuilt = true;
        }
        if (!m_port) {
            // m_mode and m_depth are stored only once the port exists. After a failed allocation
            // m_port stays null, so the next Update tries again.
            m_port = new (std::nothrow)
                CPILayerPort(m_suite, mode, nullptr, depth, m_tileSizeFixed ? m_tileSize : VPoint{0, 0});
            if (!m_port)
                return -108;
            m_mode = mode;
            m_depth = depth;
            m_rect = VRect{};
            m_selection = EmptyChannelSelection();
            rebuilt = true;
        }
        if (!SameSelection(working, m_selection)) {
            const int16_t result = m_port->SetChannels(working);
            if (result != 0)
                return result;
            m_selection = working;
            m_rect = VRect{};
            rebuilt = true;
        }
        // An empty rectangle is not passed on: the storage and m_rect stay as the steps above left
        // them, and it does not count as a change by itself.
        if (!VRectEquals(rect, m_rect) && !VRectIsEmpty(rect)) {
            const int16_t result = m_port->SetSelectedRect(rect, m_selection);
            if (result != 0)
                return result;
            m_rect = rect;
            // The grid has to be read before TileRange and the tile counts, which work from
            // m_tileOrigin and m_tileSize; without a fixed size the port's grid is what decides
            // them.
            m_port->GetTileGrid(&m_tileOrigin, &m_tileSize);
            int32_t columns = 0, rows = 0, lastColumn = 0, lastRow = 0;
            TileRange(rect, m_firstColumn, m_firstRow, lastColumn, lastRow);
            RectGetTileCounts(rect, m_tileSize.h, m_tileSize.v, m_tileOrigin.h, m_tileOrigin.v, columns,
                              rows);
            if (m_tileMap->SetSize(rows, columns) != 0)
                return -108;
            rebuilt = true;
        }
        // Any inequality, a not-a-number on either side included.
        if (!(scale == m_scale)) {
            m_scale = scale;
        } else if (!rebuilt) {
            return 0;
        }
        // Reached only when something was rebuilt or the scale changed. No message is sent from
        // here; the caller learns of the invalidation through changed.
        m_tileMap->Fill(false);
        m_releasedOf = VRect{};
        if (changed)
            *changed = true;
        return 0;
    });
}

void CPILayerView::ListenToMessage(int32_t message, void* parameter)
{
    if (message != kViewChanged)
        return;
    // A missing parameter counts as true. All tiles are invalidated whatever the flag says, and
    // SetRectDirty sends its own message with true first, so listeners hear that one and then a
    // second with the flag received.
    const bool flag = parameter ? *static_cast<const bool*>(parameter) : true;
    SetRectDirty(true, nullptr);
    Broadcast(flag);
}
