// The storage block the lists, record containers and map tables share: its lock
// counting under both rules, growth with a lock held, and refusals that must
// leave the old storage and no stray lock behind.
#include "libs/utilities/ControllerBlock.h"
#include "libs/utilities/CArbitraryMap.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/CList.h"

#include "libs/utilities/tests/TestController.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>

namespace {

// Counts the locks held on each handle and refuses the next lock on demand.
class LockCountingController : public TestController
{
public:
    // The refusal comes before the base call, so a refused lock sets error -108, uses up one of
    // refuseLocks and leaves the counts alone. With refuseLocks at 1, the first call fails and the
    // second goes through.
    void* LockHandle(MemoryHandle handle, int32_t flag) override
    {
        if (refuseLocks > 0) {
            --refuseLocks;
            SetLastError(-108);
            return nullptr;
        }
        void* address = TestController::LockHandle(handle, flag);
        // A lock that the base controller itself turns down is not counted either, so depth holds
        // granted locks less unlocks.
        if (address != nullptr)
            ++depth[handle];
        return address;
    }
    void UnlockHandle(MemoryHandle handle) override
    {
        --depth[handle];
        TestController::UnlockHandle(handle);
    }
    void DisposeHandle(MemoryHandle handle) override
    {
        // The count goes with the handle, so a later handle with the same value starts again from
        // zero.
        depth.erase(handle);
        TestController::DisposeHandle(handle);
    }
    // The counts are signed and a missing entry starts at 0, so an unlock without a lock leaves -1
    // and does not pass unnoticed as a balanced handle.
    int HeldLocks() const
    {
        int held = 0;
        for (const auto& [handle, count] : depth)
            held += count;
        return held;
    }

    int refuseLocks = 0;
    std::map<MemoryHandle, int> depth;
};

using Block = ControllerBlock;

// Unlocks the last lock and checks that nothing stays locked, in the block or
// at the controller.
void UnlockLast(Block& block, LockCountingController& controller)
{
    // The block must hold exactly one counted lock on entry; with two, IsLocked would still be
    // true after this call.
    block.Unlock();
    EXPECT_FALSE(block.IsLocked());
    EXPECT_EQ(block.GetAddress(), nullptr);
    EXPECT_EQ(controller.HeldLocks(), 0);
}

TEST(ControllerBlockTest, ARefusedLockCountsNothingUnderEitherRule)
{
    for (const Block::EmptyLock rule : {Block::EmptyLock::kCountsNothing, Block::EmptyLock::kCounts}) {
        LockCountingController controller;
        Block block(rule, Block::Growth::kNewHandle);
        block.Init(&controller);
        // The block needs storage first, so that Lock has a handle to ask the controller for.
        // Without storage the kCounts rule would count the lock, as the next test shows.
        ASSERT_EQ(block.Reserve(64, 0), 0);
        controller.refuseLocks = 1;
        EXPECT_EQ(block.Lock(), nullptr);
        EXPECT_FALSE(block.IsLocked());
        ASSERT_NE(block.Lock(), nullptr); // the next one is granted and counted once
        UnlockLast(block, controller);
        block.FreeStorage();
    }
}

TEST(ControllerBlockTest, ALockWithoutStorageCountsOnlyForRecordContainers)
{
    LockCountingController controller;
    Block list(Block::EmptyLock::kCountsNothing, Block::Growth::kNewHandle);
    list.Init(&controller);
    EXPECT_EQ(list.Lock(), nullptr);
    EXPECT_FALSE(list.IsLocked());

    Block records(Block::EmptyLock::kCounts, Block::Growth::kNewHandle);
    records.Init(&controller);
    EXPECT_EQ(records.Lock(), nullptr);
    EXPECT_TRUE(records.IsLocked());
    // The lock above was counted while there was nothing to pin. Reserve has to take the
    // controller's lock for it, otherwise the single Unlock below would have no real lock to
    // release.
    ASSERT_EQ(records.Reserve(32, 0), 0);
    EXPECT_NE(records.GetAddress(), nullptr) << "the first reservation pins the new block";
    UnlockLast(records, controller);
    records.FreeStorage();
}

TEST(ControllerBlockTest, GrowingWhileLockedMovesTheLockAndKeepsTheBytes)
{
    LockCountingController controller;
    Block block(Block::EmptyLock::kCountsNothing, Block::Growth::kNewHandle);
    block.Init(&controller);
    ASSERT_EQ(block.Reserve(8, 0), 0);
    auto* bytes = static_cast<unsigned char*>(block.Lock());
    ASSERT_NE(bytes, nullptr);
    std::memcpy(bytes, "abcdefgh", 8);
    const MemoryHandle old = block.GetStorage();
    // Growth takes a new handle, so the pointer in bytes is stale from here on and the address is
    // fetched again. The second argument matches the 8 bytes written above, which are compared
    // afterwards.
    ASSERT_EQ(block.Reserve(4096, 8), 0);
    EXPECT_NE(block.GetStorage(), old);
    EXPECT_TRUE(controller.disposed.count(old) == 1);
    ASSERT_NE(block.GetAddress(), nullptr);
    EXPECT_EQ(std::memcmp(block.GetAddress(), "abcdefgh", 8), 0);
    // Exactly one: zero would mean the lock was lost in the move, two that the lock taken for
    // copying was left behind.
    EXPECT_EQ(controller.depth[block.GetStorage()], 1);
    UnlockLast(block, controller);
    block.FreeStorage();
    EXPECT_TRUE(controller.live.empty());
}

TEST(ControllerBlockTest, RefusedGrowthKeepsTheOldStorageAndNoStrayLock)
{
    struct Case
    {
        const char* what;
        int refuseAllocations;
        int refuseLocks;
        int16_t result;
    };
    const Case cases[] = {
        {"no new handle", 1, 0, -108},
        {"the new handle cannot be locked", 0, 1, -108},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LockCountingController controller;
        Block block(Block::EmptyLock::kCountsNothing, Block::Growth::kNewHandle);
        block.Init(&controller);
        ASSERT_EQ(block.Reserve(8, 0), 0);
        const MemoryHandle old = block.GetStorage();
        // Refusals are armed only after the first Reserve, which would otherwise use them up and
        // leave no old storage to keep.
        controller.failNext = c.refuseAllocations;
        controller.refuseLocks = c.refuseLocks;
        EXPECT_EQ(block.Reserve(4096, 8), c.result);
        EXPECT_EQ(block.GetStorage(), old);
        EXPECT_EQ(block.GetAllocatedBytes(), 8u);
        EXPECT_EQ(controller.HeldLocks(), 0);
        // One live handle means the old one survived. In the second case a new handle had already
        // been allocated, so it must have been disposed again after its lock was refused.
        EXPECT_EQ(controller.live.size(), 1u);
        block.FreeStorage();
    }
    // Growing in place: the controller's refusal (-111) with nothing changed.
    LockCountingController controller;
    Block table(Block::EmptyLock::kCountsNothing, Block::Growth::kResizeInPlace);
    table.Init(&controller);
    ASSERT_EQ(table.Reserve(256, 0), 0);
    EXPECT_EQ(table.Reserve(512, 0), -111);
    EXPECT_EQ(table.GetAllocatedBytes(), 256u);
    table.FreeStorage();
}

TEST(ControllerBlockTest, TheContainersReportARefusedLockAsNotLocked)
{
    LockCountingController controller;
    CList list(&controller, 4);
    CDataContainer records(&controller);
    // The record gives the container storage, so its Lock has to go to the controller and can be
    // refused.
    ASSERT_EQ(records.AddRecord(1, 1, "a", "x", 1), 0);
    CArbitraryMap maps(&controller, 1);
    // One refusal for each of the three Lock calls below, armed after the containers are built so
    // that their own setup cannot consume any.
    controller.refuseLocks = 3;
    EXPECT_EQ(list.Lock(), nullptr);
    EXPECT_EQ(records.Lock(), nullptr);
    EXPECT_EQ(maps.Lock(), nullptr);
    EXPECT_FALSE(list.IsLocked());
    EXPECT_FALSE(records.IsLocked());
    EXPECT_FALSE(maps.IsLocked());
    EXPECT_EQ(controller.HeldLocks(), 0);
}

} // namespace
