// The channel pixel service against the host's channel ports on a 64 x 64 grid: tiles,
// the three ways to buffers, every failure path handing its buffers back, and each
// rectangle operation.

#include "framework/host/tiles/CPSChannelProcs.h"
#include "framework/filters/CImageComposition.h"
#include "framework/filters/CImageFilter.h"
#include "framework/filters/CMultiplyIC.h"
#include "framework/host/ports/tests/PortTestSupport.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace tvrk::porttest {
namespace {

using host::ChannelPorts;

// The sum wraps modulo 256: Pattern(10, 20, 1) is 70 + 260 + 1 = 331, stored as 75. Direct
// neighbours differ, so a copy shifted by one pixel shows. Expected values can be computed from
// coordinates without reading a port.
uint8_t Pattern(int32_t x, int32_t y, int32_t seed)
{
    return static_cast<uint8_t>(x * 7 + y * 13 + seed);
}

// Records the area of every tile and copies or inverts the source into the destination.
class RecordingFilter : public CImageFilter
{
public:
    // Grows by one entry a call, in call order, and is neither cleared nor locked: use a fresh
    // filter for a fresh list, and one thread at a time.
    std::vector<VRect> areas;
    int16_t FilterTile(const TImageRect* s, const TImageRect* d, const VRect* sa, const VRect*) override
    {
        areas.push_back(*sa);
        // One row and column index serves both records and the destination's area is ignored, so
        // this filter fits operations whose source and destination tiles sit at the same place in
        // their buffers. It handles a single plane.
        for (int32_t r = sa->top; r < sa->bottom; ++r)
            for (int32_t c = sa->left; c < sa->right; ++c)
                d->Data[r * d->RowStep + c] = static_cast<uint8_t>(~s->Data[r * s->RowStep + c]);
        return 0;
    }
};

// dest = a + b + maskA + maskB (each mask read at its source's row and column when
// present): shows where every record was read.
class SumComposition : public CImageComposition
{
public:
    int16_t ComposeTile(const TImageRect* a, const TImageRect* b, const TImageRect* d, const VRect* areaA,
                        const VRect* areaB, const VRect* area) override
    {
        for (int32_t r = 0; r < area->bottom - area->top; ++r)
            for (int32_t c = 0; c < area->right - area->left; ++c) {
                // Each source is addressed through its own area, as the two may start at different
                // places in their buffers. A mask shares its source's row and column but steps by
                // its own rowBytes.
                const int32_t ra = areaA->top + r, ca = areaA->left + c, rb = areaB->top + r,
                              cb = areaB->left + c;
                // Added up as int, so four samples (at most 1020) cannot overflow; the store below
                // then keeps the sum modulo 256, as the expected values do.
                int32_t v = a->Data[ra * a->RowStep + ca] + b->Data[rb * b->RowStep + cb];
                if (a->Mask)
                    v += a->Mask->data[ra * a->Mask->rowBytes + ca];
                if (b->Mask)
                    v += b->Mask->data[rb * b->Mask->rowBytes + cb];
                d->Data[(area->top + r) * d->RowStep + area->left + c] = static_cast<uint8_t>(v);
            }
        return 0;
    }
};

// Gives the tests a 64 x 64 tile grid, painted ports, plain dumps of their pixels and a check that
// no buffer stayed behind.
class ChannelProcsTest : public HostPortsFixture
{
protected:
    void SetUp() override
    {
        HostPortsFixture::SetUp();
        // Set after the base SetUp, with its origin at 0, 0. The tile counts the tests expect
        // follow from it: a 100 x 100 rectangle splits into 64 + 36 both ways, four tiles.
        ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{64, 64});
    }
    void TearDown() override
    {
        // Scratch buffers go first, while the host fixture is still up, so that no test leaves
        // them to the next.
        CPSChannelProcs::FreeScratchBuffers();
        HostPortsFixture::TearDown();
    }

    // A negative seed leaves the port unwritten, which also keeps the count of write calls
    // untouched; seed 0 and above paints the whole rectangle.
    PIChannelPort NewPort(const VRect& rect, int32_t depth = 8, int32_t seed = -1)
    {
        PIChannelPort port = nullptr;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot stand in a
        // function that returns a port.
        EXPECT_EQ(m_suite->New(&port, &rect, depth, 0), 0);
        if (seed >= 0)
            Paint(port, rect, depth, seed);
        return port;
    }

    void Paint(PIChannelPort port, const VRect& rect, int32_t depth, int32_t seed)
    {
        const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top, bytes = depth / 8;
        std::vector<uint8_t> plane(size_t(w) * size_t(h) * size_t(bytes));
        // Values follow the pixel's position on the channel, not its position in the rectangle, so
        // tests can predict them from absolute coordinates. In a 16-bit sample the second byte in
        // memory is one more than the first.
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x)
                for (int32_t k = 0; k < bytes; ++k)
                    plane[(size_t(y) * size_t(w) + size_t(x)) * size_t(bytes) + size_t(k)] =
                        Pattern(x + rect.left, y + rect.top, seed + k);
        // The descriptor measures in bits: a row of 100 samples at depth 16 is 1600 bits, 200
        // bytes.
        PixelMemoryDesc d{plane.data(), w * depth, depth, 0, depth};
        VRect r = rect;
        ASSERT_EQ(m_suite->WritePixelsToBaseLevel(port, &r, &d), 0);
    }

    // Returns the rows tightly packed, pixel x, y of the rectangle at y * width + x for depth 8.
    // The read goes through the suite, so it adds to the call counts that FailCall and Calls work
    // with.
    std::vector<uint8_t> Dump(PIChannelPort port, const VRect& rect, int32_t depth = 8)
    {
        const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
        std::vector<uint8_t> out(size_t(w) * size_t(h) * size_t(depth / 8));
        PixelMemoryDesc d{out.data(), w * depth, depth, 0, depth};
        VRect r = rect;
        EXPECT_EQ(m_suite->ReadPixelsFromLevel(port, 0, &r, &d), 0);
        return out;
    }

    // Every pooled buffer is free and unlocked.
    static void ExpectPoolIdle()
    {
        for (int32_t i = 0; i < CPSChannelProcs::PoolCount(); ++i) {
            // Starts as true, so a PoolBuffer call that leaves the flag alone fails the check
            // instead of passing it.
            bool inUse = true;
            const CTileBuffer* b = CPSChannelProcs::PoolBuffer(i, &inUse);
            EXPECT_FALSE(inUse) << i;
            EXPECT_FALSE(b->IsLocked()) << i;
        }
        // Pooled buffers may stay allocated between operations, but scratch slots must be empty
        // once the outermost operation has returned.
        for (int32_t s = 0; s < CPSChannelProcs::kScratchSlots; ++s)
            EXPECT_EQ(CPSChannelProcs::ScratchBuffer(s), nullptr) << s;
    }

    CNewDataController m_controller;
};

TEST_F(ChannelProcsTest, TilesFollowTheFirstSourcesGrid)
{
    const VRect whole{0, 0, 200, 200};
    PIChannelPort source = NewPort(whole, 8, 1);
    PIChannelPort destination = NewPort(whole);
    struct Case
    {
        const char* what;
        VRect rect;
        std::vector<VRect> areas;
    };
    // Rectangles read top, left, bottom, right. Rows 50 to 130 split at 64 and 128 into 14, 64 and
    // 2; columns 60 to 140 split into 4, 64 and 12. That makes nine tiles, walked along a row of
    // tiles before the next row.
    const Case cases[] = {
        {"inside one cell", {70, 80, 100, 120}, {{0, 0, 30, 40}}},
        {"starting inside a tile",
         {50, 60, 130, 140},
         {{0, 0, 14, 4},
          {0, 0, 14, 64},
          {0, 0, 14, 12},
          {0, 0, 64, 4},
          {0, 0, 64, 64},
          {0, 0, 64, 12},
          {0, 0, 2, 4},
          {0, 0, 2, 64},
          {0, 0, 2, 12}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordingFilter filter;
        // The destination's place is given horizontal first, then vertical. Using the source's own
        // corner makes the two channels' tiles line up, as RecordingFilter needs.
        ASSERT_EQ(CPSChannelProcs::FilterChannelRect(m_suite, &m_controller, source, destination, c.rect,
                                                     c.rect.left, c.rect.top, filter, nullptr),
                  0);
        // Must stop the test on a mismatch, since the loop below indexes both lists by the
        // expected count.
        ASSERT_EQ(filter.areas.size(), c.areas.size());
        // With areas that start at 0, 0, bottom and right are the tile's height and width.
        for (size_t i = 0; i < c.areas.size(); ++i) {
            EXPECT_EQ(filter.areas[i].bottom, c.areas[i].bottom) << i;
            EXPECT_EQ(filter.areas[i].right, c.areas[i].right) << i;
        }
        const auto in = Dump(source, c.rect), out = Dump(destination, c.rect);
        for (size_t i = 0; i < in.size(); ++i)
            ASSERT_EQ(out[i], uint8_t(~in[i])) << i;
    }
}

TEST_F(ChannelProcsTest, BuffersComeFromTheProviderThePoolOrScratch)
{
    const VRect rect{0, 0, 100, 100};
    PIChannelPort source = NewPort(rect, 8, 2), destination = NewPort(rect), wide = NewPort(rect, 16, 2);
    // Without a pool: scratch buffers, freed when the operation ends.
    ASSERT_EQ(
        CPSChannelProcs::CopyChannelRect(m_suite, &m_controller, source, destination, rect, 0, 0, nullptr),
        0);
    ExpectPoolIdle();
    EXPECT_EQ(Dump(destination, rect), Dump(source, rect));

    // From here a pool exists, so operations given no provider stop using scratch. The first
    // object becomes the global one, and a second made while it lives must not replace it.
    CPSChannelProcs global(&m_controller);
    CPSChannelProcs inert(&m_controller);
    EXPECT_EQ(CPSChannelProcs::GetGlobal(), &global);
    int32_t sum = 0;
    // Run twice: the second checksum has to find the buffer the first one gave back, so the pool
    // stays at one.
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(CPSChannelProcs::ChecksumChannelRect(m_suite, &m_controller, source, rect, &sum, nullptr),
                  0);
    EXPECT_EQ(CPSChannelProcs::PoolCount(), 1); // reused
    // The 8-bit buffer is free at this point but does not suit 16-bit samples, so the pool grows
    // instead of reusing it.
    ASSERT_EQ(CPSChannelProcs::ChecksumChannelRect(m_suite, &m_controller, wide, rect, &sum, nullptr), 0);
    EXPECT_EQ(CPSChannelProcs::PoolCount(), 2); // another depth, another buffer
    ExpectPoolIdle();

    CPSLocalChannelProcs provider(&m_controller);
    // A provider passed in takes precedence over the global pool: its own count goes to one, since
    // a fill touches a single channel, and the pool's count stays at two.
    ASSERT_EQ(CPSChannelProcs::FillChannelRect(m_suite, &m_controller, destination, 9, rect, &provider), 0);
    EXPECT_EQ(provider.BufferCount(), 1);
    EXPECT_EQ(CPSChannelProcs::PoolCount(), 2);
    bool inUse = true;
    EXPECT_NE(provider.BufferAt(0, &inUse), nullptr);
    EXPECT_FALSE(inUse);
    EXPECT_EQ(Dump(destination, rect), std::vector<uint8_t>(100 * 100, 9));
}

// Inverts like RecordingFilter and first runs an operation of its own on another
// channel, as a chain rendered inside a layer that itself renders through a chain does.
class NestingFilter : public RecordingFilter
{
public:
    std::function<int16_t()> inner;
    // The inner operation runs while the outer one still holds its filled source buffer. If it
    // fails, its status is returned and this tile is not inverted.
    int16_t FilterTile(const TImageRect* s, const TImageRect* d, const VRect* sa, const VRect* da) override
    {
        if (const int16_t status = inner())
            return status;
        return RecordingFilter::FilterTile(s, d, sa, da);
    }
};

TEST_F(ChannelProcsTest, AnOperationInsideAnotherKeepsTheOuterScratch)
{
    // Without a pool both operations use scratch slots: the inner one must neither take
    // the outer's buffers nor free them before the outer writes its tile.
    const VRect rect{0, 0, 100, 130}, cell{0, 0, 40, 50};
    // 100 rows split into 64 + 36 and 130 columns into 64 + 64 + 2, so the outer operation has 2 *
    // 3 = 6 tiles; the inner cell of 40 x 50 fits in one.
    PIChannelPort source = NewPort(rect, 8, 4), destination = NewPort(rect);
    PIChannelPort innerSource = NewPort(cell, 8, 9), innerDestination = NewPort(cell);
    int calls = 0;
    NestingFilter filter;
    filter.inner = [&] {
        ++calls;
        return CPSChannelProcs::CopyChannelRect(m_suite, &m_controller, innerSource, innerDestination, cell,
                                                0, 0, nullptr);
    };
    ASSERT_EQ(CPSChannelProcs::FilterChannelRect(m_suite, &m_controller, source, destination, rect, 0, 0,
                                                 filter, nullptr),
              0);
    // One inner copy for each outer tile, so the slots are taken and given back six times within a
    // single outer operation.
    EXPECT_EQ(calls, 6);
    // The expected pixels come from the source port, so an outer buffer overwritten by the inner
    // copy would show as wrong pixels here.
    std::vector<uint8_t> inverted = Dump(source, rect);
    for (uint8_t& v : inverted)
        v = static_cast<uint8_t>(~v);
    EXPECT_EQ(Dump(destination, rect), inverted);
    EXPECT_EQ(Dump(innerDestination, cell), Dump(innerSource, cell));
    ExpectPoolIdle();
}

TEST_F(ChannelProcsTest, EveryFailureHandsTheBuffersBack)
{
    const VRect rect{10, 10, 150, 150};
    PIChannelPort a = NewPort(VRect{0, 0, 200, 200}, 8, 1), ma = NewPort(VRect{0, 0, 200, 200}, 8, 2);
    PIChannelPort b = NewPort(VRect{0, 0, 200, 200}, 8, 3), mb = NewPort(VRect{0, 0, 200, 200}, 8, 4);
    PIChannelPort out = NewPort(VRect{0, 0, 200, 200});
    // Names a suite function and which of its calls, counted from the last reset, is to fail.
    struct Step
    {
        std::string function;
        int call;
    };
    // Each step of the masked composition: the questions, the four reads of a tile and
    // the write, on the first and on a later tile.
    const Step steps[] = {{"CanWrite", 1},
                          {"GetTilingGrid", 1},
                          {"GetDepth", 1},
                          {"GetDepth", 5},
                          {"ReadPixelsFromLevel", 1},
                          {"ReadPixelsFromLevel", 2},
                          {"ReadPixelsFromLevel", 3},
                          {"ReadPixelsFromLevel", 4},
                          {"ReadPixelsFromLevel", 11},
                          {"WritePixelsToBaseLevel", 1},
                          {"WritePixelsToBaseLevel", 4}};
    SumComposition sum;
    // Way 0 uses scratch buffers, way 1 the global pool, way 2 a provider. The pool of way 1 ends
    // with its pass, so way 2 runs without one.
    for (int way = 0; way < 3; ++way) {
        std::unique_ptr<CPSChannelProcs> global =
            way == 1 ? std::make_unique<CPSChannelProcs>(&m_controller) : nullptr;
        std::unique_ptr<CPSLocalChannelProcs> provider =
            way == 2 ? std::make_unique<CPSLocalChannelProcs>(&m_controller) : nullptr;
        // The pool or provider lives through all steps of a way, so a buffer left locked or in use
        // by one failure would also disturb the steps after it.
        for (const Step& s : steps) {
            SCOPED_TRACE(s.function + " " + std::to_string(s.call) + " way " + std::to_string(way));
            // Clears the previous step's failure and counts, so that call numbers start at 1 for
            // this composition. At four reads a tile, read 11 is the third read of the third tile.
            ChannelPorts::ResetTestControls();
            ChannelPorts::FailCall(s.function, s.call, -4242);
            // The rectangle is 140 x 140. The second source starts at column 20, row 30 and the
            // output at column 40, row 20, so everything stays inside the 200 x 200 ports and the
            // injected failure alone can stop the operation.
            EXPECT_EQ(CPSChannelProcs::ComposeChannelRectsMasked(m_suite, &m_controller, a, ma, b, mb, out,
                                                                 rect, 20, 30, 40, 20, sum, provider.get()),
                      -4242);
            ExpectPoolIdle();
            if (provider)
                for (int32_t i = 0; i < provider->BufferCount(); ++i) {
                    bool inUse = true;
                    EXPECT_FALSE(provider->BufferAt(i, &inUse)->IsLocked());
                    EXPECT_FALSE(inUse);
                }
        }
    }
}

TEST_F(ChannelProcsTest, FillRefusesWhatCannotBeWritten)
{
    const int32_t doc = m_host.NewDocument(3, 100, 100, 8, 72.0);
    PIChannelPort readOnly = ChannelPorts::Make(doc, ChannelPorts::Plane::DocumentChannel, 0, 0, false);
    const VRect rect{0, 0, 100, 100};
    // A refusal is status 1, distinct from the negative host statuses below, and the document
    // channel keeps its 255s.
    EXPECT_EQ(CPSChannelProcs::FillChannelRect(m_suite, &m_controller, readOnly, 7, rect, nullptr), 1);
    EXPECT_EQ(Dump(readOnly, rect), std::vector<uint8_t>(100 * 100, 255));
    EXPECT_EQ(CPSChannelProcs::FillChannelRect(m_suite, &m_controller, nullptr, 7, rect, nullptr), 1);
    // Counted rather than inferred from pixels: neither the read-only port nor the null one may
    // reach a write call.
    EXPECT_EQ(Calls("WritePixelsToBaseLevel"), 0);
    // Host statuses come back unchanged and stop the walk.
    PIChannelPort port = NewPort(rect);
    // The new port is unpainted, so no write has been counted yet. The fill has four tiles;
    // failing the second must leave the count at 2, not 4.
    ChannelPorts::FailCall("WritePixelsToBaseLevel", 2, -31);
    EXPECT_EQ(CPSChannelProcs::FillChannelRect(m_suite, &m_controller, port, 7, rect, nullptr), -31);
    EXPECT_EQ(Calls("WritePixelsToBaseLevel"), 2);
    // CanWrite has already been called by the fills above, so the next call's number is the
    // present count plus one.
    ChannelPorts::FailCall("CanWrite", Calls("CanWrite") + 1, -32);
    EXPECT_EQ(CPSChannelProcs::FillChannelRect(m_suite, &m_controller, port, 7, rect, nullptr), -32);
}

TEST_F(ChannelProcsTest, ChecksumIsTheCrcOfTheTilesRows)
{
    // On the 64 grid, rows 5 to 140 split at 64 and 128 and columns 7 to 100 at 64, which gives
    // six tiles.
    const VRect rect{5, 7, 140, 100};
    for (int32_t depth : {8, 16}) {
        SCOPED_TRACE(depth);
        PIChannelPort port = NewPort(VRect{0, 0, 150, 150}, depth, 3);
        // The rows of each tile in tile order, read independently.
        uLong expected = crc32(0, nullptr, 0);
        // Steps to the next multiple of 64: top goes 5, 64, 128, and the following 192 ends the
        // loop. The first tile is {5, 7, 64, 64} and the last {128, 64, 140, 100}.
        for (int32_t top = 5; top < 140; top = (top / 64 + 1) * 64)
            for (int32_t left = 7; left < 100; left = (left / 64 + 1) * 64) {
                const VRect tile{top, left, std::min(140, (top / 64 + 1) * 64),
                                 std::min(100, (left / 64 + 1) * 64)};
                const auto bytes = Dump(port, tile, depth);
                // Feeding each result into the next call gives the CRC of all the bytes in
                // sequence, so the order of the tiles matters as much as their contents.
                expected = crc32(expected, bytes.data(), uInt(bytes.size()));
            }
        // Starts at 1 to show that the operation begins its own sum and does not continue from the
        // caller's value.
        int32_t sum = 1;
        ASSERT_EQ(CPSChannelProcs::ChecksumChannelRect(m_suite, &m_controller, port, rect, &sum, nullptr), 0);
        EXPECT_EQ(uint32_t(sum), uint32_t(expected));
        // After a failure the value reached is still written.
        ChannelPorts::ResetTestControls();
        // The reset before this clears the reads counted so far, including those made by Dump;
        // without it the second read would already have passed.
        ChannelPorts::FailCall("ReadPixelsFromLevel", 2, -33);
        // Zeroed, so that a nonzero value afterwards must have been written by the failing call,
        // from the tile read before the failure.
        sum = 0;
        EXPECT_EQ(CPSChannelProcs::ChecksumChannelRect(m_suite, &m_controller, port, rect, &sum, nullptr),
                  -33);
        EXPECT_NE(sum, 0);
        ChannelPorts::ResetTestControls();
        // The grid is set again after the reset because the next depth's expected sum is built
        // from 64-pixel cells.
        ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{64, 64});
    }
}

TEST_F(ChannelProcsTest, CompositionsReadEachSourceAtItsOffset)
{
    const VRect whole{0, 0, 260, 260};
    // Four different seeds tell the records apart: a mask left out or read at the other source's
    // place changes the sum.
    PIChannelPort a = NewPort(whole, 8, 1), ma = NewPort(whole, 8, 50), b = NewPort(whole, 8, 100),
                  mb = NewPort(whole, 8, 150), out = NewPort(whole), plain = NewPort(whole);
    const VRect rect{3, 9, 120, 140};
    // The 117 x 131 rectangle stays within 260 x 260 at all three places. Their corners lie
    // differently on the 64 grid (columns 9, 36 and 20 into a cell, rows 3, 6 and 2), so a read or
    // write at the wrong offset cannot hide behind matching cells.
    const int32_t h2 = 100, v2 = 70, hOut = 20, vOut = 130;
    SumComposition sum;
    ASSERT_EQ(CPSChannelProcs::ComposeChannelRectsMasked(m_suite, &m_controller, a, ma, b, mb, out, rect, h2,
                                                         v2, hOut, vOut, sum, nullptr),
              0);
    const auto result = Dump(out, VRect{vOut, hOut, vOut + 117, hOut + 131});
    size_t wrong = 0;
    for (int32_t y = 0; y < 117; ++y)
        for (int32_t x = 0; x < 131; ++x) {
            const int32_t xa = rect.left + x, ya = rect.top + y, xb = h2 + x, yb = v2 + y;
            // For x = y = 0 the first source is read at column 9, row 3 and the second at column
            // 100, row 70: 103 + 152 + 174 + 224 = 653, which wraps to 141.
            const uint8_t expected = uint8_t(Pattern(xa, ya, 1) + Pattern(xa, ya, 50) + Pattern(xb, yb, 100) +
                                             Pattern(xb, yb, 150));
            // Mismatches are counted and checked once, so a wrong offset gives one failure instead
            // of thousands.
            wrong += result[size_t(y) * 131 + size_t(x)] != expected;
        }
    EXPECT_EQ(wrong, 0u);

    // Without masks the masked form is the plain one.
    CMultiplyIC multiply;
    // Writes over the sums in out at the same place. The later comparison covers the whole ports,
    // so a pixel written outside the rectangle by either form would show too.
    ASSERT_EQ(CPSChannelProcs::ComposeChannelRectsMasked(m_suite, &m_controller, a, nullptr, b, nullptr, out,
                                                         rect, h2, v2, hOut, vOut, multiply, nullptr),
              0);
    ASSERT_EQ(CPSChannelProcs::ComposeChannelRects(m_suite, &m_controller, a, b, plain, rect, h2, v2, hOut,
                                                   vOut, multiply, nullptr),
              0);
    EXPECT_EQ(Dump(out, whole), Dump(plain, whole));

    // A mask of another depth than its source is refused before anything moves.
    PIChannelPort wideMask = NewPort(whole, 16, 1);
    // The 16-bit mask cannot go with the 8-bit source, and the answer is -50.
    EXPECT_EQ(CPSChannelProcs::ComposeChannelRectsMasked(m_suite, &m_controller, a, wideMask, b, nullptr, out,
                                                         rect, h2, v2, hOut, vOut, sum, nullptr),
              -50);
}

TEST_F(ChannelProcsTest, CopiesStopAtAFailedRead)
{
    const VRect rect{0, 0, 100, 100};
    PIChannelPort source = NewPort(rect, 8, 4), destination = NewPort(rect);
    // Painting the source was itself a write; the reset removes it from the count, so the 1
    // expected below is the first tile's write.
    ChannelPorts::ResetTestControls();
    ChannelPorts::FailCall("ReadPixelsFromLevel", 2, -34);
    EXPECT_EQ(
        CPSChannelProcs::CopyChannelRect(m_suite, &m_controller, source, destination, rect, 0, 0, nullptr),
        -34);
    // The first tile was read and written; the second failed on its read, so nothing of it reached
    // the destination.
    EXPECT_EQ(Calls("WritePixelsToBaseLevel"), 1);
    // Scaled copies read through a different suite function, so the failure is set on that one.
    // Its first call fails and the write count stays where it was.
    ChannelPorts::FailCall("ReadScaledPixels", 1, -35);
    EXPECT_EQ(CPSChannelProcs::CopyChannelRectScaled(m_suite, &m_controller, source, destination, rect,
                                                     VRect{0, 0, 50, 50}, nullptr),
              -35);
    EXPECT_EQ(Calls("WritePixelsToBaseLevel"), 1);
}

TEST_F(ChannelProcsTest, ScaledCopiesEnlargeAndReduce)
{
    const VRect sourceRect{0, 0, 100, 100};
    PIChannelPort source = NewPort(sourceRect, 8, 5);
    // Twice the size (each tile onto more than a tile) and half the size; the host
    // takes the source pixel under each destination pixel's centre.
    for (int32_t side : {200, 50}) {
        SCOPED_TRACE(side);
        // A new destination for each size, so pixels of the enlarged copy cannot make the reduced
        // one look right.
        PIChannelPort destination = NewPort(VRect{0, 0, 200, 200});
        const VRect destinationRect{0, 0, side, side};
        ASSERT_EQ(CPSChannelProcs::CopyChannelRectScaled(m_suite, &m_controller, source, destination,
                                                         sourceRect, destinationRect, nullptr),
                  0);
        const auto out = Dump(destination, destinationRect);
        // Integer form of (x + 0.5) * 100 / side, rounded down. For x = 3 it is 700 / 400 = 1 when
        // enlarging to 200 and 700 / 100 = 7 when reducing to 50.
        const auto under = [side](int32_t x) { return (2 * x + 1) * 100 / (2 * side); };
        size_t wrong = 0;
        for (int32_t y = 0; y < side; ++y)
            for (int32_t x = 0; x < side; ++x)
                wrong += out[size_t(y) * size_t(side) + size_t(x)] != Pattern(under(x), under(y), 5);
        EXPECT_EQ(wrong, 0u);
    }
}

TEST_F(ChannelProcsTest, ScaledCopiesInPartsOfRowsWriteWhatTheWholeCopyWrites)
{
    // Parts on rows of the destination's tiles, made at once on threads of their own,
    // against the whole copy: reducing with places inside a part and places the parts cut,
    // from a rectangle off the grid, enlarging (a place over several parts). A reduction
    // that maps a tile onto less than a row makes its places overlap: no part copies.
    struct Case
    {
        const char* what;
        VRect from, to;
        int32_t rows;
        bool parted;
    };
    // In the last case a tile of 64 source rows lands on 64 * 5 / 640 = 0.5 destination rows, so
    // neighbouring tiles share a row and separate parts would write the same pixels.
    const Case cases[] = {
        {"a quarter", {0, 0, 256, 256}, {0, 0, 64, 64}, 64, true},
        {"places the parts cut", {0, 0, 300, 256}, {0, 0, 130, 101}, 64, true},
        {"reduced off the grid", {10, 3, 250, 201}, {5, 2, 46, 90}, 64, true},
        {"enlarged, two rows of tiles a part", {20, 0, 120, 100}, {0, 0, 250, 170}, 128, true},
        {"a tile onto less than a row", {0, 0, 640, 64}, {0, 0, 5, 40}, 64, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const VRect canvas{0, 0, 260, 260};
        // 640 rows cover the tallest source rectangle in the table, and the canvas is larger than
        // each destination rectangle, which leaves a margin where stray writes show.
        PIChannelPort source = NewPort(VRect{0, 0, 640, 260}, 8, 3);
        PIChannelPort whole = NewPort(canvas), parts = NewPort(canvas);
        ASSERT_EQ(CPSChannelProcs::CopyChannelRectScaled(m_suite, &m_controller, source, whole, c.from, c.to,
                                                         nullptr),
                  0);
        // The question asked in advance must give the same answer as the flag that each part
        // reports below.
        EXPECT_EQ(CPSChannelProcs::ScaledCopyComesApart(m_suite, source, c.from, c.to), c.parted);
        std::vector<int32_t> tops;
        // Starts at the multiple of c.rows at or above the destination's top, so parts meet on
        // tile rows. A destination of rows 0 to 130 gives tops 0, 64 and 128; the last part
        // reaches past the bottom.
        for (int32_t top = c.to.top / c.rows * c.rows; top < c.to.bottom; top += c.rows)
            tops.push_back(top);
        // Starts as -1, so a part that never stored its status fails the check. The size is fixed
        // before the threads start, because they write into the elements by reference.
        std::vector<int16_t> results(tops.size(), -1);
        // char and not bool: vector<bool> packs its elements into shared bits, and threads writing
        // neighbouring ones would race.
        std::vector<char> parted(tops.size(), 0);
        std::vector<std::thread> threads;
        // The index is captured by value because the loop goes on changing it while the thread
        // runs; the rest is shared by reference and outlives the joins.
        for (size_t i = 0; i < tops.size(); ++i)
            threads.emplace_back([&, i] {
                // Each thread has its own controller and does not share the fixture's; the ports
                // and the suite are shared.
                CNewDataController controller;
                bool apart = false;
                results[i] = CPSChannelProcs::CopyChannelRectScaledPart(m_suite, &controller, source, parts,
                                                                        c.from, c.to, tops[i],
                                                                        tops[i] + c.rows, &apart, nullptr);
                parted[i] = apart ? 1 : 0;
            });
        // Joined before the results are read: until then the threads may still be writing to them
        // and to the parts port.
        for (std::thread& t : threads)
            t.join();
        for (size_t i = 0; i < tops.size(); ++i) {
            // Declining to copy in parts is not an error: the status is 0 either way, and the flag
            // alone tells whether the part was copied.
            EXPECT_EQ(results[i], 0) << i;
            EXPECT_EQ(parted[i] != 0, c.parted) << i;
        }
        // Parts that came apart must add up to the whole copy, margins included. Where they
        // declined, the unpainted port still reads as zeros, so no part wrote before declining.
        if (c.parted)
            EXPECT_EQ(Dump(parts, canvas), Dump(whole, canvas));
        else
            EXPECT_EQ(Dump(parts, canvas), std::vector<uint8_t>(size_t(260) * 260, 0));
    }
}

} // namespace
} // namespace tvrk::porttest
