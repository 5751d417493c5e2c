// The reading of a colorations file the list loads: its kind by the extension, the
// missing-file answers it asks once per path, and the copies it appends to the document's
// set under free names, unlocked and at the caller's location.
#include "plugins/colorations/dialogs/ColorationsFileLoad.h"

#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "libs/utilities/NPath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Returns the coloration from the last row of the set, where the new one was just appended, so
// callers can go on changing the member of the set itself.
NColoration* Add(NColorations& set, const char* name)
{
    auto* coloration = new NColoration(0, nullptr);
    coloration->SetString("Name", NString(name, NString::kEncodingUTF8));
    set.AddColoration(coloration, false);
    return set.GetColorationAt(int32_t(set.GetColorationCount()) - 1);
}

// A missing key gives "(none)", which keeps it apart from a key holding an empty text. The
// password check on the copies relies on this.
std::string ValueOf(const NColoration& coloration, const char* key)
{
    NString value;
    return coloration.GetString(key, value) ? value.GetUtf8() : "(none)";
}

std::vector<std::string> Names(const NColorations& set)
{
    std::vector<std::string> names;
    for (auto it = set.ColorationsBegin(); it != set.ColorationsEnd(); ++it)
        names.push_back(ValueOf(**it, "Name"));
    return names;
}

// A folder of its own for each test that writes files, removed with everything in it when the
// object goes out of scope, also when an assertion ends the test early.
class TempFolder
{
public:
    TempFolder()
    {
        // mkdtemp replaces the six X in place, so the path must end with them and be held in a
        // writable string. A failure is reported, but the constructor still completes.
        m_path = fs::temp_directory_path().string() + "/tvrk-load-test-XXXXXX";
        if (!mkdtemp(m_path.data()))
            ADD_FAILURE() << "no temporary folder";
    }
    ~TempFolder()
    {
        // The error code overload keeps remove_all from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(m_path, ec);
    }
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const std::string path = m_path + "/" + name;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the path is handed to a reader. Binary mode keeps the bytes as given.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Only the last extension of the last path part counts: "/a.xcm/inside" and "design.xcm.bak" are
// both of no kind, although ".xcm" appears in them.
TEST(ColorationsFileLoad, TheKindComesFromTheExtensionInAnyLetterCase)
{
    struct Case
    {
        const char* path;
        ColorationsFileKind kind;
    };
    const Case cases[] = {
        {"/a/design.xcm", ColorationsFileKind::kXcm},  {"/a/DESIGN.XCM", ColorationsFileKind::kXcm},
        {"/a/old.Xcl", ColorationsFileKind::kXcl},     {"/a/plain.ccl", ColorationsFileKind::kCcl},
        {"/a/notes.txt", ColorationsFileKind::kNone},  {"/a/noextension", ColorationsFileKind::kNone},
        {"/a.xcm/inside", ColorationsFileKind::kNone}, {"/a/design.xcm.bak", ColorationsFileKind::kNone},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColorationsFileKindOf(c.path), c.kind) << c.path;
}

// Numbers are tried upwards from 1. "Otoño" gets "-1" even though "Otoño-2" exists, since the
// first gap is used and not the number after the highest. A taken name that already ends in a
// number gets another one appended: "Otoño-2-1".
TEST(ColorationsFileLoad, AFreeNameIsTheNameOrTheFirstFreeNumberAfterIt)
{
    NColorations set(0);
    for (const char* name : {"Verano", "verano-1", "Otoño", "Otoño-2"})
        Add(set, name);
    struct Case
    {
        const char* name;
        const char* free;
    };
    const Case cases[] = {
        {"Nuevo", "Nuevo"},
        {"VERANO", "VERANO-2"}, // letter case aside, "-1" taken
        {"Otoño", "Otoño-1"},
        {"Otoño-2", "Otoño-2-1"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FreeColorationName(set, NString(c.name, NString::kEncodingUTF8)).GetUtf8(), c.free)
            << c.name;
}

TEST(ColorationsFileLoad, AMissingFileIsAskedOncePerPathAndAnsweredWithTheChosenFile)
{
    // The answers are shared by the whole module, so whatever an earlier test left there must be
    // cleared before questions are counted.
    MissingFileAnswers::Module().Clear();
    std::vector<std::string> asked;
    std::string answer = "/chosen/profile.icc";
    // Returning false means the user cancelled; on true, chosen must hold the path. The lambda
    // captures answer by reference, so the loop can turn later questions into cancellations by
    // emptying it.
    MissingFileAnswers::Ask ask = [&](const std::string& missing, std::string& chosen) {
        asked.push_back(missing);
        if (answer.empty())
            return false;
        chosen = answer;
        return true;
    };
    struct Step
    {
        const char* missing;
        int found;
        const char* out;
        size_t asked;
    };
    const Step steps[] = {
        {"/gone/a.icc", 1, "/chosen/profile.icc", 1},
        // The same path again: the chosen file, never the loader's text, and no question.
        {"/gone/a.icc", 1, "/chosen/profile.icc", 1},
        {"/gone/b.icc", 0, nullptr, 2}, // cancelled (answer emptied below)
        {"/gone/b.icc", 0, nullptr, 2}, // not asked again
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.missing);
        if (std::string(s.missing) == "/gone/b.icc")
            answer.clear();
        // Starts as a non-null nonsense pointer, so the null check below shows that a call without
        // an answer sets the output itself.
        char* out = reinterpret_cast<char*>(1);
        EXPECT_EQ(LocateMissingFile(s.missing, "the loader's text", &out, &ask), s.found);
        if (s.out) {
            ASSERT_NE(out, nullptr);
            EXPECT_STREQ(out, s.out);
        } else {
            EXPECT_EQ(out, nullptr);
        }
        // The returned text belongs to the caller and is released with free, which does nothing
        // for the null of a cancelled question.
        std::free(out);
        // The total stays at 1 after the second step and at 2 after the fourth: a cancelled
        // question is remembered just like an answered one.
        EXPECT_EQ(asked.size(), s.asked);
    }
    // Without anybody to ask, an unknown path has no answer.
    char* out = nullptr;
    EXPECT_EQ(LocateMissingFile("/gone/c.icc", "", &out, nullptr), 0);
    EXPECT_EQ(out, nullptr);

    // Loading an xcm or xcl file forgets the answers; a ccl file keeps them.
    TempFolder folder;
    const std::string xcm = folder.Write("set.XCM", "<Rodovarerov><Coloration Name=\"A\"/></Rodovarerov>");
    // The steps above must have left answers behind, or the two counts below would show nothing.
    ASSERT_GT(MissingFileAnswers::Module().Count(), 0u);
    const size_t before = MissingFileAnswers::Module().Count();
    NColorations ccl(0);
    // The ccl file is read first because the xcm load empties the answers. Its content is no real
    // list, and its result is ignored: only the unchanged count matters.
    ReadColorationsFileForLoad(folder.Write("old.ccl", "not chunks"), ccl, ask);
    EXPECT_EQ(MissingFileAnswers::Module().Count(), before);
    NColorations loaded(0);
    EXPECT_EQ(ReadColorationsFileForLoad(xcm, loaded, ask), 0);
    EXPECT_EQ(MissingFileAnswers::Module().Count(), 0u);
    EXPECT_EQ(Names(loaded), std::vector<std::string>{"A"});
}

TEST(ColorationsFileLoad, BrokenFilesAndOtherKindsReadNothing)
{
    TempFolder folder;
    const MissingFileAnswers::Ask nobody;
    struct Case
    {
        const char* what;
        std::string path;
    };
    // The list file's text is given its length of 6 explicitly, since a plain literal would end at
    // the first zero byte and lose both zeros.
    const Case cases[] = {
        {"a cut XML file", folder.Write("cut.xcm", "<Rodovarerov><Coloration Name=\"A\"")},
        {"an old list file cut in its first chunk", folder.Write("cut.xcl", std::string("Colo\0\0", 6))},
        {"a missing file", folder.Path() + "/missing.ccl"},
        {"another kind", folder.Write("notes.txt", "<Rodovarerov/>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        NColorations loaded(0);
        // Any nonzero result means failure; which code each case gives is left open.
        EXPECT_NE(ReadColorationsFileForLoad(c.path, loaded, nobody), 0);
    }
}

TEST(ColorationsFileLoad, CopiesJoinUnlockedUnderFreeNamesAtTheGivenLocation)
{
    NColorations document(0);
    Add(document, "verano");
    NColorations loaded(0);
    // This one carries everything a copy must shed: a lock, a password, another location and a
    // stored path. The pointer is kept to check at the end that the original was left alone.
    NColoration* locked = Add(loaded, "Verano");
    locked->SetCString("LockEdit", "Y");
    locked->SetString("Password", NString("clave"));
    locked->SetCString("Location", "Remote");
    locked->SetPath(NPath("/stored/verano.xcm"));
    Add(loaded, "VERANO")->SetCString("CopySource", "y");
    Add(loaded, "Invierno");
    std::vector<std::pair<std::string, bool>> mapped;
    const int32_t appended =
        AppendLoadedColorations(document, loaded, "Local", true, [&](NColoration& copy, bool composite) {
            mapped.emplace_back(ValueOf(copy, "Name"), composite);
        });
    EXPECT_EQ(appended, 3);
    // Each name is free against the document's set as it grows.
    EXPECT_EQ(Names(document), (std::vector<std::string>{"verano", "Verano-1", "VERANO-2", "Invierno"}));
    EXPECT_EQ(mapped, (std::vector<std::pair<std::string, bool>>{
                          {"Verano-1", true}, {"VERANO-2", false}, {"Invierno", true}}))
        << "a coloration that copies its source takes no composite channels";
    // Row 0 is the document's own coloration, so only the three appended rows are checked. The
    // values are expected on all of them, including those that had no lock or password: the
    // password is present and empty, not "(none)".
    for (int32_t row = 1; row < 4; ++row) {
        const NColoration& copy = *document.GetColorationAt(row);
        EXPECT_EQ(ValueOf(copy, "LockEdit"), "N");
        EXPECT_EQ(ValueOf(copy, "Password"), "");
        EXPECT_EQ(ValueOf(copy, "Location"), "Local");
        EXPECT_TRUE(copy.GetPath().GetStdString().empty());
    }
    // The loaded set keeps what it read.
    EXPECT_EQ(ValueOf(*locked, "Password"), "clave");
}

} // namespace
