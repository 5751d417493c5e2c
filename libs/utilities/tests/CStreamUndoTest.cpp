#include "libs/utilities/CStreamUndo.h"

#include "libs/utilities/tests/TestController.h"

#include <gtest/gtest.h>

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
