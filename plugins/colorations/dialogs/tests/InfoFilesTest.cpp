// The information files: a ".dat" exported from one template's fields and imported into
// another, damaged files that change no field, and the defaults kept in the user's
// configuration folder.
#include "plugins/colorations/dialogs/ColorationInfoFiles.h"

#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutFieldItem.h"
#include "framework/layout/LayoutFieldValues.h"
#include "libs/color/NIData.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/colorations/cards/CLayoutFillFromNInformation.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Three fields sit directly in the body, so child 0 is Client, child 1 is Article and child 2 is
// Notes. Field and Values go by these indexes, and the record test uses the same names as keys.
constexpr char kTemplate[] = "<TITLE STRING=\"Information\"><BODY <FIELD NAME=\"Client\" TYPE=\"19\">"
                             "<FIELD NAME=\"Article\" TYPE=\"19\"><FIELD NAME=\"Notes\" TYPE=\"19\">>";

class InfoFiles : public ::testing::Test
{
protected:
    // Redirecting XDG_CONFIG_HOME keeps the defaults tests out of the real user's configuration.
    // The process id separates test runs going on at the same time; tests within one process share
    // the name, so they depend on TearDown emptying it.
    void SetUp() override
    {
        folder = fs::temp_directory_path() / ("tvrk-info-files-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        // The value is copied into a string before setenv runs, because the pointer from getenv
        // may no longer be valid once the variable is overwritten.
        if (const char* old = std::getenv("XDG_CONFIG_HOME"))
            savedConfig = old;
        ::setenv("XDG_CONFIG_HOME", (folder / "config").c_str(), 1);
    }
    void TearDown() override
    {
        // An unset variable and an empty one are different states, so a variable that was absent
        // before the test is removed again instead of being set to "".
        if (savedConfig)
            ::setenv("XDG_CONFIG_HOME", savedConfig->c_str(), 1);
        else
            ::unsetenv("XDG_CONFIG_HOME");
        // With an error code, remove_all reports a failure through it instead of throwing out of
        // TearDown.
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    // Fills the leading fields by position and leaves the rest as the template made them:
    // Make({"x"}) sets Client and touches neither Article nor Notes. More than three values would
    // ask for a child that does not exist.
    std::unique_ptr<CLayout> Make(std::vector<std::string> values = {})
    {
        auto layout = std::make_unique<CLayout>(&controller, nullptr);
        // An ASSERT cannot be used in a function that returns a value, so a failed parse is
        // recorded here and the function carries on.
        EXPECT_EQ(layout->ParseTemplate(kTemplate, nullptr), 0);
        for (size_t i = 0; i < values.size(); ++i)
            Field(*layout, int32_t(i)).SetText(values[i].c_str());
        return layout;
    }
    static CLayoutFieldItem& Field(CLayout& layout, int32_t index)
    {
        // The cast is unchecked: it holds because kTemplate puts nothing but fields in the body,
        // and the index must be below the child count.
        return *static_cast<CLayoutFieldItem*>(layout.GetBody()->GetChild(index));
    }
    // Texts come out in child order, so two layouts made from kTemplate can be compared as whole
    // vectors.
    static std::vector<std::string> Values(CLayout& layout)
    {
        std::vector<std::string> values;
        for (int32_t i = 0; i < layout.GetBody()->GetChildCount(); ++i)
            values.push_back(Field(layout, i).GetTextUTF8());
        return values;
    }
    NPath PathOf(const std::string& name) const
    {
        return NPath(NString((folder / name).string(), NString::kEncodingUTF8));
    }
    static std::string Bytes(const fs::path& path)
    {
        // Binary mode keeps the bytes as they are on disk. A file that cannot be opened yields an
        // empty string, not an error.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    static void Put(const fs::path& path, const std::string& bytes)
    {
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement and can be read by the next one.
        std::ofstream(path, std::ios::binary) << bytes;
    }

    CNewDataController controller;
    fs::path folder;
    std::optional<std::string> savedConfig;
};

TEST_F(InfoFiles, AnExportedFileImportsTheSameValues)
{
    // The second value holds a three-byte UTF-8 character and the third a line break, so both have
    // to survive the trip through the file.
    auto source = Make({"Textil Sur", "Flores 12 \xE2\x80\x94 verano", "tres\nlineas"});
    ASSERT_EQ(ExportInformation(*source, PathOf("flores.dat")), 0);
    // Filling the target with other text first makes a field that the import skipped show up in
    // the comparison.
    auto target = Make({"old", "old", "old"});
    ASSERT_EQ(ImportInformation(*target, PathOf("flores.dat")), 0);
    EXPECT_EQ(Values(*target), Values(*source));
    // Exporting over an existing file replaces it whole.
    auto shorter = Make({"x"});
    ASSERT_EQ(ExportInformation(*shorter, PathOf("flores.dat")), 0);
    // The expected bytes are serialised in memory from the same layout. Equality then shows that
    // the file holds the record alone, with no tail left from the longer first export.
    std::vector<uint8_t> expected(LayoutFieldValuesSize(*shorter));
    WriteLayoutFieldValues(*shorter, expected.data(), expected.size());
    EXPECT_EQ(Bytes(folder / "flores.dat"), std::string(expected.begin(), expected.end()));
}

TEST_F(InfoFiles, ABadFileGivesACodeAndChangesNoField)
{
    auto source = Make({"Textil Sur", "Flores", "notas"});
    ASSERT_EQ(ExportInformation(*source, PathOf("good.dat")), 0);
    const std::string good = Bytes(folder / "good.dat");
    // Four bytes are cut from the end, so the start of the record is still intact. An import that
    // wrote fields while reading could have changed some before meeting the damage.
    Put(folder / "truncated.dat", good.substr(0, good.size() - 4));
    std::string corrupted = good;
    corrupted[11] = char(0x7F); // the first name's length now runs past the file
    Put(folder / "corrupted.dat", corrupted);
    Put(folder / "foreign.dat", "<TITLE STRING=\"not a record\">");
    // A folder with a matching name exists on disk but cannot be read as a file; it is expected to
    // give the same code as a missing one.
    fs::create_directories(folder / "a-folder.dat");
    struct Case
    {
        const char* file;
        int16_t code;
    };
    const Case cases[] = {
        {"truncated.dat", kLayoutFieldValuesTruncated},
        {"corrupted.dat", kLayoutFieldValuesTruncated},
        {"foreign.dat", kLayoutFieldValuesFormatError},
        {"missing.dat", kInfoFileNotFound},
        {"a-folder.dat", kInfoFileNotFound},
    };
    for (const Case& c : cases) {
        // A fresh target for each case keeps one import from affecting the check of the next.
        auto target = Make({"kept", "kept", "kept"});
        EXPECT_EQ(ImportInformation(*target, PathOf(c.file)), c.code) << c.file;
        EXPECT_EQ(Values(*target), (std::vector<std::string>{"kept", "kept", "kept"})) << c.file;
    }
    // Kept out of the table because its code is 0: an empty file counts as success and still
    // leaves the fields alone.
    Put(folder / "empty.dat", "");
    auto target = Make({"kept"});
    EXPECT_EQ(ImportInformation(*target, PathOf("empty.dat")), 0) << "an empty file reads nothing";
    EXPECT_EQ(Field(*target, 0).GetTextUTF8(), "kept");
}

TEST_F(InfoFiles, DefaultsLiveInTheUsersConfigurationFolder)
{
    const fs::path expected = folder / "config" / "Tavorin Software" / "TvrkIDataDefault.prf";
    EXPECT_EQ(fs::path(GetInformationDefaultsPath().ToStdString()), expected);
    auto target = Make({"untouched"});
    // This has to come before the first save, while the file does not exist yet.
    EXPECT_EQ(LoadInformationDefaults(*target), kInfoFileNotFound) << "no defaults yet";
    EXPECT_EQ(Field(*target, 0).GetTextUTF8(), "untouched");

    // The empty third value checks that an empty field is carried through the defaults too.
    auto first = Make({"Textil Sur", "Flores", ""});
    ASSERT_EQ(SaveInformationDefaults(*first), 0) << "the folder is made when missing";
    ASSERT_TRUE(fs::exists(expected));
    ASSERT_EQ(LoadInformationDefaults(*target), 0);
    EXPECT_EQ(Values(*target), Values(*first));
}

TEST_F(InfoFiles, AFailedSaveKeepsThePreviousDefaults)
{
    auto first = Make({"Textil Sur"});
    ASSERT_EQ(SaveInformationDefaults(*first), 0);
    const fs::path defaults = GetInformationDefaultsPath().ToStdString();
    const std::string before = Bytes(defaults);
    // A path that is a folder is not replaced, and what stood before stays.
    auto second = Make({"other"});
    // A folder standing at the target path makes the export fail without depending on file
    // permissions.
    fs::create_directories(folder / "taken.dat");
    EXPECT_EQ(ExportInformation(*second, PathOf("taken.dat")), kInfoFileWriteError);
    EXPECT_TRUE(fs::is_directory(folder / "taken.dat"));
    EXPECT_EQ(Bytes(defaults), before);
}

TEST_F(InfoFiles, ARecordTakenThroughADatFileArrivesWhole)
{
    // A coloration's information record filled into the template, exported, imported into
    // a fresh copy of the template and stored into another record: the same entries.
    NIData source;
    source.SetInfo(NString("Client"), NString("Textil Sur"), 0);
    source.SetInfo(NString("Article"),
                   NString(std::string("Flores 12 \xE2\x80\x94 verano"), NString::kEncodingUTF8), 0);
    source.SetInfo(NString("Notes"), NString("tres\nlineas"), 0);
    auto exported = Make();
    CLayoutFillFromNInformation filler;
    filler.SetSource(&source);
    // With 0 as the last argument the record's entries go into the fields; the later call with 1
    // stores the fields into the record.
    ASSERT_TRUE(filler.FillContainer(0, exported->GetBody(), 0));
    ASSERT_EQ(ExportInformation(*exported, PathOf("record.dat")), 0);

    auto imported = Make();
    ASSERT_EQ(ImportInformation(*imported, PathOf("record.dat")), 0);
    NIData target;
    filler.SetSource(&target);
    ASSERT_TRUE(filler.FillContainer(0, imported->GetBody(), 1));
    for (const char* key : {"Client", "Article", "Notes"}) {
        NString want, got;
        // Both lookups must succeed before the texts are compared, otherwise two missing entries
        // would pass as two equal empty strings.
        ASSERT_TRUE(source.GetInfo(NString(key), want, nullptr)) << key;
        ASSERT_TRUE(target.GetInfo(NString(key), got, nullptr)) << key;
        EXPECT_EQ(got.GetUtf8(), want.GetUtf8()) << key;
    }
}

} // namespace
