#include "libs/utilities/CStreamUndo.h"
#include "libs/utilities/UndoSnapshot.h"

#include "libs/utilities/tests/TestController.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
class CStreamUndoTest : public ::testing::Test
{
protected:
    void TearDown() override { EXPECT_EQ(controller.badDisposals, 0); }
    MemoryHandle State() { return controller.NewHandle(4); }
    bool Disposed(MemoryHandle h) const { return controller.disposed.count(h) != 0; }
    TestController controller;
};
} // namespace

TEST_F(CStreamUndoTest, CapacityTwoHistory)
{
    MemoryHandle h1 = State(), h2 = State(), h3 = State(), h4 = State(), h5 = State();
    {
        CStreamUndo stream(&controller, 2);
        for (MemoryHandle h : {h1, h2, h3})
            EXPECT_EQ(stream.PushUndo(h, true), 0);
        EXPECT_TRUE(Disposed(h1));
        EXPECT_FALSE(Disposed(h2));

        MemoryHandle previous = nullptr;
        EXPECT_EQ(stream.Undo(h4, &previous), 0);
        EXPECT_EQ(previous, h3);
        EXPECT_TRUE(stream.CanRedo());

        MemoryHandle next = nullptr;
        EXPECT_EQ(stream.Redo(h5, &next), 0);
        EXPECT_EQ(next, h4);
        EXPECT_FALSE(stream.CanRedo());

        // The undo stack now holds h5, then h2.
        EXPECT_EQ(stream.Undo(h3, &previous), 0);
        EXPECT_EQ(previous, h5);
        EXPECT_EQ(stream.Redo(h5, &next), 0);
        EXPECT_EQ(next, h3);
        EXPECT_EQ(stream.Undo(h3, &previous), 0);
        EXPECT_EQ(stream.Undo(h5, &previous), 0);
        EXPECT_EQ(previous, h2);
        EXPECT_FALSE(stream.CanUndo());
        // Handed back to the caller: the caller owns h2 and h4 now.
        controller.DisposeHandle(h2);
        controller.DisposeHandle(h4);
    }
    // The redo stack held h3 and h5; the stream disposed them at the end.
    EXPECT_TRUE(Disposed(h3));
    EXPECT_TRUE(Disposed(h5));
    EXPECT_TRUE(controller.live.empty());
}

TEST_F(CStreamUndoTest, EmptyUndoLeavesTheCurrentStateWithTheCaller)
{
    CStreamUndo stream(&controller);
    MemoryHandle current = State();
    MemoryHandle redo = State();
    stream.PushRedo(redo);
    MemoryHandle previous = current;
    EXPECT_EQ(stream.Undo(current, &previous), 0);
    EXPECT_EQ(previous, nullptr);
    EXPECT_FALSE(Disposed(current));
    EXPECT_TRUE(stream.CanRedo());
    MemoryHandle next = nullptr;
    EXPECT_EQ(stream.Redo(current, &next), 0);
    EXPECT_EQ(next, redo);
    EXPECT_TRUE(stream.CanUndo()); // current went onto the undo stack
    controller.DisposeHandle(redo);
}

TEST_F(CStreamUndoTest, RecordingAnEditClearsRedo)
{
    CStreamUndo stream(&controller, 20);
    MemoryHandle r1 = State(), r2 = State(), u = State();
    stream.PushRedo(r1);
    stream.PushRedo(r2);
    EXPECT_EQ(stream.PushUndo(u, false), 0);
    EXPECT_TRUE(stream.CanRedo());
    MemoryHandle edit = State();
    EXPECT_EQ(stream.PushUndo(edit, true), 0);
    EXPECT_FALSE(stream.CanRedo());
    EXPECT_TRUE(Disposed(r1));
    EXPECT_TRUE(Disposed(r2));

    EXPECT_TRUE(stream.DropUndo());
    EXPECT_TRUE(Disposed(edit));
    EXPECT_FALSE(stream.DropRedo());
    stream.ClearAll();
    EXPECT_TRUE(Disposed(u));
    EXPECT_FALSE(stream.DropUndo());
}

TEST_F(CStreamUndoTest, TwentyStepsKeepTheNewest)
{
    CStreamUndo stream(&controller, 20);
    std::vector<MemoryHandle> states;
    for (int i = 0; i < 21; ++i) {
        states.push_back(State());
        stream.PushUndo(states.back(), true);
    }
    EXPECT_TRUE(Disposed(states[0]));
    int steps = 0;
    MemoryHandle current = State();
    for (MemoryHandle previous = nullptr; stream.Undo(current, &previous) == 0 && previous != nullptr;
         ++steps) {
        EXPECT_EQ(previous, states[static_cast<size_t>(20 - steps)]);
        current = previous;
    }
    EXPECT_EQ(steps, 20);
    controller.DisposeHandle(current);
}

// When the other stack cannot take the current state (no memory), the stream
// still owns it and must not lose it: it is disposed, never leaked.
TEST_F(CStreamUndoTest, CurrentStateThatFindsNoRoomIsNotLeaked)
{
    {
        CStreamUndo stream(&controller);
        for (int i = 0; i < 199; ++i) // the next one needs a larger block
            EXPECT_EQ(stream.PushRedo(State()), 0);
        EXPECT_EQ(stream.PushUndo(State(), false), 0);
        MemoryHandle current = State();
        controller.failNext = 1;
        MemoryHandle previous = nullptr;
        EXPECT_EQ(stream.Undo(current, &previous), 0);
        ASSERT_NE(previous, nullptr);
        controller.DisposeHandle(previous); // handed back: the caller's now
    }
    EXPECT_TRUE(controller.live.empty()) << controller.live.size() << " handles left";
}

// The snapshot helpers over one value of four bytes: a snapshot that cannot be had or
// written leaves no handle behind, a restore disposes what it read, and a step trades
// the current value for the one on the stack or leaves everything as it was.
TEST_F(CStreamUndoTest, SnapshotsOfAValueTradeThroughTheHistory)
{
    int32_t value = 7;
    auto flatten = [&](uint8_t* bytes) -> int16_t {
        std::memcpy(bytes, &value, sizeof value);
        return 0;
    };
    auto snapshot = [&](int16_t& status) { return tvrk::undo::Snapshot(&controller, 4, flatten, status); };
    auto restore = [&](MemoryHandle state) {
        return tvrk::undo::Restore(&controller, state, [&](uint8_t* bytes, int32_t size) -> int16_t {
            if (size != 4)
                return -1;
            std::memcpy(&value, bytes, sizeof value);
            return 0;
        });
    };
    struct Failure
    {
        const char* what;
        int failNext;
        int16_t flattenStatus;
        int16_t expected;
    };
    for (const Failure& f :
         {Failure{"no handle", 1, 0, -108}, Failure{"a flattener that fails", 0, -39, -39}}) {
        controller.failNext = f.failNext;
        int16_t status = 0;
        EXPECT_EQ(tvrk::undo::Snapshot(
                      &controller, 4, [&](uint8_t*) { return f.flattenStatus; }, status),
                  nullptr)
            << f.what;
        EXPECT_EQ(status, f.expected) << f.what;
        EXPECT_TRUE(controller.live.empty()) << f.what << ": nothing left behind";
    }

    {
        CStreamUndo history(&controller);
        const size_t stacks = controller.live.size(); // the history's own storage
        EXPECT_EQ(tvrk::undo::Step(history, true, snapshot, restore), 1) << "nothing to undo";
        int16_t status = 0;
        ASSERT_EQ(history.PushUndo(snapshot(status), true), 0);
        value = 8;
        EXPECT_EQ(tvrk::undo::Step(history, true, snapshot, restore), 0);
        EXPECT_EQ(value, 7);
        EXPECT_EQ(tvrk::undo::Step(history, false, snapshot, restore), 0);
        EXPECT_EQ(value, 8);
        // A current value that cannot be had keeps the history and the value.
        controller.failNext = 1;
        EXPECT_EQ(tvrk::undo::Step(history, true, snapshot, restore), -108);
        EXPECT_EQ(value, 8);
        EXPECT_TRUE(history.CanUndo());
        EXPECT_EQ(controller.live.size(), stacks + 1) << "one state on the undo stack, nothing else";
    }
    EXPECT_TRUE(controller.live.empty());
}
