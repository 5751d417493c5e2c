// Suite access and the small shared functions.
#include "framework/host/ShellFunctions.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/tests/FakeHost.h"
#include "libs/utilities/StatusCheck.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using shelltest::Fake;
using shelltest::kFakeBasic;

namespace {

class Suites : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The order counts: the release needs a basic suite to work with, and the counters are
        // zeroed last so that suites left over from before do not show up in a test's numbers.
        Fake() = shelltest::FakeHost();
        sSPBasic = &kFakeBasic;
        ReleaseHostSuites();
        Fake().acquired = Fake().released = 0;
    }
    void TearDown() override
    {
        // Some tests end with a null basic suite, and then the release would leave the pointers
        // set for the next test.
        sSPBasic = &kFakeBasic;
        ReleaseHostSuites();
    }
};

} // namespace

TEST_F(Suites, AcquiringTwiceIsRefusedAndKeepsTheFirstSuites)
{
    ASSERT_EQ(AcquireHostSuites(), 0);
    EXPECT_NE(sSPPlugins, nullptr);
    EXPECT_NE(sPSColorSpace, nullptr);
    const auto* plugins = sSPPlugins;
    EXPECT_EQ(AcquireHostSuites(), static_cast<SPErr>(FourCC("Parm")));
    EXPECT_EQ(sSPPlugins, plugins);
    // One acquisition each for the plug-ins and the colour space suite; the refused second call
    // adds none.
    EXPECT_EQ(Fake().acquired, 2);
    ReleaseHostSuites();
    EXPECT_EQ(sSPPlugins, nullptr);
    EXPECT_EQ(Fake().released, 2);
}

TEST_F(Suites, WithoutABasicSuiteNothingIsAcquiredOrReleased)
{
    sSPBasic = nullptr;
    EXPECT_EQ(AcquireHostSuites(), static_cast<SPErr>(FourCC("Parm")));
    EXPECT_EQ(Fake().acquired, 0);
    // Acquires with a basic suite and then takes it away, so the release below has real pointers
    // that it must leave alone.
    sSPBasic = &kFakeBasic;
    ASSERT_EQ(AcquireHostSuites(), 0);
    sSPBasic = nullptr;
    ReleaseHostSuites();
    EXPECT_NE(sSPPlugins, nullptr) << "without a basic suite the pointers stay";
    // Any non-null address will do as the held suite, since the test only asks whether it is still
    // there afterwards.
    SuiteHolder holder{&kFakeBasic, 1, "Some Suite"};
    ReleaseAcquiredSuite(holder);
    EXPECT_NE(holder.suite, nullptr);
    // Unlike AcquireHostSuites, which returns 'Parm', this accessor raises the error.
    EXPECT_THROW(ShellPluginsSuite(), tvrk::HostStatusError);
}

TEST_F(Suites, AFailedAcquisitionStopsTheTableAndKeepsWhatWasHeld)
{
    // The colour space entry comes before the plug-ins entry in the table, so its failure leaves
    // both pointers null.
    Fake().colorSpaceFails = true;
    EXPECT_EQ(AcquireHostSuites(), psapi::kErrSuiteNotFound);
    EXPECT_EQ(sPSColorSpace, nullptr);
    EXPECT_EQ(sSPPlugins, nullptr) << "later entries are not acquired";
}

TEST_F(Suites, APluginPathFitsOnlyWithItsTerminator)
{
    ASSERT_EQ(AcquireHostSuites(), 0);
    Fake().path = "/plug-ins/Shell.8li"; // 19 characters
    char buffer[32];
    // A known fill shows whether a refused call wrote anything to the buffer.
    std::memset(buffer, 'x', sizeof buffer);
    // 19 characters and the terminator take 20 bytes, so a size of 19 is refused and 20 is the
    // smallest that fits.
    EXPECT_FALSE(GetPluginPathText(nullptr, buffer, 19));
    EXPECT_EQ(buffer[0], 'x') << "the buffer is left as it was";
    EXPECT_TRUE(GetPluginPathText(nullptr, buffer, 20));
    EXPECT_STREQ(buffer, "/plug-ins/Shell.8li");
    Fake().path = std::string(300, 'p');
    EXPECT_FALSE(GetPluginPathText(nullptr, buffer, sizeof buffer));
    // Short enough to fit, so the refusal that follows can come only from the host's error.
    Fake().path = "/p";
    Fake().pathError = -43;
    EXPECT_FALSE(GetPluginPathText(nullptr, buffer, sizeof buffer));
}

TEST_F(Suites, HostPropertiesAreSetThroughThePropertySuite)
{
    // SetUp releases the host suites but not these. A property suite kept from an earlier call
    // would make the count of acquisitions below 0 instead of 1.
    ReleaseShellSuites();
    Fake().acquired = Fake().released = 0;
    EXPECT_EQ(SetHostProperty(FourCC("8BIM"), FourCC("wtch"), 0, 1), 0);
    EXPECT_EQ(Fake().propertySignature, FourCC("8BIM"));
    EXPECT_EQ(Fake().propertyKey, FourCC("wtch"));
    EXPECT_EQ(Fake().propertyIndex, 0);
    EXPECT_EQ(Fake().propertyValue, 1);
    EXPECT_EQ(SetHostProperty(FourCC("8BIM"), FourCC("wtch"), 1, 0), psapi::kPSParamErr)
        << "the host's answer is returned";
    EXPECT_EQ(Fake().acquired, 1) << "the suite is acquired once and kept";
    // The property suite has to go before the basic suite is taken away, so that the last call
    // must acquire it anew and raises the error.
    ReleaseShellSuites();
    EXPECT_EQ(Fake().released, 1);
    sSPBasic = nullptr;
    EXPECT_THROW(SetHostProperty(FourCC("8BIM"), FourCC("wtch"), 0, 1), tvrk::HostStatusError)
        << "no basic suite: 'Parm'";
}

TEST(ShellFunctions, IntersectADMRect)
{
    struct Case
    {
        _t_ADMRect r, o, expected;
    };
    // Edges count as shared. In the first row left is max(0, 10) = 10 and right is min(10, 20) =
    // 10, a rectangle without width that is kept; with 11 in place of 10, left would pass right
    // and all four fields become 0.
    const Case cases[] = {
        {{0, 0, 10, 10}, {10, 0, 20, 10}, {10, 0, 10, 10}}, // touching: the common edge
        {{0, 0, 10, 10}, {11, 0, 20, 10}, {0, 0, 0, 0}},    // apart
        {{0, 0, 10, 10}, {0, 10, 10, 20}, {0, 10, 10, 10}}, // touching below
        {{0, 0, 10, 10}, {0, 11, 10, 20}, {0, 0, 0, 0}},    // apart below
        {{0, 0, 10, 10}, {2, 3, 5, 7}, {2, 3, 5, 7}},       // inside
        {{-5, -5, 5, 5}, {0, 0, 10, 10}, {0, 0, 5, 5}},     // overlapping
        {{20, 20, 30, 30}, {0, 0, 10, 10}, {0, 0, 0, 0}},   // apart on the other side
    };
    for (const Case& c : cases) {
        // The function writes its result into the first argument, so it works on a copy of the
        // constant row.
        _t_ADMRect r = c.r;
        IntersectADMRect(r, c.o);
        EXPECT_EQ(r.left, c.expected.left);
        EXPECT_EQ(r.top, c.expected.top);
        EXPECT_EQ(r.right, c.expected.right);
        EXPECT_EQ(r.bottom, c.expected.bottom);
    }
}

TEST(ShellFunctions, CatalogueFolderReplacesOnlyTheFilesExtension)
{
    struct Case
    {
        const char* plugin;
        const char* folder;
    };
    // Only the last dot of the file name starts the extension: "A.B.8li" keeps "A.B". The dot in
    // "plug.ins" belongs to a folder, so that path just gets "/locale" added.
    const Case cases[] = {
        {"/p/Cv_Kalidor.8li", "/p/Cv_Kalidor.pkg/locale"},
        {"/p/A.B.8li", "/p/A.B.pkg/locale"},
        {"/p/Kalidor", "/p/Kalidor/locale"},
        {"/p/plug.ins/Kalidor", "/p/plug.ins/Kalidor/locale"},
        {"Kalidor.8li", "Kalidor.pkg/locale"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PluginCatalogFolder(c.plugin), c.folder) << c.plugin;
}

TEST(ShellFunctions, OnlyTheFileNameCountsForTheSecondLogo)
{
    struct Case
    {
        const char* plugin;
        bool b0;
    };
    // The name without folder and extension is searched, and case matters: "KalidorB0" matches and
    // "Kalidorb0" does not.
    const Case cases[] = {
        {"/p/Cv_KalidorB0.8li", true},  {"/p/B0/Cv_Kalidor.8li", false}, // a folder's name does not count
        {"/p/Cv_Kalidor.B0", false},                                     // nor the extension
        {"/p.B0/Kalidor", false},       {"B0", true},
        {"/p/Cv_Kalidorb0.8li", false}, {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileNameHasB0(c.plugin), c.b0) << c.plugin;
}

TEST(ShellFunctions, FolderTextsAreMarkedUtf8AndProfileEntriesStartEmpty)
{
    NString maker, family;
    GetMakerNameText(maker);
    GetProductFamilyText(family);
    EXPECT_EQ(maker.GetUtf8(), "Tavorin Software");
    EXPECT_EQ(family.GetUtf8(), "Corvana");
    EXPECT_EQ(maker.GetEncoding(), 4);

    TProfileEntry entry;
    // Every field gets a value other than its starting one, so a field that InitProfileEntry
    // skipped would show.
    entry.m_name = "sRGB";
    entry.m_path = "@sRGB";
    entry.m_class = 2;
    entry.m_checksum = 7;
    InitProfileEntry(entry);
    EXPECT_TRUE(entry.m_name.empty());
    EXPECT_TRUE(entry.m_path.empty());
    EXPECT_EQ(entry.m_class, -1);
    EXPECT_EQ(entry.m_checksum, 0u);
}
