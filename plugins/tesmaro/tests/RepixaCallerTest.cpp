// The repeat-pixels caller, the per-layer moves and the rapport step against the real
// Repixa module in an in-process host: the request it builds is the one Repixa reads
// (the offset packed horizontal high, vertical low), the pixels of the tile-sized area
// roll by that offset, and the per-layer rules decide what of a layer moves. Last, the
// hand-over to the automatic repeat monitor.

#include "framework/host/helpers/TvrkRdWrRappPixCaller.h"

#include "framework/host/docport/HostSuites.h"
#include "libs/rapport/VRapport.h"
#include "plugins/helperframe/tests/HelperProbe.h"
#include "plugins/tesmaro/TesmaroMoveLayers.h"
#include "plugins/tesmaro/TesmaroPlugin.h"
#include "plugins/tesmaro/TesmaroRapportStep.h"

#include "framework/host/docport/PSChannelProperties.h"
#include "framework/host/docport/PSDocumentProperties.h"
#include "framework/host/docport/PSLayerProperties.h"

#include "libs/utilities/NLog.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using tvrk::host::Document;

// The tile is smaller than the document both ways, so there are pixels inside and outside the
// rolled area, and the four sizes differ so that swapped axes show up as mismatches.
constexpr int32_t kWidth = 40;
constexpr int32_t kHeight = 30;
constexpr int32_t kTileH = 12;
constexpr int32_t kTileW = 18;

// Runs the Repixa module on an RGB document with a known pixel pattern. m_before holds the pixels
// as they were, and ExpectRolled later compares the document with it; m_repeat is the repeat
// record handed to the calls.
class RepixaCaller : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure inside Start only returns from Start. The macro makes SetUp return as
        // well, before it uses a host that did not come up.
        ASSERT_NO_FATAL_FAILURE(m_probe.Start({REPIXA_MODULE}, Document::kRGB, kWidth, kHeight));
        // The callers reach the host's suites through this global, so it has to be set before the
        // first of them runs.
        sSPBasic = m_probe.Host().BasicSuite();
        // A step to the right adds 5, a step down 37 and the channel type 60 per unit, modulo 256.
        // Neighbouring pixels thus differ, and a roll by a wrong amount or along the wrong axis is
        // seen.
        for (auto& c : m_probe.Doc().MutableChannels())
            for (int32_t y = 0; y < kHeight; ++y)
                for (int32_t x = 0; x < kWidth; ++x)
                    c.plane.Set(x, y, uint32_t(x * 5 + y * 37 + c.channelType * 60) & 0xFF);
        // Stored row by row, so pixel (x, y) is found at y * kWidth + x, the index ExpectRolled
        // uses.
        for (const auto& c : m_probe.Doc().Channels()) {
            std::vector<uint32_t> v;
            for (int32_t y = 0; y < kHeight; ++y)
                for (int32_t x = 0; x < kWidth; ++x)
                    v.push_back(c.plane.Get(x, y));
            m_before.push_back(v);
        }
        // The record starts zeroed and only these fields are filled: a denominator of 1 and a tile
        // of 12 rows by 18 columns from the top left corner.
        m_repeat.offsetDen = 1;
        m_repeat.tileBottom = kTileH;
        m_repeat.tileRight = kTileW;
    }
    // The order matters: the suites are given back while sSPBasic still points to the host, then
    // the pointer is cleared, and the host stops last. Tests with several cases also call this by
    // hand.
    void TearDown() override
    {
        ReleaseShellSuites();
        sSPBasic = nullptr;
        m_probe.Stop();
    }

    helpertest::HelperProbe m_probe;
    std::vector<std::vector<uint32_t>> m_before;
    VRapport m_repeat{};
};

// Every pixel of the three channels: inside the tile-sized area moved by (v, h) with
// wrap-around, outside it as it was.
void ExpectRolled(helpertest::HelperProbe& probe, const std::vector<std::vector<uint32_t>>& before, int32_t v,
                  int32_t h)
{
    // The remainder of a negative number is negative in C++, hence the second step: wrap(-7, 18)
    // is -7, then 11.
    const auto wrap = [](int32_t a, int32_t n) { return ((a % n) + n) % n; };
    for (size_t i = 0; i < 3; ++i) {
        int mismatches = 0;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                uint32_t want = before[i][size_t(y * kWidth + x)];
                // Looks back to where the pixel came from, so the offset is subtracted. With v =
                // -5 and h = 7, pixel (0, 0) is expected to hold the former value of row 5, column
                // 11.
                if (y < kTileH && x < kTileW)
                    want = before[i][size_t(wrap(y - v, kTileH) * kWidth + wrap(x - h, kTileW))];
                // The counter goes up only for a pixel that differs, as && evaluates it last. The
                // first three places are printed, and the total is reported by the check after the
                // loops.
                if (probe.Doc().Channels()[i].plane.Get(x, y) != want && mismatches++ < 3)
                    ADD_FAILURE() << "channel " << i << " at (" << x << ", " << y << ")";
            }
        EXPECT_EQ(mismatches, 0) << "channel " << i;
    }
}

TEST_F(RepixaCaller, RollsTheTileAreaByThePackedOffset)
{
    // One positive and one negative amount, unequal in size: a lost sign in the low half or
    // exchanged halves would give another picture.
    const int32_t h = 7, v = -5;
    ASSERT_EQ(TvrkRdWrRappPixCaller::CallRepixa(TvrkRdWrRappPixCaller::kMoveInside, &m_repeat,
                                                TvrkRdWrRappPixCaller::PackOffset(h, v), false, 0x7, 0, 0, 0,
                                                0, nullptr),
              0);
    ExpectRolled(m_probe, m_before, v, h);
}

// The document's one layer through the per-layer moves: moved by its slot's offset when
// it may move, left alone when locked in place or without an offset.
TEST_F(RepixaCaller, MoveLayersMovesTheLayerByItsSlot)
{
    struct Case
    {
        const char* what;
        bool positionLocked;
        SlotOffset offset;
        bool moves;
    };
    // In these cases the offset is vertical first, {v, h}, whereas PackOffset takes the horizontal
    // part first. {3, -4} means three rows down and four columns to the left.
    for (const Case& c :
         {Case{"free layer", false, {3, -4}, true}, Case{"position lock", true, {3, -4}, false},
          Case{"no offset", false, {0, 0}, false}}) {
        SCOPED_TRACE(c.what);
        // The framework runs SetUp and TearDown once around the whole test, so the loop renews the
        // host and its pixels itself. m_before has to be emptied too, because SetUp appends to it
        // and ExpectRolled reads the first three entries.
        TearDown();
        m_before.clear();
        ASSERT_NO_FATAL_FAILURE(SetUp());
        PSLayerInfo layer{};
        layer.layerID = 1;
        layer.kind = 1;
        layer.isBackground = 1;
        layer.protectPosition = c.positionLocked;
        const std::vector<PSLayerInfo> layers{layer};
        const std::vector<PSChannelInfo> channels;
        tvrk::framework::AutoRapport record{};
        const int32_t ids[] = {1};
        // Gives layer 1 the first slot of the record, which is why its offset goes into offsets[0]
        // below.
        ResetAutoRapportSlots(record, ids, 1);
        std::vector<SlotOffset> offsets(256);
        offsets[0] = c.offset;
        // Holds pointers to the locals above, not copies, so these have to live until MoveLayers
        // has returned.
        RapportMoves moves;
        moves.layerIds = {1};
        moves.backgroundId = 1;
        moves.documentLayerCount = 1;
        moves.layers = &layers;
        moves.channels = &channels;
        moves.autoRapport = &record;
        moves.slotOffsets = offsets.data();
        moves.mainLayerId = 1;
        moves.repeat = &m_repeat;
        // Zero is expected in the cases that move nothing as well: a locked layer or a zero offset
        // is skipped and is not an error.
        ASSERT_EQ(MoveLayers(TvrkRdWrRappPixCaller::kMoveInside, moves), 0);
        if (c.moves)
            ExpectRolled(m_probe, m_before, c.offset.v, c.offset.h);
        else
            ExpectRolled(m_probe, m_before, 0, 0);
    }
}

// The document's one layer and its channels through one history step.
TEST_F(RepixaCaller, RapportStepMovesTheLayersAndRestoresTheChannels)
{
    // Describes the probe document's own layer by hand instead of reading the list from the host,
    // so the test decides its flags.
    PSLayerInfo layer{};
    layer.layerID = 1;
    layer.kind = 1;
    layer.isBackground = 1;
    layer.visible = 1;
    layer.targeted = 1;
    std::strcpy(layer.name, "Background");
    const std::vector<PSLayerInfo> layers{layer};
    std::vector<PSChannelInfo> channels(3);
    for (size_t i = 0; i < channels.size(); ++i) {
        // The item index counts from 1, the vector from 0.
        channels[i].itemIndex = int32_t(i + 1);
        channels[i].visible = 1;
    }
    struct Case
    {
        const char* what;
        uint32_t mode;
        int32_t otherOwners; // slots taken by layers of other documents
        int32_t result;
        bool moves;
    };
    // The record has 256 slots. With 255 taken the layer still gets the last one, number 255; with
    // 256 taken the step ends with 'fbar' before a pixel has moved. A mode the step does not know
    // answers 0 and moves nothing.
    const Case cases[] = {
        {"offset change", FourCC("RpNO"), 0, 0, true},
        {"offset change, the layer's slot free again", FourCC("RpNO"), 255, 0, true},
        {"no free slot", FourCC("RpNO"), 256, int32_t(FourCC("fbar")), false},
        {"another mode", FourCC("Frob"), 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        m_before.clear();
        ASSERT_NO_FATAL_FAILURE(SetUp());
        tvrk::framework::AutoRapport record{};
        // Starts with no layer in the record, so that the step itself has to find a slot for layer
        // 1.
        ResetAutoRapportSlots(record, nullptr, 0);
        // Fills the slots from the front with ids that cannot equal 1, the id of the layer under
        // test.
        for (int32_t s = 0; s < c.otherOwners; ++s)
            record.layerIds[s] = 5000 + s;
        RapportStep step;
        step.moves.layerIds = {1};
        step.moves.backgroundId = 1;
        step.moves.documentLayerCount = 1;
        step.moves.layers = &layers;
        step.moves.channels = &channels;
        step.moves.mainLayerId = 1;
        step.moves.repeat = &m_repeat;
        step.autoRapport = &record;
        step.width = kWidth;
        step.height = kHeight;
        // Entry 256 lies just behind those of the slots 0 to 255. An offset change takes its
        // amount from here, whichever slot the layer gets: both moving cases expect {2, 5}, one
        // with slot 0, the other with slot 255.
        step.slotOffsets[256] = {2, 5};
        EXPECT_EQ(RunRapportStep(c.mode, step), c.result);
        if (c.moves) {
            ExpectRolled(m_probe, m_before, 2, 5);
            // The number of foreign owners is also the index of the first free slot, since they
            // were filled in from 0 without gaps.
            EXPECT_EQ(FindAutoRapportSlot(record, 1), c.otherOwners) << "the first free slot";
        } else
            ExpectRolled(m_probe, m_before, 0, 0);
    }
}

// A document of three layers, two of them the target and one locked in place: one
// history step named "Cv Tesmaro" moves the two free layers, and the visibility and both
// target layers the run read come back.
TEST_F(RepixaCaller, RapportStepOnLayers)
{
    Document& doc = m_probe.Doc();
    // Top, left, bottom, right: the whole document, so the layers cover the tile area completely.
    const tvrk::host::PixelRect all{0, 0, kHeight, kWidth};
    std::vector<int32_t> ids;
    for (const char* name : {"A", "B", "Locked"}) {
        // The reference is used only until the next AddLayer, which may move the layers in memory;
        // what is needed later is the id, kept in ids.
        tvrk::host::DocLayer& layer = doc.AddLayer(name, all);
        layer.protectPosition = std::string(name) == "Locked";
        ids.push_back(layer.id);
    }
    for (auto& layer : doc.MutableLayers())
        for (size_t c = 0; c < layer.colorPlanes.size(); ++c)
            for (int32_t y = 0; y < kHeight; ++y)
                for (int32_t x = 0; x < kWidth; ++x) {
                    // The layer id goes into the value, so two layers differ at the same place and
                    // pixels that ended up in the wrong layer would be noticed.
                    layer.colorPlanes[c].Set(x, y,
                                             uint32_t(x * 7 + y * 31 + int32_t(c) * 50 + layer.id) & 0xFF);
                    // Opaque all over, so the transparency takes no part in the comparison of the
                    // colours.
                    layer.transparency.Set(x, y, 255);
                }
    // Copied once the pattern is complete and before the step runs; the comparison below takes its
    // expected values from here.
    const std::vector<tvrk::host::DocLayer> before = doc.Layers();
    // Set before the layer list is read, so the list records A and B as the targets. The step
    // later has to bring back this state and not the one it finds.
    doc.TargetLayerIds() = {ids[0], ids[1]};

    PSDocumentInfo info;
    ASSERT_EQ(PSReadDocumentInfo(info), 0);
    std::vector<PSLayerInfo> layers;
    ASSERT_EQ(PSGetLayerListEx(info.layerCount, layers), 0);
    std::vector<PSChannelInfo> channels;
    ASSERT_EQ(PSGetChannelList(info.channelCount, channels), 0);
    // What a run leaves behind: another target, a layer hidden.
    doc.TargetLayerIds() = {ids[2]};
    // Changed after the lists were read: they still say visible, and the check at the end expects
    // the step to go by them.
    doc.MutableLayers()[0].visible = false;

    tvrk::framework::AutoRapport record{};
    RapportStep step;
    // The ids keep the order of the list, and the same array then fills the slots, so here the
    // layers own their slots before the step begins.
    for (const PSLayerInfo& l : layers)
        step.moves.layerIds.push_back(l.layerID);
    ResetAutoRapportSlots(record, step.moves.layerIds.data(), step.moves.layerIds.size());
    step.moves.documentLayerCount = int32_t(layers.size());
    step.moves.layers = &layers;
    step.moves.channels = &channels;
    step.moves.mainLayerId = ids[0];
    step.moves.repeat = &m_repeat;
    step.autoRapport = &record;
    step.slotOffsets[256] = {2, 5};
    // States are numbered from 0, so the count before the step is also the index of the first
    // state the step adds.
    const size_t states = m_probe.Host().TargetDocument()->history.StateCount();
    ASSERT_EQ(RunRapportStep(FourCC("RpNO"), step), 0);

    const auto& history = m_probe.Host().TargetDocument()->history;
    // The moves are the one step named after the product; the restore's show and select
    // events follow it as the host's own states.
    ASSERT_GT(history.StateCount(), states);
    EXPECT_EQ(history.StateName(states), "Cv Tesmaro");
    // Counts the new states that carry the name. Exactly one means that the moves of both layers
    // were gathered into a single history step instead of one per layer.
    size_t named = 0;
    for (size_t i = states; i < history.StateCount(); ++i)
        named += history.StateName(i) == "Cv Tesmaro";
    EXPECT_EQ(named, 1u);
    const auto wrap = [](int32_t a, int32_t n) { return ((a % n) + n) % n; };
    for (size_t l = 0; l < before.size(); ++l) {
        // Only the layer with the position lock is expected to stay; for it the source below
        // remains the pixel itself.
        const bool moves = before[l].id != ids[2];
        SCOPED_TRACE(before[l].name);
        int mismatches = 0;
        for (int32_t y = 0; y < kHeight; ++y)
            for (int32_t x = 0; x < kWidth; ++x) {
                int32_t sx = x, sy = y;
                if (moves && y < kTileH && x < kTileW) {
                    // The offset {2, 5} read backwards: pixel (0, 0) is expected to hold what was
                    // in row 10, column 13.
                    sx = wrap(x - 5, kTileW);
                    sy = wrap(y - 2, kTileH);
                }
                // Compares the first colour plane only; the other planes are not looked at here.
                if (doc.Layers()[l].colorPlanes[0].Get(x, y) != before[l].colorPlanes[0].Get(sx, sy))
                    ++mismatches;
            }
        EXPECT_EQ(mismatches, 0);
    }
    EXPECT_TRUE(doc.Layers()[0].visible);
    EXPECT_EQ(doc.TargetLayerIds(), (std::vector<int32_t>{ids[0], ids[1]})) << "both targets selected again";
}

// Needs no host, since MovesOfLayer decides from the layer's record alone which parts move and
// whether the layer has to be rasterized. A position lock, a full lock or a locked group stops
// everything, while a pixel lock stops the colours only.
TEST(RapportLayerMoves, PerKindAndLock)
{
    struct Case
    {
        const char* what;
        int32_t kind;
        bool maskEnabled, positionLock, pixelLock, lockAll, lockedGroup;
        bool composite, mask, rasterize;
    };
    // The first three flags that differ between cases are worth comparing: a pixel layer has its
    // mask moved even with maskEnabled false, whereas an adjustment layer moves nothing until its
    // mask is enabled, and then needs rasterizing as a text layer does.
    const Case cases[] = {
        {"pixel layer", 1, false, false, false, false, false, true, true, false},
        {"group start", -1, false, false, false, false, false, false, false, false},
        {"adjustment layer without mask", 2, false, false, false, false, false, false, false, false},
        {"adjustment layer with its mask", 2, true, false, false, false, false, true, true, true},
        {"text layer", 3, false, false, false, false, false, true, true, true},
        {"position lock", 1, false, true, false, false, false, false, false, false},
        {"pixel lock keeps the colours, moves the masks", 1, false, false, true, false, false, false, true,
         false},
        {"lock all", 1, false, false, false, true, false, false, false, false},
        {"inside a locked group", 1, false, false, false, false, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Zeroed for the case, so a flag set by the case before cannot decide the result.
        PSLayerInfo layer{};
        layer.kind = c.kind;
        layer.userMaskEnabled = c.maskEnabled;
        layer.protectPosition = c.positionLock;
        layer.protectComposite = c.pixelLock;
        layer.protectAll = c.lockAll;
        layer.inLockedGroup = c.lockedGroup;
        const LayerMoveMasks m = MovesOfLayer(layer);
        EXPECT_EQ(m.composite, c.composite);
        EXPECT_EQ(m.mask, c.mask);
        EXPECT_EQ(m.rasterize, c.rasterize);
    }
}

TEST_F(RepixaCaller, NamedChannelAndRefusals)
{
    // A channel that is not there moves nothing and is no failure.
    EXPECT_EQ(TvrkRdWrRappPixCaller::CallRepixaChannel(TvrkRdWrRappPixCaller::kMoveInside, &m_repeat,
                                                       TvrkRdWrRappPixCaller::PackOffset(3, 4), false,
                                                       "No Such Channel", nullptr),
              0);
    // One pixel is enough to tell. Rolled by 3 across and 4 down, it would come from row 8, column
    // 15, whose value is 75 + 296 more, or 115 more modulo 256.
    EXPECT_EQ(m_probe.Doc().Channels()[0].plane.Get(0, 0), m_before[0][0]);
    // No repeat record: the helper refuses and the caller answers -1 after its alert.
    EXPECT_EQ(TvrkRdWrRappPixCaller::CallRepixa(TvrkRdWrRappPixCaller::kMoveInside, nullptr, 0, false, 0x7, 0,
                                                0, 0, 0, nullptr),
              -1);
    // An unknown command likewise.
    EXPECT_EQ(
        TvrkRdWrRappPixCaller::CallRepixa(FourCC("Frob"), &m_repeat, 0, false, 0x7, 0, 0, 0, 0, nullptr), -1);
}

// Negative amounts are the delicate part: -2 widened to 64 bits would fill the upper half with
// ones and spoil the horizontal offset. The last line therefore expects an upper half of zero, and
// the second one a lower half that stays zero beside -1.
TEST(RepixaCallerOffset, PacksHorizontalHighVerticalLow)
{
    EXPECT_EQ(TvrkRdWrRappPixCaller::PackOffset(1, 2), 0x0000000100000002ull);
    EXPECT_EQ(TvrkRdWrRappPixCaller::PackOffset(-1, 0), 0xFFFFFFFF00000000ull);
    EXPECT_EQ(TvrkRdWrRappPixCaller::PackOffset(0, -2), 0x00000000FFFFFFFEull);
}

} // namespace

namespace {

// The automatic repeat monitor stood in for by the host's player of plug-in events.
TEST(FenlowCall, HandsTheObjectOverAndRefusesANestedCall)
{
    tvrk::host::Host host;
    sSPBasic = host.BasicSuite();
    std::vector<std::string> seen;
    int32_t nested = 0;
    // The player captures this by reference, so the test can change the monitor's answer between
    // two calls without installing another player.
    SPErr answer = 0;
    // Plays the monitor's part: it notes the string it was handed, then calls back into CallFenlow
    // while the outer call is still running, and keeps that inner result in nested.
    host.SetPluginEventPlayer([&](DescriptorEventID, const psapi::ActionDescriptor* descriptor, int32_t,
                                  std::unique_ptr<psapi::ActionDescriptor>*) -> std::optional<SPErr> {
        const auto& d = *psapi::GetActionDescriptorSuite();
        uint32_t length = 0;
        // The descriptor suite takes a non-const pointer even for reading; the player only reads
        // through it.
        auto* request = const_cast<psapi::ActionDescriptor*>(descriptor);
        if (d.GetStringLength(request, FourCC("XRap"), &length) == 0) {
            // The length does not count the closing zero, so the buffer is one longer and is cut
            // back afterwards. For "<object></object>" that is 17 characters in a buffer of 18.
            std::string text(length + 1, '\0');
            d.GetString(request, FourCC("XRap"), text.data(), length + 1);
            text.resize(length);
            seen.push_back(text);
        }
        // Has to be refused before it reaches the player again; otherwise the player would call
        // itself without end.
        nested = FenlowCaller::CallFenlow(FourCC("Writ"), FenlowCaller::kMonitorUniqueString, "again");
        return answer;
    });
    EXPECT_EQ(
        FenlowCaller::CallFenlow(FourCC("Writ"), FenlowCaller::kMonitorUniqueString, "<object></object>"), 0);
    // A single entry shows that the inner call was turned away without being played; the busy
    // error in nested shows how.
    ASSERT_EQ(seen, (std::vector<std::string>{"<object></object>"}));
    EXPECT_EQ(nested, psapi::kPSBusyErr);
    // A monitor that fails is logged and answered -1; the guard is free again after it.
    answer = -50;
    EXPECT_EQ(FenlowCaller::CallFenlow(FourCC("Writ"), FenlowCaller::kMonitorUniqueString, "x"), -1);
    // Two entries: the second call got through to the player, so the guard had been released after
    // the first, and its -1 comes from the monitor's answer and not from a refusal.
    EXPECT_EQ(seen.size(), 2u);
    ReleaseShellSuites();
    sSPBasic = nullptr;
}

// A monitor that fails: its answer's message, a carriage return and the unique string are
// one line of the plug-in's log (not of the standard output); without a message the
// status stands in for it.
TEST(FenlowCall, FailedPlayLogsTheMonitorsMessage)
{
    // The log stays installed after the test (a log cannot be uninstalled), in a folder of
    // its own; the test reads what it added.
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("tvrk-tesmaro-log-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // Static because the log stays installed beyond this function, so the object has to outlive
    // it.
    static NLog log;
    log.SetName(NString("tesmaro"));
    log.SetFolder(NString(folder.string()));
    // Set returns the log that was installed before, which is put back at the end if there was
    // one.
    NLog* previous = NLog::Set(&log);
    const std::filesystem::path file = folder / "tesmaro.log";
    // Waits for the text to turn up in the file instead of expecting it at once: up to 500 rounds
    // of 10 ms, about five seconds. The file is read afresh in each round, and one that does not
    // exist yet reads as empty. After a timeout the last content is returned, so the failing check
    // can print it.
    const auto logged = [&](const std::string& until) {
        std::string text;
        for (int i = 0; i < 500 && text.find(until) == std::string::npos; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            std::ifstream in(file);
            text.assign(std::istreambuf_iterator<char>(in), {});
        }
        return text;
    };

    tvrk::host::Host host;
    sSPBasic = host.BasicSuite();
    // Shared with the player by reference and set anew for each case; null makes the player leave
    // the result descriptor out altogether.
    const char* message = nullptr;
    host.SetPluginEventPlayer([&](DescriptorEventID, const psapi::ActionDescriptor*, int32_t,
                                  std::unique_ptr<psapi::ActionDescriptor>* result) -> std::optional<SPErr> {
        if (message) {
            *result = std::make_unique<psapi::ActionDescriptor>();
            psapi::GetActionDescriptorSuite()->PutString(result->get(), FourCC("Msge"), message);
        }
        return SPErr(-50);
    });
    struct Case
    {
        const char* message;
        std::string line;
    };
    // The file keeps growing over the cases, so the two lines have to differ: "(-50)" in front of
    // the carriage return cannot be found in the line the first case wrote.
    const Case cases[] = {
        {"The monitor is closed", "The monitor is closed\rTvrk Cv Fenlow"},
        {nullptr, "(-50)\rTvrk Cv Fenlow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        message = c.message;
        // Standard output is captured around the call alone, to show that the failure is not
        // printed there. Reading the capture also ends it, so the output of later checks appears
        // as usual.
        testing::internal::CaptureStdout();
        EXPECT_EQ(FenlowCaller::CallFenlow(FourCC("Writ"), FenlowCaller::kMonitorUniqueString, "x"), -1);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        const std::string text = logged(c.line);
        EXPECT_NE(text.find(c.line), std::string::npos) << text;
    }
    if (previous)
        NLog::Set(previous);
    // The suites go back while sSPBasic still points to the host; only then is the pointer
    // cleared, before the local host is destroyed at the end of the test.
    ReleaseShellSuites();
    sSPBasic = nullptr;
    std::filesystem::remove_all(folder);
}

} // namespace
