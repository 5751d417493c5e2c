/*
 * Renders rectangles of a layer chain and keeps the pixels, so that users with an equal key share
 * one rendering. A key is first acquired, then rendered, then released; rendering a key that is
 * not in the list returns -1. The first successful Render fills one planar 8-bit block owned by
 * the entry, and later calls hand out the stored record. Release only lowers the count, and Purge
 * removes unused entries once they are old enough. The records point into their entry's memory and
 * are valid only while the entry is in the list.
 */
#include "framework/extensions/CPIImageRectSharedList.h"

#include "framework/extensions/SelectionPlanes.h"
#include "libs/utilities/Boundary.h"

#include "framework/host/ports/CPILayerPort.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "libs/geometric/PixelRects.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/psapi/PSCodes.h"

#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>

namespace tvrk::extensions {

namespace {

// The largest block one rendering may hold.
constexpr uint64_t kMaxPixelBytes = uint64_t(1) << 32;

// The rectangle scaled, or false when a side leaves the 32-bit range.
bool ScaleRect(const VRect& rect, double scale, VRect& out)
{
    // The edges are scaled as doubles so that a result beyond 32 bits can be noticed before the
    // conversion. Each edge is rounded by itself, halves away from zero: 3 at scale 0.5 becomes 2.
    const double values[4] = {rect.top * scale, rect.left * scale, rect.bottom * scale, rect.right * scale};
    int32_t rounded[4];
    for (int i = 0; i < 4; ++i) {
        const double r = std::round(values[i]);
        // The test is written as a negation so that a NaN, which fails every comparison, is
        // refused too.
        if (!(r >= double(std::numeric_limits<int32_t>::min()) &&
              r <= double(std::numeric_limits<int32_t>::max())))
            return false;
        rounded[i] = int32_t(r);
    }
    out = VRect{rounded[0], rounded[1], rounded[2], rounded[3]};
    // A rectangle that shrinks to nothing counts as a failure: the edges 0 and 1 at scale 0.25
    // both become 0.
    return out.bottom > out.top && out.right > out.left;
}

// A planar 8-bit block of planes x width x height, described; false when too large.
bool Describe(std::vector<uint8_t>& block, int32_t planes, int32_t width, int32_t height,
              int32_t transparency, TImageRect& pixels, TImageMask& mask)
{
    // Width and height must be positive, as ScaleRect ensures, because a negative side would
    // become huge in the unsigned cast. One plane also has to fit 32 bits, since PlaneStep holds
    // its size.
    const uint64_t plane = uint64_t(width) * uint64_t(height);
    if (planes <= 0 || planes > kImageRectChannels || plane * uint64_t(planes) > kMaxPixelBytes ||
        plane > uint64_t(std::numeric_limits<int32_t>::max()))
        return false;
    block.assign(size_t(plane * uint64_t(planes)), 0);
    pixels = TImageRect{};
    pixels.Kind = 3;
    pixels.Bounds = VRect{0, 0, height, width};
    pixels.FirstChannel = 0;
    pixels.LastChannel = int16_t(planes - 1);
    // A sample lies at plane x PlaneStep + row x RowStep + column. With width 10 and height 4,
    // plane 2, row 1, column 3 is byte 80 + 10 + 3 = 93.
    pixels.ColumnStep = 1;
    pixels.RowStep = width;
    pixels.PlaneStep = int32_t(plane);
    for (int32_t k = 0; k < planes; ++k)
        pixels.ChannelTable[k] = int16_t(k);
    pixels.Data = block.data();
    pixels.Depth = 8;
    mask = TImageMask{};
    // The mask is no copy but points at the transparency plane inside the block. Without such a
    // plane its data stays null, which callers take as no mask.
    if (transparency >= 0 && transparency < planes) {
        mask.data = block.data() + size_t(transparency) * size_t(plane);
        mask.rowBytes = width;
        mask.colBytes = 1;
    }
    return true;
}

// Removes the chain's view whatever happens to the rendering.
struct ViewHolder
{
    CPILayerFilterCTNR& chain;
    int32_t id;
    ~ViewHolder()
    {
        if (id >= 0)
            chain.DeleteView(id);
    }
};

} // namespace

CPIImageRectShared::CPIImageRectShared(const CPIImageRectKey& key)
{
    m_record.identifier = key.identifier;
    m_record.key = key;
}

CPIImageRectShared::~CPIImageRectShared() = default;

void CPIImageRectShared::Retain(uint64_t nowMs)
{
    ++m_record.refCount;
    m_lastUseMs = nowMs;
    // The record carries only the low 32 bits of the time, which wrap after about 49 days. Purging
    // therefore goes by the full value in m_lastUseMs.
    m_record.lastUse = uint32_t(nowMs);
}

int32_t CPIImageRectShared::Release()
{
    // The count stops at 0, so one release too many does no harm to a later Retain. The time of
    // use is not touched, and the age of an entry runs from its last Retain.
    if (m_record.refCount > 0)
        --m_record.refCount;
    return m_record.refCount;
}

int16_t CPIImageRectShared::GetInfo(CPIImageRectSharedRecord& record) const
{
    record = m_record;
    return 0;
}

bool CPIImageRectShared::Matches(const CPIImageRectKey& key) const
{
    // Equality is exact, for the scale as well: keys at 0.5 and 0.51 get separate renderings. The
    // name is compared over at most its array size and need not be terminated.
    const CPIImageRectKey& own = m_record.key;
    return own.identifier == key.identifier && own.bounds.top == key.bounds.top &&
           own.bounds.left == key.bounds.left && own.bounds.bottom == key.bounds.bottom &&
           own.bounds.right == key.bounds.right && own.request.mode == key.request.mode &&
           std::memcmp(own.request.mask, key.request.mask, sizeof own.request.mask) == 0 &&
           std::memcmp(own.request.map, key.request.map, sizeof own.request.map) == 0 &&
           own.mode == key.mode && own.scale == key.scale &&
           std::strncmp(own.name, key.name, sizeof own.name) == 0;
}

int16_t CPIImageRectShared::Render(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                   CPILayerFilterCTNR& chain, CPIImageRectSharedRecord& record)
{
    // Once there are pixels the chain is not consulted again. A failed rendering stores nothing,
    // so the next call tries afresh.
    if (HasPixels()) {
        record = m_record;
        return 0;
    }
    try {
        const CPIImageRectKey& key = m_record.key;
        // The chain is never asked to enlarge. At scale 2 it works at 1.0 and the finished block
        // is enlarged afterwards; at 0.5 it works at 0.5 directly.
        const double passScale = key.scale <= 1.0 ? key.scale : 1.0;
        VRect rect{};
        if (!(key.scale > 0.0) || !ScaleRect(key.bounds, passScale, rect))
            return psapi::kPSMemFullErr;
        // Declared before the first step that can fail, so the view is deleted on each return
        // below and on an exception.
        ViewHolder view{chain, chain.AddView(nullptr, -2)};
        if (view.id < 0)
            return psapi::kPSMemFullErr;
        bool changed = false, computed = false;
        // The pixels have to be pulled into the view before it is processed, and both calls name
        // the same view and rectangle.
        if (const int16_t status =
                chain.PullPixels(rect, rect, key.request, key.mode, passScale, nullptr, 8, &changed, view.id))
            return status;
        if (const int16_t status =
                chain.ProcessViewRect(nullptr, rect, nullptr, &computed, nullptr, nullptr, view.id))
            return status;
        CPILayerPort* port = chain.GetViewPort(view.id);
        if (port == nullptr)
            return psapi::kPSMemFullErr;
        // The planes are the channels the chain's port holds of the request.
        ChannelSelection selection{};
        port->GetChannels(&selection);
        // Only channels that are both requested and held by the port remain. If no plane is left,
        // Describe refuses the block.
        for (int32_t k = 0; k < kChannelListCount; ++k)
            selection.mask[k] &= key.request.mask[k];
        selection.mode = -1;
        const int32_t planes = SelectedPlaneCount(selection);
        const int32_t transparency = SelectedTransparencyPlane(selection);
        const int32_t width = rect.right - rect.left, height = rect.bottom - rect.top;

        std::vector<uint8_t> block;
        TImageRect pixels{};
        TImageMask mask{};
        if (!Describe(block, planes, width, height, transparency, pixels, mask))
            return psapi::kPSMemFullErr;
        if (mask.data != nullptr)
            pixels.Mask = &mask;
        if (const int16_t status =
                CPSLayerProcs::ReadPortPixelsTiled(suite, controller, *port, selection, pixels, rect, 0, 0))
            return status;

        if (key.scale > 1.0) {
            VRect large{};
            // The enlarged size is taken from a rectangle at the origin, so it does not depend on
            // the position. A side from 1 to 4 at 1.5 is 4.5, rounded to 5, whereas scaling its
            // edges would give 2 and 6, a side of 4.
            if (!ScaleRect(
                    VRect{0, 0, key.bounds.bottom - key.bounds.top, key.bounds.right - key.bounds.left},
                    key.scale, large))
                return psapi::kPSMemFullErr;
            std::vector<uint8_t> enlarged;
            TImageRect big{};
            TImageMask bigMask{};
            if (!Describe(enlarged, planes, large.right, large.bottom, transparency, big, bigMask))
                return psapi::kPSMemFullErr;
            pixels.Mask = nullptr;
            if (const int16_t status = CopyPixelRect(pixels, big, pixels.Bounds, big.Bounds))
                return status;
            // Swapping vectors leaves their elements where they are, so the pointers in big and
            // bigMask remain good for what is now the block.
            block.swap(enlarged);
            pixels = big;
            mask = bigMask;
        }
        // The entry is changed only after the steps that can fail have succeeded.
        m_pixels.swap(block);
        m_record.pixels = pixels;
        m_record.pixels.Data = m_pixels.data();
        m_record.mask = mask;
        if (mask.data != nullptr)
            m_record.mask.data = m_pixels.data() + size_t(transparency) * size_t(pixels.PlaneStep);
        // The pointer has to lead to the entry's own mask, because the local one ends with this
        // call. The record copied out below shares that pointer and the pixel data.
        m_record.pixels.Mask = mask.data != nullptr ? &m_record.mask : nullptr;
        m_record.transparencyPlane = transparency;
        record = m_record;
        return 0;
    } catch (...) {
        // Exceptions, such as a failed allocation of the block, end here and reach the caller as
        // an error code.
        tvrk::TellCurrentFailure("CPIImageRectShared::Render");
        return psapi::kPSMemFullErr;
    }
}

// ---- the list ----

CPIImageRectSharedList::CPIImageRectSharedList(const PSChannelPortsSuite3* suite,
                                               CNewDataController* controller)
    : m_suite(suite), m_controller(controller)
{
}

CPIImageRectSharedList::~CPIImageRectSharedList() = default;

void CPIImageRectSharedList::SetClockForTesting(std::function<uint64_t()> clock)
{
    m_clock = std::move(clock);
}

uint64_t CPIImageRectSharedList::Now() const
{
    if (m_clock)
        return m_clock();
    // The steady clock never runs backwards, so a change of the system time cannot age the
    // entries. Only differences between its values have a meaning.
    return uint64_t(std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

CPIImageRectShared* CPIImageRectSharedList::Find(const CPIImageRectKey& key) const
{
    // The pointer returned is borrowed. It survives growth of the list, since the entries are held
    // by pointer, but not a Purge that removes its entry.
    for (const auto& entry : m_entries)
        if (entry->Matches(key))
            return entry.get();
    return nullptr;
}

int16_t CPIImageRectSharedList::Acquire(const CPIImageRectKey& key)
{
    CPIImageRectShared* entry = Find(key);
    if (entry == nullptr) {
        try {
            // A new entry starts without pixels; they are made by the first Render. If the
            // insertion throws, the list is as before and nothing is retained.
            m_entries.push_back(std::make_unique<CPIImageRectShared>(key));
            entry = m_entries.back().get();
        } catch (...) {
            tvrk::TellCurrentFailure("CPIImageRectSharedList::Acquire");
            return psapi::kPSMemFullErr;
        }
    }
    entry->Retain(Now());
    return 0;
}

int16_t CPIImageRectSharedList::Render(const CPIImageRectKey& key, CPILayerFilterCTNR& chain,
                                       CPIImageRectSharedRecord& record)
{
    CPIImageRectShared* entry = Find(key);
    if (entry == nullptr)
        return -1;
    return entry->Render(m_suite, m_controller, chain, record);
}

int16_t CPIImageRectSharedList::Release(const CPIImageRectKey& key)
{
    // An unknown key is no error. The purge follows the release, so an entry acquired long ago can
    // disappear within this very call.
    if (CPIImageRectShared* entry = Find(key))
        entry->Release();
    Purge();
    return 0;
}

void CPIImageRectSharedList::Purge()
{
    const uint64_t now = Now();
    std::erase_if(m_entries, [now](const std::unique_ptr<CPIImageRectShared>& entry) {
        // The times are compared before they are subtracted, as an unsigned difference would wrap
        // to a huge age if the clock stood behind the last use. An entry exactly kPurgeAfterMs old
        // is kept, and one still in use is kept at any age.
        return entry->Count() == 0 && now > entry->LastUseMs() && now - entry->LastUseMs() > kPurgeAfterMs;
    });
}

} // namespace tvrk::extensions
