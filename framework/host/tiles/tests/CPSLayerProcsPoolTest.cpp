// The layer pixel service's buffer pool, its fit rule and the fallback slots used
// without a service.

#include "framework/host/tiles/CPSLayerProcs.h"
#include "framework/host/tiles/tests/CountingController.h"
#include "libs/utilities/Boundary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const VRect kTile{0, 0, 64, 64};

CTileBufferPlus* Acquire(int32_t planes, bool interleaved = false, int32_t depth = 8, VRect bounds = kTile)
{
    CTileBufferPlus* b = nullptr;
    EXPECT_EQ(CPSLayerProcs::AcquireTileBuffer(&b, bounds, depth, planes, interleaved), 0);
    EXPECT_NE(b, nullptr);
    return b;
}

TEST(LayerPoolTest, FreeBuffersThatFitAreReused)
{
    CountingController controller;
    CPSLayerProcs service(&controller);
    ASSERT_EQ(CPSLayerProcs::GetRegistered(), &service);

    CTileBufferPlus* first = Acquire(3);
    EXPECT_EQ(CPSLayerProcs::ReleaseTileBuffer(first), 0);
    EXPECT_EQ(Acquire(3), first); // two transfers in a row share one buffer
    EXPECT_EQ(CPSLayerProcs::PoolCount(), 1);

    // While the first is held, more planes make a second buffer.
    CTileBufferPlus* wider = Acquire(4);
    EXPECT_NE(wider, first);
    EXPECT_EQ(CPSLayerProcs::PoolCount(), 2);
    CPSLayerProcs::ReleaseTileBuffer(first);
    CPSLayerProcs::ReleaseTileBuffer(wider);

    // The fit rule: more planes than asked fit; another layout, depth or bounds does not.
    EXPECT_EQ(Acquire(2), first);
    EXPECT_EQ(Acquire(1), wider);
    EXPECT_EQ(CPSLayerProcs::PoolCount(), 2);
    CPSLayerProcs::ReleaseTileBuffer(first);
    CPSLayerProcs::ReleaseTileBuffer(wider);
    struct Miss
    {
        bool interleaved;
        int32_t depth;
        VRect bounds;
    };
    for (const Miss& m :
         {Miss{true, 8, kTile}, Miss{false, 16, kTile}, Miss{false, 8, VRect{0, 0, 64, 63}}}) {
        const int32_t before = CPSLayerProcs::PoolCount();
        CTileBufferPlus* other = Acquire(2, m.interleaved, m.depth, m.bounds);
        EXPECT_NE(other, first);
        EXPECT_NE(other, wider);
        EXPECT_EQ(CPSLayerProcs::PoolCount(), before + 1);
        CPSLayerProcs::ReleaseTileBuffer(other);
    }
    for (int32_t i = 0; i < CPSLayerProcs::PoolCount(); ++i) {
        bool inUse = true;
        ASSERT_NE(CPSLayerProcs::PoolBuffer(i, &inUse), nullptr);
        EXPECT_FALSE(inUse);
    }
    EXPECT_EQ(CPSLayerProcs::ReleaseTileBuffer(nullptr), 0);
}

TEST(LayerPoolTest, AOnePixelBufferIsReusedWhateverLayoutItWasMadeFor)
{
    // Such a buffer answers interleaved whatever its layout; for one pixel the layouts
    // place every sample alike, so one buffer serves every request of its shape.
    const VRect pixel{5, 7, 6, 8};
    struct Case
    {
        int32_t depth;
        bool madeInterleaved;
    };
    for (const Case& c : {Case{8, false}, Case{8, true}, Case{16, false}}) {
        SCOPED_TRACE(testing::Message()
                     << "depth " << c.depth << (c.madeInterleaved ? " interleaved" : " planar"));
        CountingController controller;
        {
            CPSLayerProcs service(&controller);
            CTileBufferPlus* first = Acquire(3, c.madeInterleaved, c.depth, pixel);
            for (bool interleaved : {c.madeInterleaved, !c.madeInterleaved, c.madeInterleaved}) {
                CPSLayerProcs::ReleaseTileBuffer(first);
                EXPECT_EQ(Acquire(3, interleaved, c.depth, pixel), first);
            }
            CPSLayerProcs::ReleaseTileBuffer(first);
            EXPECT_EQ(CPSLayerProcs::PoolCount(), 1);
        }
        // Without a service a slot keeps its one-pixel buffer from call to call.
        CTileBufferPlus* held = CPSLayerProcs::EnsureStaticTileBuffer(CPSLayerProcs::kSlotA, &controller,
                                                                      pixel, c.depth, 3, c.madeInterleaved);
        EXPECT_EQ(CPSLayerProcs::EnsureStaticTileBuffer(CPSLayerProcs::kSlotA, &controller, pixel, c.depth, 3,
                                                        c.madeInterleaved),
                  held);
        CPSLayerProcs::FreeStaticTileBuffers();
        EXPECT_EQ(controller.alive, 0);
    }
}

TEST(LayerPoolTest, OnlyTheFirstServiceRegisters)
{
    CountingController controller, other;
    {
        CPSLayerProcs service(&controller);
        CPSLayerProcs::ReleaseTileBuffer(Acquire(1));
        {
            CPSLayerProcs second(&other);
            EXPECT_EQ(CPSLayerProcs::GetRegistered(), &service);
            Acquire(1);
        }
        // The second one's end changed nothing: the pool and its buffer are there.
        EXPECT_EQ(CPSLayerProcs::GetRegistered(), &service);
        EXPECT_EQ(CPSLayerProcs::PoolCount(), 1);
        EXPECT_EQ(controller.alive, 2); // the buffer and the pool's storage
        EXPECT_EQ(other.alive, 0);
        CPSLayerProcs::ReleaseTileBuffer(CPSLayerProcs::PoolBuffer(0, nullptr));
    }
    EXPECT_EQ(CPSLayerProcs::GetRegistered(), nullptr);
    EXPECT_EQ(controller.alive, 0);
    CTileBufferPlus* none = reinterpret_cast<CTileBufferPlus*>(1);
    EXPECT_EQ(CPSLayerProcs::AcquireTileBuffer(&none, kTile, 8, 1, false), -108);
    EXPECT_EQ(none, nullptr);
}

TEST(LayerPoolTest, DeletingTheServiceLeavesHeldBuffersWithTheirHolders)
{
    CountingController controller;
    CTileBufferPlus* held = nullptr;
    {
        CPSLayerProcs service(&controller);
        CTileBufferPlus* free = Acquire(1);
        held = Acquire(1);
        CPSLayerProcs::ReleaseTileBuffer(free);
        EXPECT_EQ(controller.alive, 3);
    }
    // The free buffer and the pool went; the held one is still usable.
    EXPECT_EQ(controller.alive, 1);
    EXPECT_NE(held->Lock(), nullptr);
    held->Unlock();
    // Its release finds no pool and deletes it rather than losing it.
    EXPECT_EQ(CPSLayerProcs::ReleaseTileBuffer(held), 0);
    EXPECT_EQ(controller.alive, 0);
}

TEST(LayerPoolTest, ABufferThatCannotBePooledIsDeletedOnRelease)
{
    CountingController controller;
    CPSLayerProcs service(&controller);
    // Storage for the pool's entries is refused (buffers of 2 bytes are not): the pool
    // fills its storage, then the next buffer is handed out without an entry.
    controller.refuseAbove = 64;
    const VRect small{0, 0, 1, 2};
    std::vector<CTileBufferPlus*> held;
    int32_t pooled = -1;
    while (CPSLayerProcs::PoolCount() != pooled && held.size() < 100000) {
        pooled = CPSLayerProcs::PoolCount();
        held.push_back(Acquire(1, false, 8, small));
    }
    ASSERT_EQ(CPSLayerProcs::PoolCount(), pooled);
    EXPECT_EQ(controller.alive, int(held.size()) + 1); // the buffers and the pool's storage
    // The unpooled buffer is deleted on release; the pooled ones stay.
    for (CTileBufferPlus* h : held)
        EXPECT_EQ(CPSLayerProcs::ReleaseTileBuffer(h), 0);
    EXPECT_EQ(controller.alive, int(held.size()));
    controller.refuseAbove = INT32_MAX;

    // A buffer whose own memory is refused gives -108 and nothing.
    controller.calls = 0;
    controller.refuseCall = 1;
    CTileBufferPlus* none = nullptr;
    EXPECT_EQ(CPSLayerProcs::AcquireTileBuffer(&none, kTile, 8, 1, false), -108);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(CPSLayerProcs::AcquireTileBuffer(nullptr, kTile, 8, 1, false), -108);
}

// A buffer the controller refuses answers the controller's own code, and why is logged
// once, by the pool.
TEST(LayerPoolTest, ARefusedBufferAnswersTheControllersCodeAndTellsWhy)
{
    CountingController controller;
    CPSLayerProcs service(&controller);
    struct Case
    {
        const char* what;
        int16_t refuse;
    };
    for (const Case& c : {Case{"memory full", -108}, Case{"the controller's own code", -109}}) {
        SCOPED_TRACE(c.what);
        controller.refuseNew = c.refuse;
        std::vector<std::string> reasons;
        CTileBufferPlus* none = nullptr;
        {
            const tvrk::BoundaryListener listener([&](const std::string& text) { reasons.push_back(text); });
            EXPECT_EQ(CPSLayerProcs::AcquireTileBuffer(&none, kTile, 8, 1, false), c.refuse);
        }
        EXPECT_EQ(none, nullptr);
        EXPECT_EQ(reasons, std::vector<std::string>{"TileBufferRegistry::Acquire: NException:no memory for a "
                                                    "tile buffer Code:" +
                                                    std::to_string(c.refuse)});
    }
    controller.refuseNew = 0;
}

TEST(LayerPoolTest, StaticSlotsFollowTheFitRule)
{
    CountingController controller;
    ASSERT_EQ(CPSLayerProcs::GetRegistered(), nullptr);
    CTileBufferPlus* a =
        CPSLayerProcs::EnsureStaticTileBuffer(CPSLayerProcs::kSlotA, &controller, kTile, 8, 3, false);
    EXPECT_EQ(a->GetController(), &controller);
    EXPECT_EQ(CPSLayerProcs::EnsureStaticTileBuffer(CPSLayerProcs::kSlotA, &controller, kTile, 8, 2, false),
              a);
    CTileBufferPlus* b =
        CPSLayerProcs::EnsureStaticTileBuffer(CPSLayerProcs::kSlotB, &controller, kTile, 8, 1, true);
    EXPECT_NE(b, a);
    EXPECT_EQ(controller.alive, 2);
    // A request that does not fit replaces the slot's buffer.
    CTileBufferPlus* replaced =
        CPSLayerProcs::EnsureStaticTileBuffer(CPSLayerProcs::kSlotA, &controller, kTile, 8, 4, false);
    EXPECT_EQ(replaced->GetPlanes(), 4);
    EXPECT_EQ(controller.alive, 2);
    CPSLayerProcs::FreeStaticTileBuffers();
    EXPECT_EQ(controller.alive, 0);
    for (auto slot : {CPSLayerProcs::kSlotA, CPSLayerProcs::kSlotB, CPSLayerProcs::kSlotC})
        EXPECT_EQ(CPSLayerProcs::StaticTileBuffer(slot), nullptr);
}

} // namespace
