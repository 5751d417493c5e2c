// The listener base's entry logic: one object in the globals slot from the first call to
// "Unload", a pointer there that the module did not make answered 'PARM' and never used,
// a thrown object ending and deleting the object, thrown codes becoming the answer, and
// unknown callers and selectors '!MSG'.

#include "plugins/repeatfamily/AutomationPlugin.h"

#include "framework/host/docport/HostSuites.h"
#include "platform/host/Host.h"
#include "platform/psapi/PSCodes.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Probes alive now. SetUp does not reset it, so an object leaked by one test shows up in the
// counts of the next.
int g_alive = 0;
int g_made = 0;
// What the probe does on 'DoIt'; when empty, the probe answers 0.
std::function<SPErr(AutomationPlugin&)> g_doIt;

class Probe : public AutomationPlugin
{
public:
    explicit Probe(SPPlugin* plugin) : AutomationPlugin(plugin) { ++g_alive; }
    ~Probe() override { --g_alive; }
    SPErr DoIt(PSActionsPlugInMessage*) override { return g_doIt ? g_doIt(*this) : 0; }
};

AutomationPlugin* Make(SPPlugin* plugin)
{
    ++g_made;
    return new Probe(plugin);
}

// Stands for a failed allocation: a factory that returns null.
AutomationPlugin* MakeNothing(SPPlugin*)
{
    return nullptr;
}

// Calls the entry directly with one message, whose globals slot carries the object from call to
// call.
class ListenerEntry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        message.d.basic = host.BasicSuite();
        g_doIt = nullptr;
        g_made = 0;
    }
    void TearDown() override
    {
        // A test may end with its object still in the slot; unloading it here keeps g_alive right.
        // The second condition skips the call when the module holds no object.
        if (message.d.globals && !AutomationPluginAbsent())
            RunAutomationPlugin(kSPAccessCaller, kSPAccessUnloadSelector, &message, Make);
        g_doIt = nullptr;
        sSPBasic = nullptr;
    }
    SPErr Call(const char* caller, const char* selector)
    {
        return RunAutomationPlugin(caller, selector, &message, Make);
    }

    tvrk::host::Host host;
    PSActionsPlugInMessage message{};
};

TEST_F(ListenerEntry, OneObjectFromTheFirstCallToUnload)
{
    EXPECT_EQ(Call(kSPAccessCaller, kSPAccessReloadSelector), 0);
    void* object = message.d.globals;
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(Call(kPSPhotoshopCaller, kPSDoIt), 0);
    // A second object would have been made if the slot's pointer had not been recognised.
    EXPECT_EQ(message.d.globals, object) << "the same object serves every call";
    EXPECT_EQ(Call(kSPAccessCaller, kSPAccessUnloadSelector), 0);
    EXPECT_EQ(message.d.globals, nullptr);
    EXPECT_EQ(g_alive, 0);
    EXPECT_TRUE(AutomationPluginAbsent());
    // A call after "Unload" makes a new object.
    EXPECT_EQ(Call(kSPInterfaceCaller, kSPInterfaceStartupSelector), 0);
    // The slot was null after "Unload", so the count of 2 covers one object before it and one
    // after.
    EXPECT_NE(message.d.globals, nullptr);
    EXPECT_EQ(g_made, 2);
}

TEST_F(ListenerEntry, APointerTheModuleDidNotMakeIsRefused)
{
    int foreign = 0;
    // The address of a local variable serves as a pointer the module never handed out.
    message.d.globals = &foreign;
    EXPECT_EQ(Call(kPSPhotoshopCaller, kPSDoIt), psapi::kErrPARM);
    EXPECT_EQ(message.d.globals, &foreign) << "left as it was";
    EXPECT_EQ(g_made, 0);
    // Cleared by hand, since it points to a local that ends with the test.
    message.d.globals = nullptr;
}

TEST_F(ListenerEntry, WhatAHandlerThrowsBecomesTheAnswer)
{
    struct Case
    {
        const char* what;
        std::function<SPErr(AutomationPlugin&)> doIt;
        SPErr result;
        bool objectDeleted;
    };
    const Case cases[] = {
        {"a result code", [](AutomationPlugin&) { return SPErr(-50); }, -50, false},
        {"the object itself",
         [](AutomationPlugin& p) -> SPErr {
             // The status is set before the throw, because the answer to a thrown object is taken
             // from its status.
             p.SetStatus(int32_t(FourCC("Frob")));
             throw &p;
         },
         SPErr(FourCC("Frob")), true},
        {"an unsigned code", [](AutomationPlugin&) -> SPErr { throw uint32_t(FourCC("Parm")); },
         SPErr(FourCC("Parm")), false},
        {"a 16-bit host error", [](AutomationPlugin&) -> SPErr { throw int16_t(-108); }, psapi::kErrNoMemory,
         false},
        {"a 16-bit number the table lacks", [](AutomationPlugin&) -> SPErr { throw int16_t(-4242); },
         psapi::kErrPARM, false},
        {"anything else", [](AutomationPlugin&) -> SPErr { throw 1.5; }, psapi::kErrPARM, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        g_doIt = c.doIt;
        EXPECT_EQ(Call(kPSPhotoshopCaller, kPSDoIt), c.result);
        EXPECT_EQ(message.d.globals == nullptr, c.objectDeleted);
        // Only the case that throws the object itself ends with none alive; after any other throw
        // the same object stays in the slot.
        EXPECT_EQ(g_alive, c.objectDeleted ? 0 : 1);
        g_doIt = nullptr;
        // Each case starts with an empty slot, so a surviving object is unloaded here.
        if (message.d.globals)
            Call(kSPAccessCaller, kSPAccessUnloadSelector);
    }
}

TEST_F(ListenerEntry, UnknownCallsAndNoMemory)
{
    EXPECT_EQ(Call("SP Nowhere", "Unload"), psapi::kErrBadMessage);
    EXPECT_EQ(Call(kSPAccessCaller, "Wander"), psapi::kErrBadMessage);
    EXPECT_EQ(Call(kPSPhotoshopCaller, "Undo It"), psapi::kErrBadMessage);
    // The slot must be empty for the next call, or the existing object would serve it and
    // MakeNothing would not be asked.
    Call(kSPAccessCaller, kSPAccessUnloadSelector);
    EXPECT_EQ(RunAutomationPlugin(kPSPhotoshopCaller, kPSDoIt, &message, MakeNothing), psapi::kErrNoMemory);
    // A failed creation leaves the slot null, so a later call can try again.
    EXPECT_EQ(message.d.globals, nullptr);
}

} // namespace
