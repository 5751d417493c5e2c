// The rapport command's main processing in-process, on a host with the channel-pixels,
// resources and repeat-pixels helpers loaded and a document of two pixel layers: the
// question about layers that are not plain pixel layers, the locks given back on every way
// out, the recorded automatic moves with and without Control, the main layer, the panel
// event center around a recorded run, the host's watching for the rest of the history
// step, the image world, and the dialog road through a stand-in dialog.

#include "plugins/tesmaro/TesmaroPlugin.h"

#include "framework/cms/CStProgress.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/helpers/TvrkPvnaCaller.h"
#include "framework/host/helpers/TvrkRdWrRsrcCaller.h"
#include "framework/host/module/SampleUtilities.h"
#include "libs/rapport/RepeatRecords.h"
#include "plugins/helperframe/tests/HelperProbe.h"
#include "plugins/tesmaro/TesmaroSlots.h"

#include "platform/host/events/StringIds.h"

#include "platform/vips/jovVips.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace {

using tvrk::framework::AutoRapport;
using tvrk::framework::ResetAutoRapport;
using tvrk::host::DocLayer;
using tvrk::host::Document;

constexpr int32_t kWidth = 24;
constexpr int32_t kHeight = 16;

// A roll by (h, v) pixels as Roll finds it.
std::pair<int32_t, int32_t> Rolled(int32_t h, int32_t v)
{
    return {((h % kWidth) + kWidth) % kWidth, ((v % kHeight) + kHeight) % kHeight};
}

// The plug-in with its questions answered from a list (0 once it is empty), its alerts
// and questions noted, and its dialog a stand-in when one is given.
class ProbedTesmaro : public TesmaroPlugin
{
public:
    ProbedTesmaro() : TesmaroPlugin(nullptr) {}

    std::deque<int32_t> answers;
    std::vector<int32_t> asked, alerted;
    std::function<int32_t(TesmaroDialogValues&)> dialog;
    int dialogsOpened = 0;
    int worldsDuringDialog = 0;
    int32_t resourcesAnswer = 0;
    int resourcesLoaded = 0;

protected:
    int32_t Ask(int32_t stringID) override
    {
        asked.push_back(stringID);
        if (answers.empty())
            return 0;
        const int32_t answer = answers.front();
        answers.pop_front();
        return answer;
    }
    void Alert(int32_t stringID) override { alerted.push_back(stringID); }
    // The test program is no module with a resource of dialogs.
    int32_t LoadDialogResources() override
    {
        ++resourcesLoaded;
        return resourcesAnswer;
    }
    std::unique_ptr<TesmaroDialogPort> MakeDialog() override
    {
        ++dialogsOpened;
        if (!dialog)
            return TesmaroPlugin::MakeDialog();
        struct StandIn : TesmaroDialogPort
        {
            ProbedTesmaro* owner;
            explicit StandIn(ProbedTesmaro* o) : owner(o) {}
            int32_t Modal(SPPlugin*, int32_t resource, TesmaroDialogValues& values) override
            {
                EXPECT_EQ(resource, 16000);
                owner->worldsDuringDialog = jov_vips_world_count();
                return owner->dialog(values);
            }
        };
        return std::make_unique<StandIn>(this);
    }
};

// What the layers' locks were.
struct Locks
{
    bool transparency, composite, position, all;
    bool operator==(const Locks&) const = default;
};

class TesmaroRunMain : public ::testing::Test
{
protected:
    void SetUp() override { Open(Document::kRGB); }
    void TearDown() override { Close(); }

    void Open(int16_t mode, int depth = 8, bool repixa = true)
    {
        std::vector<std::string> modules{PIXLANE_MODULE, RESOVA_MODULE};
        if (repixa)
            modules.push_back(REPIXA_MODULE);
        ASSERT_NO_FATAL_FAILURE(m_probe.Start(modules, mode, kWidth, kHeight, depth));
        sSPBasic = m_probe.Host().BasicSuite();
        m_open = true;
        const tvrk::host::PixelRect all{0, 0, kHeight, kWidth};
        for (const char* name : {"A", "B"}) {
            DocLayer& layer = Doc().AddLayer(name, all);
            m_ids.push_back(layer.id);
        }
        for (DocLayer& layer : Doc().MutableLayers())
            for (size_t c = 0; c < layer.colorPlanes.size(); ++c)
                for (int32_t y = 0; y < kHeight; ++y)
                    for (int32_t x = 0; x < kWidth; ++x) {
                        layer.colorPlanes[c].Set(
                            x, y, uint32_t(x * 11 + y * 29 + int32_t(c) * 70 + layer.id * 3) & 0xFF);
                        layer.transparency.Set(x, y, 255);
                    }
        Doc().TargetLayerIds() = {m_ids[0]};
    }
    void Close()
    {
        if (!m_open)
            return;
        SetControlKeyHeldForTests(std::nullopt);
        ReleaseShellSuites();
        sSPBasic = nullptr;
        m_probe.Stop();
        m_ids.clear();
        m_open = false;
    }

    Document& Doc() { return m_probe.Doc(); }
    DocLayer& Layer(size_t i) { return Doc().MutableLayers()[i]; }
    uint32_t Pixel(size_t layer, int32_t x, int32_t y)
    {
        return Doc().Layers()[layer].colorPlanes[0].Get(x, y);
    }
    std::vector<uint32_t> Plane(size_t layer)
    {
        std::vector<uint32_t> v;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x)
                v.push_back(Pixel(layer, x, y));
        return v;
    }
    // The roll (horizontal, vertical) that takes the plane before to the layer's plane
    // now, the document being one tile; (-1, -1) for none.
    std::pair<int32_t, int32_t> Roll(size_t layer, const std::vector<uint32_t>& before)
    {
        const std::vector<uint32_t> now = Plane(layer);
        for (int32_t dy = 0; dy < kHeight; ++dy)
            for (int32_t dx = 0; dx < kWidth; ++dx) {
                bool same = true;
                for (int32_t y = 0; y < kHeight && same; ++y)
                    for (int32_t x = 0; x < kWidth && same; ++x)
                        same = now[size_t(y * kWidth + x)] ==
                               before[size_t(((y - dy + kHeight) % kHeight) * kWidth +
                                             (x - dx + kWidth) % kWidth)];
                if (same)
                    return {dx, dy};
            }
        return {-1, -1};
    }
    Locks LocksOf(size_t i)
    {
        const DocLayer& l = Doc().Layers()[i];
        return {l.protectTransparency, l.protectComposite, l.protectPosition, l.protectAll};
    }

    // The stored repeat: found, and its offsets (horizontal, vertical).
    bool StoredRepeat(VRapport& repeat)
    {
        bool found = false;
        EXPECT_EQ(TvrkRdWrRsrcCaller::ReadRepeatInfo(&repeat, kWidth, kHeight, 300000, true, &found), 0);
        return found;
    }
    AutoRapport StoredAutoRapport()
    {
        AutoRapport record{};
        EXPECT_EQ(TvrkRdWrRsrcCaller::ReadRapL(record), 0);
        return record;
    }
    // A record of the automatic rapport moving each layer by (v, h) pixels, main layer
    // named mainName.
    void RecordMoves(const std::vector<SlotOffset>& moves, const char* mainName)
    {
        AutoRapport record{};
        ResetAutoRapport(record);
        record.flag = 1;
        std::memcpy(record.text2, "8.5", 4);
        std::strncpy(record.text1, mainName, sizeof record.text1 - 1);
        ResetAutoRapportSlots(record, m_ids.data(), m_ids.size());
        for (size_t i = 0; i < moves.size(); ++i) {
            record.values[i][0] = moves[i].v;
            record.values[i][1] = moves[i].h;
        }
        ASSERT_EQ(TvrkRdWrRsrcCaller::WriteRapL(record), 0);
    }
    // The panel event center's commands the host was asked to play, in order.
    std::vector<std::string> PanelCommands()
    {
        const auto& strings = m_probe.Host().Strings();
        std::vector<std::string> seen;
        for (const auto& entry : m_probe.Host().EventLog()) {
            const auto text = strings.ToText(entry.event);
            if (!text || *text != TvrkPvnaCaller::kUniqueString)
                continue;
            DescriptorEnumTypeID type = 0;
            DescriptorEnumID value = 0;
            auto* d = const_cast<psapi::ActionDescriptor*>(&entry.descriptor);
            if (psapi::GetActionDescriptorSuite()->GetEnumerated(d, FourCC("Cmd "), &type, &value) == 0)
                seen.push_back(helpertest::CodeText(value));
        }
        return seen;
    }

    helpertest::HelperProbe m_probe;
    std::vector<int32_t> m_ids;
    bool m_open = false;
};

void AskForOffset(TesmaroPlugin& plugin, uint32_t command, double h, double v)
{
    TesmaroRunState& state = plugin.State();
    state.command = command;
    state.parameters.offsetGiven = true;
    state.parameters.offsetHorizontal = h;
    state.parameters.offsetVertical = v;
    state.parameters.offsetHorizontalUnit = kMeasurePixel;
    state.parameters.offsetVerticalUnit = kMeasurePixel;
    plugin.SetPlayInfo(0);
}

// A layer that is not a plain pixel layer is asked about: declining leaves the document
// as it was, accepting moves the layers; either way every lock is as before, also when
// the run fails later (the pixel move, which then writes no records).
TEST_F(TesmaroRunMain, OtherLayerKindsAreAskedAboutAndTheLocksComeBack)
{
    struct Case
    {
        const char* what;
        int32_t answer;
        int32_t result;
        bool moved;
        bool repixa; // without the repeat-pixels helper every move fails
    };
    const Case cases[] = {
        {"declined", 0, 0, false, true},
        {"accepted", 1, 0, true, true},
        {"accepted, then the pixel move fails", 1, -1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Close();
        ASSERT_NO_FATAL_FAILURE(Open(Document::kRGB, 8, c.repixa));
        Layer(1).kind = 3; // text
        Layer(0).protectTransparency = true;
        Layer(1).protectPosition = true;
        Layer(1).protectAll = true;
        const std::vector<Locks> locks{LocksOf(0), LocksOf(1)};
        const std::vector<uint32_t> before = Plane(0);
        ProbedTesmaro plugin;
        plugin.answers = {c.answer};
        AskForOffset(plugin, kTesmaroMoveNoOutside, 5, 3);
        EXPECT_EQ(plugin.RunMain(), c.result);
        EXPECT_EQ(plugin.asked, std::vector<int32_t>{16002});
        EXPECT_EQ(LocksOf(0), locks[0]);
        EXPECT_EQ(LocksOf(1), locks[1]);
        VRapport stored{};
        EXPECT_EQ(StoredRepeat(stored), c.moved) << "the repeat written only by a run that went through";
        if (c.moved) {
            // Its transparency lock was lifted for the move.
            EXPECT_NE(Plane(0), before);
            EXPECT_EQ(Roll(0, before), Rolled(-5, -3)) << "old minus new offset";
            EXPECT_EQ(stored.originH, 5);
            EXPECT_EQ(stored.originV, 3);
        } else {
            EXPECT_EQ(Plane(0), before);
        }
    }
}

// Recorded automatic moves: applied and their slots freed, the main layer's move taken
// off the stored offsets; with Control held the question decides, and on its first
// answer the moves are dropped and the run goes on as the command asked.
TEST_F(TesmaroRunMain, RecordedMovesWithAndWithoutControl)
{
    struct Case
    {
        const char* what;
        bool control;
        std::deque<int32_t> answers;
        const char* mainName;
        bool moved;
        int32_t originH; // stored afterwards
        std::vector<int32_t> asked;
    };
    // A moves by (v 2, h 4), B by (v 1, h 6).
    const Case cases[] = {
        {"applied, main layer B", false, {}, "B", true, -6, {}},
        {"applied, main layer named with the mark",
         false,
         {},
         "\xEF\xBB\xBF"
         "B",
         true,
         -6,
         {}},
        {"applied, main layer gone: the first layer stands for it", false, {}, "Gone", true, -4, {}},
        {"Control, kept", true, {0}, "B", true, -6, {16053}},
        {"Control, dropped: the command runs", true, {1}, "B", false, 0, {16053}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Close();
        ASSERT_NO_FATAL_FAILURE(Open(Document::kRGB));
        ASSERT_NO_FATAL_FAILURE(RecordMoves({{2, 4}, {1, 6}}, c.mainName));
        const std::vector<uint32_t> a = Plane(0), b = Plane(1);
        SetControlKeyHeldForTests(c.control);
        ProbedTesmaro plugin;
        plugin.answers = c.answers;
        plugin.State().command = kTesmaroHostForm;
        plugin.SetPlayInfo(0);
        ASSERT_EQ(plugin.RunMain(), 0);
        EXPECT_EQ(plugin.asked, c.asked);
        VRapport stored{};
        StoredRepeat(stored);
        EXPECT_EQ(stored.originH, c.originH);
        const AutoRapport record = StoredAutoRapport();
        // The layers already lie where the user moved them and cover the tile, so the
        // replay brings nothing back into it: their planes stay.
        EXPECT_EQ(Plane(0), a);
        EXPECT_EQ(Plane(1), b);
        if (c.moved) {
            EXPECT_EQ(FindAutoRapportSlot(record, m_ids[0]), -1) << "slots freed";
            EXPECT_EQ(FindAutoRapportSlot(record, m_ids[1]), -1);
        } else {
            // Dropped, then the recorded run gave every layer a slot again, without moves.
            ASSERT_GE(FindAutoRapportSlot(record, m_ids[0]), 0);
            EXPECT_FALSE(HasRecordedMoves(record, FindAutoRapportSlot(record, m_ids[0])));
            EXPECT_FALSE(HasRecordedMoves(record, FindAutoRapportSlot(record, m_ids[1])));
        }
    }
}

// A recorded run stops the panel event center and starts it again, also when it fails;
// a command of another plug-in and a run with its dialog (stopped by the shell around
// "Do It") do not.
TEST_F(TesmaroRunMain, PanelsStoppedAroundARecordedRun)
{
    struct Case
    {
        const char* what;
        uint32_t command;
        int32_t playInfo;
        bool sixteenBits;
        std::vector<std::string> panels;
    };
    const Case cases[] = {
        {"recorded run", kTesmaroHostForm, 0, false, {"Stop", "Strt"}},
        {"recorded run that ends early", kTesmaroHostForm, 0, true, {"Stop", "Strt"}},
        {"another plug-in's command", kTesmaroMoveNoOutside, 0, false, {}},
        {"with the dialog", kTesmaroHostForm, 1, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Close();
        ASSERT_NO_FATAL_FAILURE(Open(Document::kRGB, c.sixteenBits ? 16 : 8));
        ProbedTesmaro plugin;
        AskForOffset(plugin, c.command, 2, 0);
        plugin.SetPlayInfo(c.playInfo);
        plugin.RunMain();
        EXPECT_EQ(PanelCommands(), c.panels);
        EXPECT_EQ(plugin.alerted, c.sixteenBits ? std::vector<int32_t>{16001} : std::vector<int32_t>{});
    }
}

// Inside the history step of the command the host's watching stays suspended once the
// run has suspended it, also after the moves' own step gave it back; the host watches
// again when the command's step closes.
TEST_F(TesmaroRunMain, WatchingStaysSuspendedForTheRestOfTheStep)
{
    ProbedTesmaro plugin;
    AskForOffset(plugin, kTesmaroMoveNoOutside, 3, 1);
    tvrk::host::Host& host = m_probe.Host();
    bool suspended = false;
    ASSERT_EQ(host.SuspendHistory(Doc().Id(), "Cv Tesmaro",
                                  [&] {
                                      const SPErr r = plugin.RunMain();
                                      suspended = host.WatchSuspended();
                                      return r;
                                  }),
              0);
    EXPECT_TRUE(suspended);
    EXPECT_FALSE(host.WatchSuspended());
}

// The dialog road through a stand-in dialog: Cancel writes nothing and answers -128; OK
// moves the layers by the offset change and writes what the dialog returned, with set
// origin storing 0. The dialog is handed the document's offsets, the preview's own
// display record and, for a record without this command's version, the automatic rapport
// off; the image world runs while it is open and is stopped after.
TEST_F(TesmaroRunMain, DialogRoad)
{
    struct Case
    {
        const char* what;
        int32_t answer;
        int32_t newH, newV;
        bool setOrigin;
        int32_t result;
        bool moved;
        int32_t storedH;
        bool repeatStored; // else the detection proposes one
    };
    const Case cases[] = {
        {"Cancel", TesmaroDialogPort::kCancel, 5, 2, false, -128, false, 0, false},
        {"Cancel, a repeat stored", TesmaroDialogPort::kCancel, 5, 2, false, -128, false, 0, true},
        {"OK", 1, 5, 2, false, 0, true, 5, true},
        {"OK, set origin", 1, 5, 2, true, 0, true, 0, true},
        {"OK, no change", 1, 0, 0, false, 0, false, 0, true},
        {"OK, the detection's proposal", 1, 0, 0, false, 0, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Close();
        ASSERT_NO_FATAL_FAILURE(Open(Document::kRGB));
        if (c.repeatStored) {
            VRapport plain{};
            rapport::ResetVRapport(&plain, kWidth, kHeight, 300000);
            plain.tileType = 0;
            ASSERT_EQ(TvrkRdWrRsrcCaller::WriteRepeatInfo(&plain), 0);
        }
        const std::vector<uint32_t> before = Plane(0);
        const int worlds = jov_vips_world_count();
        ProbedTesmaro plugin;
        plugin.SetPlayInfo(1);
        TesmaroDialogValues seen;
        plugin.dialog = [&](TesmaroDialogValues& values) {
            seen = values;
            values.repeat.originH = c.newH;
            values.repeat.originV = c.newV;
            values.offsetValueH = c.newH;
            values.offsetValueV = c.newV;
            values.offsetHUnit = 0;
            values.setOrigin = c.setOrigin;
            values.autoRapport.flag = 1;
            return c.answer;
        };
        EXPECT_EQ(plugin.RunMain(), c.result);
        EXPECT_EQ(plugin.dialogsOpened, 1);
        EXPECT_GT(plugin.worldsDuringDialog, worlds);
        EXPECT_EQ(jov_vips_world_count(), worlds);
        EXPECT_EQ(seen.initialOffsetH, 0);
        // Without a stored repeat the detection's proposal over one tile of the whole
        // document; a stored one as stored.
        EXPECT_EQ(seen.repeat.tileBottom - seen.repeat.tileTop, kHeight);
        EXPECT_EQ(seen.repeat.tileRight - seen.repeat.tileLeft, kWidth);
        if (c.repeatStored) {
            EXPECT_EQ(seen.repeat.tileType, 0);
        }
        EXPECT_EQ(seen.previewDisplay.version, 16);
        EXPECT_EQ(seen.previewDisplay.percent2, 25);
        EXPECT_EQ(seen.previewDisplay.length2, seen.resolution * 0.25);
        EXPECT_EQ(seen.autoRapport.flag, 0);
        VRapport stored{};
        EXPECT_EQ(StoredRepeat(stored), c.result == 0 || c.repeatStored);
        EXPECT_EQ(stored.originH, c.storedH);
        if (c.moved)
            EXPECT_EQ(Roll(0, before), Rolled(-c.newH, -c.newV)) << "initial minus current offset";
        else
            EXPECT_EQ(Plane(0), before);
        if (c.result == 0) {
            const AutoRapport record = StoredAutoRapport();
            EXPECT_EQ(record.flag, 1);
            EXPECT_STREQ(record.text2, "8.5");
            EXPECT_EQ(plugin.State().parameters.offsetHorizontal, c.newH) << "what a recording replays";
            EXPECT_EQ(plugin.State().parameters.offsetHorizontalUnit, kMeasurePixel);
        }
    }
}

// What the host's progress display was told.
struct ProgressLog : tvrk::host::HostProgress
{
    std::vector<std::string> steps;
    int ends = 0;
    void Step(const std::string& text) override { steps.push_back(text); }
    void Amount(double, double) override {}
    void End() override { ++ends; }
};

// The recorded moves and the dialog report progress while they run and end it; a run
// without either tells the progress nothing; the receiver before the run is current
// again after it. A run whose dialogs do not load ends with that code and writes nothing.
TEST_F(TesmaroRunMain, ProgressAndDialogResources)
{
    struct Case
    {
        const char* what;
        bool recordMoves;
        int32_t playInfo;
        int32_t resources;
        int32_t result;
        bool progress;
    };
    const Case cases[] = {
        {"recorded moves", true, 0, 0, 0, true},
        {"the dialog", false, 1, 0, 0, true},
        {"a recorded run", false, 0, 0, 0, false},
        {"the dialogs do not load", true, 0, -2, -2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Close();
        ASSERT_NO_FATAL_FAILURE(Open(Document::kRGB));
        if (c.recordMoves) {
            ASSERT_NO_FATAL_FAILURE(RecordMoves({{2, 4}, {1, 6}}, "B"));
        }
        ProgressLog log;
        m_probe.Host().SetProgress(&log);
        CStProgress* const before = CurrentProgress();
        ProbedTesmaro plugin;
        plugin.resourcesAnswer = c.resources;
        AskForOffset(plugin, kTesmaroHostForm, 0, 0);
        plugin.SetPlayInfo(c.playInfo);
        CStProgress* duringDialog = before;
        plugin.dialog = [&](TesmaroDialogValues&) {
            duringDialog = CurrentProgress();
            return 1;
        };
        EXPECT_EQ(plugin.RunMain(), c.result);
        m_probe.Host().SetProgress(nullptr);
        EXPECT_EQ(plugin.resourcesLoaded, 1);
        EXPECT_EQ(CurrentProgress(), before);
        if (c.playInfo == 1) {
            EXPECT_NE(duringDialog, before) << "the dialog's progress window is the receiver";
        }
        EXPECT_EQ(!log.steps.empty(), c.progress);
        EXPECT_EQ(log.ends, c.progress ? 1 : 0);
        if (c.result != 0) {
            VRapport stored{};
            EXPECT_FALSE(StoredRepeat(stored));
            EXPECT_EQ(FindAutoRapportSlot(StoredAutoRapport(), m_ids[0]), 0) << "the moves stay recorded";
        }
    }
}

// Without a stand-in and without a display (or the dialog in a resource) the dialog
// answers Cancel at once: a run with the dialog and no one to answer it never waits.
TEST_F(TesmaroRunMain, HeadlessDialogAnswersCancel)
{
    ProbedTesmaro plugin;
    plugin.SetPlayInfo(1);
    EXPECT_EQ(plugin.RunMain(), -128);
    VRapport stored{};
    EXPECT_FALSE(StoredRepeat(stored));
}

} // namespace
