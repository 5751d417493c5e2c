// Coloration settings presets: their two XML forms, their comparison with and copy from
// a coloration, and the folder that holds them.
#include "libs/color/NColoration.h"
#include "libs/utilities/NDataContainerArray.h"
#include "plugins/colorations/core/NColorationSettings.h"
#include "plugins/colorations/core/NColorationSettingsFolder.h"
#include "plugins/colorations/tests/core/CoreTestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using colorationstest::FolderTest;

std::string Attribute(const NColorBaseXML& record, const char* key)
{
    NString value;
    return record.GetString(key, value) ? value.GetUtf8() : "<none>";
}

// Builds the short XML form: one element per pair, named by the key, with the setting in
// Content/value. Name, ID and Size are the same filler for each key. Values go in unescaped, so
// they must not hold XML markup. Pairs are written in the order given.
std::string ShortForm(const std::vector<std::pair<std::string, std::string>>& settings)
{
    std::string text = "<Data>";
    for (const auto& [key, value] : settings)
        text += "<" + key + "><Name>x</Name><ID>1</ID><Size>4</Size><Content><value>" + value +
                "</value></Content></" + key + ">";
    return text + "</Data>";
}

// Loads a preset from memory with its exact length. The tests expect 0 for a text that was taken
// and -1 for one that was refused.
int LoadText(NColorationSettings& preset, const std::string& text)
{
    return preset.LoadText(text.data(), static_cast<uint32_t>(text.size()), nullptr, nullptr, 0);
}

// The long form with only two attributes. MaxInk is 1800 rather than the 2295 of a new preset, so
// a test can tell that the file was really read.
std::string Named(const std::string& name)
{
    return "<ColorationSettings Name=\"" + name + "\" MaxInk=\"1800\"/>";
}

TEST(ColorationSettings, NewPresetWritesItsNineAttributesAndNoChildren)
{
    NColorationSettings preset;
    EXPECT_TRUE(preset.GetProfile().IsEmpty());
    EXPECT_TRUE(preset.GetProofing().IsEmpty());
    EXPECT_TRUE(preset.GetInkSetting().IsEmpty());
    const NXML xml = preset.GetXML();
    EXPECT_EQ(xml.GetRootName(), "ColorationSettings");
    // The whole set is compared, so an attribute that is added, dropped or given another default
    // fails here.
    const std::map<std::string, std::string> expected = {
        {"Name", "Colorway"},        {"ForePredominance", "255"},
        {"BackPredominance", "255"}, {"DarkPredominance", "102"},
        {"DarkMode", "0"},           {"MaxInk", "2295"},
        {"SupportDensity", "255"},   {"SimulationType", "Methods"},
        {"Location", "Embeded"}};
    std::map<std::string, std::string> written;
    // Without an attribute list the map stays empty and the comparison below fails, instead of a
    // null pointer being followed.
    if (const NAttributeList* attributes = xml.GetRootAttributes())
        for (const auto& [name, value] : *attributes)
            written[name] = value;
    EXPECT_EQ(written, expected);
    NDataContainerArray children;
    // The three sub-records exist but are empty, and empty ones leave no child elements in the
    // XML.
    EXPECT_FALSE(xml.GetChildren("ColorationSettings", &children));
}

TEST(ColorationSettings, ShortFormKeys)
{
    struct Case
    {
        const char* key;
        const char* value;
        const char* attribute;
        const char* expected;
    };
    // Two rules besides the plain key mapping: a dkPr of 255 ends as 102, a new preset's value,
    // while 40 is taken as it is; and a number that cannot be read or an unknown key does not fail
    // the load but leaves the default.
    const Case cases[] = {
        {"name", "Summer", "Name", "Summer"},
        {"frPr", "200", "ForePredominance", "200"},
        {"bkPr", "10", "BackPredominance", "10"},
        {"mxIk", "1800", "MaxInk", "1800"},
        {"spDn", "128", "SupportDensity", "128"},
        {"dkMd", "2", "DarkMode", "2"},
        {"dkPr", "255", "DarkPredominance", "102"},
        {"dkPr", "40", "DarkPredominance", "40"},
        {"smMd", "1", "SimulationType", "Production"},
        {"smMd", "2", "SimulationType", "Methods"},
        {"cloc", "1", "Location", "Local"},
        {"cloc", "2", "Location", "Embeded"},
        {"frPr", "lots", "ForePredominance", "255"},
        {"zzzz", "1", "Name", "Colorway"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        // A new preset for each case, so that the expected defaults are not left over from an
        // earlier row.
        NColorationSettings preset;
        ASSERT_EQ(LoadText(preset, ShortForm({{c.key, c.value}})), 0);
        EXPECT_EQ(Attribute(preset, c.attribute), c.expected);
    }
}

TEST(ColorationSettings, ShortFormSubRecordsAndTheGamutColour)
{
    NColorationSettings preset;
    // Keys are spread over three sub-records: ink, profile and proofing. Codes become words, such
    // as -2 to NoConversion for pRdI and 3 to Absolute for sRdI. The gamut colour is read as three
    // hex pairs: FF, 80, 00 gives 255,128,0.
    ASSERT_EQ(LoadText(preset, ShortForm({{"inkN", "Reactive 8"},
                                          {"pCSp", "2"},
                                          {"pRdI", "-2"},
                                          {"pBPt", "-1"},
                                          {"pPre", "1"},
                                          {"sRdI", "3"},
                                          {"sBkI", "0"},
                                          {"sWhP", "1"},
                                          {"sGAc", "1"},
                                          {"sGSw", "1"},
                                          {"sGSp", "3"},
                                          {"sGCl", "FF8000"}})),
              0);
    EXPECT_EQ(Attribute(preset.GetInkSetting(), "Name"), "Reactive 8");
    EXPECT_EQ(Attribute(preset.GetProfile(), "Space"), "CMYK");
    EXPECT_EQ(Attribute(preset.GetProfile(), "Intent"), "NoConversion");
    EXPECT_EQ(Attribute(preset.GetProfile(), "BlackPoint"), "D");
    EXPECT_EQ(Attribute(preset.GetProfile(), "PreserveColors"), "Y");
    EXPECT_EQ(Attribute(preset.GetProofing(), "Intent"), "Absolute");
    EXPECT_EQ(Attribute(preset.GetProofing(), "BlackInk"), "N");
    EXPECT_EQ(Attribute(preset.GetProofing(), "WhitePaper"), "Y");
    EXPECT_EQ(Attribute(preset.GetProofing(), "Active"), "Y");
    EXPECT_EQ(Attribute(preset.GetProofing(), "ShowGammut"), "Y");
    EXPECT_EQ(Attribute(preset.GetProofing(), "GammutSpace"), "LAB");
    EXPECT_EQ(Attribute(preset.GetProofing(), "GammutColor"), "255,128,0");

    // Loads into the same preset again. With inkE at 1 the ink name from the first load survives,
    // so a load does not reset what its text leaves out. With inkE at 0 the name becomes empty,
    // though the attribute is still found.
    ASSERT_EQ(LoadText(preset, ShortForm({{"inkE", "1"}})), 0);
    EXPECT_EQ(Attribute(preset.GetInkSetting(), "Name"), "Reactive 8");
    ASSERT_EQ(LoadText(preset, ShortForm({{"inkE", "0"}})), 0);
    EXPECT_EQ(Attribute(preset.GetInkSetting(), "Name"), "");

    // Too short, empty, not hex, and six characters with a space among them. Unlike an unreadable
    // number, a bad colour fails the whole load.
    for (const char* bad : {"FF80", "", "GG0000", "FF 000"}) {
        NColorationSettings other;
        EXPECT_EQ(LoadText(other, ShortForm({{"sGCl", bad}})), -1) << bad;
    }
}

// Loads the short form, saves the long form and reads it back into a second preset, so both
// readers and the writer must agree on attributes and sub-records.
TEST(ColorationSettings, LongFormRoundTripsThroughAFile)
{
    const std::string dir = tvrk::base::PrivateTemp::MakeUniqueFolder("colorations-preset-");
    NColorationSettings preset;
    ASSERT_EQ(LoadText(preset,
                       ShortForm({{"name", "Night"}, {"mxIk", "1500"}, {"inkN", "Pigment"}, {"sGAc", "1"}})),
              0);
    const std::string path = dir + "/Night.xml";
    ASSERT_EQ(preset.Save(path), 0);
    NColorationSettings back;
    ASSERT_EQ(back.Load(path, nullptr, nullptr, 0), 0);
    EXPECT_EQ(Attribute(back, "Name"), "Night");
    EXPECT_EQ(Attribute(back, "MaxInk"), "1500");
    EXPECT_EQ(Attribute(back.GetInkSetting(), "Name"), "Pigment");
    EXPECT_EQ(Attribute(back.GetProofing(), "Active"), "Y");
    // Covers the attributes that are not named above, which must also survive the trip.
    EXPECT_EQ(back.ChecksumOfContent(), preset.ChecksumOfContent());
    // The sub-records live in their own objects, not in the preset's attributes.
    NXML own;
    EXPECT_FALSE(back.GetChildXML("InkSettings", own));

    EXPECT_EQ(back.Load(dir + "/missing.xml", nullptr, nullptr, 0), -2);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(dir + "/broken.xml") << "<ColorationSettings Name=";
    // A file that cannot be parsed gives the same -2 as one that is missing, so callers cannot
    // tell the two apart by the result.
    EXPECT_EQ(back.Load(dir + "/broken.xml", nullptr, nullptr, 0), -2);
    EXPECT_EQ(preset.Save(dir + "/no-such-folder/x.xml"), -2);
    std::filesystem::remove_all(dir);
}

// Preset a is never changed and serves as the reference: b first differs only in what the checksum
// ignores, then in MaxInk, which it counts.
TEST(ColorationSettings, ChecksumLeavesOutLocationAndInkSet)
{
    NColorationSettings a;
    NColorationSettings b;
    EXPECT_EQ(a.ChecksumOfContent(), b.ChecksumOfContent());
    b.SetCString("Location", "Local");
    b.GetInkSetting().SetCString("Name", "Other");
    EXPECT_EQ(a.ChecksumOfContent(), b.ChecksumOfContent());
    b.SetCString("MaxInk", "100");
    EXPECT_NE(a.ChecksumOfContent(), b.ChecksumOfContent());
    // The constructor argument alone must lead to other content, since nothing else is set on c.
    NColorationSettings c(2);
    EXPECT_NE(a.ChecksumOfContent(), c.ChecksumOfContent());
}

TEST(ColorationSettings, ComparisonAndCopyIgnoreNameAndLocation)
{
    NColoration coloration;
    coloration.SetCString("Name", "Blue night");
    coloration.SetCString("Location", "Remote");
    NColorationSettings preset;
    // The names and locations already differ here, yet a new preset equals a new coloration.
    EXPECT_TRUE(preset.IsEqualToColoration(coloration));

    coloration.SetCString("MaxInk", "1700");
    EXPECT_FALSE(preset.IsEqualToColoration(coloration));
    preset.SetCString("Name", "Kept");
    // The copy brings over MaxInk and also Location, which becomes "Remote", but leaves the
    // preset's own name. So Location is ignored only when comparing.
    preset.CopyFromColoration(coloration);
    EXPECT_TRUE(preset.IsEqualToColoration(coloration));
    EXPECT_EQ(Attribute(preset, "Name"), "Kept");
    EXPECT_EQ(Attribute(preset, "Location"), "Remote");
    EXPECT_EQ(Attribute(preset, "MaxInk"), "1700");

    // The ink set's name counts in this comparison, although the checksum leaves it out.
    coloration.GetInkSetting().SetCString("Name", "Reactive");
    EXPECT_FALSE(preset.IsEqualToColoration(coloration));
}

class SettingsFolderTest : public FolderTest
{
protected:
    // Lists the presets in the folder's own order, so tests can check sorting as well as content.
    static std::vector<std::string> NamesOf(const NColorationSettingsFolder& folder)
    {
        std::vector<std::string> names;
        for (int32_t i = 0; i < folder.GetCount(); ++i)
            names.push_back(Attribute(*folder.GetAt(i), "Name"));
        return names;
    }
};

TEST_F(SettingsFolderTest, WalkFindsXmlFilesInAnyCaseAndSubfolders)
{
    WriteFile("presets/b.xml", Named("B"));
    WriteFile("presets/A.XML", Named("A"));
    WriteFile("presets/notes.txt", "not a preset");
    WriteFile("presets/c/deep.Xml", Named("Deep"));
    WriteFile("presets/d.xml", ShortForm({{"name", "D"}}));
    NColorationSettingsFolder folder(NPath(Path("presets")), NPath(), nullptr);
    // The order ignores case, and the subfolder c takes its sorted place between b.xml and d.xml,
    // its contents being listed there. Both XML forms load, and the text file is skipped.
    EXPECT_EQ(NamesOf(folder), (std::vector<std::string>{"A", "B", "Deep", "D"}));
    // With four presets the valid indexes are 0 to 3; others give null on either side.
    EXPECT_EQ(folder.GetAt(4), nullptr);
    EXPECT_EQ(folder.GetAt(-1), nullptr);
    EXPECT_EQ(Attribute(*folder.GetAt(0), "MaxInk"), "1800");

    // An empty path empties the list. The scan after it gives 4 again, so a rescan replaces the
    // entries and does not add to them.
    folder.Rescan(NPath());
    EXPECT_EQ(folder.GetCount(), 0);
    folder.Rescan(NPath(Path("presets")));
    EXPECT_EQ(folder.GetCount(), 4);
    folder.Add(new NColorationSettings());
    EXPECT_EQ(folder.GetCount(), 5);
}

// Files are read in sorted order, so a.xml is already in the list when b.xml fails. It stays, and
// c.xml is not reached although it is valid.
TEST_F(SettingsFolderTest, ABadFileEndsTheWalk)
{
    WriteFile("presets/a.xml", Named("A"));
    WriteFile("presets/b.xml", "<ColorationSettings");
    WriteFile("presets/c.xml", Named("C"));
    NColorationSettingsFolder folder(NPath(Path("presets")), NPath(), nullptr);
    EXPECT_EQ(NamesOf(folder), (std::vector<std::string>{"A"}));
}

TEST_F(SettingsFolderTest, DefaultPreset)
{
    {
        // The inner scope ends this folder's life early and frees the name for the one built
        // further down. A missing default file still leaves a held coloration with the built-in
        // values.
        NColorationSettingsFolder folder(NPath(), NPath(Path("missing.xml")), nullptr);
        ASSERT_NE(folder.GetHeldColoration(), nullptr);
        EXPECT_EQ(Attribute(*folder.GetHeldColoration(), "Name"), "Colorway");
    }
    WriteFile("broken.xml", "<ColorationSettings Name=\"Half\"");
    NColorationSettingsFolder broken(NPath(), NPath(Path("broken.xml")), nullptr);
    // Nothing of the half-read file may show: the name is the built-in one, not "Half".
    EXPECT_EQ(Attribute(*broken.GetHeldColoration(), "Name"), "Colorway");

    WriteFile("TvrkColorationDefault.xml", Named("House"));
    NColorationSettingsFolder folder(NPath(), NPath(Path("TvrkColorationDefault.xml")), nullptr);
    EXPECT_EQ(Attribute(*folder.GetHeldColoration(), "Name"), "House");
    folder.GetHeldColoration()->SetCString("MaxInk", "999");
    // Writes to the path given at construction. A second folder object then reads the 999 back
    // from disk, not from memory.
    EXPECT_EQ(folder.SaveDefault(), 0);
    NColorationSettingsFolder again(NPath(), NPath(Path("TvrkColorationDefault.xml")), nullptr);
    EXPECT_EQ(Attribute(*again.GetHeldColoration(), "MaxInk"), "999");
    NColorationSettingsFolder none;
    // With no default path, saving counts as a success.
    EXPECT_EQ(none.SaveDefault(), 0);
}

TEST_F(SettingsFolderTest, SavePresetStaysInTheFolder)
{
    std::filesystem::create_directories(Path("presets"));
    // Starts from an empty folder, so the count at the end comes from the saves alone.
    NColorationSettingsFolder folder(NPath(Path("presets")), NPath(), nullptr);
    struct Case
    {
        const char* name;
        const char* file; // null: refused
    };
    // The file name is the preset's name cut at its last dot, plus ".xml": "a.b.c" gives
    // "a.b.xml". For "../escape" the first step gives ".._escape", whose last dot is the second
    // character, so "." is left and the file is "..xml". The characters '?' and ':' become '_'
    // too. Empty names and names of only one or two dots are refused with -2.
    const Case cases[] = {
        {"Red", "Red.xml"},
        {"Summer.2026", "Summer.xml"},
        {"a.b.c", "a.b.xml"},
        // The separators become '_' first; the last-dot rule then applies as to any name.
        {"../escape", "..xml"},
        {"../../etc/passwd", ".._..xml"},
        {"Why? Not:now", "Why_ Not_now.xml"},
        {"", nullptr},
        {".", nullptr},
        {"..", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NColorationSettings preset;
        preset.SetCString("Name", c.name);
        if (c.file == nullptr) {
            EXPECT_EQ(folder.SavePreset(preset), -2);
            continue;
        }
        ASSERT_EQ(folder.SavePreset(preset), 0);
        EXPECT_TRUE(std::filesystem::is_regular_file(Path("presets/") + c.file));
    }
    // Counts whatever lies beside the presets folder, where a name with "../" would land if its
    // separator were kept.
    size_t outside = 0;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir))
        if (entry.path().filename() != "presets")
            ++outside;
    EXPECT_EQ(outside, 0u);
    folder.Rescan(NPath(Path("presets")));
    // Six of the nine cases are saved, each under a different file name, and the walk also finds
    // those that begin with a dot.
    EXPECT_EQ(folder.GetCount(), 6);
}

} // namespace
