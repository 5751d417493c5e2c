// Tile buffers: geometry of both layouts, the one address formula, counted locking,
// moving, the image record, filling and the allocator's refusals.

#include "framework/host/tiles/CTileBuffer.h"
#include "framework/host/tiles/CTileBufferPlus.h"
#include "framework/host/tiles/tests/CountingController.h"
#include "libs/utilities/NException.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <set>
#include <vector>

namespace {

// Checks that the two tile buffer classes work out their strides, place their samples, count their
// locks, move, fill, and report refused memory. CodeOf turns a thrown NException into its code and
// gives 0 when nothing is thrown, so a refusal can be compared like a return value. Each test
// builds its own controller ahead of the buffers that draw on it, because a buffer hands its
// memory back to that controller when destroyed. Pixels are reached between Lock and Unlock, and
// each Lock needs an Unlock of its own.
int16_t CodeOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const NException& e) {
        return static_cast<int16_t>(e.GetCode());
    }
    return 0;
}

TEST(TileBufferTest, GeometryOfBothLayouts)
{
    struct Case
    {
        // Strides are in bytes. At 100 x 50, depth 16 and 4 planes, the planar layout steps 2 per
        // column, 200 per row and 10000 per plane; the interleaved one steps 8, 800 and 2. Both
        // come to 40000 bytes.
        int32_t width, height, depth, planes;
        bool interleaved;
        int32_t rowBytes, colBytes, planeBytes, size;
        bool isInterleaved;
    };
    const Case cases[] = {
        {64, 32, 8, 3, false, 64, 1, 2048, 6144, false},
        {64, 32, 8, 3, true, 192, 3, 1, 6144, true},
        {100, 50, 16, 4, false, 200, 2, 10000, 40000, false},
        {100, 50, 16, 4, true, 800, 8, 2, 40000, true},
        {7, 3, 32, 2, true, 56, 8, 4, 168, true},
        // A one-pixel planar buffer: its plane is one sample, so it answers interleaved.
        {1, 1, 8, 4, false, 1, 1, 1, 4, true},
    };
    CNewDataController controller;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << "x" << c.height << " depth " << c.depth << " planes "
                                        << c.planes << (c.interleaved ? " interleaved" : " planar"));
        // VRect takes top, left, bottom, right, so height comes before width.
        CTileBufferPlus b(&controller, VRect{0, 0, c.height, c.width}, c.depth, c.planes, c.interleaved);
        EXPECT_EQ(b.GetRowBytes(), c.rowBytes);
        EXPECT_EQ(b.GetColBytes(), c.colBytes);
        EXPECT_EQ(b.GetPlaneBytes(), c.planeBytes);
        EXPECT_EQ(b.GetSize(), c.size);
        EXPECT_EQ(b.IsInterleaved(), c.isInterleaved);
        EXPECT_EQ(b.GetPlanes(), c.planes);
        EXPECT_EQ(b.GetDepth(), c.depth);
        EXPECT_EQ(b.GetController(), &controller);
    }

    struct Single
    {
        int32_t width, depth, rowBytes;
    };
    // Depth 1 packs eight pixels to a byte and rounds the row up: 17 pixels need 3 bytes, 9 need 2
    // and 8 need exactly 1. Rows get no further padding.
    for (const Single& s : {Single{17, 1, 3}, Single{9, 1, 2}, Single{8, 1, 1}, Single{10, 16, 20}}) {
        CTileBuffer b(&controller, VRect{0, 0, 5, s.width}, s.depth);
        EXPECT_EQ(b.GetRowBytes(), s.rowBytes) << s.width << " wide at depth " << s.depth;
        EXPECT_EQ(b.GetSize(), 5 * s.rowBytes);
    }
}

TEST(TileBufferTest, OneAddressFormulaServesBothLayouts)
{
    CNewDataController controller;
    const int32_t width = 6, height = 4, planes = 3;
    for (bool interleaved : {false, true}) {
        CTileBufferPlus b(&controller, VRect{0, 0, height, width}, 8, planes, interleaved);
        uint8_t* data = b.Lock();
        // Two samples sharing an address would leave this set smaller than width * height *
        // planes.
        std::set<const uint8_t*> seen;
        for (int32_t r = 0; r < height; ++r)
            for (int32_t c = 0; c < width; ++c)
                for (int32_t k = 0; k < planes; ++k) {
                    uint8_t* at = data + r * b.GetRowBytes() + c * b.GetColBytes() + k * b.GetPlaneBytes();
                    ASSERT_LT(at - data, b.GetSize());
                    seen.insert(at);
                    *at = static_cast<uint8_t>(r * 50 + c * 7 + k);
                }
        // Every sample has a byte of its own, and the layout puts it where its name says.
        EXPECT_EQ(seen.size(), size_t(width * height * planes));
        // The sample at row 2, column 5, plane 1 holds 100 + 35 + 1 = 136. Interleaved it sits at
        // byte 36 + 15 + 1 = 52, planar at 24 + 12 + 5 = 41. No two samples hold the same value
        // here, so a misplaced one shows.
        const int32_t r = 2, c = 5, k = 1;
        const size_t expected = interleaved ? size_t(r * width * planes + c * planes + k)
                                            : size_t(k * width * height + r * width + c);
        EXPECT_EQ(data[expected], r * 50 + c * 7 + k) << (interleaved ? "interleaved" : "planar");
        b.Unlock();
    }
}

TEST(TileBufferTest, LocksNestAndMovesKeepTheSize)
{
    CNewDataController controller;
    CTileBufferPlus b(&controller, VRect{0, 0, 128, 256}, 8, 2, false);
    EXPECT_FALSE(b.IsLocked());
    uint8_t* first = b.Lock();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(b.Lock(), first);
    b.Unlock();
    // Two locks and one unlock leave the buffer locked; only the matching second unlock frees it.
    EXPECT_TRUE(b.IsLocked());
    b.Unlock();
    EXPECT_FALSE(b.IsLocked());

    struct Move
    {
        int32_t h, v, shift;
        VRect after;
    };
    VRect bounds{};
    // MoveTo sets the top left corner and returns the vertical shift alone. The second move starts
    // where the first ended, so going from top 20 to -30 gives -50, while height 128 and width 256
    // stay.
    for (const Move& m : {Move{10, 20, 20, {20, 10, 148, 266}}, Move{-5, -30, -50, {-30, -5, 98, 251}}}) {
        EXPECT_EQ(b.MoveTo(m.h, m.v), m.shift);
        b.GetBounds(&bounds);
        EXPECT_EQ(bounds.top, m.after.top);
        EXPECT_EQ(bounds.left, m.after.left);
        EXPECT_EQ(bounds.bottom, m.after.bottom);
        EXPECT_EQ(bounds.right, m.after.right);
    }
    EXPECT_EQ(b.GetSize(), 128 * 256 * 2);

    CTileBuffer single(&controller, VRect{0, 0, 4, 4}, 8);
    EXPECT_EQ(single.MoveTo(3, 9), 9);
    single.Lock();
    single.Lock();
    single.Unlock();
    EXPECT_TRUE(single.IsLocked());
    single.Unlock();
    EXPECT_FALSE(single.IsLocked());
}

TEST(TileBufferTest, LockWritesARecordOfVersionTwo)
{
    CNewDataController controller;
    CTileBufferPlus b(&controller, VRect{3, 4, 35, 68}, 16, 3, true);
    TImageRect record{};
    record.Depth = 77;
    record.Kind = 9;
    // The mask starts non-null so that Lock has to clear it for the check below to hold.
    uint8_t sentinel = 1;
    record.Mask = reinterpret_cast<TImageMask*>(&sentinel);
    uint8_t* data = b.Lock(&record);
    EXPECT_EQ(record.Kind, 2);
    EXPECT_EQ(record.Depth, 77); // left as it was: a reader takes 8 bits
    EXPECT_EQ(record.Bounds.top, 3);
    EXPECT_EQ(record.Bounds.right, 68);
    EXPECT_EQ(record.FirstChannel, 0);
    EXPECT_EQ(record.LastChannel, 2);
    // Three 16-bit samples make a column step of 6, and 64 columns make a row step of 384.
    EXPECT_EQ(record.ColumnStep, 6);
    EXPECT_EQ(record.RowStep, 384);
    EXPECT_EQ(record.PlaneStep, 2);
    EXPECT_EQ(record.Data, data);
    EXPECT_EQ(record.Mask, nullptr);
    // The table maps each of its 56 entries to itself, well past the three planes in use.
    for (int16_t k = 0; k < 56; ++k)
        ASSERT_EQ(record.ChannelTable[k], k);
    b.Unlock();
}

TEST(TileBufferTest, FillWritesEveryByte)
{
    CNewDataController controller;
    // 3 x 3 bytes: a size that is not a multiple of 4.
    CTileBuffer b(&controller, VRect{0, 0, 3, 3}, 8, uint8_t{0xAB});
    ASSERT_EQ(b.GetSize(), 9);
    const uint8_t* data = b.Lock();
    for (int32_t i = 0; i < 9; ++i)
        EXPECT_EQ(data[i], 0xAB) << i;
    b.Unlock();
    // Still being locked here would mean the filling constructor had kept a lock of its own.
    EXPECT_FALSE(b.IsLocked());
    b.Fill(0x01);
    data = b.Lock();
    // Byte 8 is the one that filling by whole 4-byte words would miss.
    EXPECT_EQ(data[8], 0x01);
    b.Unlock();
}

TEST(TileBufferTest, RefusalsOfTheAllocator)
{
    CountingController controller;
    // This stays set through the geometry checks: -109 means the controller was asked, -108 that
    // the buffer refused by itself. It also keeps the INT_MAX request from really being allocated.
    controller.refuseNew = -109;
    EXPECT_EQ(CodeOf([&] { CTileBuffer(&controller, VRect{0, 0, 8, 8}, 8); }), -109);
    EXPECT_EQ(CodeOf([&] { CTileBufferPlus(&controller, VRect{0, 0, 8, 8}, 8, 2, false); }), -109);
    // Geometry beyond a 32-bit size is refused before the allocator is asked; the
    // largest size that fits is still asked for.
    EXPECT_EQ(CodeOf([&] { CTileBuffer(&controller, VRect{0, 0, 1, INT_MAX}, 8); }), -109);
    EXPECT_EQ(controller.lastSize, INT_MAX);
    const int madeBefore = controller.calls;
    // The left edge of -1 makes the width 2^31, one more than fits. The next two sizes also reach
    // exactly 2^31 bytes, and the last rectangle has its right edge left of its left one.
    EXPECT_EQ(CodeOf([&] { CTileBuffer(&controller, VRect{0, -1, 1, INT_MAX}, 8); }), -108);
    EXPECT_EQ(CodeOf([&] { CTileBufferPlus(&controller, VRect{0, 0, 32768, 32768}, 8, 2, false); }), -108);
    EXPECT_EQ(CodeOf([&] { CTileBufferPlus(&controller, VRect{0, 0, 65536, 16384}, 16, 1, true); }), -108);
    EXPECT_EQ(CodeOf([&] { CTileBuffer(&controller, VRect{0, 10, 8, 0}, 8); }), -108);
    EXPECT_EQ(controller.calls, madeBefore);
    controller.refuseNew = 0;
    EXPECT_EQ(CodeOf([&] { CTileBufferPlus(nullptr, VRect{0, 0, 8, 8}, 8, 1, false); }), -108);

    CTileBufferPlus b(&controller, VRect{0, 0, 8, 8}, 8, 1, false);
    controller.refuseLock = true;
    EXPECT_EQ(CodeOf([&] { b.Lock(); }), -108);
    // A refused lock must not be counted, or the buffer would stay locked with no Unlock due.
    EXPECT_FALSE(b.IsLocked());
    controller.refuseLock = false;
    EXPECT_NE(b.Lock(), nullptr);
    b.Unlock();
    // Only b holds memory; none of the refused constructions left a handle behind.
    EXPECT_EQ(controller.alive, 1);
}

TEST(TileBufferTest, DestructionGivesTheMemoryBack)
{
    CountingController controller;
    {
        CTileBufferPlus first(&controller, VRect{0, 0, 8, 8}, 8, 2, false);
        auto* chained = new CTileBufferPlus(&controller, VRect{0, 0, 8, 8}, 8, 2, true);
        // The chain owns its appended buffers, so they are made with new, while the head lives on
        // the stack.
        first.Append(chained);
        chained->Append(new CTileBuffer(&controller, VRect{0, 0, 2, 2}, 8));
        EXPECT_EQ(controller.alive, 3);
        // DeleteChain on the head deletes the two buffers behind it and leaves the head, whose own
        // memory goes at the end of the scope.
        EXPECT_EQ(first.DeleteChain(), nullptr);
        EXPECT_EQ(controller.alive, 1);
    }
    EXPECT_EQ(controller.alive, 0);
}

} // namespace
