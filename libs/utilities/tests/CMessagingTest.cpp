/*
 * Tests the links between broadcasters and listeners, and the shared chain that commands travel
 * through. Small subclasses log each call to global lists, and their optional callbacks change
 * links or destroy objects while a broadcast or dispatch is still running. A message goes to the
 * linked listeners in the order they were added; a command goes from the newest commander to older
 * ones until one accepts it. The expected logs therefore check both who was called and in what
 * order.
 */
#include "libs/utilities/CBroadcaster.h"
#include "libs/utilities/CCommander.h"
#include "libs/utilities/CListener.h"

#include "libs/utilities/tests/TestController.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {
// One list for all listeners, so the order of calls across several of them can be compared at
// once.
std::vector<std::string> g_heard;

class Ear : public CListener
{
public:
    Ear(CMemoryController* controller, std::string name) : CListener(controller), m_name(std::move(name)) {}
    void ListenToMessage(int32_t message, void*) override
    {
        // Logged before the callback runs, so that entries from a nested broadcast come after this
        // one, and the entry exists even when the callback throws.
        g_heard.push_back(m_name + ":" + std::to_string(message));
        if (onMessage)
            onMessage(message);
    }
    // Runs inside the broadcast, which lets a test unlink, destroy or throw halfway through the
    // walk. When empty, the message is only logged.
    std::function<void(int32_t)> onMessage;

private:
    std::string m_name;
};

class Speaker : public CBroadcaster
{
public:
    using CBroadcaster::CBroadcaster;
};

std::vector<std::string> g_asked;

// A commander with a fixed answer. Constructing one is enough to join the chain and destroying it
// is enough to leave: no test registers one by hand.
class Handler : public CCommander
{
public:
    Handler(CMemoryController* controller, std::string name, bool handles)
        : CCommander(controller), m_name(std::move(name)), m_handles(handles)
    {
    }
    bool ObeyCommand(uint32_t command, void* parameter) override
    {
        g_asked.push_back(m_name);
        if (onCommand)
            onCommand(command, parameter);
        // True ends the dispatch; false passes the command on to the next older commander.
        return m_handles;
    }
    std::function<void(uint32_t, void*)> onCommand;

private:
    std::string m_name;
    bool m_handles;
};

class CMessagingTest : public ::testing::Test
{
protected:
    // The logs are globals and outlive each fixture, so without this a test would also see the
    // entries of the one before it.
    void SetUp() override
    {
        g_heard.clear();
        g_asked.clear();
    }
    // As a fixture member it outlives the local objects of a test body, which are built with a
    // pointer to it.
    TestController controller;
};
} // namespace

TEST_F(CMessagingTest, LinksAreRecordedOnBothSidesOnce)
{
    Speaker speaker(&controller);
    Ear a(&controller, "a");
    speaker.AddListener(&a);
    // A second link to the same listener would show up below as two "a:1" entries.
    speaker.AddListener(&a);
    EXPECT_TRUE(speaker.HasListener(&a));
    EXPECT_TRUE(a.HasBroadcaster(&speaker));
    speaker.BroadcastMessage(1, nullptr);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"a:1"}));
    speaker.RemoveListener(&a);
    EXPECT_FALSE(speaker.HasListener(&a));
    EXPECT_FALSE(a.HasBroadcaster(&speaker));
    speaker.RemoveListener(&a); // absent: nothing
}

TEST_F(CMessagingTest, BroadcastReachesListeningListenersInOrder)
{
    Speaker speaker(&controller);
    Ear a(&controller, "a");
    Ear b(&controller, "b");
    Ear c(&controller, "c");
    // Added as c, a, b, so that the order of adding can be told apart from the order of
    // declaration.
    for (Ear* ear : {&c, &a, &b})
        speaker.AddListener(ear);
    // This flag mutes one listener, while the broadcaster's flag further down stops the message
    // for everyone.
    a.listening = false;
    speaker.BroadcastMessage(7, nullptr);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"c:7", "b:7"}));

    g_heard.clear();
    speaker.broadcasting = false;
    speaker.BroadcastMessage(8, nullptr);
    EXPECT_TRUE(g_heard.empty());
}

TEST_F(CMessagingTest, DestroyingEitherSideUnlinks)
{
    Speaker s1(&controller);
    auto s2 = std::make_unique<Speaker>(&controller);
    auto ear = std::make_unique<Ear>(&controller, "e");
    Ear other(&controller, "o");
    s1.AddListener(ear.get());
    s2->AddListener(ear.get());
    s2->AddListener(&other);
    // Kept only as a key for the lookups below; the object behind it is gone after the reset.
    const CBroadcaster* gone = s2.get();
    s2.reset();
    EXPECT_FALSE(ear->HasBroadcaster(gone));
    EXPECT_TRUE(ear->HasBroadcaster(&s1));
    EXPECT_FALSE(other.HasBroadcaster(gone));
    const CListener* earGone = ear.get();
    ear.reset();
    EXPECT_FALSE(s1.HasListener(earGone));
    // Had the destroyed listener stayed linked, this would call into freed memory. An empty log
    // shows that its destructor removed the link from s1.
    s1.BroadcastMessage(3, nullptr);
    EXPECT_TRUE(g_heard.empty());
}

TEST_F(CMessagingTest, ListenerDestroyedDuringBroadcastIsNeverCalled)
{
    Speaker speaker(&controller);
    Ear first(&controller, "first");
    auto victim = std::make_unique<Ear>(&controller, "victim");
    Ear last(&controller, "last");
    speaker.AddListener(&first);
    speaker.AddListener(victim.get());
    speaker.AddListener(&last);
    // The destroyed listener is the next one in the walk, so the walk has to pass over its slot
    // and still reach the last one.
    first.onMessage = [&](int32_t) { victim.reset(); };
    speaker.BroadcastMessage(1, nullptr);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"first:1", "last:1"}));
    EXPECT_TRUE(speaker.HasListener(&last));

    // The emptied slot is gone after the walk; the next broadcast is clean.
    first.onMessage = nullptr;
    g_heard.clear();
    speaker.BroadcastMessage(2, nullptr);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"first:2", "last:2"}));
}

TEST_F(CMessagingTest, LinksChangedDuringBroadcastTakeEffectAfterIt)
{
    Speaker speaker(&controller);
    Ear a(&controller, "a");
    Ear b(&controller, "b");
    Ear late(&controller, "late");
    speaker.AddListener(&a);
    speaker.AddListener(&b);
    a.onMessage = [&](int32_t message) {
        if (message == 1) {
            speaker.AddListener(&late);
            speaker.RemoveListener(&b);
        }
    };
    speaker.BroadcastMessage(1, nullptr);
    // A removal counts at once, so b misses message 1, while an addition waits: late is already
    // linked but is first called for message 2.
    EXPECT_EQ(g_heard, (std::vector<std::string>{"a:1"}));
    EXPECT_TRUE(late.HasBroadcaster(&speaker));
    EXPECT_FALSE(b.HasBroadcaster(&speaker));
    g_heard.clear();
    speaker.BroadcastMessage(2, nullptr);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"a:2", "late:2"}));
}

TEST_F(CMessagingTest, NestedBroadcastAndEchoSuppression)
{
    Speaker speaker(&controller);
    Ear a(&controller, "a");
    Ear b(&controller, "b");
    speaker.AddListener(&a);
    speaker.AddListener(&b);
    a.onMessage = [&](int32_t message) {
        if (message == 1) {
            a.listening = false; // its own echo has no effect
            // With a muted, message 2 reaches only b. The inner broadcast finishes before the
            // outer one moves on from a, so b hears 2 before 1.
            speaker.BroadcastMessage(2, nullptr);
            a.listening = true;
        }
    };
    speaker.BroadcastMessage(1, nullptr);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"a:1", "b:2", "b:1"}));
}

TEST_F(CMessagingTest, BroadcasterDestroyedByItsListener)
{
    auto speaker = std::make_unique<Speaker>(&controller);
    Ear a(&controller, "a");
    Ear b(&controller, "b");
    speaker->AddListener(&a);
    speaker->AddListener(&b);
    const CBroadcaster* gone = speaker.get();
    a.onMessage = [&](int32_t) { speaker.reset(); };
    // The broadcaster is destroyed while this call is still on the stack. The walk must then end
    // without touching the object again, which is why b hears nothing.
    speaker->BroadcastMessage(1, nullptr);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"a:1"}));
    EXPECT_FALSE(a.HasBroadcaster(gone));
    EXPECT_FALSE(b.HasBroadcaster(gone));
}

TEST_F(CMessagingTest, ListenerThrowingReleasesTheLock)
{
    Speaker speaker(&controller);
    Ear a(&controller, "a");
    Ear b(&controller, "b");
    speaker.AddListener(&a);
    a.onMessage = [](int32_t) { throw std::runtime_error("boom"); };
    // The exception leaves through BroadcastMessage, which must undo its walking state on the way
    // out; otherwise b, added next, would not hear message 2.
    EXPECT_THROW(speaker.BroadcastMessage(1, nullptr), std::runtime_error);
    speaker.AddListener(&b); // the list is not left locked
    a.onMessage = nullptr;
    g_heard.clear();
    speaker.BroadcastMessage(2, nullptr);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"a:2", "b:2"}));
}

TEST_F(CMessagingTest, CommandersAreAskedNewestFirst)
{
    EXPECT_FALSE(CCommander::DispatchCommand(1, nullptr)); // no chain
    auto c1 = std::make_unique<Handler>(&controller, "c1", true);
    Handler c2(&controller, "c2", false);
    auto c3 = std::make_unique<Handler>(&controller, "c3", true);
    // c3 accepts, so nobody older is asked. Once it is gone, c2 declines and c1 accepts; without
    // c1 the only answer left is c2's refusal, and the dispatch returns false.
    EXPECT_TRUE(CCommander::DispatchCommand(MakeLong(65, 2), nullptr));
    EXPECT_EQ(g_asked, (std::vector<std::string>{"c3"}));
    g_asked.clear();
    c3.reset();
    EXPECT_TRUE(CCommander::DispatchCommand(1, nullptr));
    EXPECT_EQ(g_asked, (std::vector<std::string>{"c2", "c1"}));
    g_asked.clear();
    c1.reset();
    EXPECT_FALSE(CCommander::DispatchCommand(1, nullptr));
    EXPECT_EQ(g_asked, (std::vector<std::string>{"c2"}));
}

TEST_F(CMessagingTest, LastCommanderDeletesTheChain)
{
    {
        // The inner scope ends the only commander's life while the controller still exists, so the
        // release of the chain's storage can be checked.
        Handler only(&controller, "only", true);
        EXPECT_TRUE(CCommander::DispatchCommand(1, nullptr));
    }
    EXPECT_EQ(controller.live.size(), 0u); // the chain's storage is gone
    EXPECT_FALSE(CCommander::DispatchCommand(1, nullptr));
    // The chain takes its storage from the controller of the commander that starts it, so a
    // separate controller shows that nothing of the old chain is reused.
    TestController second;
    Handler again(&second, "again", true);
    EXPECT_TRUE(CCommander::DispatchCommand(1, nullptr));
    EXPECT_EQ(second.live.size(), 1u); // a new chain from the new first commander
}

TEST_F(CMessagingTest, CommandersChangedDuringDispatch)
{
    auto oldest = std::make_unique<Handler>(&controller, "oldest", false);
    auto middle = std::make_unique<Handler>(&controller, "middle", false);
    auto newest = std::make_unique<Handler>(&controller, "newest", false);
    std::unique_ptr<Handler> born;
    newest->onCommand = [&](uint32_t, void*) {
        middle.reset();
        born = std::make_unique<Handler>(&controller, "born", true);
    };
    // During this dispatch middle is destroyed before its turn and is skipped, while oldest is
    // still asked. The commander born meanwhile would accept, but it has to wait for the next
    // dispatch, so the result is false.
    EXPECT_FALSE(CCommander::DispatchCommand(1, nullptr));
    EXPECT_EQ(g_asked, (std::vector<std::string>{"newest", "oldest"}));
    newest->onCommand = nullptr;
    g_asked.clear();
    EXPECT_TRUE(CCommander::DispatchCommand(1, nullptr));
    EXPECT_EQ(g_asked, (std::vector<std::string>{"born"}));

    // The other commanders destroyed during a dispatch, then the last one
    // after it: the chain goes.
    g_asked.clear();
    born->onCommand = [&](uint32_t, void*) {
        oldest.reset();
        newest.reset();
    };
    // The chain must survive this call although two of its members vanish, because born is still
    // in it and still running.
    EXPECT_TRUE(CCommander::DispatchCommand(1, nullptr));
    born.reset();
    EXPECT_FALSE(CCommander::DispatchCommand(1, nullptr));
    EXPECT_EQ(g_asked, (std::vector<std::string>{"born"}));
    EXPECT_EQ(controller.live.size(), 0u);
}

TEST(Words, HiLoAndMakeLong)
{
    // The first argument becomes the high word: 65 * 65536 + 2 = 4259842.
    EXPECT_EQ(MakeLong(65, 2), 65 * 65536 + 2);
    EXPECT_EQ(GetHiWord(MakeLong(65, 2)), 65);
    EXPECT_EQ(GetLoWord(MakeLong(65, 2)), 2);
    // Two full words set all 32 bits, which reads as -1. The halves come back unsigned, so 0x8000
    // below is 32768 and not -32768.
    EXPECT_EQ(MakeLong(0xFFFF, 0xFFFF), -1);
    EXPECT_EQ(GetHiWord(-1), 0xFFFF);
    EXPECT_EQ(GetLoWord(0x12348000), 0x8000);
}
