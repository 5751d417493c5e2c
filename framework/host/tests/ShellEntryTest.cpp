// The entry point in-process: the dispatch table, the object's life across calls and
// the conversion of raised errors into host result codes.
#include "framework/host/AutoPluginMain.h"
#include "framework/host/AutomationWXPlugin.h"
#include "framework/host/tests/FakeHost.h"
#include "libs/utilities/NException.h"

#include <gtest/gtest.h>
#include <wx/translation.h>
#include <wx/xrc/xmlres.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using shelltest::kFakeBasic;

// What the test plug-in does: each handler records its name and then runs the action
// set for it (or answers 0).
struct Script
{
    // Makes CreatePluginObject return null, which the entry point answers with '!MEM' instead of
    // dispatching.
    bool factoryFails = false;
    // Holds the handlers of the latest call only, because Call empties it first. "OnInit" appears
    // in front of the handler when that call also made the object.
    std::vector<std::string> calls;
    std::function<SPErr(AutomationWXPlugin&)> doIt, reload;
    // Constructors minus destructors of TestPlugin. TearDown expects 0, so an object that outlives
    // its "Unload" fails the test that left it.
    int alive = 0;
    // Written by DoIt alone and not cleared between calls, so it tells about the last "Do It" of
    // the test.
    bool sawOwnObjects = false;
};

// Global because CreatePluginObject is a free function that gets nothing but the plug-in
// reference, so the fixture can reach the object it makes only through shared state.
Script g_script;

class TestPlugin : public AutomationWXPlugin
{
public:
    explicit TestPlugin(SPPlugin* plugin) : AutomationWXPlugin(plugin) { ++g_script.alive; }
    ~TestPlugin() override { --g_script.alive; }
    bool OnInit() override
    {
        // Recorded before the base class runs, so the entry is there even if the base start-up
        // answers false.
        g_script.calls.push_back("OnInit");
        return AutomationWXPlugin::OnInit();
    }
    SPErr DoIt(PSActionsPlugInMessage*) override
    {
        g_script.calls.push_back("DoIt");
        // Compared inside the handler, since the entry point puts the caller's objects back before
        // it returns and a check after the call would see those instead.
        g_script.sawOwnObjects = wxTheApp == this && wxXmlResource::Get() == Resources() &&
                                 wxTranslations::Get() == Translations();
        return g_script.doIt ? g_script.doIt(*this) : 0;
    }
    SPErr Startup(PSActionsPlugInMessage*) override { return Record("Startup"); }
    SPErr Shutdown(PSActionsPlugInMessage*) override { return Record("Shutdown"); }
    SPErr Unload(PSActionsPlugInMessage*) override { return Record("Unload"); }
    SPErr About(PSActionsPlugInMessage*) override { return Record("About"); }
    SPErr InitLocale(PSActionsPlugInMessage*) override
    {
        // This is the handler behind "Reload". The 0 from Record is dropped, so the answer comes
        // from the reload action when one is set.
        Record("InitLocale");
        return g_script.reload ? g_script.reload(*this) : 0;
    }

private:
    SPErr Record(const char* name)
    {
        g_script.calls.push_back(name);
        return 0;
    }
};

// One message serves all calls of a test, so the object that the entry point stores in its globals
// slot carries over from call to call, as it would with a host.
class ShellEntry : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Also sets alive back to 0, which is right only because TearDown has already ended the
        // previous test's object.
        g_script = Script();
        m_message.d.SPCheck = kSPValidSPMessageData;
        // The address of the message serves as a non-null plug-in reference; no real SPPlugin
        // stands behind it.
        m_message.d.self = reinterpret_cast<SPPlugin*>(&m_message);
        m_message.d.basic = &kFakeBasic;
        m_message.actionParameters = &m_parameters;
    }
    void TearDown() override
    {
        // Read before the "Unload" below, so that the comparison after it shows whether the
        // tear-down changed the application object.
        wxAppConsole* app = wxApp::GetInstance();
        // A test that has already torn its object down, or never got one, leaves the slot null and
        // needs no further call.
        if (m_message.d.globals)
            Call("SP Access", "Unload");
        EXPECT_EQ(wxApp::GetInstance(), app) << "the caller's application object stays";
        EXPECT_EQ(g_script.alive, 0);
    }
    SPErr Call(const char* caller, const char* selector)
    {
        // Without this, the lists that the tests compare would also hold the handlers of earlier
        // calls.
        g_script.calls.clear();
        return AutoPluginMain(caller, selector, &m_message);
    }

    PIActionParameters m_parameters{};
    PSActionsPlugInMessage m_message{};
};

} // namespace

// The shell calls this factory by name, so it stands outside the anonymous namespace, where the
// linker can find it.
AutomationWXPlugin* CreatePluginObject(SPPlugin* plugin)
{
    return g_script.factoryFails ? nullptr : new TestPlugin(plugin);
}

TEST_F(ShellEntry, CallersAndSelectorsReachTheirHandlers)
{
    struct Case
    {
        const char* caller;
        const char* selector;
        const char* handler; // null: none
        SPErr result;
    };
    // The refused rows pair a known selector with the wrong caller, or use an unknown name:
    // "About" works from "SP Interface" but gives '!MSG' from "SP Access". "Unload" has to stay
    // last, because it destroys the object that the other rows share.
    const Case cases[] = {
        {"SP Access", "Reload", "InitLocale", 0},
        {"SP Interface", "About", "About", 0},
        {"SP Interface", "Startup", "Startup", 0},
        {"SP Interface", "Shutdown", "Shutdown", 0},
        {"PS Photoshop", "Do It", "DoIt", 0},
        {"PS Photoshop", "Filter", nullptr, static_cast<SPErr>(FourCC("!MSG"))},
        {"SP Access", "About", nullptr, static_cast<SPErr>(FourCC("!MSG"))},
        {"SP Interface", "Do It", nullptr, static_cast<SPErr>(FourCC("!MSG"))},
        {"SP Nothing", "Do It", nullptr, static_cast<SPErr>(FourCC("!MSG"))},
        {"SP Access", "Unload", "Unload", 0},
    };
    // Makes the object before the table starts. Otherwise the first row would record "OnInit" as
    // well as "InitLocale" and not match its single expected handler.
    ASSERT_EQ(Call("SP Access", "Reload"), 0);
    for (const Case& c : cases) {
        void* object = m_message.d.globals;
        EXPECT_EQ(Call(c.caller, c.selector), c.result) << c.caller << " / " << c.selector;
        // A refused pair expects an empty list, so reaching a wrong handler fails the row even
        // when the result code is right.
        const std::vector<std::string> expected =
            c.handler ? std::vector<std::string>{c.handler} : std::vector<std::string>{};
        EXPECT_EQ(g_script.calls, expected) << c.caller << " / " << c.selector;
        if (std::string(c.selector) != "Unload") {
            EXPECT_EQ(m_message.d.globals, object) << "the object stays for the next call";
        }
    }
    EXPECT_EQ(m_message.d.globals, nullptr) << "\"Unload\" tears the object down";
    EXPECT_EQ(g_script.alive, 0);
}

TEST_F(ShellEntry, TheFirstCallMakesTheObjectAndUnloadEndsIt)
{
    // The three objects are noted before the first call, because making the plug-in object is
    // itself a step that could replace them.
    wxAppConsole* app = wxApp::GetInstance();
    wxXmlResource* resources = wxXmlResource::Get();
    wxTranslations* translations = wxTranslations::Get();

    EXPECT_EQ(Call("SP Interface", "About"), 0);
    EXPECT_EQ(g_script.calls, (std::vector<std::string>{"OnInit", "About"}));
    ASSERT_NE(m_message.d.globals, nullptr);
    EXPECT_EQ(gToolkitStopped, 0);
    EXPECT_EQ(Call("PS Photoshop", "Do It"), 0);
    EXPECT_TRUE(g_script.sawOwnObjects) << "the call runs under the plug-in's own toolkit objects";
    EXPECT_EQ(wxApp::GetInstance(), app) << "the caller's objects are back after the call";
    EXPECT_EQ(wxXmlResource::Get(), resources);
    EXPECT_EQ(wxTranslations::Get(), translations);

    // Only the address is of use after the "Unload" below; the object behind it is destroyed by
    // then.
    void* old = m_message.d.globals;
    EXPECT_EQ(Call("SP Access", "Unload"), 0);
    EXPECT_EQ(m_message.d.globals, nullptr);
    EXPECT_EQ(gToolkitStopped, 1);
    EXPECT_EQ(wxApp::GetInstance(), app) << "a tear-down leaves the caller's objects";

    m_message.d.globals = old;
    EXPECT_EQ(Call("PS Photoshop", "Do It"), static_cast<SPErr>(FourCC("PARM")))
        << "a stale object is refused";
    EXPECT_TRUE(g_script.calls.empty()) << "nothing is dispatched";
    // The refused call leaves the stale address in the slot, so it is cleared by hand. Left there,
    // it would also make TearDown send "Unload" for an object that is gone.
    m_message.d.globals = nullptr;
    EXPECT_EQ(Call("PS Photoshop", "Do It"), 0);
    EXPECT_EQ(g_script.calls, (std::vector<std::string>{"OnInit", "DoIt"})) << "an empty slot starts anew";
    EXPECT_EQ(g_script.alive, 1);
}

TEST_F(ShellEntry, NoObjectFromTheFactoryIsNoMemory)
{
    g_script.factoryFails = true;
    EXPECT_EQ(Call("SP Access", "Reload"), static_cast<SPErr>(FourCC("!MEM")));
    EXPECT_EQ(m_message.d.globals, nullptr);
    EXPECT_TRUE(g_script.calls.empty());
}

TEST_F(ShellEntry, RaisedErrorsBecomeHostCodes)
{
    const SPErr PARM = static_cast<SPErr>(FourCC("PARM"));
    struct Case
    {
        const char* what;
        std::function<void()> raise;
        SPErr result;
    };
    // The thrown type matters as much as the number. An int16_t goes through the table, so -108
    // becomes '!MEM' and an unlisted 5 becomes 'PARM', while a 32-bit value is a host code already
    // and passes unchanged, as -30910 does. Hence the explicit casts.
    const Case cases[] = {
        {"-1", [] { throw int16_t(-1); }, static_cast<SPErr>(FourCC("!Hlp"))},
        {"-108", [] { throw int16_t(-108); }, static_cast<SPErr>(FourCC("!MEM"))},
        {"-50", [] { throw int16_t(-50); }, PARM},
        {"-30900", [] { throw int16_t(-30900); }, static_cast<SPErr>(FourCC("!IMP"))},
        {"-30901", [] { throw int16_t(-30901); }, static_cast<SPErr>(FourCC("CANT"))},
        {"-128", [] { throw int16_t(-128); }, static_cast<SPErr>(FourCC("STOP"))},
        {"-148 (a code, not a number, of the table)", [] { throw int16_t(-148); }, PARM},
        {"5", [] { throw int16_t(5); }, PARM},
        {"a host code", [] { throw uint32_t(FourCC("Parm")); }, static_cast<SPErr>(FourCC("Parm"))},
        {"a signed host code", [] { throw int32_t(-30910); }, -30910},
        {"an NException with -108", [] { throw NException("no memory", -108); },
         static_cast<SPErr>(FourCC("!MEM"))},
        {"an NException without a number", [] { throw NException("broken"); }, PARM},
        {"a standard exception", [] { throw std::runtime_error("broken"); }, PARM},
        {"anything", [] { throw 2.5; }, PARM},
    };
    for (const Case& c : cases) {
        // Captures the row by reference, which holds because every round sets a new action before
        // its call and the "Unload" in TearDown does not run doIt.
        g_script.doIt = [&](AutomationWXPlugin&) -> SPErr {
            c.raise();
            return 0;
        };
        EXPECT_EQ(Call("PS Photoshop", "Do It"), c.result) << c.what;
        EXPECT_NE(m_message.d.globals, nullptr) << c.what << ": a failing \"Do It\" keeps the object";
    }
}

TEST_F(ShellEntry, TheRaisedObjectTearsDownEvenForDoIt)
{
    // The parameter is the base class, so the thrown pointer has the type AutomationWXPlugin* and
    // not TestPlugin*. The result is the code stored by SetLastError just before the throw.
    g_script.doIt = [](AutomationWXPlugin& self) -> SPErr {
        self.SetLastError(static_cast<SPErr>(FourCC("STOP")));
        throw &self;
    };
    EXPECT_EQ(Call("PS Photoshop", "Do It"), static_cast<SPErr>(FourCC("STOP")));
    EXPECT_EQ(m_message.d.globals, nullptr);
    EXPECT_EQ(gToolkitStopped, 1);
    EXPECT_EQ(g_script.alive, 0);
}

TEST_F(ShellEntry, AFailingReloadTearsDownAndAFailingDoItDoesNot)
{
    g_script.doIt = [](AutomationWXPlugin&) -> SPErr { return -2; };
    EXPECT_EQ(Call("PS Photoshop", "Do It"), -2);
    EXPECT_NE(m_message.d.globals, nullptr);
    EXPECT_EQ(g_script.alive, 1);

    // The same -2 that "Do It" returned without harm ends the object when it comes from "Reload".
    g_script.reload = [](AutomationWXPlugin&) -> SPErr { return -2; };
    EXPECT_EQ(Call("SP Access", "Reload"), -2);
    EXPECT_EQ(m_message.d.globals, nullptr);
    EXPECT_EQ(g_script.alive, 0);

    // The slot is null after the tear-down above, so this call first makes a new object and then
    // loses it again: alive goes from 0 to 1 and back.
    g_script.reload = [](AutomationWXPlugin&) -> SPErr { throw int16_t(-108); };
    EXPECT_EQ(Call("SP Access", "Reload"), static_cast<SPErr>(FourCC("!MEM")));
    EXPECT_EQ(m_message.d.globals, nullptr) << "a raised error in \"Reload\" tears down too";
    EXPECT_EQ(g_script.alive, 0);
}
