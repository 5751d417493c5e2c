// Layer transfers over large areas run several whole tiles (reads, operation, writes) at
// once, each tile on buffers of its own: the pixels, codes and writes must be those of
// the same transfer on one worker, whatever fails where, and the pool must get every
// buffer back.

#include "framework/colorfilters/CCurveIF.h"
#include "framework/colorfilters/CFillColorIF.h"
#include "framework/colorfilters/CInvertIF.h"
#include "framework/filters/CImageFilter.h"
#include "framework/filters/StripRunners.h"
#include "framework/host/ports/CPILayerPort.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "framework/host/tiles/tests/LayerPortsFixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace tvrk::porttest {
namespace {

using host::ChannelPorts;

// 640 x 600 on a grid of 96 x 128: 7 x 5 tiles, the last row and column short.
constexpr VRect kArea{0, 0, 600, 640};
constexpr VPoint kGrid{96, 128};

// Writes into the destination a value of the document position (the record's bounds
// moved to the tile) and of the source sample there: a lane that reads the wrong tile,
// keeps another tile's bounds or writes the wrong buffer shows in the result.
class PositionFilter : public CImageFilter
{
public:
    std::atomic<int32_t> calls{0};
    // Fails (or throws) on the tile whose top-left document corner is this.
    VPoint failAt{-1, -1};
    bool throwInstead = false;
    // The tile areas the filter was given, to see that no tile was cut into bands.
    std::mutex mutex;
    std::set<std::thread::id> threads;
    std::vector<VRect> areas;
    // What the filter says it does with the destination; without a source it then takes
    // 0 where it would read the destination (fromDestination false).
    DestinationUse use = DestinationUse::kReads;
    bool fromDestination = true;
    // The source taken mirrored across the tile's columns: wrong when run on the
    // source's own memory.
    bool mirrored = false;
    // Each call waits (a few seconds at most) until a second thread has called too, so
    // that a busy machine, where the calling thread could finish every tile before a
    // worker wakes, cannot hide whether the tiles were handed out at all.
    bool awaitSecondThread = false;
    std::condition_variable another;

    int16_t FilterTile(const TImageRect* source, const TImageRect* destination, const VRect*,
                       const VRect* area) override
    {
        ++calls;
        {
            std::unique_lock<std::mutex> hold(mutex);
            threads.insert(std::this_thread::get_id());
            areas.push_back(*area);
            if (awaitSecondThread) {
                another.notify_all();
                // Waited for once: a walk that stays on one thread fails without waiting
                // on every tile.
                if (!another.wait_for(hold, std::chrono::seconds(5), [&] { return threads.size() > 1; }))
                    awaitSecondThread = false;
            }
        }
        const TImageRect& d = *destination;
        if (d.Bounds.top == failAt.v && d.Bounds.left == failAt.h) {
            if (throwInstead)
                throw std::runtime_error("tile fault");
            return -4321;
        }
        for (int32_t r = area->top; r < area->bottom; ++r)
            for (int32_t c = area->left; c < area->right; ++c)
                for (int32_t k = 0; k <= d.LastChannel; ++k) {
                    const int32_t column = mirrored ? area->left + area->right - 1 - c : c;
                    const int32_t from = source            ? *At(*source, r, column, k)
                                         : fromDestination ? *At(d, r, c, k)
                                                           : 0;
                    *At(d, r, c, k) =
                        static_cast<uint8_t>(from * 3 + (d.Bounds.top + r) * 5 + (d.Bounds.left + c) + k);
                }
        return 0;
    }
    DestinationUse GetDestinationUse(const TImageRect*, const TImageRect&) override { return use; }
};

// Copies the source's samples at their places (any layout of 8-bit records) and says so.
class CopyingFilter : public CImageFilter
{
public:
    std::atomic<int32_t> calls{0};
    int16_t FilterTile(const TImageRect* source, const TImageRect* destination, const VRect*,
                       const VRect* area) override
    {
        ++calls;
        for (int32_t r = area->top; r < area->bottom; ++r)
            for (int32_t c = area->left; c < area->right; ++c)
                for (int32_t k = 0; k <= destination->LastChannel; ++k)
                    *At(*destination, r, c, k) = *At(*source, r, c, k);
        return 0;
    }
    DestinationUse GetDestinationUse(const TImageRect*, const TImageRect&) override { return use; }
    DestinationUse use = DestinationUse::kCopies;
};

// A filter of the library as it is, or made to say that it reads the destination.
template <class Filter> class Reading : public Filter
{
public:
    bool reads = false;
    CImageFilter::DestinationUse GetDestinationUse(const TImageRect* source,
                                                   const TImageRect& destination) override
    {
        return reads ? CImageFilter::DestinationUse::kReads : Filter::GetDestinationUse(source, destination);
    }
};

// The same kind of kernel for the kernel transfers.
int32_t PositionKernel(const TImageRect* source, const TImageRect* destination, const VRect*,
                       const VRect* area, void*)
{
    const TImageRect& d = *destination;
    for (int32_t r = area->top; r < area->bottom; ++r)
        for (int32_t c = area->left; c < area->right; ++c)
            for (int32_t k = 0; k <= d.LastChannel; ++k) {
                const int32_t from = source ? *At(*source, r, c, k) : *At(d, r, c, k);
                *At(d, r, c, k) =
                    static_cast<uint8_t>(from + (d.Bounds.top + r) * 11 + (d.Bounds.left + c) * 3);
            }
    return 0;
}

class LayerTransferLanesTest : public LayerPortsFixture
{
protected:
    void SetUp() override
    {
        LayerPortsFixture::SetUp();
        ChannelPorts::SetTestTileGrid(VPoint{0, 0}, kGrid);
        m_source = MakePort(kArea);
        m_destination = MakePort(kArea);
    }
    void TearDown() override
    {
        m_source.reset();
        m_destination.reset();
        LayerPortsFixture::TearDown();
    }

    struct Outcome
    {
        int16_t code = 0;
        std::vector<uint8_t> source, destination;
        int reads = 0, writes = 0, copies = 0;
    };

    // Paints both ports, arms the faults, runs the transfer on the given workers.
    Outcome Run(
        int32_t workers, const std::function<int16_t()>& transfer, const std::function<void()>& arm = [] {})
    {
        Paint(*m_source, Composite(0b111), kArea, 3);
        Paint(*m_destination, Composite(0b111), kArea, 8);
        ChannelPorts::ResetTestControls();
        ChannelPorts::SetTestTileGrid(VPoint{0, 0}, kGrid);
        arm();
        Outcome out;
        {
            Workers fixed(workers);
            out.code = transfer();
        }
        out.reads = Calls("ReadPixelsFromLevel");
        out.writes = Calls("WritePixelsToBaseLevel");
        out.copies = Calls("CopyPixels");
        out.source = Dump(*m_source, Composite(0b111), kArea);
        out.destination = Dump(*m_destination, Composite(0b111), kArea);
        return out;
    }

    // The transfer on each worker count beside its run on one worker: the same code, the
    // same pixels and the same writes (and reads, unless a failure ends the walk: a batch
    // reads its tiles before the first of them fails).
    // With laterTilesMayFinish (a failing write: the tiles after it may already be
    // on their way out when it fails) every destination sample is the one-worker run's
    // or that of the whole transfer without the fault, and there are no fewer writes.
    void ExpectAsOnOneWorker(
        std::initializer_list<int32_t> workers, const std::function<int16_t()>& transfer, int16_t code,
        const std::function<void()>& arm = [] {}, bool laterTilesMayFinish = false)
    {
        const Outcome one = Run(1, transfer, arm);
        ASSERT_EQ(one.code, code);
        const Outcome whole = laterTilesMayFinish ? Run(1, transfer) : one;
        for (int32_t count : workers) {
            SCOPED_TRACE(std::to_string(count) + " workers");
            const Outcome many = Run(count, transfer, arm);
            EXPECT_EQ(many.code, code);
            EXPECT_EQ(many.source, one.source);
            if (laterTilesMayFinish) {
                ASSERT_EQ(many.destination.size(), one.destination.size());
                size_t strays = 0;
                for (size_t i = 0; i < many.destination.size(); ++i)
                    strays += many.destination[i] != one.destination[i] &&
                              many.destination[i] != whole.destination[i];
                EXPECT_EQ(strays, 0u);
                EXPECT_GE(many.writes, one.writes);
                EXPECT_GE(many.copies, one.copies);
            } else {
                EXPECT_EQ(many.destination, one.destination);
                EXPECT_EQ(many.writes, one.writes);
                EXPECT_EQ(many.copies, one.copies);
            }
            if (code == 0) {
                EXPECT_EQ(many.reads, one.reads);
            }
        }
        ExpectPoolFree();
    }

    void ExpectPoolFree()
    {
        for (int32_t i = 0; i < CPSLayerProcs::PoolCount(); ++i) {
            bool inUse = true;
            CTileBufferPlus* buffer = CPSLayerProcs::PoolBuffer(i, &inUse);
            EXPECT_FALSE(inUse) << "buffer " << i;
            EXPECT_FALSE(buffer->IsLocked()) << "buffer " << i;
        }
    }

    std::unique_ptr<CPILayerPort> m_source, m_destination;
};

TEST_F(LayerTransferLanesTest, EveryTransferGivesWhatOneWorkerGives)
{
    CPSLayerProcs service(&m_controller);
    PositionFilter filter;
    const struct
    {
        const char* name;
        std::function<int16_t()> transfer;
    } cases[] = {
        {"filter in place",
         [&] {
             return CPSLayerProcs::FilterLayerInPlace(m_suite, &m_controller, *m_destination,
                                                      Composite(0b111), kArea, false, filter);
         }},
        {"filter in place, interleaved",
         [&] {
             return CPSLayerProcs::FilterLayerInPlace(m_suite, &m_controller, *m_destination,
                                                      Composite(0b111), kArea, true, filter);
         }},
        {"kernel in place",
         [&] {
             return CPSLayerProcs::ApplyKernelInPlace(m_suite, &m_controller, *m_destination,
                                                      Composite(0b111), kArea, false, PositionKernel, nullptr,
                                                      true);
         }},
        {"filter layer to layer",
         [&] {
             return CPSLayerProcs::FilterLayerToLayer(m_suite, &m_controller, *m_source, Composite(0b111),
                                                      *m_destination, Composite(0b111), kArea, 0, 0, false,
                                                      true, filter);
         }},
        {"kernel layer to layer",
         [&] {
             return CPSLayerProcs::ApplyKernelLayerToLayer(
                 m_suite, &m_controller, *m_source, Composite(0b111), *m_destination, Composite(0b111), kArea,
                 0, 0, true, false, PositionKernel, nullptr, true);
         }},
        {"a layer onto itself",
         [&] {
             return CPSLayerProcs::FilterLayerToLayer(m_suite, &m_controller, *m_destination,
                                                      Composite(0b111), *m_destination, Composite(0b110),
                                                      kArea, 0, 0, false, false, filter);
         }},
        // Moved: a tile reads what the tile before it wrote, so the walk keeps its order.
        {"a layer onto itself, moved",
         [&] {
             return CPSLayerProcs::FilterLayerToLayer(m_suite, &m_controller, *m_destination,
                                                      Composite(0b111), *m_destination, Composite(0b111),
                                                      VRect{0, 0, 560, 600}, 40, 40, false, false, filter);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectAsOnOneWorker({2, 3, 8}, c.transfer, 0);
    }
}

// A filter that sets every destination sample leaves out the destination's read, one
// that may work in place gets its source read into the destination's buffer, and one that
// only copies is not run: the host copies from port to port instead of a read and a write.
// Each gives, on one worker and on several, the pixels of the same filter with the
// destination read and as many writes (a copy writes); only the reads are fewer.
TEST_F(LayerTransferLanesTest, FiltersThatSetEverySampleSkipOnlyTheMovesTheirSamplesCannotDependOn)
{
    CPSLayerProcs service(&m_controller);
    using Use = CImageFilter::DestinationUse;
    constexpr int32_t kTiles = 7 * 5;
    PositionFilter position;
    CopyingFilter copying;
    Reading<CInvertIF> invert;
    Reading<CFillColorIF> fill;
    std::memset(fill.GetParameters(), 0x5A, CFillColorIF::kBlockBytes);
    Reading<CCurveIF> curve;
    for (int32_t i = 0; i < 256; ++i)
        static_cast<uint8_t*>(curve.GetParameters())[i] = static_cast<uint8_t>(i * 7 + 3);
    const auto toLayer = [&](CImageFilter& filter, bool sourceInterleaved, bool destinationInterleaved,
                             const ChannelSelection& to = Composite(0b111)) {
        return [&, sourceInterleaved, destinationInterleaved, to] {
            return CPSLayerProcs::FilterLayerToLayer(m_suite, &m_controller, *m_source, Composite(0b111),
                                                     *m_destination, to, kArea, 0, 0, sourceInterleaved,
                                                     destinationInterleaved, filter);
        };
    };
    const auto ontoItself = [&](const ChannelSelection& to, const VRect& area, int32_t at,
                                CImageFilter* filter = nullptr) {
        return [&, to, area, at, filter] {
            return CPSLayerProcs::FilterLayerToLayer(m_suite, &m_controller, *m_destination, Composite(0b111),
                                                     *m_destination, to, area, at, at, false, false,
                                                     filter ? *filter : position);
        };
    };
    const auto copies = [&](bool reading) { copying.use = reading ? Use::kReads : Use::kCopies; };
    const auto inPlace = [&](CImageFilter& filter) {
        return [&] {
            return CPSLayerProcs::FilterLayerInPlace(m_suite, &m_controller, *m_destination, Composite(0b111),
                                                     kArea, false, filter);
        };
    };
    const auto declare = [&](Use use, bool mirrored = false, bool fromDestination = true) {
        return [&, use, mirrored, fromDestination](bool reading) {
            position.use = reading ? Use::kReads : use;
            position.mirrored = mirrored;
            position.fromDestination = fromDestination;
        };
    };
    const struct
    {
        const char* name;
        std::function<void(bool reading)> declare;
        std::function<int16_t()> transfer;
        int reads;      // suite reads without the destination's
        int copies = 0; // the host's copies from port to port
    } cases[] = {
        // Not in place: mirrored, it would read samples it has already set.
        {"overwriting", declare(Use::kOverwrites, true), toLayer(position, false, false), kTiles * 3},
        {"in place", declare(Use::kInPlace), toLayer(position, false, false), kTiles * 3},
        {"in place, other layouts", declare(Use::kInPlace), toLayer(position, false, true), kTiles * 3},
        {"copying", copies, toLayer(copying, false, false), 0, kTiles * 3},
        {"copying, other layouts", copies, toLayer(copying, true, false), 0, kTiles * 3},
        {"copying into fewer channels", copies, toLayer(copying, false, false, Composite(0b101)), 0,
         kTiles * 2},
        // Moved: one tile at a time, each copy reading what the one before it wrote.
        {"copying onto itself, moved", copies, ontoItself(Composite(0b111), {0, 0, 560, 600}, 40, &copying),
         0, 6 * 5 * 3},
        {"onto itself", declare(Use::kInPlace), ontoItself(Composite(0b111), kArea, 0), kTiles * 3},
        {"onto itself, fewer channels", declare(Use::kInPlace), ontoItself(Composite(0b110), kArea, 0),
         kTiles * 3},
        // Moved: one tile at a time, each reading what the one before it wrote.
        {"onto itself, moved", declare(Use::kOverwrites, true),
         ontoItself(Composite(0b111), {0, 0, 560, 600}, 40), 6 * 5 * 3},
        {"in place, overwriting", declare(Use::kOverwrites, false, false), inPlace(position), 0},
        {"inversion", [&](bool reading) { invert.reads = reading; }, toLayer(invert, false, false),
         kTiles * 3},
        // Between interleaved and planar records the inversion writes nothing.
        {"inversion, other layouts", [&](bool reading) { invert.reads = reading; },
         toLayer(invert, false, true), kTiles * 6},
        {"fill", [&](bool reading) { fill.reads = reading; }, inPlace(fill), 0},
        {"curve", [&](bool reading) { curve.reads = reading; }, toLayer(curve, true, true), kTiles * 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.declare(true);
        const Outcome reference = Run(1, c.transfer);
        ASSERT_EQ(reference.code, 0);
        c.declare(false);
        for (int32_t workers : {1, 2, 8}) {
            SCOPED_TRACE(std::to_string(workers) + " workers");
            copying.calls = 0;
            const Outcome skipped = Run(workers, c.transfer);
            EXPECT_EQ(skipped.code, 0);
            EXPECT_EQ(skipped.destination, reference.destination);
            EXPECT_EQ(skipped.source, reference.source);
            EXPECT_EQ(skipped.writes + skipped.copies, reference.writes);
            EXPECT_EQ(skipped.copies, c.copies);
            EXPECT_EQ(skipped.reads, c.reads);
        }
        ExpectPoolFree();
    }
    // A copy is left out whatever the layouts when the host copies. Through a table
    // without the host's copy, a copy onto the buffer it was read into is left out and
    // between layouts it runs, with the pixels of a filter that reads.
    copying.use = Use::kCopies;
    copying.calls = 0;
    Run(8, toLayer(copying, false, false));
    Run(8, toLayer(copying, true, false));
    EXPECT_EQ(copying.calls.load(), 0);
    PSChannelPortsSuite3 withoutCopies = *m_suite;
    withoutCopies.CopyPixels = nullptr;
    const auto through = [&](const PSChannelPortsSuite3* suite, bool sourceInterleaved) {
        return [&, suite, sourceInterleaved] {
            return CPSLayerProcs::FilterLayerToLayer(suite, &m_controller, *m_source, Composite(0b111),
                                                     *m_destination, Composite(0b111), kArea, 0, 0,
                                                     sourceInterleaved, false, copying);
        };
    };
    for (const bool sourceInterleaved : {false, true}) {
        SCOPED_TRACE(sourceInterleaved ? "other layouts" : "one layout");
        copying.use = Use::kReads;
        const Outcome reference = Run(8, through(m_suite, sourceInterleaved));
        copying.use = Use::kCopies;
        copying.calls = 0;
        const Outcome buffered = Run(8, through(&withoutCopies, sourceInterleaved));
        EXPECT_EQ(buffered.destination, reference.destination);
        EXPECT_EQ(buffered.copies, 0);
        EXPECT_EQ(buffered.writes, kTiles * 3);
        EXPECT_EQ(copying.calls.load(), sourceInterleaved ? kTiles : 0);
    }
}

// A copy the host makes fails as a write does: the walk answers the first failure in walk
// order with every tile before it copied, on one worker as on several, whose later tiles
// may already be copied (each complete), and the pool gets every buffer back.
TEST_F(LayerTransferLanesTest, HostCopiesFailWhereOneWorkerFails)
{
    CPSLayerProcs service(&m_controller);
    CopyingFilter copying;
    const auto copy = [&] {
        return CPSLayerProcs::FilterLayerToLayer(m_suite, &m_controller, *m_source, Composite(0b111),
                                                 *m_destination, Composite(0b111), kArea, 0, 0, false, false,
                                                 copying);
    };
    const struct
    {
        const char* name;
        VRect at; // the failing tile (3 channels a tile, 5 tiles a row)
        int call; // its channel
    } cases[] = {
        {"the second channel of the seventh tile", {96, 128, 192, 256}, 2},
        {"the first channel of the first tile", {0, 0, 96, 128}, 1},
        {"the third channel of the last tile", {576, 512, 600, 640}, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectAsOnOneWorker(
            {2, 8}, copy, -1234, [&] { ChannelPorts::FailCallAt("CopyPixels", c.at, c.call, -1234); }, true);
        EXPECT_EQ(copying.calls.load(), 0);
    }
}

TEST_F(LayerTransferLanesTest, TilesRunWholeOnSeveralThreads)
{
    CPSLayerProcs service(&m_controller);
    PositionFilter filter;
    filter.awaitSecondThread = true;
    Run(8, [&] {
        return CPSLayerProcs::FilterLayerToLayer(m_suite, &m_controller, *m_source, Composite(0b111),
                                                 *m_destination, Composite(0b111), kArea, 0, 0, false, false,
                                                 filter);
    });
    // One call per tile, each given its whole tile: no bands inside a lane.
    EXPECT_EQ(filter.calls.load(), 7 * 5);
    for (const VRect& area : filter.areas) {
        EXPECT_EQ(area.top, 0);
        EXPECT_EQ(area.left, 0);
        EXPECT_TRUE(area.bottom == kGrid.v || area.bottom == 600 - 6 * kGrid.v) << area.bottom;
        EXPECT_EQ(area.right, kGrid.h);
    }
    EXPECT_GT(filter.threads.size(), 1u);
}

TEST_F(LayerTransferLanesTest, FailuresEndTheWalkWhereOneWorkerEndsIt)
{
    CPSLayerProcs service(&m_controller);
    const auto inPlace = [this](PositionFilter& filter) {
        return [this, f = &filter] {
            return CPSLayerProcs::FilterLayerInPlace(m_suite, &m_controller, *m_destination, Composite(0b111),
                                                     kArea, false, *f);
        };
    };
    const struct
    {
        const char* name;
        const char* function; // the suite call that fails, or null
        VRect at;             // at this tile (3 channels a tile, 5 tiles a row)
        int call;             // its call there
        VPoint failingTile;   // the tile whose operation fails, or (-1, -1)
        bool throwing;
        int16_t code;
    } cases[] = {
        {"the second channel's read of the seventh tile",
         "ReadPixelsFromLevel",
         {96, 128, 192, 256},
         2,
         {-1, -1},
         false,
         -1234},
        {"the first channel's read of the ninth tile",
         "ReadPixelsFromLevel",
         {96, 384, 192, 512},
         1,
         {-1, -1},
         false,
         -1234},
        {"the first read", "ReadPixelsFromLevel", {0, 0, 96, 128}, 1, {-1, -1}, false, -1234},
        {"the second channel's write of the fourth tile",
         "WritePixelsToBaseLevel",
         {0, 384, 96, 512},
         2,
         {-1, -1},
         false,
         -1234},
        {"an operation", nullptr, {}, 0, {96, 256}, false, -4321},
        {"an operation of the first tile", nullptr, {}, 0, {0, 0}, false, -4321},
        {"a throwing operation", nullptr, {}, 0, {192, 512}, true, -1},
    };
    // The source read straight into the destination's buffer, the destination not read.
    const auto sharing = [this](PositionFilter& filter) {
        filter.use = CImageFilter::DestinationUse::kInPlace;
        return [this, f = &filter] {
            return CPSLayerProcs::FilterLayerToLayer(m_suite, &m_controller, *m_source, Composite(0b111),
                                                     *m_destination, Composite(0b111), kArea, 0, 0, false,
                                                     false, *f);
        };
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto arm = [&] {
            if (c.function)
                ChannelPorts::FailCallAt(c.function, c.at, c.call, -1234);
        };
        PositionFilter filter, shared;
        for (PositionFilter* f : {&filter, &shared}) {
            f->failAt = c.failingTile;
            f->throwInstead = c.throwing;
        }
        const bool write = c.function && std::string(c.function) == "WritePixelsToBaseLevel";
        ExpectAsOnOneWorker({2, 8}, inPlace(filter), c.code, arm, write);
        SCOPED_TRACE("in place on the source's buffer");
        ExpectAsOnOneWorker({2, 8}, sharing(shared), c.code, arm, write);
    }
}

TEST_F(LayerTransferLanesTest, SmallAreasAndOperationsWithoutBandsKeepTheWalk)
{
    CPSLayerProcs service(&m_controller);
    // Without bands every tile runs on the calling thread, in walk order.
    class Ordered : public PositionFilter
    {
    public:
        bool CanFilterInBands() override { return false; }
    } ordered;
    Run(8, [&] {
        return CPSLayerProcs::FilterLayerInPlace(m_suite, &m_controller, *m_destination, Composite(0b111),
                                                 kArea, false, ordered);
    });
    EXPECT_EQ(ordered.threads, std::set<std::thread::id>{std::this_thread::get_id()});
    EXPECT_EQ(CPSLayerProcs::PoolCount(), 1);
    // Below the minimum area one buffer serves the whole walk too.
    PositionFilter small;
    Run(8, [&] {
        return CPSLayerProcs::FilterLayerInPlace(m_suite, &m_controller, *m_destination, Composite(0b111),
                                                 VRect{0, 0, 256, 256}, false, small);
    });
    EXPECT_EQ(CPSLayerProcs::PoolCount(), 1);
    EXPECT_EQ(small.calls.load(), 3 * 2 * 8);
}

} // namespace
} // namespace tvrk::porttest
