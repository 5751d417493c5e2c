// The tick counter on a clock the test sets, the guide maker on a host document, the
// rapport event string and the extension event library's loader against its two files.

#include "plugins/repeatfamily/CTickCount.h"
#include "plugins/repeatfamily/PlugPlugLibrary.h"
#include "plugins/repeatfamily/RepeatEvents.h"

#include "platform/host/Host.h"
#include "platform/psapi/PSCodes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Checks four small helpers of the repeat plug-ins by what they answer from outside. The timing
// test drives the counter through an overridden tick, so an interval is the difference between two
// values the test sets, and totals build up over Start and Stop pairs until Reset. The guide tests
// share a fixture that builds a fresh host and document for each test and takes the two action
// suites from it. The library tests load real files chosen by host version, then check the fixed
// answers given when no file is found.
class SetClock : public CTickCount
{
public:
    int32_t now = 0;

protected:
    int32_t Tick() const override { return now; }
};

TEST(TickCount, IntervalsTotalsAndTheWrap)
{
    SetClock t;
    t.now = 1000;
    EXPECT_EQ(t.Start(), 1000);
    t.now = 2500;
    EXPECT_EQ(t.GetElapsed(), 1500);
    // Seconds are cut, not rounded: 1500 ms gives 1.
    EXPECT_EQ(t.GetElapsedSeconds(), 1);
    EXPECT_EQ(t.Stop(), 1500);
    EXPECT_EQ(t.GetTotalSeconds(), 1);

    // Two intervals of 40 minutes.
    t.Reset();
    for (int i = 0; i < 2; ++i) {
        t.Start();
        t.now += 40 * 60 * 1000;
        t.Stop();
    }
    int16_t h = -1, m = -1, s = -1;
    t.GetTotalTime(h, m, s);
    EXPECT_EQ(std::make_tuple(h, m, s), std::make_tuple(int16_t(1), int16_t(20), int16_t(0)));

    // Whole days are dropped.
    t.Reset();
    t.Start();
    // 25 hours are 90,000,000 ms, which still fits a signed 32-bit tick; the hours come back
    // modulo 24, so 1 is left.
    t.now += 25 * 3600 * 1000;
    t.Stop();
    t.GetTotalTime(h, m, s);
    EXPECT_EQ(h, 1);

    // An interval across the 32-bit wrap of the tick.
    t.Reset();
    // This start lies 256 ticks before the unsigned wrap and reads as -256 in an int32_t. The stop
    // at 256 gives 256 - (-256) = 512, which is 0x200.
    t.now = int32_t(0xFFFFFF00u);
    t.Start();
    t.now = 0x100;
    EXPECT_EQ(t.Stop(), 0x200);
    EXPECT_EQ(t.GetTotal(), 0x200);
}

TEST(TickCount, SystemClockMoves)
{
    CTickCount t;
    t.Start();
    // Both calls may fall into the same tick as Start, so zero has to pass.
    EXPECT_GE(t.GetElapsed(), 0);
    EXPECT_GE(t.Stop(), 0);
}

TEST(RapportEventString, Appends)
{
    std::string empty;
    AppendRapportEventString(empty);
    EXPECT_EQ(empty, "Tvrk Cv Tesmaro");
    std::string prefixed = "x";
    AppendRapportEventString(prefixed);
    EXPECT_EQ(prefixed, "xTvrk Cv Tesmaro");
}

class GuideMaker : public ::testing::Test
{
protected:
    void SetUp() override
    {
        tvrk::host::HostSettings settings;
        host = std::make_unique<tvrk::host::Host>(settings);
        host->NewDocument(3 /* RGB */, 64, 48, 8, 72.0, "guides");
        SPBasicSuite* basic = host->BasicSuite();
        const void* suite = nullptr;
        ASSERT_EQ(basic->AcquireSuite(kPSActionControlSuite, kPSActionControlSuiteVersion, &suite), 0);
        control = static_cast<const PSActionControlSuite6*>(suite);
        ASSERT_EQ(basic->AcquireSuite(kPSActionDescriptorSuite, kPSActionDescriptorSuiteVersion, &suite), 0);
        descriptors = static_cast<const PSActionDescriptorSuite5*>(suite);
    }
    std::unique_ptr<tvrk::host::Host> host;
    const PSActionControlSuite6* control = nullptr;
    const PSActionDescriptorSuite5* descriptors = nullptr;
};

TEST_F(GuideMaker, AddsGuidesToTheDocument)
{
    auto& guides = host->TargetDocument()->doc->Guides();
    const size_t before = guides.size();
    EXPECT_EQ(PSMakeGuide(control, descriptors, 0, FourCC("Vrtc")), 0);
    EXPECT_EQ(PSMakeGuide(control, descriptors, 24, FourCC("Hrzn")), 0);
    ASSERT_EQ(guides.size(), before + 2);
    EXPECT_EQ(guides[before], (tvrk::host::Guide{0.0, false}));
    EXPECT_EQ(guides[before + 1], (tvrk::host::Guide{24.0, true}));
}

TEST_F(GuideMaker, FailingDescriptorFreesWhatWasMade)
{
    // Lambdas convert to the suite's C function pointers only without captures, so the counters
    // and the real table must be static. Statics outlive a run of the test, hence the reset below.
    static int made = 0, freed = 0;
    static const PSActionDescriptorSuite5* real = nullptr;
    real = descriptors;
    made = freed = 0;
    PSActionDescriptorSuite5 failing = *descriptors;
    failing.Make = [](PIActionDescriptor* d) -> SPErr {
        // The first Make succeeds and is counted, the second fails. PSMakeGuide must hand back
        // that -108 and free the one descriptor it already holds.
        if (made == 1)
            return -108;
        ++made;
        return real->Make(d);
    };
    failing.Free = [](PIActionDescriptor d) -> SPErr {
        ++freed;
        return real->Free(d);
    };
    EXPECT_EQ(PSMakeGuide(control, &failing, 5, FourCC("Vrtc")), -108);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(freed, 1);
}

std::string ProgramFolder()
{
    return std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
}

TEST(PlugPlugLibraryTest, HostVersionPicksTheFile)
{
    // The two versions sit on either side of the boundary: 0xDFFFF is the last one that gets the
    // older file name.
    EXPECT_EQ(PlugPlugLibrary::FileName(0xDFFFF), "libPlugPlug.so");
    EXPECT_EQ(PlugPlugLibrary::FileName(0xE0000), "libPlugPlugOwl.so");
    const auto log = std::filesystem::temp_directory_path() / "tvrk-repeatfamily-extension.log";
    // A log left by an earlier run could satisfy the searches below without either library having
    // written anything.
    std::filesystem::remove(log);
    setenv("TVRK_EXTENSION_LOG", log.c_str(), 1);
    for (const int32_t version : {0xDFFFF, 0xE0000}) {
        PlugPlugLibrary library;
        library.Clear();
        ASSERT_EQ(library.Load(version), 0) << ProgramFolder();
        EXPECT_EQ(library.LoadExtension("com.tvrk.panel"), 0);
        EXPECT_EQ(library.DispatchEvent(nullptr), 1);
        EXPECT_EQ(library.Unload(), 0);
        EXPECT_EQ(library.Unload(), 0) << "a second Unload holds nothing";
    }
    unsetenv("TVRK_EXTENSION_LOG");
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    // The closing quote belongs to the search, otherwise the longer name PlugPlugOwl would match
    // here too.
    EXPECT_NE(text.str().find("\"PlugPlug\""), std::string::npos) << text.str();
    EXPECT_NE(text.str().find("\"PlugPlugOwl\""), std::string::npos) << text.str();
    std::filesystem::remove(log);
}

TEST(PlugPlugLibraryTest, MissingLibraryAnswersTheFixedCodes)
{
    PlugPlugLibrary library;
    library.Clear();
    // An empty folder guarantees that LoadFrom finds no library file, whatever is installed beside
    // the test program.
    const auto empty = std::filesystem::temp_directory_path() / "tvrk-no-plugplug";
    std::filesystem::create_directories(empty);
    EXPECT_EQ(library.LoadFrom(empty.string(), 0xE0000), PlugPlugLibrary::kFailure);
    EXPECT_EQ(library.kFailure, int32_t(FourCC("TIni")));
    PlugPlugEvent event{};
    EXPECT_EQ(library.LoadExtension("x"), 0);
    EXPECT_EQ(library.UnloadExtension("x"), 0);
    EXPECT_EQ(library.AddEventListener("t", nullptr, nullptr), 1);
    EXPECT_EQ(library.RemoveEventListener("t", nullptr, nullptr), 1);
    EXPECT_EQ(library.DispatchEvent(&event), 1);
    EXPECT_EQ(library.Unload(), 0);
    std::filesystem::remove(empty);
}

} // namespace
