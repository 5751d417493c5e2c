#include "platform/host/suites/ChannelPorts.h"

#include "platform/host/suites/HostSuites.h"
#include "platform/host/suites/SuiteGuard.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

struct PIChannelPortRec
{
    tvrk::host::ChannelPorts::Plane plane = tvrk::host::ChannelPorts::Plane::DocumentChannel;
    bool scratch = false;
    bool global = false;
    bool writable = false;
    int32_t documentId = 0;
    int32_t layerId = 0;
    int32_t index = 0;
    // Scratch storage and its place.
    tvrk::host::TiledPlane storage;
    int callDepth = 0; // the plug-in call that made the port
    VRect bounds{};
    // Corner of the storage: the port's corner, or the grid line before it under a
    // test grid.
    VPoint planeOrigin{};
    // The grid GetTilingGrid answers under a test grid; size 0 without one.
    VPoint gridSize{};
    int32_t depth = 8;
};

namespace tvrk::host {

namespace {

int g_callDepth = 0;

// Several threads may call the suite at once (the reader helper copies channels in
// parallel): the test controls' faults and each call's look-up of a document plane
// (which may recompose a stale document or grow a layer) run one at a time; the samples
// are then copied unlocked, each call on the plane it resolved. A scratch port's plane is
// its own and needs no look-up. Recursive, as growing a layer looks its plane up.
std::recursive_mutex& PortsLock()
{
    static std::recursive_mutex lock;
    return lock;
}

// Copies of samples hold this shared; whatever re-makes a plane another thread may be
// copying (a stale composite made again, a layer grown, a plane's first tile slots, a new
// selection) holds it alone, so no copy runs on a plane while it is being replaced. Taken
// before PortsLock. One that waits to hold it alone goes first: copies arriving after it
// wait until it is done, so a stream of copies on many threads cannot keep it out.
class SamplesLock
{
public:
    static SamplesLock& Instance()
    {
        static SamplesLock lock;
        return lock;
    }
    void lock_shared()
    {
        for (int32_t waiting = m_waiting.load(); waiting > 0; waiting = m_waiting.load())
            m_waiting.wait(waiting);
        m_lock.lock_shared();
    }
    void unlock_shared() { m_lock.unlock_shared(); }
    void lock()
    {
        m_waiting.fetch_add(1);
        m_lock.lock();
    }
    void unlock()
    {
        m_lock.unlock();
        m_waiting.fetch_sub(1);
        m_waiting.notify_all();
    }

private:
    std::atomic<int32_t> m_waiting{0};
    std::shared_mutex m_lock;
};

// ---- test controls --------------------------------------------------------------------------

// The functions that count their calls, in the order of CallCount's names.
constexpr const char* kCounted[] = {"New",
                                    "Dispose",
                                    "GetDepth",
                                    "GetTilingGrid",
                                    "CanWrite",
                                    "ReadPixelsFromLevel",
                                    "WritePixelsToBaseLevel",
                                    "ReadScaledPixels",
                                    "CopyPixels"};
constexpr size_t kCountedFunctions = std::size(kCounted);

struct TestControls
{
    bool gridSet = false;
    VPoint gridOrigin{};
    VPoint gridSize{};
    // Counted without a lock, as every read and write counts.
    std::array<std::atomic<int>, kCountedFunctions> counts{};
    // Set while a fault is armed: only then does a call look for one, under the lock.
    std::atomic<bool> armed{false};
    std::map<std::pair<std::string, int>, SPErr> faults;
    // Faults by rectangle: (function, top, left, bottom, right) -> (call k there, code),
    // with the calls counted there so far.
    struct AtRect
    {
        int call = 0;
        SPErr code = psapi::kNoErr;
        int seen = 0;
    };
    std::map<std::pair<std::string, std::array<int32_t, 4>>, std::vector<AtRect>> faultsAt;
};

TestControls& Controls()
{
    static TestControls controls;
    return controls;
}

size_t CountedIndex(const std::string& function)
{
    for (size_t i = 0; i < kCountedFunctions; ++i)
        if (function == kCounted[i])
            return i;
    return kCountedFunctions;
}

// Counts the call; answers the armed fault's code for this call (by its number, or by
// its number among the calls at its rectangle), or 0.
SPErr Enter(const char* function, const VRect* rect = nullptr)
{
    TestControls& c = Controls();
    const size_t index = CountedIndex(function);
    const int k = index < kCountedFunctions ? ++c.counts[index] : 0;
    if (!c.armed.load())
        return psapi::kNoErr;
    const std::lock_guard<std::recursive_mutex> locked(PortsLock());
    const auto it = c.faults.find({function, k});
    if (it != c.faults.end())
        return it->second;
    if (!rect || c.faultsAt.empty())
        return psapi::kNoErr;
    const auto at = c.faultsAt.find({function, {rect->top, rect->left, rect->bottom, rect->right}});
    if (at == c.faultsAt.end())
        return psapi::kNoErr;
    SPErr code = psapi::kNoErr;
    for (TestControls::AtRect& fault : at->second)
        if (++fault.seen == fault.call)
            code = fault.code;
    return code;
}

// The grid line at or before value on a grid of step through origin.
int32_t GridLine(int32_t value, int32_t origin, int32_t step)
{
    const int64_t offset = int64_t(value) - origin;
    int64_t cells = offset / step;
    if (offset % step != 0 && offset < 0)
        --cells;
    return int32_t(origin + cells * step);
}

// Every port handed out and not yet disposed of, by its handle: whether a handle is a
// port is one look-up, which the calls on band threads make at once (the lock taken
// shared); ports are made and disposed of with it held alone.
struct PortRegistry
{
    std::shared_mutex lock;
    std::unordered_map<const PIChannelPortRec*, std::unique_ptr<PIChannelPortRec>> ports;
};

PortRegistry& Ports()
{
    static PortRegistry registry;
    return registry;
}

PIChannelPort Register(std::unique_ptr<PIChannelPortRec> port)
{
    PIChannelPort handle = port.get();
    PortRegistry& registry = Ports();
    const std::unique_lock<std::shared_mutex> alone(registry.lock);
    registry.ports.emplace(handle, std::move(port));
    return handle;
}

// Disposes of the ports for which gone answers true.
template <class Gone> void DisposeWhere(const Gone& gone)
{
    PortRegistry& registry = Ports();
    const std::unique_lock<std::shared_mutex> alone(registry.lock);
    std::erase_if(registry.ports, [&](const auto& entry) { return gone(*entry.second); });
}

int32_t DepthOf(int bytes)
{
    return bytes == 2 ? 16 : bytes == 4 ? 32 : 8;
}

// The plane of a port and where it lies in the document, found afresh at each call.
struct Resolved
{
    const TiledPlane* read = nullptr;
    VRect bounds{};
    // What a read may cover: a layer's planes are read over the whole document too, and
    // outside the layer they hold its never-painted value, so that a read of the
    // document's area delivers every pixel it asks for.
    VRect readable{};
    uint32_t empty = 0;
    VPoint planeOrigin{}; // document position of the plane's first sample
    int32_t depth = 8;
};

VRect Union(const VRect& a, const VRect& b)
{
    return VRect{std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
                 std::max(a.right, b.right)};
}

// The plane re-made over the larger area, the old samples at their place and the rest
// of it the value the area outside held.
TiledPlane Regrown(const TiledPlane& old, const PixelRect& from, const PixelRect& to, uint32_t outside)
{
    TiledPlane grown(to.Width(), to.Height(), old.BytesPerSample(), outside);
    std::vector<uint8_t> row(size_t(from.Width()) * size_t(old.BytesPerSample()));
    for (int32_t y = 0; y < from.Height() && !old.IsEmpty(); ++y) {
        old.ReadRow(y, 0, from.Width(), row.data());
        grown.WriteRow(y + from.top - to.top, from.left - to.left, from.Width(), row.data());
    }
    return grown;
}

// A write to a layer's pixels or mask outside what the layer covers grows the layer (or
// its mask) to take it in, as far as the document reaches: painting beyond a layer's
// edges enlarges it instead of being refused. Answers whether the layer must grow; only
// with apply (and the samples lock held alone, as its planes are replaced) does it grow.
bool GrowLayerForWrite(const PIChannelPortRec& p, const VRect& rect, bool apply)
{
    if (p.scratch ||
        (p.plane != ChannelPorts::Plane::LayerColor && p.plane != ChannelPorts::Plane::LayerTransparency &&
         p.plane != ChannelPorts::Plane::LayerMask))
        return false;
    const std::lock_guard<std::recursive_mutex> locked(PortsLock());
    HostDocument* hd = suites::CurrentHostFromAnyThread().FindDocument(p.documentId);
    if (!hd)
        return false;
    Document& doc = *hd->doc;
    const int k = doc.FindLayerById(p.layerId);
    if (k < 0)
        return false;
    const PixelRect wanted = PixelRect::FromVRect(rect);
    const PixelRect whole{0, 0, doc.Height(), doc.Width()};
    if (wanted.top < whole.top || wanted.left < whole.left || wanted.bottom > whole.bottom ||
        wanted.right > whole.right || wanted.IsEmpty())
        return false;
    const DocLayer& seen = doc.Layers()[size_t(k)];
    const auto covering = [&](const PixelRect& b) {
        return b.IsEmpty() ? wanted
                           : PixelRect{std::min(b.top, wanted.top), std::min(b.left, wanted.left),
                                       std::max(b.bottom, wanted.bottom), std::max(b.right, wanted.right)};
    };
    if (p.plane == ChannelPorts::Plane::LayerMask) {
        if (!seen.mask.present)
            return false;
        const PixelRect to = covering(seen.mask.bounds);
        if (to == seen.mask.bounds)
            return false;
        if (!apply)
            return true;
        DocLayer& l = doc.MutableLayers()[size_t(k)];
        l.mask.plane = Regrown(l.mask.plane, l.mask.bounds, to, l.mask.defaultColor);
        l.mask.bounds = to;
        return true;
    }
    const PixelRect to = covering(seen.bounds);
    if (to == seen.bounds)
        return false;
    if (!apply)
        return true;
    DocLayer& l = doc.MutableLayers()[size_t(k)];
    for (size_t i = 0; i < l.colorPlanes.size(); ++i)
        l.colorPlanes[i] = Regrown(l.colorPlanes[i], l.bounds, to, doc.PaperValue(int(i)));
    l.transparency = Regrown(l.transparency, l.bounds, to, 0);
    l.bounds = to;
    return true;
}

// Every call checks its ports once, before anything else looks at them.
void CheckPort(PIChannelPort port)
{
    if (!ChannelPorts::IsValid(port))
        throw HostError(psapi::kPSParamErr, "not a channel port of this host");
}

// The plane of p (a port the call checked). With unsettled given, nothing is re-made:
// where the look-up would make the composite again, make the selection or the first tile
// slots of a plane that is written, *unsettled becomes true and the answer is not to be
// used (Settle does it with the samples lock held alone).
Resolved Resolve(PIChannelPortRec& p, bool forWrite, bool* unsettled = nullptr)
{
    if (forWrite && !p.writable)
        throw HostError(psapi::kPSParamErr, "the port cannot be written");
    Resolved r;
    // A plane that is written gets its tile slots at once, while no copy runs on it.
    const auto slotsReady = [&](const TiledPlane& plane) {
        if (!forWrite || plane.HasTileTable())
            return true;
        if (unsettled) {
            *unsettled = true;
            return false;
        }
        PlaneRowWriter::Prepare(const_cast<TiledPlane&>(plane));
        return true;
    };
    if (p.scratch) {
        if (!slotsReady(p.storage))
            return r;
        r.read = &p.storage;
        r.bounds = p.bounds;
        r.readable = p.bounds;
        r.planeOrigin = p.planeOrigin;
        r.depth = p.depth;
        return r;
    }
    const std::lock_guard<std::recursive_mutex> locked(PortsLock());
    Host& host = suites::CurrentHostFromAnyThread();
    HostDocument* hd = host.FindDocument(p.documentId);
    if (!hd)
        throw HostError(psapi::kPSIndexRangeErr, "the port's document is closed");
    Document& doc = *hd->doc;
    r.depth = DepthOf(doc.BytesPerSample());
    const VRect whole{0, 0, doc.Height(), doc.Width()};
    auto layer = [&]() -> DocLayer& {
        const int k = doc.FindLayerById(p.layerId);
        if (k < 0)
            throw HostError(psapi::kPSIndexRangeErr, "the port's layer is gone");
        return forWrite ? doc.MutableLayers()[size_t(k)] : const_cast<DocLayer&>(doc.Layers()[size_t(k)]);
    };
    switch (p.plane) {
    case ChannelPorts::Plane::DocumentChannel:
    case ChannelPorts::Plane::Merged: {
        if (unsettled && doc.IsCompositeStale() && !doc.Layers().empty()) {
            *unsettled = true;
            return r;
        }
        const auto& channels = doc.Channels();
        if (p.index < 0 || size_t(p.index) >= channels.size())
            throw HostError(psapi::kPSIndexRangeErr, "the port's channel is gone");
        r.read = forWrite ? &doc.MutableChannels()[size_t(p.index)].plane : &channels[size_t(p.index)].plane;
        r.bounds = whole;
        break;
    }
    case ChannelPorts::Plane::LayerColor: {
        DocLayer& l = layer();
        if (p.index < 0 || size_t(p.index) >= l.colorPlanes.size())
            throw HostError(psapi::kPSIndexRangeErr, "the layer has no such component");
        r.read = &l.colorPlanes[size_t(p.index)];
        r.bounds = l.bounds.ToVRect();
        r.readable = Union(r.bounds, whole);
        r.empty = doc.PaperValue(p.index);
        break;
    }
    case ChannelPorts::Plane::LayerTransparency: {
        DocLayer& l = layer();
        r.read = &l.transparency;
        r.bounds = l.bounds.ToVRect();
        r.readable = Union(r.bounds, whole);
        break;
    }
    case ChannelPorts::Plane::LayerMask: {
        DocLayer& l = layer();
        if (!l.mask.present)
            throw HostError(psapi::kPSIndexRangeErr, "the layer has no user mask");
        r.read = &l.mask.plane;
        r.bounds = l.mask.bounds.ToVRect();
        r.readable = Union(r.bounds, whole);
        r.empty = l.mask.defaultColor;
        break;
    }
    case ChannelPorts::Plane::Selection: {
        if (!doc.Selection()) {
            if (!forWrite)
                throw HostError(psapi::kPSIndexRangeErr, "the document has no selection");
            if (unsettled) {
                *unsettled = true;
                return r;
            }
            doc.SetSelection(TiledPlane(doc.Width(), doc.Height(), doc.BytesPerSample(), 0));
        }
        r.read = &*doc.Selection();
        r.bounds = whole;
        break;
    }
    }
    if (!slotsReady(*r.read))
        return r;
    if (VRectIsEmpty(r.readable))
        r.readable = r.bounds;
    r.planeOrigin = VPoint{r.bounds.top, r.bounds.left};
    if (forWrite)
        doc.SetDirty(true);
    return r;
}

// The port's plane with the samples lock held shared in `shared`, for the copy that
// follows; what must be made first is made with the lock held alone, and the look-up
// tried again.
// look(unsettled) makes the look-ups a call needs (each port's Resolve with unsettled);
// SettleWith answers its answer with the samples lock held shared, held once whatever the
// number of ports (a second shared hold could wait behind a writer waiting for the first).
template <class Look> auto SettleWith(std::shared_lock<SamplesLock>& shared, const Look& look)
{
    for (;;) {
        shared = std::shared_lock<SamplesLock>(SamplesLock::Instance());
        bool unsettled = false;
        auto r = look(&unsettled);
        if (!unsettled)
            return r;
        shared.unlock();
        const std::lock_guard<SamplesLock> alone(SamplesLock::Instance());
        look(nullptr);
    }
}

Resolved Settle(PIChannelPortRec& p, bool forWrite, std::shared_lock<SamplesLock>& shared)
{
    return SettleWith(shared, [&](bool* unsettled) { return Resolve(p, forWrite, unsettled); });
}

// A write to a layer's pixels or mask outside the layer grows it first, with no copy
// running.
void GrowLayerIfNeeded(PIChannelPortRec& port, const VRect& rect)
{
    if (port.writable && GrowLayerForWrite(port, rect, false)) {
        const std::lock_guard<SamplesLock> alone(SamplesLock::Instance());
        GrowLayerForWrite(port, rect, true);
    }
}

// The tiles of a document plane under a write of rect get memory of their own while no
// copy runs: its grid may have moved since the caller asked for it (a layer grown by
// another write), so other threads may be writing other pixels of those tiles. Scratch
// storage keeps the grid it answers. Their memory is made first, beside the other
// writers; held alone, it is only put in place. r is the port's plane resolved for
// writing with the samples lock held shared in `shared`; settle() settles the call's
// look-ups again once the lock was let go and answers the port's plane anew. Answers the
// plane to write.
// Holding the lock alone waits for every copy in flight and holds up every copy after
// it, and a pass over an image writes its tiles a row at a time from left to right, one
// write a tile: so the tiles still without memory from rect to the end of its tile rows
// get theirs in the same hold, which a write of a whole row would need anyway. A tile
// so made that nobody writes reads as the fill value, as before.
template <class Settle>
Resolved ReadyForWrite(PIChannelPortRec& port, const VRect& rect, Resolved r,
                       std::shared_lock<SamplesLock>& shared, const Settle& settle)
{
    const int32_t w = rect.right - rect.left;
    const int32_t h = rect.bottom - rect.top;
    while (!port.scratch &&
           !r.read->AreaWritable(rect.top - r.planeOrigin.v, rect.left - r.planeOrigin.h, h, w)) {
        const int32_t left = rect.left - r.planeOrigin.h;
        TiledPlane::FreshTiles fresh =
            r.read->MakeFreshTiles(rect.top - r.planeOrigin.v, left, h, std::max(w, r.read->Width() - left));
        const TiledPlane* made = r.read;
        const VPoint origin = r.planeOrigin;
        shared.unlock();
        {
            const std::lock_guard<SamplesLock> alone(SamplesLock::Instance());
            const Resolved held = Resolve(port, true);
            auto* plane = const_cast<TiledPlane*>(held.read);
            if (held.read == made && held.planeOrigin.v == origin.v && held.planeOrigin.h == origin.h)
                plane->AdoptTiles(std::move(fresh));
            plane->MakeWritable(rect.top - held.planeOrigin.v, rect.left - held.planeOrigin.h, h, w);
        }
        r = settle();
    }
    return r;
}

bool Inside(const VRect& r, const VRect& bounds)
{
    return !VRectIsEmpty(r) && r.top >= bounds.top && r.left >= bounds.left && r.bottom <= bounds.bottom &&
           r.right <= bounds.right;
}

void CheckMemory(const PixelMemoryDesc* m, int32_t depth)
{
    if (!m || !m->data)
        throw HostError(psapi::kErrParm, "no pixel memory");
    if (m->depth != depth)
        throw HostError(psapi::kPSParamErr, "the memory's depth " + std::to_string(m->depth) +
                                                " differs from the port's " + std::to_string(depth));
    if (m->rowBits % 8 != 0 || m->colBits % 8 != 0 || m->bitOffset % 8 != 0 || m->colBits == 0)
        throw HostError(psapi::kPSParamErr, "pixel memory strides must be whole bytes");
}

uint8_t* At(const PixelMemoryDesc* m, int64_t row, int64_t col)
{
    return static_cast<uint8_t*>(m->data) + (m->bitOffset + row * m->rowBits + col * m->colBits) / 8;
}

// Samples of a packed row to memory of any column stride, and back; one loop per sample
// size so that each copy is a plain load and store.
template <int B> void ScatterN(const uint8_t* row, uint8_t* out, ptrdiff_t step, int32_t count)
{
    for (int32_t x = 0; x < count; ++x, out += step)
        std::memcpy(out, row + size_t(x) * B, B);
}

template <int B> void GatherN(const uint8_t* in, ptrdiff_t step, uint8_t* row, int32_t count)
{
    for (int32_t x = 0; x < count; ++x, in += step)
        std::memcpy(row + size_t(x) * B, in, B);
}

void Scatter(const uint8_t* row, uint8_t* out, ptrdiff_t step, int32_t count, int bytes)
{
    bytes == 1   ? ScatterN<1>(row, out, step, count)
    : bytes == 2 ? ScatterN<2>(row, out, step, count)
                 : ScatterN<4>(row, out, step, count);
}

void Gather(const uint8_t* in, ptrdiff_t step, uint8_t* row, int32_t count, int bytes)
{
    bytes == 1   ? GatherN<1>(in, step, row, count)
    : bytes == 2 ? GatherN<2>(in, step, row, count)
                 : GatherN<4>(in, step, row, count);
}

// count samples of document row y from column x; the part outside the plane gets the
// port's empty value.
void ReadSamples(const Resolved& r, int32_t y, int32_t x, int32_t count, uint8_t* out)
{
    const int bytes = r.depth / 8;
    const int32_t py = y - r.planeOrigin.v;
    const int32_t px = x - r.planeOrigin.h;
    const int32_t first = std::clamp(-px, 0, count);
    const int32_t last = std::clamp(r.read->Width() - px, first, count);
    if (py >= 0 && py < r.read->Height() && first == 0 && last == count) {
        r.read->ReadRow(py, px, count, out);
        return;
    }
    const uint8_t e8 = uint8_t(r.empty);
    const uint16_t e16 = uint16_t(r.empty);
    const void* empty = bytes == 1   ? static_cast<const void*>(&e8)
                        : bytes == 2 ? static_cast<const void*>(&e16)
                                     : static_cast<const void*>(&r.empty);
    for (int32_t i = 0; i < count; ++i)
        std::memcpy(out + size_t(i) * size_t(bytes), empty, size_t(bytes));
    if (py >= 0 && py < r.read->Height() && last > first)
        r.read->ReadRow(py, px + first, last - first, out + size_t(first) * size_t(bytes));
}

// The samples of rect into memory whose first pixel is rect's top-left: packed rows go
// straight into the caller's memory (tile by tile when rect lies in the plane), other
// strides through a row.
void ReadRect(const Resolved& r, const VRect& rect, const PixelMemoryDesc* dest)
{
    const int32_t w = rect.right - rect.left;
    const int bytes = r.depth / 8;
    const bool packed = dest->colBits == r.depth;
    const int64_t py = int64_t(rect.top) - r.planeOrigin.v, px = int64_t(rect.left) - r.planeOrigin.h;
    if (packed && py >= 0 && px >= 0 && py + (int64_t(rect.bottom) - rect.top) <= r.read->Height() &&
        px + w <= r.read->Width()) {
        r.read->ReadRect(int32_t(py), int32_t(px), rect.bottom - rect.top, w, At(dest, 0, 0),
                         dest->rowBits / 8);
        return;
    }
    std::vector<uint8_t> row(packed ? 0 : size_t(w) * size_t(bytes));
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        if (packed) {
            ReadSamples(r, y, rect.left, w, At(dest, y - rect.top, 0));
            continue;
        }
        ReadSamples(r, y, rect.left, w, row.data());
        Scatter(row.data(), At(dest, y - rect.top, 0), dest->colBits / 8, w, bytes);
    }
}

// Samples of a source row picked by a column table (byte offsets into the row) to memory
// of any column stride.
template <int B>
void PickN(const uint8_t* row, const std::vector<size_t>& columns, uint8_t* out, ptrdiff_t step)
{
    for (const size_t at : columns) {
        std::memcpy(out, row + at, B);
        out += step;
    }
}

void Pick(const uint8_t* row, const std::vector<size_t>& columns, uint8_t* out, ptrdiff_t step, int bytes)
{
    bytes == 1   ? PickN<1>(row, columns, out, step)
    : bytes == 2 ? PickN<2>(row, columns, out, step)
                 : PickN<4>(row, columns, out, step);
}

// ---- the suite ------------------------------------------------------------------------------

SPErr New(PIChannelPort* port, const VRect* rect, int32_t depth, uint8_t globalScope)
{
    return suites::Guarded([&]() -> SPErr {
        if (!port || !rect)
            return psapi::kErrParm;
        *port = nullptr;
        if (const SPErr fault = Enter("New"))
            return fault;
        suites::CurrentHost();
        if (depth != 8 && depth != 16 && depth != 32)
            return psapi::kPSParamErr;
        if (VRectIsEmpty(*rect) || int64_t(rect->bottom) - rect->top > 300000 ||
            int64_t(rect->right) - rect->left > 300000)
            return psapi::kPSParamErr;
        auto p = std::make_unique<PIChannelPortRec>();
        p->scratch = true;
        p->global = globalScope != 0;
        p->writable = true;
        p->bounds = *rect;
        p->depth = depth;
        const TestControls& c = Controls();
        if (c.gridSet) {
            p->planeOrigin = VPoint{GridLine(rect->top, c.gridOrigin.v, c.gridSize.v),
                                    GridLine(rect->left, c.gridOrigin.h, c.gridSize.h)};
            p->gridSize = c.gridSize;
            p->storage = TiledPlane(rect->right - p->planeOrigin.h, rect->bottom - p->planeOrigin.v,
                                    depth / 8, 0, c.gridSize.h, c.gridSize.v);
        } else {
            p->planeOrigin = VPoint{rect->top, rect->left};
            p->storage = TiledPlane(rect->right - rect->left, rect->bottom - rect->top, depth / 8, 0);
        }
        p->callDepth = g_callDepth;
        *port = Register(std::move(p));
        return psapi::kNoErr;
    });
}

SPErr Dispose(PIChannelPort* port)
{
    if (!port)
        return psapi::kErrParm;
    if (const SPErr fault = Enter("Dispose"))
        return fault;
    PortRegistry& registry = Ports();
    const std::unique_lock<std::shared_mutex> alone(registry.lock);
    if (registry.ports.erase(*port) == 0)
        return psapi::kPSParamErr;
    *port = nullptr;
    return psapi::kNoErr;
}

SPErr GetDepth(PIChannelPort port, int32_t* depth)
{
    return suites::Guarded([&]() -> SPErr {
        if (!port || !depth)
            return psapi::kErrParm;
        if (const SPErr fault = Enter("GetDepth"))
            return fault;
        CheckPort(port);
        std::shared_lock<SamplesLock> shared;
        *depth = Settle(*port, false, shared).depth;
        return psapi::kNoErr;
    });
}

SPErr GetTilingGrid(PIChannelPort port, int32_t level, VPoint* origin, VPoint* size)
{
    return suites::Guarded([&]() -> SPErr {
        if (!port || !origin || !size)
            return psapi::kErrParm;
        if (const SPErr fault = Enter("GetTilingGrid"))
            return fault;
        CheckPort(port);
        if (level != 0)
            return psapi::kPSParamErr;
        std::shared_lock<SamplesLock> shared;
        const Resolved r = Settle(*port, false, shared);
        *origin = r.planeOrigin;
        // A test grid is answered as set, also where the storage is smaller than a tile.
        *size = port->gridSize.v > 0 ? port->gridSize : VPoint{r.read->TileHeight(), r.read->TileWidth()};
        return psapi::kNoErr;
    });
}

SPErr CanWrite(PIChannelPort port, uint8_t* canWrite)
{
    if (!port || !canWrite)
        return psapi::kErrParm;
    if (const SPErr fault = Enter("CanWrite"))
        return fault;
    if (!ChannelPorts::IsValid(port))
        return psapi::kPSParamErr;
    *canWrite = port->writable ? 1 : 0;
    return psapi::kNoErr;
}

SPErr ReadPixelsFromLevel(PIChannelPort port, int32_t level, VRect* rect, const PixelMemoryDesc* dest)
{
    return suites::Guarded([&]() -> SPErr {
        if (!port || !rect)
            return psapi::kErrParm;
        if (const SPErr fault = Enter("ReadPixelsFromLevel", rect))
            return fault;
        CheckPort(port);
        if (level != 0)
            return psapi::kPSParamErr;
        std::shared_lock<SamplesLock> shared;
        const Resolved r = Settle(*port, false, shared);
        CheckMemory(dest, r.depth);
        if (!Inside(*rect, r.readable))
            return psapi::kPSParamErr;
        ReadRect(r, *rect, dest);
        return psapi::kNoErr;
    });
}

// Packed rows (rowBytes apart) into rect of the port's plane, resolved for writing and
// ready for it: straight from them, tile by tile. A scratch tile written whole with the
// value fresh storage reads holds no memory: a client done with a part of its storage
// clears it to give that memory back.
void WritePacked(const PIChannelPortRec& port, const Resolved& r, const VRect& rect, const uint8_t* samples,
                 ptrdiff_t rowBytes)
{
    auto* plane = const_cast<TiledPlane*>(r.read);
    const int32_t y = rect.top - r.planeOrigin.v, x = rect.left - r.planeOrigin.h;
    const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
    if (port.scratch && rowBytes > 0 && plane->ReleaseIfFillTile(y, x, h, w, samples, size_t(rowBytes)))
        return;
    plane->WriteRect(y, x, h, w, samples, rowBytes);
}

SPErr WritePixelsToBaseLevel(PIChannelPort port, VRect* rect, const PixelMemoryDesc* source)
{
    return suites::Guarded([&]() -> SPErr {
        if (!port || !rect)
            return psapi::kErrParm;
        if (const SPErr fault = Enter("WritePixelsToBaseLevel", rect))
            return fault;
        CheckPort(port);
        GrowLayerIfNeeded(*port, *rect);
        // Everything is checked before the plane is taken for writing (which marks it
        // changed).
        const auto look = [&](bool* unsettled) {
            const Resolved check = Resolve(*port, false, unsettled);
            if (unsettled && *unsettled)
                return check;
            CheckMemory(source, check.depth);
            if (!port->writable || !Inside(*rect, check.bounds))
                throw HostError(psapi::kPSParamErr, "the port cannot be written there");
            return Resolve(*port, true, unsettled);
        };
        std::shared_lock<SamplesLock> shared;
        const Resolved r = ReadyForWrite(*port, *rect, SettleWith(shared, look), shared,
                                         [&] { return SettleWith(shared, look); });
        // Packed rows come straight from the caller's memory; other strides through a row.
        if (source->colBits == r.depth) {
            WritePacked(*port, r, *rect, At(source, 0, 0), source->rowBits / 8);
            return psapi::kNoErr;
        }
        auto* plane = const_cast<TiledPlane*>(r.read);
        const int32_t w = rect->right - rect->left;
        const int bytes = r.depth / 8;
        std::vector<uint8_t> row(size_t(w) * size_t(bytes));
        for (int32_t y = rect->top; y < rect->bottom; ++y) {
            Gather(At(source, y - rect->top, 0), source->colBits / 8, row.data(), w, bytes);
            plane->WriteRow(y - r.planeOrigin.v, rect->left - r.planeOrigin.h, w, row.data());
        }
        return psapi::kNoErr;
    });
}

SPErr CopyPixels(PIChannelPort source, const VRect* sourceRect, PIChannelPort destination,
                 const VRect* destinationRect)
{
    return suites::Guarded([&]() -> SPErr {
        if (!source || !destination || !sourceRect || !destinationRect)
            return psapi::kErrParm;
        if (const SPErr fault = Enter("CopyPixels", destinationRect))
            return fault;
        const VRect& from = *sourceRect;
        const VRect& to = *destinationRect;
        const int64_t w = int64_t(from.right) - from.left, h = int64_t(from.bottom) - from.top;
        if (w != int64_t(to.right) - to.left || h != int64_t(to.bottom) - to.top)
            return psapi::kPSParamErr;
        CheckPort(source);
        CheckPort(destination);
        Resolved in{}, out{};
        // What the read would refuse, and the depths.
        const auto readable = [&](bool* unsettled) {
            in = Resolve(*source, false, unsettled);
            if (unsettled && *unsettled)
                return false;
            if (!Inside(from, in.readable))
                throw HostError(psapi::kPSParamErr, "the rectangle lies outside the port");
            const Resolved check = Resolve(*destination, false, unsettled);
            if (unsettled && *unsettled)
                return false;
            if (check.depth != in.depth)
                throw HostError(psapi::kPSParamErr, "the ports' depths differ");
            return Inside(to, check.bounds);
        };
        // A copy beside a layer grows it as the write would, once the read is known to
        // succeed: a refused copy grows nothing.
        if (destination->writable && GrowLayerForWrite(*destination, to, false)) {
            std::shared_lock<SamplesLock> shared;
            SettleWith(shared, readable);
            shared.unlock();
            GrowLayerIfNeeded(*destination, to);
        }
        // What the read, then what the write would refuse, before the destination is
        // taken for writing (which marks it changed).
        const auto look = [&](bool* unsettled) {
            const bool inside = readable(unsettled);
            if (unsettled && *unsettled)
                return 0;
            if (!destination->writable || !inside)
                throw HostError(psapi::kPSParamErr, "the destination cannot be written there");
            out = Resolve(*destination, true, unsettled);
            // Held alone to make what was missing: a layer taken for writing marks the
            // composite stale, which the source may read, so the source is made last.
            if (!unsettled)
                in = Resolve(*source, false);
            return 0;
        };
        std::shared_lock<SamplesLock> shared;
        SettleWith(shared, look);
        out = ReadyForWrite(*destination, to, out, shared, [&] {
            SettleWith(shared, look);
            return out;
        });
        const int64_t y = int64_t(from.top) - in.planeOrigin.v, x = int64_t(from.left) - in.planeOrigin.h;
        if (in.read != out.read && y >= 0 && x >= 0 && y + h <= in.read->Height() &&
            x + w <= in.read->Width()) {
            const_cast<TiledPlane*>(out.read)->CopyRect(
                *in.read, int32_t(y), int32_t(x), to.top - out.planeOrigin.v, to.left - out.planeOrigin.h,
                int32_t(h), int32_t(w), destination->scratch);
            return psapi::kNoErr;
        }
        // Samples outside the source's plane (its never-painted value), or two rectangles
        // of one plane: a read and a write through memory of the host's.
        const int bytes = in.depth / 8;
        std::vector<uint8_t> samples(size_t(w) * size_t(h) * size_t(bytes));
        const PixelMemoryDesc memory{samples.data(), int32_t(w * bytes * 8), in.depth, 0, in.depth};
        ReadRect(in, from, &memory);
        WritePacked(*destination, out, to, samples.data(), ptrdiff_t(w) * bytes);
        return psapi::kNoErr;
    });
}

SPErr ReadScaledPixels(PIChannelPort port, VRect* rect, const PSScaling* scaling, const PixelMemoryDesc* dest)
{
    return suites::Guarded([&]() -> SPErr {
        if (!port || !rect || !scaling)
            return psapi::kErrParm;
        if (const SPErr fault = Enter("ReadScaledPixels", rect))
            return fault;
        CheckPort(port);
        std::shared_lock<SamplesLock> shared;
        const Resolved r = Settle(*port, false, shared);
        CheckMemory(dest, r.depth);
        const VRect& src = scaling->sourceRect;
        const VRect& dst = scaling->destinationRect;
        if (!Inside(src, r.readable) || VRectIsEmpty(dst))
            return psapi::kPSParamErr;
        const int64_t sw = src.right - src.left, sh = src.bottom - src.top;
        const int64_t dw = int64_t(dst.right) - dst.left, dh = int64_t(dst.bottom) - dst.top;
        if (dw > 300000 || dh > 300000)
            return psapi::kPSParamErr;
        if (sw == dw && sh == dh) {
            // At 1:1 every pixel is its own source: whole rows, no picking.
            ReadRect(r, src, dest);
            *rect = dst;
            return psapi::kNoErr;
        }
        const int bytes = r.depth / 8;
        // Each destination pixel takes the source pixel under its centre; the source
        // columns are the same on every row, so they are worked out once.
        std::vector<size_t> columns(static_cast<size_t>(dw));
        for (int64_t x = 0; x < dw; ++x)
            columns[size_t(x)] = size_t((2 * x + 1) * sw / (2 * dw)) * size_t(bytes);
        const ptrdiff_t step = dest->colBits / 8;
        const size_t rowBytes = size_t(dw) * size_t(bytes);
        std::vector<uint8_t> row(size_t(sw) * size_t(bytes));
        int64_t loaded = -1;
        for (int64_t y = 0; y < dh; ++y) {
            const int64_t sy = (2 * y + 1) * sh / (2 * dh);
            if (sy == loaded && step == bytes) {
                // An enlarging copy repeats the row it just wrote.
                std::memcpy(At(dest, y, 0), At(dest, y - 1, 0), rowBytes);
                continue;
            }
            if (sy != loaded) {
                ReadSamples(r, int32_t(src.top + sy), src.left, int32_t(sw), row.data());
                loaded = sy;
            }
            Pick(row.data(), columns, At(dest, y, 0), step, bytes);
        }
        *rect = dst;
        return psapi::kNoErr;
    });
}

const PSChannelPortsSuite3 kSuite = {New,
                                     Dispose,
                                     GetDepth,
                                     GetTilingGrid,
                                     CanWrite,
                                     ReadPixelsFromLevel,
                                     WritePixelsToBaseLevel,
                                     ReadScaledPixels,
                                     CopyPixels};

} // namespace

PIChannelPort ChannelPorts::Make(int32_t documentId, Plane plane, int32_t layerId, int32_t index,
                                 bool writable)
{
    auto p = std::make_unique<PIChannelPortRec>();
    p->plane = plane;
    p->documentId = documentId;
    p->layerId = layerId;
    p->index = index;
    p->writable = writable && plane != Plane::Merged;
    p->callDepth = g_callDepth;
    return Register(std::move(p));
}

bool ChannelPorts::IsValid(PIChannelPort port)
{
    if (!port)
        return false;
    PortRegistry& registry = Ports();
    const std::shared_lock<std::shared_mutex> shared(registry.lock);
    return registry.ports.contains(port);
}

void ChannelPorts::ReleaseCallPorts()
{
    DisposeWhere([](const PIChannelPortRec& p) { return !p.scratch || !p.global; });
}

int ChannelPorts::BeginCall()
{
    return ++g_callDepth;
}

void ChannelPorts::EndCall(int depth)
{
    DisposeWhere(
        [depth](const PIChannelPortRec& p) { return p.callDepth >= depth && (!p.scratch || !p.global); });
    g_callDepth = depth - 1;
}

size_t ChannelPorts::Count()
{
    PortRegistry& registry = Ports();
    const std::shared_lock<std::shared_mutex> shared(registry.lock);
    return registry.ports.size();
}

void ChannelPorts::SetTestTileGrid(VPoint origin, VPoint size)
{
    if (size.v < 1 || size.h < 1)
        throw HostError(psapi::kPSParamErr, "a test tile grid needs a positive tile size");
    TestControls& c = Controls();
    c.gridSet = true;
    c.gridOrigin = origin;
    c.gridSize = size;
}

int ChannelPorts::CallCount(const std::string& function)
{
    const size_t index = CountedIndex(function);
    return index < kCountedFunctions ? Controls().counts[index].load() : 0;
}

void ChannelPorts::FailCall(const std::string& function, int k, SPErr code)
{
    const std::lock_guard<std::recursive_mutex> locked(PortsLock());
    Controls().faults[{function, k}] = code;
    Controls().armed = true;
}

void ChannelPorts::FailCallAt(const std::string& function, const VRect& rect, int k, SPErr code)
{
    const std::lock_guard<std::recursive_mutex> locked(PortsLock());
    Controls().faultsAt[{function, {rect.top, rect.left, rect.bottom, rect.right}}].push_back({k, code, 0});
    Controls().armed = true;
}

void ChannelPorts::ResetTestControls()
{
    const std::lock_guard<std::recursive_mutex> locked(PortsLock());
    TestControls& c = Controls();
    c.gridSet = false;
    c.gridOrigin = VPoint{};
    c.gridSize = VPoint{};
    for (std::atomic<int>& count : c.counts)
        count = 0;
    c.armed = false;
    c.faults.clear();
    c.faultsAt.clear();
}

namespace suites {
const PSChannelPortsSuite3* GetChannelPortsSuite()
{
    return &kSuite;
}
} // namespace suites

} // namespace tvrk::host
