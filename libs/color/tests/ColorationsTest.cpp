// The coloration set and its colorations file: the element tree against small files
// in tests/data, load and save indexes and flags, the working and listed profiles,
// relative paths, save safety and hostile input.
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "libs/color/tests/ColorTestSupport.h"
#include "libs/utilities/NDataContainerArray.h"

#include <Poco/Base64Encoder.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

using colortest::Parse;
using colortest::Text;

namespace {

using ColorationsTest = colortest::CMMBalanced;

// Paths below are made by plain concatenation, so the slash at the end must stay.
const std::string kData = std::string(TVRK_TEST_DATA) + "/colorations/";

// Binary mode keeps CR LF pairs as they are on disk, which the byte-for-byte comparisons rely on.
// A file that cannot be opened reads as an empty string, not as an error.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The file's text with its CR LF line ends as LF.
std::string ReadLines(const std::string& path)
{
    std::string text = ReadFile(path);
    std::string out;
    out.reserve(text.size());
    // A CR is dropped only when an LF follows it: "a\r\nb\rc" becomes "a\nb\rc". The bound on i +
    // 1 is tested before text[i + 1] is read, so a CR that ends the text is kept.
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            out += text[i];
    return out;
}

std::string Temp(const std::string& name)
{
    return colortest::TempRoot() + "/" + name;
}

std::string Value(const NColorBaseXML& record, const std::string& key)
{
    NString out;
    return record.GetString(key, out) ? out.GetStdString() : std::string("<none>");
}

// Joins the names in set order, so one string comparison checks number, order and duplicates
// together, as in "Blue,Red,Blue,Red".
std::string ColorationNames(const NColorations& set)
{
    std::string names;
    for (auto it = set.ColorationsBegin(); it != set.ColorationsEnd(); ++it)
        names += (names.empty() ? "" : ",") + Value(**it, "Name");
    return names;
}

// The search resumes one character after the last hit, so overlapping matches count too: "aa" is
// found twice in "aaa".
size_t Count(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

// Compares the saved file with the golden one; TVRK_UPDATE_GOLDEN=1 rewrites it.
void ExpectGolden(const std::string& saved, const std::string& golden)
{
    const std::string text = ReadLines(saved);
    // The mere presence of the variable switches to rewriting, whatever its value, and no
    // comparison is made then. The golden file is written from the text already reduced to LF line
    // ends.
    if (std::getenv("TVRK_UPDATE_GOLDEN") != nullptr) {
        std::ofstream(golden, std::ios::binary) << text;
        return;
    }
    EXPECT_EQ(text, ReadLines(golden)) << "saved as " << saved;
}

std::string Base64(const std::vector<unsigned char>& bytes)
{
    std::ostringstream out;
    Poco::Base64Encoder encoder(out);
    // A line length of 0 turns off the encoder's line breaks, so the result is one unbroken run
    // that can be put inside an XML element.
    encoder.rdbuf()->setLineLength(0);
    encoder.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing writes out the last incomplete group with its padding; without it, out.str() could
    // lack the final bytes.
    encoder.close();
    return out.str();
}

} // namespace

TEST_F(ColorationsTest, SavedSetHasTheFileTreeWithEveryDefaultStated)
{
    // Done before any set is loaded, so the profile is already in the library's cache when the
    // test begins its own work.
    Warm("@sRGB");
    NColorations set(kSpaceRGB);
    ASSERT_EQ(set.LoadFile(NPath(kData + "two-colorations.xml"), NColorations::kLoadAll, nullptr, nullptr,
                           kSpaceRGB),
              0);
    ASSERT_EQ(set.GetColorationCount(), 2u);
    const std::string saved = Temp("two-colorations.saved.xml");
    ASSERT_EQ(set.SaveFile(NPath(saved), NColorations::kSaveAll, 0), 0);
    // The golden comparison ignores the kind of line end; the comparison of the two saves further
    // down does not.
    ExpectGolden(saved, kData + "two-colorations.saved.xml");

    // Load, save, load: equal sets and byte-identical second saves.
    NColorations again(kSpaceRGB);
    // Reads the file just saved and not the original, so equality with the first set shows that
    // saving lost nothing that IsEqual looks at.
    ASSERT_EQ(again.LoadFile(NPath(saved), NColorations::kLoadAll, nullptr, nullptr, kSpaceRGB), 0);
    EXPECT_TRUE(again.IsEqual(set));
    const std::string second = Temp("two-colorations.second.xml");
    ASSERT_EQ(again.SaveFile(NPath(second), NColorations::kSaveAll, 0), 0);
    // Compares raw bytes with ReadFile, so even the line ends of the two saves must agree.
    EXPECT_EQ(ReadFile(second), ReadFile(saved));

    // Loading the same file twice into one set doubles its colorations.
    ASSERT_EQ(again.LoadFile(NPath(saved), NColorations::kLoadAll, nullptr, nullptr, kSpaceRGB), 0);
    // LoadFile adds to what the set already holds instead of replacing it, so a caller who wants a
    // fresh state needs a new set. The two colorations become four, and the set no longer equals
    // the first one.
    EXPECT_EQ(ColorationNames(again), "Blue,Red,Blue,Red");
    EXPECT_FALSE(again.IsEqual(set));
}

// Pins the exact text of a set nothing was added to: the name is stated although empty, the
// channel attribute has its default, and the WorkingProfiles element is there with no children. No
// Profiles element appears with flags 0.
TEST_F(ColorationsTest, NewEmptySetSavedWithFlagsZero)
{
    NColorations set;
    const std::string saved = Temp("empty.xml");
    ASSERT_EQ(set.SaveFile(NPath(saved), NColorations::kSaveAll, 0), 0);
    EXPECT_EQ(ReadLines(saved), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<Rodovarerov Name=\"\" UseCompositeChannels=\"Y\">\n"
                                "\t<WorkingProfiles/>\n"
                                "</Rodovarerov>\n");
}

TEST_F(ColorationsTest, LoadIndexesSelectWhatIsRead)
{
    Warm("@sRGB");
    Warm("@ProPhotoRGB");
    Warm("@EuroscaleCoated");
    // An index of -1 reads all colorations and 0 to 2 read the one at that position. Position 3,
    // past the last, and values below -1 read none, yet the load still returns 0.
    const struct
    {
        int index;
        const char* names;
    } cases[] = {
        {-1, "First,Second,Third"}, {0, "First"}, {1, "Second"}, {2, "Third"}, {3, ""}, {-2, ""}, {-3, ""}};
    for (const auto& c : cases) {
        NColorations set(kSpaceRGB);
        ASSERT_EQ(set.LoadFile(NPath(kData + "three-colorations.xml"), c.index, nullptr, nullptr, kSpaceRGB),
                  0);
        EXPECT_EQ(ColorationNames(set), c.names) << "index " << c.index;
        // Working profiles are read whatever the index: two RGB ones keep the second,
        // and the lower-case "profile" is no working profile.
        ASSERT_EQ(set.GetWorkingProfiles().size(), 2u) << "index " << c.index;
        EXPECT_EQ(Value(*set.GetWorkingProfiles()[0], "Alias"), "@ProPhotoRGB");
        EXPECT_EQ(Value(*set.GetWorkingProfiles()[1], "Space"), "CMYK");
    }
}

TEST_F(ColorationsTest, WorkingProfileLookups)
{
    Warm("@sRGB");
    Warm("@ProPhotoRGB");
    Warm("@EuroscaleCoated");
    NColorations set(kSpaceRGB);
    // Index -2 skips the colorations but still reads the working profiles, which is all that the
    // lookups here need.
    ASSERT_EQ(set.LoadFile(NPath(kData + "three-colorations.xml"), -2, nullptr, nullptr, kSpaceRGB), 0);
    // The cast gives the null a type, so that the constructor taking a record pointer is chosen.
    NProfile found(static_cast<NColorBaseXML*>(nullptr));
    EXPECT_TRUE(set.FindWorkingProfile(found, kSpaceRGB));
    EXPECT_EQ(Value(found, "Alias"), "@ProPhotoRGB");

    NProfile lab(static_cast<NColorBaseXML*>(nullptr));
    // The file supplies working profiles for RGB and CMYK only, so the Lab lookup is answered by
    // the standard profile; matching checksums prove it.
    ASSERT_TRUE(set.FindWorkingProfile(lab, kSpaceLab));
    ProfileHandle standardLab = jovCMM_LoadStandardProfile(0);
    EXPECT_EQ(lab.GetChecksum(), jovCMM_ChecksumProfile(standardLab));
    jovCMM_CloseProfile(&standardLab);

    NProfile gray(static_cast<NColorBaseXML*>(nullptr));
    // Gray has no such fallback: the lookup returns false and the handle call gives null, so
    // callers must check for both.
    EXPECT_FALSE(set.FindWorkingProfile(gray, kSpaceGray));
    EXPECT_EQ(set.GetWorkingProfileHandle(kSpaceGray), nullptr);

    ProfileHandle rgb = set.GetWorkingProfileHandle(kSpaceRGB);
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(colortest::PathOf(rgb), "@ProPhotoRGB");
    // The handle from GetWorkingProfileHandle is the caller's to close, just like the standard
    // profile loaded above.
    jovCMM_CloseProfile(&rgb);
}

TEST_F(ColorationsTest, ListedProfilesAreReadFirstWhereverTheyStand)
{
    const std::vector<unsigned char> bytes = colortest::CustomProfileBytes("Listed Only");
    // This load serves only to learn the checksum. The probe is closed before the set is made, so
    // the set cannot find the profile through a handle still open here.
    ProfileHandle probe = jovCMM_LoadProfileFromBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
    const uint32_t checksum = jovCMM_ChecksumProfile(probe);
    jovCMM_CloseProfile(&probe);
    Warm("@sRGB"); // the library's cache now holds the profile: count from here
    // The gradient names its profile by checksum only; the set finds it among the
    // listed profiles, which stand after the coloration in the file.
    const std::string text = "<Rodovarerov><Coloration Name=\"C\"><ColorationItem>"
                             "<Gradient MaxIndex=\"255\" Space=\"RGB\" UseProfile=\"Y\" Checksum=\"" +
                             std::to_string(checksum) +
                             "\">10,20,30@0.00</Gradient></ColorationItem></Coloration>"
                             "<Profiles><ProfileInfo Space=\"RGB\" ProfileName=\"Listed Only\" Checksum=\"" +
                             std::to_string(checksum) + "\">" + Base64(bytes) +
                             "</ProfileInfo></Profiles></Rodovarerov>";
    for (int index : {-1, -2}) {
        NColorations set(kSpaceRGB);
        ASSERT_EQ(set.LoadBuffer(text.data(), static_cast<uint32_t>(text.size()), index, nullptr, nullptr,
                                 kSpaceRGB),
                  0);
        // Listed profiles depend on the index, unlike working profiles: one is held after loading
        // everything (-1) and none after loading no coloration (-2).
        EXPECT_EQ(set.GetListedProfiles().size(), index == -1 ? 1u : 0u);
        if (index == -1) {
            // This handle is looked at but not closed here, in contrast to the one from
            // GetWorkingProfileHandle.
            ProfileHandle held = set.GetColorationAt(0)->GetItemAt(0)->GetGradient().GetProfileHandle(false);
            ASSERT_NE(held, nullptr);
            EXPECT_EQ(jovCMM_ChecksumProfile(held), checksum);
        }
    }
}

TEST_F(ColorationsTest, SaveFlagsAndIndex)
{
    // The profile lies in the temporary folder and is not installed, which is what makes flag 16
    // list it in the table below.
    const std::string file = Temp("Shared Profile.icc");
    colortest::WriteFile(file, colortest::CustomProfileBytes("Shared Profile"));
    Warm(file);
    NColorations set(kSpaceRGB);
    for (const char* name : {"One", "Two", "Three"}) {
        // The set takes over the object made with new; nothing here deletes it.
        auto* coloration = new NColoration(kSpaceRGB, nullptr);
        coloration->SetCString("Name", name);
        if (std::string(name) != "Three")
            coloration->GetProfile().SetFromFile(NPath(file));
        set.AddColoration(coloration, false);
    }
    // The shared count is the number of written colorations that name the profile, plus one if
    // there is a list. Index -1 with flag 8 gives One, Two and the list, so 3. Index 1 with flag 8
    // gives Two and the list, so 2. Index 2 with flag 0 gives 0, because Three names no file.
    const struct
    {
        int index;
        int flags;
        size_t profiles;     // "<Profiles>" elements
        size_t shared;       // records of the shared profile
        const char* written; // colorations written
    } cases[] = {
        {-1, 0, 0, 2, "One Two Three"},  // each coloration names it; no list
        {-1, 8, 1, 3, "One Two Three"},  // listed once, embedded
        {-1, 16, 1, 3, "One Two Three"}, // not installed: listed too
        {2, 0, 0, 0, "Three"},           // the third only
        {1, 8, 1, 2, "Two"},             // the list covers every coloration
    };
    for (const auto& c : cases) {
        const std::string written = Text(set.GetXMLDocument(c.index, c.flags));
        // The search text starts with "<P", so a WorkingProfiles element is not counted as a list.
        EXPECT_EQ(Count(written, "<Profiles>"), c.profiles) << c.index << "/" << c.flags << "\n" << written;
        EXPECT_EQ(Count(written, "ProfileName=\"Shared Profile\""), c.shared) << c.index << "/" << c.flags;
        // The bracket is left open on purpose, so both the empty form "<WorkingProfiles/>" and one
        // with children match. The closing tag does not, because of its slash.
        EXPECT_EQ(Count(written, "<WorkingProfiles"), 1u);
        std::string names;
        for (const char* name : {"One", "Two", "Three"})
            if (written.find(std::string("Name=\"") + name + "\"") != std::string::npos)
                names += (names.empty() ? "" : " ") + std::string(name);
        EXPECT_EQ(names, c.written) << c.index << "/" << c.flags;
    }
}

TEST_F(ColorationsTest, LoadFailures)
{
    NColorations set;
    // LoadFile answers -39 for a missing file and also for one that does not parse, while
    // LoadBuffer answers -1 for the same broken text. Callers cannot tell the two file failures
    // apart by the code.
    EXPECT_EQ(set.LoadFile(NPath(Temp("missing.xml")), -1, nullptr, nullptr, 0), -39);
    const std::string broken = "<Rodovarerov><Coloration></Rodovarerov>";
    EXPECT_EQ(set.LoadBuffer(broken.data(), static_cast<uint32_t>(broken.size()), -1, nullptr, nullptr, 0),
              -1);
    colortest::WriteFile(Temp("broken.xml"), std::vector<unsigned char>(broken.begin(), broken.end()));
    EXPECT_EQ(set.LoadFile(NPath(Temp("broken.xml")), -1, nullptr, nullptr, 0), -39);
    // One set goes through all three failures and must still be empty, so a failed load leaves no
    // half-read coloration behind.
    EXPECT_EQ(set.GetColorationCount(), 0u);
}

// A set whose second coloration cannot be written: it was read from an element of
// another name, under which its items cannot be put.
TEST_F(ColorationsTest, FailedSaveLeavesTheExistingFile)
{
    NColorations set(kSpaceRGB);
    set.AddColoration(new NColoration(kSpaceRGB, nullptr), false);
    set.AddColoration(new NColoration(Parse("<Palette Name=\"x\"><ColorationItem/></Palette>"), nullptr,
                                      nullptr, kSpaceRGB, nullptr),
                      false);
    NXML partial;
    // Checks the premise first: it is this coloration that fails to write, so the failed save
    // below has a known cause.
    EXPECT_EQ(set.GetColorationAt(1)->WriteXML(partial), NColoration::kErrPut);

    const std::string path = Temp("kept.xml");
    // Differs from what a save would write, since it has no UseCompositeChannels attribute, so any
    // overwriting would show.
    const std::string before = "<Rodovarerov Name=\"the user's work\"/>";
    colortest::WriteFile(path, std::vector<unsigned char>(before.begin(), before.end()));
    // The failure comes while the second coloration is written, after the first one succeeded. The
    // old file must survive that, so the target may not be touched until the whole document has
    // been built.
    EXPECT_EQ(set.SaveFile(NPath(path), NColorations::kSaveAll, 0), -1);
    EXPECT_EQ(ReadFile(path), before);
    // The document asked for holds the set's own element only.
    EXPECT_EQ(Text(set.GetXMLDocument(NColorations::kSaveAll, 0)),
              "<Rodovarerov Name=\"\" UseCompositeChannels=\"Y\"/>");
    // The first coloration alone can be saved.
    EXPECT_EQ(set.SaveFile(NPath(path), 0, 0), 0);
    EXPECT_NE(ReadFile(path), before);
    // A folder that does not exist: -1, nothing thrown.
    EXPECT_EQ(set.SaveFile(NPath(Temp("no-such-folder/set.xml")), 0, 0), -1);
}

TEST_F(ColorationsTest, HostileDocumentsAreRefusedOrReadWithoutHarm)
{
    Warm("@sRGB");
    // Text that is not well formed gives -1, and so does the document type with an external
    // entity. Well-formed text gives 0 even when the root name is unknown, numbers are out of
    // range or the Base64 is unreadable: odd values do not fail a load.
    const struct
    {
        const char* text;
        int result;
    } cases[] = {
        {"", -1},
        {"<", -1},
        {"<Rodovarerov", -1},
        {"<Rodovarerov><Coloration>", -1},
        {"<Rodovarerov></Coloration>", -1},
        {"<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><Rodovarerov>&x;"
         "</Rodovarerov>",
         -1},
        {"<Rodovarerov/>", 0},
        {"<Other><Coloration Name=\"read anyway\"/></Other>", 0},
        {"<Rodovarerov><Coloration Name=\"\u00e9\" MaxInk=\"-99999999999999999999\"/></Rodovarerov>", 0},
        {"<Rodovarerov><Coloration><ColorationItem ChannelNo=\"99999999999\" ID=\"x\" Opacity=\"-5\">"
         "<Gradient MaxIndex=\"4294967295\" Space=\"NCHA12\">1,2@999999;;,@</Gradient>"
         "<sRGBGradient Space=\"CMYK\">not,a,ramp</sRGBGradient><InkLevels><Head/><Head ID=\"\"/></InkLevels>"
         "<Texture Scale=\"nan\"/><Curve "
         "Alias=\"/nonexistent\"/></ColorationItem></Coloration></Rodovarerov>",
         0},
        {"<Rodovarerov><Profiles><ProfileInfo>!!not base64!!</ProfileInfo><x/></Profiles>"
         "<WorkingProfiles><Profile Space=\"LAB\">AAAA</Profile><Other/></WorkingProfiles></Rodovarerov>",
         0},
        {"<Rodovarerov><Coloration><ProfileInfo ProfileName=\"missing\" Alias=\"../../etc/passwd\"/>"
         "<ProofingInfo "
         "GammutColor=\"1,2,3,4,5,6,7,8,9\"/><IData>[[|x|]]][</IData></Coloration></Rodovarerov>",
         0},
    };
    // Declared outside the loops so that it stays in place for all the loads below.
    colortest::CapturingHandler quiet;
    for (const auto& c : cases) {
        NColorations set(kSpaceRGB);
        // The string supplies the length without the closing zero; the empty case therefore passes
        // a size of 0.
        const std::string text = c.text;
        EXPECT_EQ(
            set.LoadBuffer(text.data(), static_cast<uint32_t>(text.size()), -1, nullptr, nullptr, kSpaceRGB),
            c.result)
            << text;
        // Whatever was read can be written again.
        set.GetXMLDocument(-1, 8);
    }

    // Every truncation of a good file either parses or is refused; none crashes.
    const std::string good = ReadFile(kData + "two-colorations.xml");
    // Steps of three keep the number of loads down, and length 0 is included. The buffer goes on
    // with valid text beyond the length passed, so the loader must stop at that length and not
    // look for a closing zero.
    for (size_t length = 0; length < good.size(); length += 3) {
        NColorations set(kSpaceRGB);
        const int result =
            set.LoadBuffer(good.data(), static_cast<uint32_t>(length), -1, nullptr, nullptr, 0);
        EXPECT_TRUE(result == 0 || result == -1) << length;
    }
}

TEST_F(ColorationsTest, RelativeAndAbsolutePaths)
{
    // Absolute results use forward slashes, while paths made relative use backslashes: with base
    // /data/sets, /data/other/c.png becomes ..\other\c.png. A path that is already relative keeps
    // its own separators in MakeRelativePath. With an empty base, both calls leave the path alone.
    const struct
    {
        const char* base;
        const char* path;
        const char* absolute; // MakeAbsolutePath
        const char* relative; // MakeRelativePath
    } cases[] = {
        {"/data/sets", "tex\\a.png", "/data/sets/tex/a.png", "tex\\a.png"},
        {"/data/sets", "tex/a.png", "/data/sets/tex/a.png", "tex/a.png"},
        {"/data/sets", "..\\shared\\b.png", "/data/shared/b.png", "..\\shared\\b.png"},
        {"/data/sets", "/data/other/c.png", "/data/other/c.png", "..\\other\\c.png"},
        {"/data/sets", "/data/sets/d.png", "/data/sets/d.png", "d.png"},
        {"", "tex\\a.png", "tex\\a.png", "tex\\a.png"},
        {"", "/abs/e.png", "/abs/e.png", "/abs/e.png"},
    };
    for (const auto& c : cases) {
        NColorations set;
        set.SetFilePath(NPath(c.base));
        NString absolute(c.path);
        set.MakeAbsolutePath(absolute);
        EXPECT_EQ(absolute.GetStdString(), c.absolute) << c.base << " + " << c.path;
        NString relative(c.path);
        set.MakeRelativePath(relative);
        EXPECT_EQ(relative.GetStdString(), c.relative) << c.base << " - " << c.path;
        // The two undo each other.
        NString back(absolute);
        // Starts from the absolute form: /data/shared/b.png goes to ..\shared\b.png and back to
        // the same text.
        set.MakeRelativePath(back);
        set.MakeAbsolutePath(back);
        EXPECT_EQ(back.GetStdString(), absolute.GetStdString()) << c.path;
    }
}

TEST_F(ColorationsTest, CountAndWalkByLocation)
{
    NColorations set;
    // The empty entry stands for a coloration with no Location key at all, and "Elsewhere" for a
    // value that has no code of its own.
    for (const char* location : {"Embeded", "Local", "remote", "Binary", "Local", "", "Elsewhere"}) {
        auto* coloration = new NColoration(0, nullptr);
        coloration->SetCString("Name", location);
        if (*location != '\0')
            coloration->SetCString("Location", location);
        else
            coloration->RemoveKey("Location");
        set.AddColoration(coloration, false);
    }
    // The mask adds up bits: 1 for Local, 2 for remote, 4 for Binary. So 5 counts two Local and
    // one Binary, 3 in all, and 7 counts 4. Embedded, missing and unknown locations have no bit
    // and are counted by -1 alone, which takes all 7.
    const struct
    {
        int32_t mask;
        int32_t count;
    } counts[] = {{-1, 7}, {0, 0}, {1, 2}, {2, 1}, {4, 1}, {5, 3}, {7, 4}, {8, 0}};
    for (const auto& c : counts)
        EXPECT_EQ(set.CountByLocation(c.mask), c.count) << c.mask;

    // Here the number is one location and not a mask: 3 finds nothing, although bits 1 and 2 both
    // have colorations. "Elsewhere" turns up only in the walk with -1.
    const struct
    {
        int32_t location;
        const char* names;
    } walks[] = {{-1, "Embeded,Local,remote,Binary,Local,,Elsewhere"},
                 {0, "Embeded,"}, // the default location too: the record's default is "Embeded"
                 {1, "Local,Local"},
                 {2, "remote"},
                 {4, "Binary"},
                 {3, ""}};
    for (const auto& w : walks) {
        std::string names;
        // A flag is used instead of testing names for emptiness, because a coloration here has an
        // empty name and would lose its comma if it came first.
        bool first = true;
        int32_t cursor = 0;
        while (NColoration* coloration = set.NextByLocation(cursor, w.location)) {
            names += (first ? "" : ",") + Value(*coloration, "Name");
            first = false;
        }
        EXPECT_EQ(names, w.names) << w.location;
        // NextByLocation moves the cursor itself. When it returns null the cursor stands at 8, one
        // more than the seven colorations, whichever location was asked for.
        EXPECT_EQ(cursor, 8) << w.location;
    }
    int32_t cursor = 0;
    // The cursor is carried from call to call, so the second search goes on behind index 1 and
    // finds index 4. Setting it back to 0 would find the first match again.
    EXPECT_EQ(set.NextByName(cursor, NString("Local")), set.GetColorationAt(1));
    EXPECT_EQ(set.NextByName(cursor, NString("Local")), set.GetColorationAt(4));
    EXPECT_EQ(set.NextByName(cursor, NString("local")), nullptr);
}

TEST_F(ColorationsTest, CopiesAndOwnership)
{
    Warm("@sRGB");
    Warm("@ProPhotoRGB");
    Warm("@EuroscaleCoated");
    NColorations set(kSpaceRGB);
    ASSERT_EQ(set.LoadFile(NPath(kData + "three-colorations.xml"), -1, nullptr, nullptr, kSpaceRGB), 0);
    // Set before copying, so the copy can be checked for carrying this state as well as the
    // colorations.
    set.SetHideExtraItems(true);
    NColorations copy(set);
    EXPECT_TRUE(copy.IsEqual(set));
    EXPECT_EQ(copy.GetWorkingProfiles().size(), 2u);
    EXPECT_TRUE(copy.GetHideExtraItems());
    // Copied colorations must name the new set as their owner; a pointer back to the source would
    // dangle once the source is gone.
    for (auto it = copy.ColorationsBegin(); it != copy.ColorationsEnd(); ++it)
        EXPECT_EQ((*it)->GetOwner(), &copy);

    NColorations appended(kSpaceRGB);
    // Appending takes over the colorations alone: duplicates are kept, and the source's working
    // profiles are not brought along, in contrast to copy construction.
    appended.AppendCopiesFrom(set);
    appended.AppendCopiesFrom(set);
    EXPECT_EQ(ColorationNames(appended), "First,Second,Third,First,Second,Third");
    EXPECT_TRUE(appended.GetWorkingProfiles().empty());

    NColoration* second = set.GetColorationAt(1);
    // The result tells whether the coloration was found and is not a position: the one at index 1
    // gives 0. The search goes by object, so the equal coloration in the copy gives -1.
    EXPECT_EQ(set.Contains(second), 0);
    EXPECT_EQ(set.Contains(copy.GetColorationAt(1)), -1);
    // An index past the end yields a coloration named "Colorway" instead of failing.
    EXPECT_EQ(Value(set.CopyColorationAt(9), "Name"), "Colorway");
    set.RemoveColoration(second);
    // Index 7 is out of range and changes nothing, so First and Third remain.
    set.RemoveColorationAt(7);
    EXPECT_EQ(ColorationNames(set), "First,Third");
}
