/*
 * Writes one channel's source region repeatedly over a destination area, by copying, taking the
 * maximum or blending. The constructor prepares the repeater and a scratch port; Channel then
 * handles one channel a call: it caches the source in the scratch port unless it can be read in
 * place, fills the area if asked, and walks the placements, writing each piece. A plain copy that
 * lands the whole tile once skips the walk and runs in bands on worker threads. The scratch port
 * is reused by the next call, so channels go one after another, and a mask must be set or built
 * before a masked blend can use it.
 */
#include "plugins/pixlane/RepeatChannelTransfer.h"

#include "framework/colorfilters/CFillColorIF.h"
#include "framework/colorfilters/CTransparentColorIF.h"
#include "framework/filters/CMaxIC.h"
#include "framework/filters/ImageRecords.h"
#include "framework/filters/StripRunners.h"
#include "libs/geometric/CRepeaterIterator.h"
#include "libs/utilities/NException.h"
#include "platform/psapi/PSCodes.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

constexpr int16_t kCancelled = psapi::kPSUserCanceledErr;

} // namespace

// Keeps references to both suites, so they must outlive the object. A throw here means the
// destructor does not run, which is why the port is the last thing made.
RepeatChannelTransfer::RepeatChannelTransfer(const PSChannelPortsSuite3& ports, const PSUIHooksSuite1& hooks,
                                             const VRapport& record, int16_t gapV, int16_t gapH,
                                             int32_t walkOrder, const VRect& from, const VRect& to,
                                             VPoint offset, int32_t depth)
    : m_ports(ports), m_hooks(hooks), m_repeater(record, gapV, gapH), m_from(from), m_to(to),
      m_offset(offset), m_wrapV(record.originV), m_wrapH(record.originH), m_depth(depth)
{
    if (walkOrder >= 0)
        m_repeater.SetWalkOrder(walkOrder);
    // The repeater's origin carries the offset, while the record's own origins stay in m_wrapV and
    // m_wrapH and are applied by Cache as a roll of the tile.
    m_repeater.SetOriginH(offset.h);
    m_repeater.SetOriginV(offset.v);
    // Made at the document's depth, so that caching a tile keeps every bit of it.
    if (const SPErr err = m_ports.New(&m_scratch, &m_from, depth, 1); err != 0 || !m_scratch)
        throw NException("no scratch port for the repeat's source",
                         err != 0 ? int32_t(err) : psapi::kPSMemFullErr);
}

// Disposes only the ports made here. m_mask is left alone, because it may be a caller's port given
// to SetMask.
RepeatChannelTransfer::~RepeatChannelTransfer()
{
    if (m_scratch)
        m_ports.Dispose(&m_scratch);
    if (m_maskScratch)
        m_ports.Dispose(&m_maskScratch);
}

// Clears the mask, then runs each channel through a filter keyed on its own fill value, all into
// the same port, so that the channels' results add up. After an error the mask is incomplete,
// though m_mask already points at it.
int16_t RepeatChannelTransfer::BuildColorMask(const PIChannelPort* channels, const uint8_t* fills,
                                              int32_t count)
{
    // At the document's depth: a mask is composed with channels of its own depth.
    if (const SPErr err = m_ports.New(&m_maskScratch, &m_from, m_depth, 1); err != 0 || !m_maskScratch)
        throw NException("no scratch port for the colour mask",
                         err != 0 ? int32_t(err) : psapi::kPSMemFullErr);
    m_mask = m_maskScratch;
    CFillColorIF clear;
    if (const int16_t err =
            CPSChannelProcs::FilterChannelRect(&m_ports, &m_controller, m_maskScratch, m_maskScratch, m_from,
                                               m_from.left, m_from.top, clear, nullptr))
        return err;
    for (int32_t i = 0; i < count; ++i) {
        CTransparentColorIF key;
        // Only the first parameter byte is set, with the fill value as given; no conversion to 16
        // bits happens here.
        static_cast<uint8_t*>(key.GetParameters())[0] = fills[i];
        if (const int16_t err =
                CPSChannelProcs::FilterChannelRect(&m_ports, &m_controller, channels[i], m_maskScratch,
                                                   m_from, m_from.left, m_from.top, key, nullptr))
            return err;
    }
    return 0;
}

int16_t RepeatChannelTransfer::Fill(PIChannelPort destination, uint8_t value, const VRect& area)
{
    if (m_depth != 16)
        return CPSChannelProcs::FillChannelRect(&m_ports, &m_controller, destination, value, area, nullptr);
    // A 16-bit channel takes the value on the host's scale, as its pixels and the
    // colour mask's keys are.
    CFillColorIF fill;
    // The 16-bit scale ends at 32768, one more than int16_t holds; the cast keeps the bits,
    // 0x8000, and the copy below hands them over unchanged.
    const auto sample = static_cast<int16_t>(Sample8To16(value));
    std::memcpy(fill.GetParameters(), &sample, sizeof sample);
    return CPSChannelProcs::FilterChannelRect(&m_ports, &m_controller, destination, destination, area,
                                              area.left, area.top, fill, nullptr);
}

// Cuts each axis on its own into one or two spans and pairs them, row spans outermost. With a tile
// 10 long, the range 0 to 10 shifted by 3 reads 3 to 10 at place 0, then 0 to 3 at place 7.
int32_t RepeatChannelTransfer::RollPieces(const VRect& rect, int32_t shiftV, int32_t shiftH, int32_t th,
                                          int32_t tw, Piece pieces[4])
{
    if (th <= 0 || tw <= 0 || rect.bottom <= rect.top || rect.right <= rect.left)
        return 0;
    // The % operator keeps the sign of its left side, so a shift of -3 on a size of 10 would give
    // -3; adding the size brings it to 7. The 64-bit sum keeps a + shift from overflowing.
    const auto mod = [](int64_t a, int64_t b) { return int32_t(((a % b) + b) % b); };
    // Along one axis: the rectangle [a, b) moved by shift, cut where it passes the tile's end.
    struct Span
    {
        int32_t from, to, place;
    };
    const auto spans = [&](int32_t a, int32_t b, int32_t shift, int32_t size, Span out[2]) {
        const int32_t start = mod(int64_t(a) + shift, size);
        // A rectangle longer than the tile is cut to one tile length, so one wrap at most can
        // occur on an axis.
        const int32_t length = std::min(b - a, size);
        const int32_t first = std::min(length, size - start);
        out[0] = Span{start, start + first, 0};
        out[1] = Span{0, length - first, first};
        return length - first > 0 ? 2 : 1;
    };
    Span rows[2], columns[2];
    const int32_t nr = spans(rect.top, rect.bottom, shiftV, th, rows);
    const int32_t nc = spans(rect.left, rect.right, shiftH, tw, columns);
    int32_t n = 0;
    for (int32_t r = 0; r < nr; ++r)
        for (int32_t c = 0; c < nc; ++c)
            pieces[n++] = Piece{VRect{rows[r].from, columns[c].from, rows[r].to, columns[c].to},
                                VPoint{rows[r].place, columns[c].place}};
    return n;
}

// Fills the scratch port at the same coordinates as the source, so later reads can use
// m_from-based rectangles on either. An error leaves it partly written.
int16_t RepeatChannelTransfer::Cache(PIChannelPort source)
{
    if (m_wrapV == 0 && m_wrapH == 0)
        return CPSChannelProcs::CopyChannelRect(&m_ports, &m_controller, source, m_scratch, m_from,
                                                m_from.left, m_from.top, nullptr);
    // The tile's content rolled by the wrap offsets: scratch position p shows the
    // source at p + wrap, modulo the tile.
    const int32_t h = m_from.bottom - m_from.top;
    const int32_t w = m_from.right - m_from.left;
    Piece pieces[4];
    // The whole tile is rolled, giving up to four copies. For a tile 100 high and a vertical wrap
    // of 30, source rows 30 to 100 land at 0 and rows 0 to 30 land at 70.
    const int32_t n = RollPieces(VRect{0, 0, h, w}, m_wrapV, m_wrapH, h, w, pieces);
    for (int32_t i = 0; i < n; ++i) {
        const VRect part{m_from.top + pieces[i].source.top, m_from.left + pieces[i].source.left,
                         m_from.top + pieces[i].source.bottom, m_from.left + pieces[i].source.right};
        if (const int16_t err = CPSChannelProcs::CopyChannelRect(&m_ports, &m_controller, source, m_scratch,
                                                                 part, m_from.left + pieces[i].place.h,
                                                                 m_from.top + pieces[i].place.v, nullptr))
            return err;
    }
    return 0;
}

// Asks the iterator for a first placement and then a second; a second one, or a first that shows
// only part of the tile, sends the copy through the ordinary walk. m_single is set only when the
// answer is true.
bool RepeatChannelTransfer::SinglePlacement()
{
    if (m_wrapV != 0 || m_wrapH != 0)
        return false;
    CRepeaterIterator walk(m_repeater);
    VRect tilePart{};
    VRect placed{};
    if (!walk.Begin(m_to, tilePart, placed, 1.0))
        return false;
    // Saved before Next, which is given the same two variables to write into.
    const VRect first = tilePart, at = placed;
    if (walk.Next(tilePart, placed))
        return false;
    // The whole tile, once.
    if (first.top != 0 || first.left != 0 || first.bottom != m_from.bottom - m_from.top ||
        first.right != m_from.right - m_from.left)
        return false;
    m_single = at;
    return true;
}

int16_t RepeatChannelTransfer::CopyOnce(PIChannelPort source, PIChannelPort destination, bool fill,
                                        uint8_t value)
{
    // Straight from the source when a copy through the scratch port would keep every
    // bit: both channels at the document's depth.
    int32_t sourceDepth = 0, destinationDepth = 0;
    // A depth that cannot be read counts as a different one and goes through the cache.
    // SinglePlacement has ruled out wrapping, so the scratch port holds the tile at the source's
    // own coordinates and can stand in for it.
    if (m_ports.GetDepth(source, &sourceDepth) != 0 ||
        m_ports.GetDepth(destination, &destinationDepth) != 0 || sourceDepth != m_depth ||
        destinationDepth != m_depth) {
        if (const int16_t err = Cache(source))
            return err;
        source = m_scratch;
    }
    const int32_t h = m_offset.h + m_single.left - m_to.left;
    const int32_t v = m_offset.v + m_single.top - m_to.top;
    const int32_t areaV = m_to.bottom - m_to.top;
    const int32_t areaH = m_to.right - m_to.left;
    // The fill shows only where the tile does not land.
    const bool covered = v <= 0 && h <= 0 && v + (m_from.bottom - m_from.top) >= areaV &&
                         h + (m_from.right - m_from.left) >= areaH;
    // The fill has to come before the copy, since it covers the whole area and would wipe out the
    // tile. With v = -4, a tile 512 high reaches row 508 and covers an area 500 high, so that axis
    // needs no fill.
    if (fill && !covered)
        if (const int16_t err = Fill(destination, value, VRect{0, 0, areaV, areaH}))
            return err;
    if (const int16_t err = CopyInBands(source, destination, h, v))
        return err;
    // Tested once, after the copy is done, so a cancel here does not undo written pixels.
    return m_hooks.TestAbort() ? kCancelled : int16_t{0};
}

int16_t RepeatChannelTransfer::CopyInBands(PIChannelPort source, PIChannelPort destination, int32_t h,
                                           int32_t v)
{
    // One band a row of the destination's tiles, so that no two bands write into one
    // tile of its storage; the host's ports take their reads and writes at once.
    VPoint origin{}, size{};
    const int32_t rows = m_from.bottom - m_from.top;
    // Without a usable grid, or when the tile is no higher than one grid row, a single copy does
    // the work.
    if (m_ports.GetTilingGrid(destination, 0, &origin, &size) != 0 || size.v <= 0 || rows <= size.v)
        return CPSChannelProcs::CopyChannelRect(&m_ports, &m_controller, source, destination, m_from, h, v,
                                                nullptr);
    std::vector<int32_t> cuts{0};
    // Rounds down for negative values too. With v = -10 and rows of 256 from origin 0 it gives -1,
    // so the first cut falls on destination row 0; plain division would give 0 and miss that
    // border.
    const auto floorDiv = [](int64_t a, int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
    // Starts at the first border strictly below v, so no band is empty. For v = 100, 600 rows and
    // grid rows of 256 from 0, the borders 256 and 512 give cuts 0, 156, 412 and 600.
    for (int64_t at = (floorDiv(int64_t(v) - origin.v, size.v) + 1) * size.v + origin.v;
         at < int64_t(v) + rows; at += size.v)
        cuts.push_back(static_cast<int32_t>(at - v));
    cuts.push_back(rows);
    return RunEachOnWorkers(static_cast<int32_t>(cuts.size()) - 1, [&](int32_t i) -> int16_t {
        const int32_t top = cuts[size_t(i)], bottom = cuts[size_t(i) + 1];
        // Each band has its own controller, so the threads do not share m_controller.
        CNewDataController controller;
        return CPSChannelProcs::CopyChannelRect(
            &m_ports, &controller, source, destination,
            VRect{m_from.top + top, m_from.left, m_from.top + bottom, m_from.right}, h, v + top, nullptr);
    });
}

int16_t RepeatChannelTransfer::Channel(PIChannelPort source, PIChannelPort destination, Kind kind, bool fill,
                                       uint8_t value, CImageComposition* composition)
{
    // Refused before anything is cached or written, as the blend cases below dereference
    // composition.
    if ((kind == Kind::Blend || kind == Kind::MaskedBlend) && !composition)
        return psapi::kPSParamErr;
    if (kind == Kind::MaskedBlend && !m_mask)
        kind = Kind::Blend;
    // Only a plain copy can take the short way: the other kinds combine each piece with what the
    // destination holds.
    if (kind == Kind::Copy && m_sourcesApart && SinglePlacement())
        return CopyOnce(source, destination, fill, value);
    // The pieces are read from the cache, or from a source apart from the destination
    // itself where the cache would hold the same samples at the same places: a whole
    // channel less held and copied.
    PIChannelPort pieces = m_scratch;
    int32_t sourceDepth = 0;
    if (m_sourcesApart && m_wrapV == 0 && m_wrapH == 0 && m_ports.GetDepth(source, &sourceDepth) == 0 &&
        sourceDepth == m_depth)
        pieces = source;
    else if (const int16_t err = Cache(source))
        return err;
    // Comes after Cache on purpose: a source that shares the destination's storage would otherwise
    // be filled over before it was read. For Max and the blends the filled value is also what the
    // first pieces combine with.
    if (fill) {
        const VRect area{0, 0, m_to.bottom - m_to.top, m_to.right - m_to.left};
        if (const int16_t err = Fill(destination, value, area))
            return err;
    }
    CMaxIC max;
    CRepeaterIterator walk(m_repeater);
    VRect tilePart{};
    VRect placed{};
    for (bool more = walk.Begin(m_to, tilePart, placed, 1.0); more; more = walk.Next(tilePart, placed)) {
        // The tile part in the scratch port's coordinates, which are the document's.
        const VRect part{m_from.top + tilePart.top, m_from.left + tilePart.left, m_from.top + tilePart.bottom,
                         m_from.left + tilePart.right};
        // Turns a placement in the repeat area's coordinates into the destination's, which start
        // at 0. With an offset of 10, a piece placed at 712 in an area starting at 200 goes to
        // 522.
        const int32_t h = m_offset.h + placed.left - m_to.left;
        const int32_t v = m_offset.v + placed.top - m_to.top;
        // Compositions take the destination as the lower source, at the place.
        const VRect place{v, h, v + (part.bottom - part.top), h + (part.right - part.left)};
        int16_t err = 0;
        switch (kind) {
        case Kind::Copy:
            err = CPSChannelProcs::CopyChannelRect(&m_ports, &m_controller, pieces, destination, part, h, v,
                                                   nullptr);
            break;
        case Kind::Max:
            // The rectangle belongs to the first source. Here that is the piece, so part is
            // passed; the blends put the destination first and so pass place, with the piece's
            // corner after it.
            err = CPSChannelProcs::ComposeChannelRects(&m_ports, &m_controller, pieces, destination,
                                                       destination, part, h, v, h, v, max, nullptr);
            break;
        case Kind::Blend:
            err = CPSChannelProcs::ComposeChannelRects(&m_ports, &m_controller, destination, pieces,
                                                       destination, place, part.left, part.top, h, v,
                                                       *composition, nullptr);
            break;
        case Kind::MaskedBlend:
            err = CPSChannelProcs::ComposeChannelRectsMasked(&m_ports, &m_controller, destination, nullptr,
                                                             pieces, m_mask, destination, place, part.left,
                                                             part.top, h, v, *composition, nullptr);
            break;
        }
        // A host error is returned ahead of a cancel. Either way the pieces already written stay
        // in the destination.
        if (err != 0)
            return err;
        if (m_hooks.TestAbort())
            return kCancelled;
    }
    return 0;
}
