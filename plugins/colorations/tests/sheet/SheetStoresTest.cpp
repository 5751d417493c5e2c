// The sheet settings' two stores: the preference file (hand-editable) and the document's
// 'mccf' resource through the resources helper in a host document. This test program is
// the calling plug-in.
#include "framework/cms/CStPrefFileXML.h"
#include "framework/host/AutoPluginMain.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/helpers/TvrkRdWrRsrcCaller.h"
#include "libs/geometric/LengthUnits.h"
#include "platform/base/PrivateTemp.h"
#include "platform/host/Host.h"
#include "platform/host/doc/Document.h"
#include "platform/host/modules/PluginHost.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/dialogs/MulticolorationSheetSettings.h"
#include "plugins/colorations/tests/sheet/SheetTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

// The shell asks for a plug-in object; the test makes none.
AutomationWXPlugin* CreatePluginObject(SPPlugin*)
{
    return nullptr;
}

namespace {

namespace K = ColorationsKeys;
namespace P = ColorationsPrefs;

// The type code shared by each direct resource read and write here and by the size checks.
constexpr ResType kMccf = FourCC("mccf");

// Gives the key under which the preference file holds a field of the document section. Col and Smp
// do the same for the colorations and colour samples sections, so a test has to pick the helper of
// the section the field is stored in.
std::string Doc(const char* field)
{
    return P::Composite(K::kDocumentConfig, field);
}

std::string Col(const char* field)
{
    return P::Composite(K::kColorationsConfig, field);
}

std::string Smp(const char* field)
{
    return P::Composite(K::kColorSamplesConfig, field);
}

// A 300 ppi design of 2400 x 1200 pixels (203.2 x 101.6 mm) with a selection of
// 50 x 40 mm lying on its side.
MulticolorationSheetSettings Opened()
{
    MulticolorationSheetSettings s;
    s.documentInfo = {2400, 1200, 300};
    s.selectionArea.originH = 5;
    s.selectionArea.originV = 6;
    s.selectionArea.width = 50;
    s.selectionArea.height = 40;
    // The origin and the sizes carry units of their own. All four are set to millimetres, so the
    // 50 and 40 above are the figures that the tests expect back as the page's size.
    s.selectionArea.originHUnits = s.selectionArea.originVUnits = kLengthMillimetres;
    s.selectionArea.widthUnits = s.selectionArea.heightUnits = kLengthMillimetres;
    // Set to true so that a load which takes the orientation from somewhere else, such as a stored
    // "N", shows up as false.
    s.selectionArea.horizontal = true;
    return s;
}

// The resources of the type: their count and each one's size.
std::vector<int32_t> Resources(ResType type)
{
    std::vector<int32_t> sizes;
    // Resource indexes start at 1. The first index that GetResourceSize answers with a nonzero
    // code ends the list, and the bound keeps the loop finite: at most nine sizes come back.
    for (int32_t index = 1; index < 10; ++index) {
        int32_t size = 0;
        if (TvrkRdWrRsrcCaller::GetResourceSize(&size, type, index) != 0)
            break;
        sizes.push_back(size);
    }
    return sizes;
}

// Gives each test a host of its own with one open document, and an empty private folder for the
// preference file. Nothing stored by one test reaches the next.
class SheetStores : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_host = std::make_unique<tvrk::host::Host>();
        ASSERT_TRUE(m_host->Modules().LoadModule(RESOVA_MODULE));
        sSPBasic = m_host->BasicSuite();
        // The document that receives the resource. Its depth of 8 is what the loading reports as
        // outputDepth, while the design's 2400 x 1200 pixels come from Opened() and not from this
        // 4 x 4 picture.
        m_host->NewDocument(tvrk::host::Document::kRGB, 4, 4, 8, 300.0, "sheet");
        m_dir = tvrk::base::PrivateTemp::MakeUniqueFolder("colorations-sheet-");
    }
    // The order matters: the preference file object goes before its folder is deleted, the suites
    // are given back while sSPBasic still points at the host's suite, and the host is destroyed
    // last because the modules are reached through it.
    void TearDown() override
    {
        m_prefs.reset();
        std::error_code ignored;
        // The overload with an error code doesn't throw for a file system error, so a folder that
        // can't be removed doesn't stop the rest of the teardown.
        std::filesystem::remove_all(m_dir, ignored);
        ReleaseShellSuites();
        sSPBasic = nullptr;
        m_host->Modules().UnloadAll();
        m_host.reset();
    }
    // Called only by the tests that need preferences; the others run with no preference file open.
    void OpenPreferences()
    {
        m_prefs = std::make_unique<CStPrefFileXML>(NPath(m_dir + "/Cv Rodovarerov.xprf"));
    }
    // Puts raw bytes in the document as its record, past the writer under test. The last argument,
    // true, replaces what is there: after three calls in a row the document still holds one
    // record.
    void PutResource(const std::vector<uint8_t>& bytes)
    {
        ASSERT_EQ(TvrkRdWrRsrcCaller::WriteResource(bytes.data(), int32_t(bytes.size()), kMccf, true), 0);
    }

    std::string m_dir;
    std::unique_ptr<tvrk::host::Host> m_host;
    std::unique_ptr<CStPrefFileXML> m_prefs;
};

TEST_F(SheetStores, NoPreferencesAndNoResourceGiveTheSelectionsPage)
{
    MulticolorationSheetSettings s = Opened();
    SheetSettingsExtras extras;
    // Cleared first, so the 8 expected below can only have been set by the loading.
    extras.outputDepth = 0;
    LoadSheetSettings(s, extras);
    EXPECT_FALSE(s.adjustMode);
    EXPECT_EQ(s.widthUnits, kLengthMillimetres);
    EXPECT_EQ(s.heightUnits, kLengthMillimetres);
    EXPECT_NEAR(s.widthSize, 50, 1e-9);
    EXPECT_NEAR(s.heightSize, 40, 1e-9);
    EXPECT_TRUE(s.horizontal) << "the selection's orientation";
    EXPECT_EQ(s.samplesH, 1);
    EXPECT_EQ(s.samplesV, 1);
    EXPECT_EQ(s.separationHSize, 0);
    EXPECT_EQ(s.separationVSize, 0);
    EXPECT_EQ(s.sampleSizeMode, kSampleSizeRealSize);
    // 2400 pixels at 300 per inch are 8 inches, and 8 x 25.4 = 203.2 mm. The height is 1200 / 300
    // x 25.4 = 101.6 mm.
    EXPECT_NEAR(s.sampleWidthSize, 203.2, 1e-9) << "the design's width in mm";
    EXPECT_NEAR(s.sampleHeightSize, 101.6, 1e-9);
    EXPECT_EQ(s.position, 3) << "samples on the left";
    EXPECT_EQ(s.justification, 1);
    EXPECT_EQ(s.scale, 1);
    EXPECT_EQ(s.sampleScale, 1);
    EXPECT_EQ(s.resUnits, 0);
    EXPECT_EQ(s.resolution, 300);
    EXPECT_EQ(extras.outputDepth, 8);
    EXPECT_TRUE(Resources(kMccf).empty()) << "loading writes nothing";
}

// Runs each case through the same open file: write its keys, load into fresh settings, check,
// remove the keys. A key that is not listed in a case is therefore missing from the file when that
// case loads.
TEST_F(SheetStores, PreferencesAsWrittenByHand)
{
    OpenPreferences();
    struct Case
    {
        const char* what;
        std::vector<std::pair<std::string, std::string>> keys;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*check)(const MulticolorationSheetSettings&);
    };
    const Case cases[] = {
        {"a capital P still reads as inches",
         {{Doc(K::kWidthUnits), "Pulgadas"}},
         [](const MulticolorationSheetSettings& s) {
             EXPECT_EQ(s.widthUnits, kLengthInches);
             // The width has no key of its own, so the selection's 50 mm is converted to the unit
             // read from the file: 50 / 25.4, about 1.97 inches.
             EXPECT_NEAR(s.widthSize, 50 / 25.4, 1e-9) << "the default in the unit just read";
             EXPECT_EQ(s.heightUnits, kLengthMillimetres) << "a missing key gives mm";
         }},
        {"an unknown word reads as pixels",
         {{Col(K::kSeparationHUnits), "furlong"}, {Col(K::kSampleWidthUnits), "x"}},
         [](const MulticolorationSheetSettings& s) {
             // An unknown word and a missing key differ: the first gives pixels, the second
             // millimetres.
             EXPECT_EQ(s.separationHUnits, kLengthPixels);
             EXPECT_EQ(s.sampleWidthUnits, kLengthPixels);
             EXPECT_EQ(s.sampleWidthSize, 2400) << "the design's width in pixels";
         }},
        {"a stored resolution gives way to the document's",
         {{Doc(K::kResolution), "150"}, {Doc(K::kResUnits), "PPCM"}},
         [](const MulticolorationSheetSettings& s) {
             // Both halves of the stored pair are dropped: 150 becomes the document's 300, and the
             // unit is 0 although "ppcm" is the word saved for unit 1.
             EXPECT_EQ(s.resolution, 300);
             EXPECT_EQ(s.resUnits, 0);
         }},
        {"a page of its own",
         {{Doc(K::kAdjustMode), "Y"}, {Doc(K::kWidthSize), "297"}, {Doc(K::kHorizontal), "N"}},
         [](const MulticolorationSheetSettings& s) {
             // With the adjust mode on, the stored width and orientation count, and only the
             // missing height is filled from the selection.
             EXPECT_EQ(s.widthSize, 297);
             EXPECT_FALSE(s.horizontal);
             EXPECT_NEAR(s.heightSize, 40, 1e-9) << "a missing height is the selection's";
         }},
        {"the page follows the selection unless adjusted",
         {{Doc(K::kWidthSize), "297"}, {Doc(K::kHorizontal), "N"}},
         [](const MulticolorationSheetSettings& s) {
             // The same two keys as in the case before, but without the adjust mode: 297 and "N"
             // are passed over for the selection's 50 mm and its orientation.
             EXPECT_NEAR(s.widthSize, 50, 1e-9);
             EXPECT_TRUE(s.horizontal);
         }},
        {"grids and shorts out of range are held",
         {{Col(K::kSamplesH), "0"},
          {Col(K::kSamplesV), "100000"},
          {Smp(K::kPosition), "7"},
          {Smp(K::kJustification), "0"},
          {Smp(K::kScale), "-2"},
          {Col(K::kSampleScale), "0"}},
         [](const MulticolorationSheetSettings& s) {
             // Counts are held to 1 to 100, so 0 becomes 1 and 100000 becomes 100. A position of 7
             // comes down to 4 and a justification of 0 goes up to 1. Scales of zero or less come
             // back as 1.
             EXPECT_EQ(s.samplesH, 1);
             EXPECT_EQ(s.samplesV, 100);
             EXPECT_EQ(s.position, 4);
             EXPECT_EQ(s.justification, 1);
             EXPECT_EQ(s.scale, 1);
             EXPECT_EQ(s.sampleScale, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const auto& [key, value] : c.keys)
            ASSERT_TRUE(P::WriteText(key, value));
        MulticolorationSheetSettings s = Opened();
        SheetSettingsExtras extras;
        LoadSheetSettings(s, extras);
        c.check(s);
        // Without this the next case would also read these keys; a leftover adjust mode would
        // change which page it gets.
        for (const auto& [key, value] : c.keys)
            P::Remove(key);
    }
}

TEST_F(SheetStores, TheDocumentsRecordReplacesThePreferences)
{
    OpenPreferences();
    // The preferences hold 2 and 1 where the record holds 5 and 7, so each value loaded below
    // tells which store it came from.
    P::WriteInt(Col(K::kSamplesH), 2);
    P::WriteDouble(Col(K::kSeparationHSize), 1);
    MulticolorationSheetSettings other = Opened();
    // Needed for the 420 to come back: with the mode off, the page would follow the selection.
    other.adjustMode = true;
    other.widthSize = 420;
    other.heightSize = 297;
    other.horizontal = false;
    other.samplesH = 5;
    other.samplesV = 4;
    other.separationHSize = 7;
    other.resolution = 72;
    other.outputKind = 1;
    ASSERT_EQ(WriteSheetSettingsResource(other), 0);

    MulticolorationSheetSettings s = Opened();
    SheetSettingsExtras extras;
    LoadSheetSettings(s, extras);
    EXPECT_EQ(s.samplesH, 5);
    EXPECT_EQ(s.samplesV, 4);
    EXPECT_EQ(s.separationHSize, 7);
    EXPECT_EQ(s.widthSize, 420);
    EXPECT_FALSE(s.horizontal);
    EXPECT_EQ(s.outputKind, 1);
    EXPECT_EQ(s.resolution, 300) << "made at the document's resolution";

    // Without the resource step the preferences stand.
    MulticolorationSheetSettings local = Opened();
    // The third argument switches the resource step off. The record is still in the document, so
    // the 2 and the 1 show that it was not consulted.
    LoadSheetSettings(local, extras, false);
    EXPECT_EQ(local.samplesH, 2);
    EXPECT_EQ(local.separationHSize, 1);
}

TEST_F(SheetStores, ARecordOfAnotherSizeOrVersionIsIgnoredAndReplacedByTheNextWrite)
{
    OpenPreferences();
    P::WriteInt(Col(K::kSamplesH), 2);
    for (const char* file : {"short.mccf", "long.mccf", "other-version.mccf"}) {
        SCOPED_TRACE(file);
        PutResource(sheettest::Fixture(file));
        MulticolorationSheetSettings s = Opened();
        // A copy taken before the read, to prove that a refused record leaves no field half
        // filled.
        const MulticolorationSheetSettings before = s;
        EXPECT_NE(ReadSheetSettingsResource(s), 0);
        EXPECT_TRUE(s == before);
        SheetSettingsExtras extras;
        LoadSheetSettings(s, extras);
        // The 2 also differs from the 1 that a load without preferences gives, so the fallback is
        // shown to reach the file and not just the defaults.
        EXPECT_EQ(s.samplesH, 2) << "the preference value";
    }
    // Two stray records: the write leaves exactly one of 1466 bytes.
    ASSERT_EQ(TvrkRdWrRsrcCaller::WriteResource("x", 1, kMccf, false), 0);
    ASSERT_EQ(Resources(kMccf).size(), 2u);
    ASSERT_EQ(WriteSheetSettingsResource(Opened()), 0);
    EXPECT_EQ(Resources(kMccf), (std::vector<int32_t>{1466}));
}

TEST_F(SheetStores, ABrokenGridInTheDocumentIsHeld)
{
    PutResource(sheettest::Fixture("huge-grid.mccf"));
    MulticolorationSheetSettings s = Opened();
    // Unlike a record of the wrong size or version, one with a bad grid is accepted with code 0,
    // and its counts are brought into the same 1 to 100 as the preferences'.
    ASSERT_EQ(ReadSheetSettingsResource(s), 0);
    EXPECT_EQ(s.samplesH, 100);
    EXPECT_EQ(s.samplesV, 1);
}

TEST_F(SheetStores, SavedSettingsLoadBackKeyByKey)
{
    OpenPreferences();
    MulticolorationSheetSettings saved = sheettest::GoldenRecord();
    // The design and the selection are inputs of a load, so they are made equal to those of
    // Opened() for the comparison of whole settings below.
    saved.documentInfo = Opened().documentInfo;
    saved.selectionArea = Opened().selectionArea;
    // The golden record has 1 here, but loading gives the document's unit, 0, whatever was stored.
    saved.resUnits = 0;
    SheetSettingsExtras extras;
    extras.exportMode = "Print";
    ASSERT_EQ(SaveSheetSettings(saved, extras), 0);

    // Unit words, resolution words and the 16-bit keys as they are stored.
    EXPECT_EQ(P::FindText(Doc(K::kWidthUnits)), "cm");
    EXPECT_EQ(P::FindText(Col(K::kSeparationHUnits)), "rep");
    EXPECT_EQ(P::FindText(Doc(K::kResUnits)), "dpis");
    EXPECT_EQ(P::FindShort(Smp(K::kPosition)), int16_t(4));
    EXPECT_EQ(P::FindShort(Smp(K::kJustification)), int16_t(2));
    EXPECT_EQ(P::FindShort(Smp(K::kCompactSamples)), int16_t(1));
    EXPECT_EQ(P::FindShort(Smp(K::kBackOutOfSamples)), int16_t(1));
    EXPECT_EQ(P::FindText(K::kExportMode), "Print");
    EXPECT_FALSE(P::FindText(K::kMulticolorationLayoutPath)) << "an empty layout path is not written";
    EXPECT_EQ(Resources(kMccf), (std::vector<int32_t>{1466}));

    // Every key read back from the preferences alone (the resource step would hide a
    // key that was not written).
    MulticolorationSheetSettings loaded = Opened();
    SheetSettingsExtras read;
    LoadSheetSettings(loaded, read, false);
    MulticolorationSheetSettings expected = saved;
    expected.resolution = 300; // the document's, whatever was stored
    expected.reserved = {};    // only the document resource carries these
    expected.outputKind = 0;
    EXPECT_TRUE(loaded == expected);
    // Both values are exact binary fractions, so they must survive the trip through text without a
    // tolerance.
    EXPECT_EQ(loaded.sampleOriginVPos, -3.75);
    EXPECT_EQ(loaded.sampleScale, 0.375);

    // And from the document's record, which carries everything.
    MulticolorationSheetSettings fromDocument = Opened();
    // The resource step is on by default. The resolution expected stays 300 here too, although the
    // record was saved with 150.125.
    LoadSheetSettings(fromDocument, read);
    expected.reserved = saved.reserved;
    expected.outputKind = 1;
    EXPECT_TRUE(fromDocument == expected);

    // The second save covers the two branches the first one left out: a layout path that is not
    // empty is written, and resolution unit 1 is stored as "ppcm".
    extras.layoutPath = "/layouts/samples.lyt";
    saved.resUnits = 1;
    ASSERT_EQ(SaveSheetSettings(saved, extras, false), 0);
    EXPECT_EQ(P::FindText(K::kMulticolorationLayoutPath), "/layouts/samples.lyt");
    EXPECT_EQ(P::FindText(Doc(K::kResUnits)), "ppcm");
}

} // namespace
