// The automatic repeat monitor in an in-process host with the resources helper loaded and
// a document of two layers whose automatic repeat is set up: the monitor object is this
// program's (its messages noted, its settings dialog answered by the test), started as
// the host starts it; the host's events are handed to its notifier as the host hands
// them after each event. What it adds, rescales and refuses is read back from the
// document's 'RapL' and 'VRap'.

#include "plugins/fenlow/FenlowPlugin.h"

#include "framework/host/docport/HostSuites.h"
#include "framework/host/helpers/TvrkRdWrRsrcCaller.h"
#include "platform/host/Host.h"
#include "platform/host/doc/Document.h"
#include "platform/host/events/StringIds.h"
#include "platform/host/modules/PluginHost.h"
#include "platform/psapi/ActionDescriptor.h"
#include "platform/psapi/ActionReference.h"
#include "platform/psapi/ActionSuites.h"
#include "platform/psapi/PSCodes.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using tvrk::framework::AutoRapport;

namespace {

constexpr uint32_t Code(const char (&c)[5])
{
    return FourCC(c);
}

class ProbedFenlow : public FenlowPlugin
{
public:
    ProbedFenlow() : FenlowPlugin(nullptr) {}
    std::vector<int> messages;
    int32_t dialogAnswer = 2;
    bool dialogChoice = true;

protected:
    void ShowMessage(int n) override { messages.push_back(n); }
    int32_t RunSettingsDialog(bool& on) override
    {
        if (dialogAnswer == 1)
            on = dialogChoice;
        return dialogAnswer;
    }
};

// The monitor's state lines as its log domain receives them, one line each.
class StateLines
{
public:
    StateLines()
    {
        m_handler =
            g_log_set_handler(FenlowPlugin::kLogDomain, GLogLevelFlags(G_LOG_LEVEL_MASK), Keep, &m_text);
    }
    ~StateLines() { g_log_remove_handler(FenlowPlugin::kLogDomain, m_handler); }
    std::string Take() { return std::exchange(m_text, std::string()); }

private:
    static void Keep(const gchar*, GLogLevelFlags, const gchar* message, gpointer data)
    {
        *static_cast<std::string*>(data) += std::string(message) + "\n";
    }
    guint m_handler = 0;
    std::string m_text;
};

class FenlowMonitor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_config = fs::temp_directory_path() / ("tvrk-fenlow-" + std::to_string(::getpid()));
        fs::remove_all(m_config);
        fs::create_directories(m_config);
        setenv("XDG_CONFIG_HOME", m_config.c_str(), 1);
    }
    void TearDown() override
    {
        Stop();
        unsetenv("XDG_CONFIG_HOME");
        fs::remove_all(m_config);
    }
    // A host of the version, the document with layers A and B (A the target), automatic
    // repeat set up when setUp, and the monitor started.
    void Start(int32_t major, bool setUp = true, int16_t mode = tvrk::host::Document::kRGB)
    {
        tvrk::host::HostSettings settings;
        settings.versionMajor = major;
        settings.versionMinor = 0;
        ResetFenlowModuleForTests();
        m_host = std::make_unique<tvrk::host::Host>(settings);
        ASSERT_TRUE(m_host->Modules().LoadModule(RESOVA_MODULE));
        sSPBasic = m_host->BasicSuite();
        m_docId = m_host->NewDocument(mode, 40, 30, 8, 72.0, "fenlow");
        if (mode == tvrk::host::Document::kRGB) {
            for (const char* name : {"A", "B"})
                m_ids.push_back(Doc().AddLayer(name, tvrk::host::PixelRect{0, 0, 30, 40}).id);
            Doc().TargetLayerIds() = {m_ids[0]};
        }
        AutoRapport record{};
        tvrk::framework::ResetAutoRapport(record);
        if (setUp) {
            record.flag = 1;
            std::strcpy(record.text2, "8.5");
        }
        ASSERT_EQ(TvrkRdWrRsrcCaller::WriteRapL(record), 0);
        VRapport repeat{};
        repeat.offsetDen = 1;
        repeat.tileRight = 40;
        repeat.tileBottom = 30;
        ASSERT_EQ(TvrkRdWrRsrcCaller::WriteRepeatInfo(&repeat), 0);
        m_fenlow = std::make_unique<ProbedFenlow>();
        ASSERT_EQ(m_fenlow->Reload(nullptr), 0);
        m_lines.Take();
        const SPErr started = m_fenlow->Startup(nullptr);
        m_startOutput = m_lines.Take();
        ASSERT_EQ(started, 0);
    }
    void Stop()
    {
        if (m_fenlow) {
            m_lines.Take();
            m_fenlow->Shutdown(nullptr);
            m_stopOutput = m_lines.Take();
            m_fenlow->Unload(nullptr);
        }
        m_fenlow.reset();
        m_host.reset();
        m_ids.clear();
        sSPBasic = nullptr;
    }
    tvrk::host::Document& Doc() { return *m_host->FindDocument(m_docId)->doc; }
    AutoRapport Stored()
    {
        AutoRapport r{};
        EXPECT_EQ(TvrkRdWrRsrcCaller::ReadRapL(r), 0);
        return r;
    }
    const double* Entry(const AutoRapport& r, int32_t id)
    {
        for (int32_t s = 0; s < AutoRapport::kSlots; ++s)
            if (r.layerIds[s] == id)
                return r.values[s];
        return nullptr;
    }
    // An event's descriptor with its target ('null') of the class, by ordinal.
    static psapi::ActionDescriptor Targeting(uint32_t cls)
    {
        psapi::ActionDescriptor d;
        psapi::ActionReference r;
        psapi::GetActionReferenceSuite()->PutEnumerated(&r, cls, Code("Ordn"), Code("Trgt"));
        psapi::GetActionDescriptorSuite()->PutReference(&d, Code("null"), &r);
        return d;
    }
    static psapi::ActionDescriptor WithOffset(uint32_t key, uint32_t unit, double h, double v)
    {
        psapi::ActionDescriptor d = Targeting(Code("Lyr "));
        psapi::ActionDescriptor o;
        psapi::GetActionDescriptorSuite()->PutUnitFloat(&o, Code("Hrzn"), unit, h);
        psapi::GetActionDescriptorSuite()->PutUnitFloat(&o, Code("Vrtc"), unit, v);
        psapi::GetActionDescriptorSuite()->PutObject(&d, key, Code("Ofst"), &o);
        return d;
    }
    void Event(uint32_t event, psapi::ActionDescriptor d) { m_fenlow->Notify(event, &d); }
    // The document selected, as the host reports it: its state read, the target read.
    void SelectDocument() { Event(Code("slct"), Targeting(Code("Dcmn"))); }

    StateLines m_lines;
    fs::path m_config;
    std::unique_ptr<tvrk::host::Host> m_host;
    std::unique_ptr<ProbedFenlow> m_fenlow;
    int32_t m_docId = 0;
    std::vector<int32_t> m_ids;
    std::string m_startOutput, m_stopOutput;
};

TEST_F(FenlowMonitor, ListensFromStartUpUntilShutDown)
{
    ASSERT_NO_FATAL_FAILURE(Start(21));
    EXPECT_EQ(m_startOutput, "Cv FenlowPlugin Init.\nCv FenlowPlugin Listener On.\n");
    EXPECT_TRUE(m_fenlow->Listening());
    EXPECT_EQ(m_host->NotifierCount(), 1u);
    Stop();
    EXPECT_EQ(m_stopOutput, "Cv FenlowPlugin Listener Off.\n");
}

// The settings dialog: "Deactivated" and "Done" stops listening and stores N, so the next
// start-up does not listen; a choice and "Cancel" changes nothing and answers -128.
TEST_F(FenlowMonitor, TheSwitchIsStored)
{
    ASSERT_NO_FATAL_FAILURE(Start(21));
    PIActionParameters parameters{};
    parameters.playInfo = 1;
    PSActionsPlugInMessage message{};
    message.actionParameters = &parameters;
    m_fenlow->dialogAnswer = 2;
    m_fenlow->dialogChoice = false;
    EXPECT_EQ(m_fenlow->DoIt(&message), -128);
    EXPECT_TRUE(m_fenlow->Listening());
    m_fenlow->dialogAnswer = 1;
    m_lines.Take();
    EXPECT_EQ(m_fenlow->DoIt(&message), 0);
    EXPECT_EQ(m_lines.Take(), "Cv FenlowPlugin Listener Off.\n");
    EXPECT_FALSE(m_fenlow->Listening());
    EXPECT_EQ(m_host->NotifierCount(), 0u);
    std::ifstream stored(m_config / "Tavorin Software" / "Cv Rapport.xprf");
    const std::string text((std::istreambuf_iterator<char>(stored)), {});
    EXPECT_NE(text.find("N"), std::string::npos) << text;
    Stop();
    ASSERT_NO_FATAL_FAILURE(Start(21));
    EXPECT_EQ(m_startOutput, "Cv FenlowPlugin Init.\n");
    EXPECT_FALSE(m_fenlow->Listening());
}

// The rapport plug-in's 'Writ': "AutoRapport_Active" sets the current document's flag;
// an object without it changes nothing.
TEST_F(FenlowMonitor, TheRapportPluginTellsWhichDocumentsUseIt)
{
    ASSERT_NO_FATAL_FAILURE(Start(21, false));
    const auto writ = [&](const char* object) {
        psapi::ActionDescriptor d;
        psapi::GetActionDescriptorSuite()->PutEnumerated(&d, Code("Cmd "), Code("TCmd"), Code("Writ"));
        psapi::GetActionDescriptorSuite()->PutString(&d, Code("XRap"), object);
        PIActionParameters parameters{};
        parameters.playInfo = 2;
        parameters.descriptor = &d;
        PSActionsPlugInMessage message{};
        message.actionParameters = &parameters;
        return m_fenlow->DoIt(&message);
    };
    bool known = false;
    EXPECT_EQ(writ("<object><property id=\"OffsetHorizontal_Pix\" ><number>3</number></property></object>"),
              0);
    FenlowDocumentFlag(Doc().Id(), &known);
    EXPECT_FALSE(known) << "nothing recorded";
    EXPECT_EQ(writ("<object><property id=\"AutoRapport_Active\" ><true/></property></object>"), 0);
    EXPECT_TRUE(FenlowDocumentFlag(Doc().Id(), &known));
    EXPECT_TRUE(known);
}

// Moves of the target layer on a document whose automatic repeat is set up, by host
// version: the move tool's 'move' offset up to 20.0.0, the transform's offset on every
// host, each to the value of its unit.
TEST_F(FenlowMonitor, MovesAreAddedToTheLayersEntry)
{
    struct Case
    {
        const char* what;
        int32_t major;
        uint32_t event, key, unit;
        double h, v;
        std::array<double, 6> entry;
        bool entered;
    };
    const Case cases[] = {
        {"move in pixels, older host",
         16,
         Code("move"),
         Code("T   "),
         Code("#Pxl"),
         10,
         -3,
         {-3, 10, 0, 0, 0, 0},
         true},
        {"move on a newer host is followed by the tool instead",
         21,
         Code("move"),
         Code("T   "),
         Code("#Pxl"),
         10,
         -3,
         {0, 0, 0, 0, 0, 0},
         false},
        {"transform in percent",
         21,
         Code("Trnf"),
         Code("Ofst"),
         Code("#Prc"),
         50,
         0,
         {0, 0, 0, 0, 0, 50},
         true},
        {"transform, relative", 16, Code("Trnf"), Code("Ofst"), Code("#Rlt"), 2, 4, {0, 0, 4, 2, 0, 0}, true},
        {"a copy dragged with its offset",
         21,
         Code("copy"),
         Code("T   "),
         Code("#Pxl"),
         1,
         1,
         {1, 1, 0, 0, 0, 0},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stop();
        ASSERT_NO_FATAL_FAILURE(Start(c.major));
        SelectDocument();
        Event(c.event, WithOffset(c.key, c.unit, c.h, c.v));
        const AutoRapport r = Stored();
        const double* entry = Entry(r, m_ids[0]);
        ASSERT_EQ(entry != nullptr, c.entered);
        if (entry) {
            EXPECT_EQ(r.layerIds[0], m_ids[0]) << "the first free entry";
            for (size_t k = 0; k < 6; ++k)
                EXPECT_EQ(entry[k], c.entry[k]) << k;
        }
        EXPECT_EQ(Entry(r, m_ids[1]), nullptr) << "the other layer is not linked";
        EXPECT_TRUE(m_fenlow->Listening());
    }
}

// The move tool on a newer host: the tool's modal state entered and left, the layer moved
// in between; linked layers get the same move.
TEST_F(FenlowMonitor, TheMoveToolIsFollowedThroughItsModalState)
{
    ASSERT_NO_FATAL_FAILURE(Start(21));
    for (auto& l : Doc().MutableLayers())
        l.linkGroup = 1;
    SelectDocument();
    const auto tool = [&](const char* state) {
        auto& ids = m_host->Strings();
        psapi::ActionDescriptor d;
        const auto& s = *psapi::GetActionDescriptorSuite();
        s.PutBoolean(&d, ids.ToId("kcanDispatchWhileModal"), 1);
        s.PutEnumerated(&d, Code("Knd "), ids.ToId("toolModalStateChanged"), ids.ToId("mouse"));
        s.PutEnumerated(&d, Code("Stte"), ids.ToId("toolModalStateChanged"), ids.ToId(state));
        Event(ids.ToId("toolModalStateChanged"), d);
    };
    tool("enter");
    for (auto& l : Doc().MutableLayers()) {
        l.bounds.left += 7;
        l.bounds.right += 7;
        l.bounds.top -= 2;
        l.bounds.bottom -= 2;
    }
    tool("exit");
    const AutoRapport r = Stored();
    for (const int32_t id : m_ids) {
        const double* entry = Entry(r, id);
        ASSERT_NE(entry, nullptr) << id;
        EXPECT_EQ(entry[0], -2);
        EXPECT_EQ(entry[1], 7);
    }
    const auto& history = m_host->FindDocument(m_docId)->history;
    ASSERT_GT(history.StateCount(), 0u);
    EXPECT_EQ(history.StateName(history.StateCount() - 1), "Cv Fenlow");
    EXPECT_FALSE(m_host->WatchSuspended()) << "watching given back";
}

TEST_F(FenlowMonitor, RefusalsAndDocumentsItLeavesAlone)
{
    // Two targeted layers: message 4, nothing stored.
    ASSERT_NO_FATAL_FAILURE(Start(16));
    Doc().TargetLayerIds() = {m_ids[0], m_ids[1]};
    SelectDocument();
    Event(Code("move"), WithOffset(Code("T   "), Code("#Pxl"), 5, 5));
    EXPECT_EQ(m_fenlow->messages, std::vector<int>{4});
    EXPECT_EQ(Entry(Stored(), m_ids[0]), nullptr);

    // An alpha channel targeted: message 5, the layer's entry not moved.
    Stop();
    ASSERT_NO_FATAL_FAILURE(Start(16));
    Doc().AddChannel("Alpha 1", Code("MskA"), tvrk::host::DocColor{}, 50);
    m_host->FindDocument(m_docId)->targetChannels = {int(Doc().Channels().size()) - 1};
    SelectDocument();
    Event(Code("move"), WithOffset(Code("T   "), Code("#Pxl"), 5, 5));
    EXPECT_EQ(m_fenlow->messages, std::vector<int>{5});
    EXPECT_EQ(Entry(Stored(), m_ids[0]), nullptr);

    // Automatic repeat not set up: nothing is followed.
    Stop();
    ASSERT_NO_FATAL_FAILURE(Start(16, false));
    SelectDocument();
    Event(Code("move"), WithOffset(Code("T   "), Code("#Pxl"), 5, 5));
    EXPECT_EQ(Entry(Stored(), m_ids[0]), nullptr);
    EXPECT_TRUE(m_fenlow->messages.empty());
}

// A size change rescales the offsets and the repeat description; a document whose
// set-up field is empty is left alone.
TEST_F(FenlowMonitor, SizeChangesRescaleTheOffsets)
{
    struct Case
    {
        const char* what;
        uint32_t event;
        double h, v; // the entry afterwards
        int32_t tileRight, tileBottom;
    };
    const Case cases[] = {
        {"image size", Code("ImgS"), 20, 12, 80, 60},
        {"canvas size", Code("CnvS"), 20, 12, 80, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Stop();
        ASSERT_NO_FATAL_FAILURE(Start(16));
        SelectDocument();
        Event(Code("Trnf"), WithOffset(Code("Ofst"), Code("#Pxl"), 10, 6));
        psapi::ActionDescriptor size;
        const auto& s = *psapi::GetActionDescriptorSuite();
        s.PutUnitFloat(&size, Code("Wdth"), Code("#Pxl"), 80);
        s.PutUnitFloat(&size, Code("Hght"), Code("#Pxl"), 60);
        if (c.event == Code("ImgS"))
            s.PutBoolean(&size, Code("CnsP"), 0);
        ASSERT_EQ(m_host->Play(c.event, &size, 2, nullptr), 0) << m_host->LastError();
        Event(c.event, size);
        const AutoRapport r = Stored();
        const double* entry = Entry(r, m_ids[0]);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry[1], c.h);
        EXPECT_EQ(entry[0], c.v);
        VRapport repeat{};
        ASSERT_EQ(TvrkRdWrRsrcCaller::ReadRepeatInfo(&repeat, 80, 60, INT32_MAX, false, nullptr), 0);
        EXPECT_EQ(repeat.tileRight, c.tileRight);
        EXPECT_EQ(repeat.tileBottom, c.tileBottom);
    }
    // Not set up: neither the record nor the description changes.
    Stop();
    ASSERT_NO_FATAL_FAILURE(Start(16, false));
    SelectDocument();
    psapi::ActionDescriptor size;
    psapi::GetActionDescriptorSuite()->PutUnitFloat(&size, Code("Wdth"), Code("#Pxl"), 80);
    ASSERT_EQ(m_host->Play(Code("CnvS"), &size, 2, nullptr), 0) << m_host->LastError();
    Event(Code("CnvS"), size);
    VRapport repeat{};
    ASSERT_EQ(TvrkRdWrRsrcCaller::ReadRepeatInfo(&repeat, 80, 30, INT32_MAX, false, nullptr), 0);
    EXPECT_EQ(repeat.tileRight, 40);
}

// Reading a document's state leaves its locked layers unlocked, as one history state
// "Cv Fenlow", and the user's selection as it was.
TEST_F(FenlowMonitor, ReadingTheStateUnlocksTheLayers)
{
    ASSERT_NO_FATAL_FAILURE(Start(21));
    Doc().MutableLayers()[1].protectAll = true;
    Doc().TargetLayerIds() = {m_ids[0]};
    const size_t states = m_host->FindDocument(m_docId)->history.StateCount();
    SelectDocument();
    EXPECT_FALSE(Doc().Layers()[1].protectAll);
    const auto& history = m_host->FindDocument(m_docId)->history;
    ASSERT_GT(history.StateCount(), states);
    EXPECT_EQ(history.StateName(states), "Cv Fenlow");
    EXPECT_EQ(Doc().TargetLayerIds(), std::vector<int32_t>{m_ids[0]});
    // Switching back to a document already seen reads nothing again.
    const size_t after = history.StateCount();
    SelectDocument();
    EXPECT_EQ(history.StateCount(), after);
}

// A 'save' right after a close closes the current document without saving; a copy saved
// aside ('Cpy ' true) closes nothing.
TEST_F(FenlowMonitor, SaveAfterCloseClosesButACopyDoesNot)
{
    ASSERT_NO_FATAL_FAILURE(Start(21));
    const size_t open = m_host->Documents().size();
    psapi::ActionDescriptor copy;
    psapi::GetActionDescriptorSuite()->PutBoolean(&copy, Code("Cpy "), 1);
    Event(Code("Cls "), Targeting(Code("Dcmn")));
    Event(Code("save"), copy);
    EXPECT_EQ(m_host->Documents().size(), open);
    Event(Code("Cls "), Targeting(Code("Dcmn")));
    Event(Code("save"), psapi::ActionDescriptor{});
    EXPECT_EQ(m_host->Documents().size(), open - 1);
}

TEST_F(FenlowMonitor, BitmapAndIndexedDocumentsEndAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(Start(16, true, tvrk::host::Document::kIndexed));
    SelectDocument();
    Event(Code("move"), WithOffset(Code("T   "), Code("#Pxl"), 5, 5));
    bool known = true;
    FenlowDocumentFlag(Doc().Id(), &known);
    EXPECT_FALSE(known) << "its state never read";
}

} // namespace

namespace {

// The message texts by the stored language number: a number of the table picks its
// language, n = 1 .. 5 are entries 21 .. 25, 6 is entry 20 and any other n entry 30.
TEST(FenlowTexts, ByTheStoredLanguage)
{
    struct Case
    {
        int n;
        int32_t stored;
        const char* starts;
    };
    const Case cases[] = {
        {1, 60, "Unable to save move offset"},
        {4, 60, "It is not possible use automatic rapport moving more than one layer"},
        {5, 73, "It is not possible use automatic rapport moving a alpha channel"},
        {6, 58, "The module requires read automatic rapport information"},
        {0, 58, "Unknown error."},
        {31, 58, "Unknown error."},
        {4, 180, "No es posible usar el rapport automático moviendo más de una capa"},
        {2, 44, "No es pot llegir"},
        {7, 89, "Unbekannter Fehler."},
        {3, 110, "Impossibile aggiornare"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " in " + std::to_string(c.stored));
        EXPECT_EQ(FenlowMessageText(c.n, c.stored).rfind(c.starts, 0), 0u)
            << FenlowMessageText(c.n, c.stored);
    }
    EXPECT_EQ(FenlowMessageCaption(), "Cv Fenlow");
    EXPECT_EQ(FenlowDialogText(3, 180), "Activado");
    EXPECT_EQ(FenlowDialogText(1, 60), "Done");
    EXPECT_EQ(FenlowDialogText(7, 60), "");
}

} // namespace
