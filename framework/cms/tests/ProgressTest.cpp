/*
 * Checks how progress reports and abort queries reach whichever receiver or tester is current.
 * Free forwarding functions look up the current object and call it, or do nothing when there is
 * none. A push makes an object current and saves the previous one in a single slot, and a pop
 * restores that slot and empties it. Both kinds of object follow the same rule but keep separate
 * state, which outlives a single test, so the fixture clears it before and after.
 */
#include "framework/cms/CStProgress.h"
#include "framework/cms/CStTestAbort.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Logs the calls in the order they arrive, so a test can compare a whole sequence at once. The
// figures of the latest progress call are kept beside the log.
class RecordingProgress : public CStProgress
{
public:
    // The flag decides whether construction alone makes the object current. By default it does
    // not, and a push is needed.
    explicit RecordingProgress(bool makeCurrent = false) : CStProgress(makeCurrent) {}
    void SetProgressText(const uint8_t* text) override { calls.push_back("text " + Text(text)); }
    void SetProgressSubText(const uint8_t* text) override { calls.push_back("sub " + Text(text)); }
    void ShowProgress() override { calls.push_back("show"); }
    void HideProgress() override { calls.push_back("hide"); }
    void SetProgress(double done, double total) override
    {
        calls.push_back("set");
        this->done = done;
        this->total = total;
    }
    // The first byte holds the length and the characters follow: {4, 'R', 'e', 'a', 'd'} gives
    // "Read". It reads that byte unchecked, so the pointer must not be null.
    static std::string Text(const uint8_t* t)
    {
        return std::string(reinterpret_cast<const char*>(t + 1), t[0]);
    }

    std::vector<std::string> calls;
    // Starts at -1, so a receiver that was never called is not mistaken for one that was told 0.
    double done = -1;
    double total = -1;
};

// Says yes to the abort question, which makes it distinguishable from the base class tester, whose
// answer in these tests is no.
class FixedAbort : public CStTestAbort
{
public:
    bool TestAbort() override { return true; }
};

// Leaves no receiver or tester current after each test.
class ProgressTest : public ::testing::Test
{
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    // Two pops are enough: the first brings back whatever the slot holds, and the second finds the
    // slot empty and leaves nothing current. More pops do no harm.
    static void Clear()
    {
        for (int i = 0; i < 2; ++i) {
            PopProgress();
            PopTestAbort();
        }
    }
};

TEST_F(ProgressTest, NothingCurrent)
{
    EXPECT_EQ(CurrentProgress(), nullptr);
    // With no receiver, the forwarders must simply return, even for a null text.
    StProgressSet(5, 10);
    StProgressSetText(nullptr);
    StProgressShow();
    EXPECT_FALSE(StTestAbort());
    // Existing is not enough to receive calls: the log stays empty because this object was never
    // made current.
    RecordingProgress quiet(false);
    EXPECT_EQ(CurrentProgress(), nullptr);
    StProgressSet(5, 10);
    EXPECT_TRUE(quiet.calls.empty());
}

TEST_F(ProgressTest, ForwardersReachTheCurrentReceiver)
{
    RecordingProgress receiver(true);
    ASSERT_EQ(CurrentProgress(), &receiver);
    const uint8_t text[] = {4, 'R', 'e', 'a', 'd'};
    StProgressSetText(text);
    // A null text arrives as "sub " with nothing behind it, so the forwarder replaces null by an
    // empty string before the receiver sees it.
    StProgressSetSubText(nullptr);
    StProgressShow();
    // The whole numbers 3 and 4 reach the receiver as 3.0 and 4.0 through the same SetProgress
    // call.
    StProgressSetInt(3, 4);
    EXPECT_EQ(receiver.done, 3.0);
    EXPECT_EQ(receiver.total, 4.0);
    StProgressSet(0.5, 2.0);
    EXPECT_EQ(receiver.done, 0.5);
    StProgressHide();
    EXPECT_EQ(receiver.calls, (std::vector<std::string>{"text Read", "sub ", "show", "set", "set", "hide"}));
    // A new receiver without the flag leaves the current one.
    RecordingProgress other(false);
    EXPECT_EQ(CurrentProgress(), &receiver);
}

// The one-slot rule, for the progress receiver and the abort tester alike.
TEST_F(ProgressTest, OneSavedSlot)
{
    struct Step
    {
        char op;      // 'a' push A, 'b' push B, 'p' pop
        int expected; // 0 none, 1 A, 2 B current afterwards
    };
    // The last sequence shows the limit. After A, B, A the slot holds B and the first A is
    // forgotten, so the pops give B and then nothing. Each sequence ends with nothing current,
    // which gives the next a clean start.
    const std::vector<std::vector<Step>> sequences = {
        {{'a', 1}, {'p', 0}},
        {{'a', 1}, {'b', 2}, {'p', 1}, {'p', 0}},
        {{'a', 1}, {'a', 1}, {'p', 1}, {'p', 0}},
        {{'p', 0}, {'b', 2}, {'p', 0}},
        {{'a', 1}, {'b', 2}, {'a', 1}, {'p', 2}, {'p', 0}},
    };
    RecordingProgress a, b;
    CStTestAbort ta;
    FixedAbort tb;
    for (size_t n = 0; n < sequences.size(); ++n) {
        // Indexed by the expected number, so 0 maps to null, 1 to A and 2 to B.
        CStProgress* const progress[] = {nullptr, &a, &b};
        CStTestAbort* const testers[] = {nullptr, &ta, &tb};
        for (const Step& s : sequences[n]) {
            if (s.op == 'p') {
                PopProgress();
                PopTestAbort();
            } else {
                // Both kinds are pushed and popped in step, so one expected value covers the
                // receiver and the tester.
                PushProgress(s.op == 'a' ? &a : &b);
                PushTestAbort(s.op == 'a' ? static_cast<CStTestAbort*>(&ta) : &tb);
            }
            EXPECT_EQ(CurrentProgress(), progress[s.expected]) << "sequence " << n;
            EXPECT_EQ(CurrentTestAbort(), testers[s.expected]) << "sequence " << n;
            // B alone answers yes. With A current, or with no tester at all, the answer is no.
            EXPECT_EQ(StTestAbort(), s.expected == 2) << "sequence " << n;
        }
    }
    // A current receiver made by its constructor is saved by a push like any other.
    RecordingProgress made(true);
    // The push moves the object made current by its constructor into the slot, and the pop brings
    // it back.
    PushProgress(&a);
    PopProgress();
    EXPECT_EQ(CurrentProgress(), &made);
}

} // namespace
