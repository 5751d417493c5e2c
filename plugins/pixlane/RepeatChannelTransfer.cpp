#include "plugins/pixlane/RepeatChannelTransfer.h"

#include "framework/filters/CMaxIC.h"
#include "libs/geometric/CRepeaterIterator.h"
#include "libs/utilities/NException.h"
#include "platform/psapi/PSCodes.h"

namespace {

constexpr int16_t kCancelled = psapi::kPSUserCanceledErr;

} // namespace

RepeatChannelTransfer::RepeatChannelTransfer(const PSChannelPortsSuite3& ports, const PSUIHooksSuite1& hooks,
                                             const VRapport& record, int16_t gapV, int16_t gapH,
                                             int32_t walkOrder, const VRect& from, const VRect& to,
                                             VPoint offset, int32_t depth)
    : m_ports(ports), m_hooks(hooks), m_repeater(record, gapV, gapH), m_from(from), m_to(to),
      m_offset(offset), m_wrapV(record.originV), m_wrapH(record.originH)
{
    if (walkOrder >= 0)
        m_repeater.SetWalkOrder(walkOrder);
    m_repeater.SetOriginH(offset.h);
    m_repeater.SetOriginV(offset.v);
    // Made at the document's depth, so that caching a tile keeps every bit of it.
    if (const SPErr err = m_ports.New(&m_scratch, &m_from, depth, 1); err != 0 || !m_scratch)
        throw NException("no scratch port for the repeat's source",
                         err != 0 ? int32_t(err) : psapi::kPSMemFullErr);
}

RepeatChannelTransfer::~RepeatChannelTransfer()
{
    if (m_scratch)
        m_ports.Dispose(&m_scratch);
}

int16_t RepeatChannelTransfer::Cache(PIChannelPort source)
{
    if (m_wrapV == 0 && m_wrapH == 0)
        return CPSChannelProcs::CopyChannelRect(&m_ports, &m_controller, source, m_scratch, m_from,
                                                m_from.left, m_from.top, nullptr);
    // The tile's content rolled by the wrap offsets: scratch position p shows the
    // source at p + wrap, both taken modulo the tile, so the tile is cut at most once
    // across and once down into four pieces.
    const int32_t h = m_from.bottom - m_from.top;
    const int32_t w = m_from.right - m_from.left;
    if (h <= 0 || w <= 0)
        return 0;
    const int32_t wrapV = ((m_wrapV % h) + h) % h;
    const int32_t wrapH = ((m_wrapH % w) + w) % w;
    const int32_t rows[2][3] = {{wrapV, h, 0}, {0, wrapV, h - wrapV}}; // source from, to, place
    const int32_t columns[2][3] = {{wrapH, w, 0}, {0, wrapH, w - wrapH}};
    for (const auto& r : rows)
        for (const auto& c : columns) {
            if (r[0] >= r[1] || c[0] >= c[1])
                continue;
            const VRect part{m_from.top + r[0], m_from.left + c[0], m_from.top + r[1], m_from.left + c[1]};
            if (const int16_t err =
                    CPSChannelProcs::CopyChannelRect(&m_ports, &m_controller, source, m_scratch, part,
                                                     m_from.left + c[2], m_from.top + r[2], nullptr))
                return err;
        }
    return 0;
}

int16_t RepeatChannelTransfer::Channel(PIChannelPort source, PIChannelPort destination, Kind kind, bool fill,
                                       uint8_t value)
{
    if (const int16_t err = Cache(source))
        return err;
    if (fill) {
        const VRect area{0, 0, m_to.bottom - m_to.top, m_to.right - m_to.left};
        if (const int16_t err =
                CPSChannelProcs::FillChannelRect(&m_ports, &m_controller, destination, value, area, nullptr))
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
        const int32_t h = m_offset.h + placed.left - m_to.left;
        const int32_t v = m_offset.v + placed.top - m_to.top;
        const int16_t err =
            kind == Kind::Copy
                ? CPSChannelProcs::CopyChannelRect(&m_ports, &m_controller, m_scratch, destination, part, h,
                                                   v, nullptr)
                : CPSChannelProcs::ComposeChannelRects(&m_ports, &m_controller, m_scratch, destination,
                                                       destination, part, h, v, h, v, max, nullptr);
        if (err != 0)
            return err;
        if (m_hooks.TestAbort())
            return kCancelled;
    }
    return 0;
}
