// A colour library's colour meaning on real library files: converting every colour field
// to another space, profile or ink set, colour and gradient fields and bit depths, the
// assignment of a profile, and the install of a chosen profile into the user's folder.
#include "plugins/colorations/library/LibraryColorManagement.h"

#include "framework/cms/CStPrefColorSettings.h"
#include "framework/cms/CStProfileList.h"
#include "libs/color/NInkScheme.h"
#include "libs/color/NInkSchemeFolder.h"
#include "platform/cmm/tests/TestFolders.h"
#include "plugins/colorations/library/CVDBColorManagementInfo.h"
#include "plugins/colorations/library/VDBFieldTypes.h"
#include "plugins/colorations/library/VDBFields.h"
#include "plugins/colorations/tests/LibraryTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Gives the expected profile names as UTF-8, so tests compare against whatever working profile
// SetUp chose instead of a fixed string. The types used here are 0 for RGB, 2 for CMYK and 3 for
// Lab.
std::string Working(int16_t type)
{
    NString name;
    GetWorkingProfileName(type, name);
    return name.GetStdString(NString::kEncodingUTF8);
}

// Fails the conversion of one field position and counts every call.
class FailingKit : public LibraryFieldKit
{
public:
    // The field of that name (before its kind suffix) fails wherever it stands.
    explicit FailingKit(std::string failing) : m_failing(std::move(failing)) {}
    // The call is counted before the failure check, so a refused field counts as a visit too. The
    // -7 stands for any kit error and should come out of the library call unchanged.
    int16_t ConvertField(const VDBTableRef& table, uint16_t index, int32_t type, const char* source,
                         const char* target, int16_t intent, int8_t blackPoint) override
    {
        ++calls;
        return Failing(table, index)
                   ? -7
                   : LibraryFieldKit::ConvertField(table, index, type, source, target, intent, blackPoint);
    }
    int16_t ToggleField(const VDBTableRef& table, uint16_t index) override
    {
        ++calls;
        return Failing(table, index) ? -7 : LibraryFieldKit::ToggleField(table, index);
    }
    int16_t ChangeDepth(const VDBTableRef& table, uint16_t index, int32_t depth) override
    {
        ++calls;
        return Failing(table, index) ? -7 : LibraryFieldKit::ChangeDepth(table, index, depth);
    }
    int calls = 0;

private:
    // Cuts the stored name at the first '|' and compares the whole remainder, so "Color" does not
    // match "Color2". A name without '|' is compared in full, because substr accepts npos as its
    // length. An empty m_failing matches nothing, which turns the kit into a plain call counter.
    bool Failing(const VDBTableRef& table, uint16_t index) const
    {
        const std::string name = VDBGetFieldAt(table, index)->get_Name().toUtf8();
        return !m_failing.empty() && name.substr(0, name.find('|')) == m_failing;
    }

    std::string m_failing;
};

class LibraryColorManagement : public colorlibtest::LibraryTest
{
protected:
    // The base fixture runs first because the descriptor record is written into m_db. Each working
    // profile is taken from the head of its list, so the names set here can be resolved by the
    // code under test.
    void SetUp() override
    {
        LibraryTest::SetUp();
        VDBInitDescriptorRecord(m_db);
        // Working profiles of the colour settings that the profile lists know.
        SetRGBProfileName(CStProfileList::GetList(kProfileListRGB).at(0).m_name.c_str());
        SetCMYKProfileName(CStProfileList::GetList(kProfileListCMYK).at(0).m_name.c_str());
        SetLabProfileName(CStProfileList::GetList(kProfileListLab).at(0).m_name.c_str());
        // The global folder points at a fixture member, so TearDown has to reset it before the
        // fixture is destroyed.
        NInkSchemeFolder::SetGlobal(&schemes);
    }
    void TearDown() override
    {
        NInkSchemeFolder::SetGlobal(nullptr);
        // The colour record is looked up through m_db, so it is deleted while the base fixture
        // still holds the library. Tests that never made a record delete a null pointer here,
        // which does nothing.
        delete VDBGetForeignPluginObject(m_db);
        LibraryTest::TearDown();
    }

    // Fields by type code ("Color", "Gradient", then numbered), the system fields and one
    // record of white values.
    void MakeFields(const std::vector<int32_t>& types)
    {
        // The number counts positions across both kinds, and the first field has none. Types {107,
        // 100, 121} become "Gradient", "Color2" and "Gradient3"; tests name the field that should
        // fail by this rule.
        int n = 0;
        for (int32_t type : types) {
            const bool gradient = GradientTypeSpaceIndex(type) >= 0;
            std::string name = gradient ? "Gradient" : "Color";
            if (n++ > 0)
                name += std::to_string(n);
            // ASSERT_NE returns from the enclosing function, which is why this helper returns void
            // and fills members instead of handing back a result.
            ASSERT_NE(VDBCreateField(m_table, name.c_str(), type, fbl::fNullable, 0), 0) << type;
        }
        ASSERT_TRUE(VDBEnsureSystemFields(m_table));
        m_table->SetBlank(2);
        const uint8_t colour[4] = {200, 30, 40, 0};
        // Only a leading 8-bit colour field gets a known value: its name is then exactly "Color",
        // and four bytes are enough for it. Other layouts keep the blank values. The write comes
        // before AddRecord so that the new record carries it.
        if (ColorTypeSpaceIndex(types.at(0)) >= 0 && ColorFieldTypeBitDepth(types[0]) == 8)
            VDBWriteField(m_table, VDBFindFieldByName(m_table, "Color", false), 1, colour, 0);
        m_record = m_table->AddRecord();
    }
    std::vector<int32_t> Types()
    {
        // Collects the type codes in table order. Field positions count from 1, so the last index
        // equals get_FieldCount. System fields drop out because they have no colour space; type
        // 92, the ink levels field, has none either and is let in by its number.
        std::vector<int32_t> types;
        for (uint16_t i = VDBFirstUserFieldIndex(m_table); i <= m_table->get_FieldCount(); ++i)
            if (VDBFieldSpaceIndex(VDBGetFieldType(m_table, i)) >= 0 || VDBGetFieldType(m_table, i) == 92)
                types.push_back(VDBGetFieldType(m_table, i));
        return types;
    }
    std::vector<uint8_t> FirstColour()
    {
        // Uses EXPECT because ASSERT macros cannot be used in a function that returns a value. The
        // record has to be made current before its field is read.
        EXPECT_TRUE(m_table->put_RecID(m_record));
        // The read goes into a buffer larger than an 8-bit colour needs, and only the four bytes
        // MakeFields wrote are kept for comparison.
        std::vector<uint8_t> bytes(64);
        VDBReadField(m_table, VDBFindFieldByName(m_table, "Color", false), bytes.data(), 0);
        bytes.resize(4);
        return bytes;
    }
    CVDBColorManagementInfo* Record() { return VDBGetForeignPluginObject(m_db); }
    std::string StoredProfileName()
    {
        // The zeroed buffer makes a library without a stored name read as an empty string, which
        // the failure test relies on.
        char name[256] = {};
        int32_t length = 0;
        VDBGetProfileName(m_db, name, &length);
        const std::string text = name;
        // A leading UTF-8 byte order mark is dropped so that names compare as plain text.
        // Searching backwards from position 0 can match only at the very start.
        return text.rfind("\xEF\xBB\xBF", 0) == 0 ? text.substr(3) : text;
    }
    // Reads the name held by the colour record, whereas StoredProfileName reads the one kept in
    // the library. The record must exist, since the pointer is not checked.
    std::string RecordProfileName()
    {
        NString name;
        Record()->GetProfileInfo()->GetName(name);
        return name.GetStdString(NString::kEncodingUTF8);
    }
    // Builds a scheme with a single black ink on the working CMYK profile. Both arguments go into
    // the XML unescaped, so they must not contain quotes, ampersands or angle brackets.
    void AddScheme(const std::string& name, const char* space)
    {
        const std::string text =
            "<PrintScheme Name=\"" + name + "\" ProfileName=\"" + Working(2) +
            "\"><Chromux InputColorspace=\"" + space +
            "\"/><InkSet NumChannels=\"1\"><Ink Id=\"1\" LongName=\"Black\" ShortName=\"K\" "
            "RGB=\"0,0,0\" ChromuxPosition=\"0\"/></InkSet></PrintScheme>";
        schemes.Add(new NInkScheme(text.c_str(), static_cast<int>(text.size()), nullptr, 0));
    }

    // As a member this is constructed before SetUp runs, and SetUp already reads the profile
    // lists.
    CStProfileList lists{false};
    NInkSchemeFolder schemes;
    fbl::REC_ID m_record = 0;
};

TEST_F(LibraryColorManagement, ConvertingKeepsKindAndDepthAndUpdatesTheRecord)
{
    struct Case
    {
        const char* what;
        std::vector<int32_t> fields;
        int16_t target;
        // In the cases that convert, the code moves by the target's number within its kind and
        // depth: 121 + 2 = 123 for CMYK, 100 + 3 = 103 and 107 + 3 = 110 for Lab. For targets 1,
        // 4, 5 and 6 the call still succeeds but the fields keep their codes.
        std::vector<int32_t> after;
    } cases[] = {
        {"RGB 16-bit gradient to CMYK", {121}, 2, {123}},
        {"RGB colours and gradients to Lab", {100, 107}, 3, {103, 110}},
        {"to HSB nothing converts", {100}, 1, {100}},
        {"to Gray nothing converts", {100}, 4, {100}},
        {"to HSL nothing converts", {107}, 5, {107}},
        {"to XYZ nothing converts", {100}, 6, {100}},
    };
    for (const Case& c : cases) {
        // Each case needs a new library. The framework has already called SetUp once, so the loop
        // tears down first, and the last SetUp is matched by the framework's own TearDown.
        TearDown();
        SetUp();
        MakeFields(c.fields);
        EXPECT_EQ(ConvertLibraryColors(m_db, m_table, c.target, "", "", -1, -1), 0) << c.what;
        EXPECT_EQ(Types(), c.after) << c.what;
        // This has to be an ASSERT, because the next line dereferences the record.
        ASSERT_NE(Record(), nullptr) << c.what << ": the record is made all the same";
        EXPECT_EQ(Record()->GetMode(), 1) << c.what << ": the working profile";
        EXPECT_EQ(VDBGetIsWorkingProfile(m_db), 1) << c.what;
        if (c.target == 2 || c.target == 3) {
            EXPECT_EQ(StoredProfileName(), Working(c.target)) << c.what;
        }
    }
}

TEST_F(LibraryColorManagement, ConvertingToTheSameSpaceAndProfileChangesNoField)
{
    MakeFields({100});
    const std::vector<uint8_t> before = FirstColour();
    // With an empty name no field fails, so the kit only shows whether any field was handed to it.
    FailingKit kit("");
    EXPECT_EQ(ConvertLibraryColors(m_db, m_table, 0, "Studio RGB", "Studio RGB", 0, 0, kit), 0);
    EXPECT_EQ(kit.calls, 0);
    EXPECT_EQ(FirstColour(), before);
    EXPECT_EQ(Record()->GetMode(), 0) << "a named profile is not the working profile";
    EXPECT_EQ(VDBGetIsWorkingProfile(m_db), 0);
    EXPECT_EQ(StoredProfileName(), "Studio RGB");
}

TEST_F(LibraryColorManagement, AFailedFieldLeavesTheRecordAsItWas)
{
    MakeFields({100, 107});
    // The fields are "Color" and "Gradient2". The colour goes from 100 to 102 and stays converted;
    // the gradient keeps 107. There is no rollback of fields already done, only the record and the
    // profile name are held back.
    FailingKit kit("Gradient2");
    EXPECT_EQ(ConvertLibraryColors(m_db, m_table, 2, "", "", -1, -1, kit), -7);
    EXPECT_EQ(kit.calls, 2) << "the other fields are still converted";
    EXPECT_EQ(Types(), (std::vector<int32_t>{102, 107}));
    EXPECT_EQ(Record(), nullptr) << "no record written after a failure";
    EXPECT_EQ(StoredProfileName(), "");
}

TEST_F(LibraryColorManagement, InkSetTargetsNeedTheirInkSet)
{
    MakeFields({102});
    // 0x4002 is target 2 with the bit 0x4000 set, and the target name is then the name of an ink
    // set. While the folder has no scheme of that name the call gives -1 and changes neither
    // fields nor record.
    EXPECT_EQ(ConvertLibraryColors(m_db, m_table, 0x4002, "", "Studio CMYK", -1, -1), -1);
    EXPECT_EQ(Types(), std::vector<int32_t>{102});
    EXPECT_EQ(Record(), nullptr);

    AddScheme("Studio CMYK", "CMYK");
    EXPECT_EQ(ConvertLibraryColors(m_db, m_table, 0x4002, "", "Studio CMYK", -1, -1), 0);
    ASSERT_NE(Record(), nullptr);
    EXPECT_STREQ(Record()->GetRipSettingsName(), "Studio CMYK");
    EXPECT_EQ(Record()->GetRipSettingsEnable(), 1);
    EXPECT_EQ(Types(), (std::vector<int32_t>{102, 92})) << "an ink levels field is added";
    EXPECT_EQ(LibraryCurrentProfileName(m_db, 0x4002), "Studio CMYK");

    EXPECT_EQ(ConvertLibraryColors(m_db, m_table, 2, "", "", -1, -1), 0);
    EXPECT_EQ(Record()->GetRipSettingsEnable(), 0) << "a plain target clears the ink set";
    EXPECT_EQ(Types(), (std::vector<int32_t>{102, 92})) << "the ink levels stay";
}

TEST_F(LibraryColorManagement, TogglingMovesPastAFieldTheKitFails)
{
    struct Case
    {
        bool toGradients;
        std::vector<int32_t> fields;
        const char* failing; // field name, or null
        int16_t result;
        // Toggling shifts a code by 7: 100 becomes 107, 102 becomes 109, and 121 goes back to 114.
        // Fields already of the wanted kind are not handed to the kit, so in the third case
        // "Color2" cannot fail and the result is 0.
        std::vector<int32_t> after;
    } cases[] = {
        {true, {100, 102, 109}, nullptr, 0, {109, 107, 109}},
        {true, {100, 102}, "Color", -7, {100, 109}},
        {false, {107, 100, 121}, "Color2", 0, {100, 100, 114}},
        {false, {107, 121}, "Gradient", -7, {107, 114}},
    };
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        MakeFields(c.fields);
        FailingKit kit(c.failing ? c.failing : "");
        EXPECT_EQ(ToggleLibraryFields(m_table, c.toGradients, kit), c.result);
        std::vector<int32_t> after = Types();
        // Both lists are sorted because the test checks which types remain, not the order of the
        // fields in the table.
        std::sort(after.begin(), after.end());
        std::vector<int32_t> expected = c.after;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(after, expected) << c.fields.size() << " fields, failing "
                                   << (c.failing ? c.failing : "none");
    }
}

TEST_F(LibraryColorManagement, TheCurrentBitDepthDoesNothing)
{
    MakeFields({100, 107});
    FailingKit kit("");
    // Starts as true so that the first call has to write false itself; the second call then has to
    // set it again.
    bool changed = true;
    EXPECT_EQ(ChangeLibraryBitDepth(m_table, 8, &changed, kit), 0);
    EXPECT_FALSE(changed);
    EXPECT_EQ(kit.calls, 0);
    EXPECT_EQ(ChangeLibraryBitDepth(m_table, 32, &changed, kit), 0);
    EXPECT_TRUE(changed);
    std::vector<int32_t> after = Types();
    std::sort(after.begin(), after.end());
    // The codes for 32 bits lie 28 above those for 8 bits: 100 becomes 128 and 107 becomes 135,
    // with space and kind kept.
    EXPECT_EQ(after, (std::vector<int32_t>{128, 135}));
}

TEST_F(LibraryColorManagement, AssigningConvertsNoColour)
{
    MakeFields({100});
    const std::vector<uint8_t> before = FirstColour();
    const std::string rgb = "Studio Named RGB";
    // Assigning changes what the stored numbers mean, not the numbers. The new name must therefore
    // show up in the library, in the record and in the current name, while colour bytes and field
    // types stay equal.
    EXPECT_EQ(AssignLibraryProfile(m_db, 0, rgb), 0);
    EXPECT_EQ(FirstColour(), before);
    EXPECT_EQ(Types(), std::vector<int32_t>{100});
    EXPECT_EQ(StoredProfileName(), rgb);
    EXPECT_EQ(Record()->GetMode(), 0);
    EXPECT_EQ(LibraryCurrentProfileName(m_db, 0), rgb);
    EXPECT_EQ(RecordProfileName(), rgb);

    EXPECT_EQ(AssignLibraryProfile(m_db, 0, ""), 0);
    EXPECT_EQ(Record()->GetMode(), 1) << "nothing chosen: the working profile";
    EXPECT_EQ(VDBGetIsWorkingProfile(m_db), 1);
    // The record holds the resolved name of the working profile even though the current name below
    // is reported as empty. Code that needs the actual profile has to ask the record.
    EXPECT_EQ(RecordProfileName(), Working(0));
    EXPECT_EQ(LibraryCurrentProfileName(m_db, 0), "") << "the dialogs open on the working-profile entry";
    EXPECT_EQ(FirstColour(), before);
}

class InstallProfile : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Cleared before as well as after each test, so files left by an interrupted run cannot
        // appear in Files().
        fs::remove_all(cmmtest::IccFolder());
        fs::create_directories(cmmtest::IccFolder());
    }
    void TearDown() override { fs::remove_all(cmmtest::IccFolder()); }

    // A profile with its own bytes in the RGB list under the description.
    std::vector<unsigned char> Register(const char* description)
    {
        const std::vector<unsigned char> bytes = cmmtest::ProfileBytes("srgb", description);
        TProfileEntry entry;
        EXPECT_TRUE(
            GetProfileInfoFromBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()), entry, nullptr));
        // Kept from the latest registration, because the name a displaced file gets contains this
        // number.
        checksum = entry.m_checksum;
        AddProfileToList(entry, false);
        return bytes;
    }
    static std::vector<unsigned char> Read(const fs::path& path)
    {
        // A file that cannot be opened yields an empty vector, so a missing profile shows up as a
        // failed byte comparison.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::vector<std::string> Files()
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(cmmtest::IccFolder()))
            names.push_back(entry.path().filename().string());
        // Directory iteration has no defined order, so the names are sorted before tests compare
        // them.
        std::sort(names.begin(), names.end());
        return names;
    }

    CStProfileList lists{false};
    uint32_t checksum = 0;
};

TEST_F(InstallProfile, WritesTheProfileUnderItsOwnName)
{
    const auto bytes = Register("Studio Proof");
    EXPECT_EQ(InstallLibraryProfile("Studio Proof"), 0);
    EXPECT_EQ(Files(), std::vector<std::string>{"Studio Proof.icc"});
    EXPECT_EQ(Read(fs::path(cmmtest::IccFolder()) / "Studio Proof.icc"), bytes);
    // The second install finds a file with the same bytes under the name and succeeds without
    // writing another one.
    EXPECT_EQ(InstallLibraryProfile("Studio Proof"), 0) << "installed already";
    EXPECT_EQ(Files(), std::vector<std::string>{"Studio Proof.icc"});
    EXPECT_EQ(InstallLibraryProfile("Nobody Knows This Profile"), 0) << "nothing to install";
}

TEST_F(InstallProfile, AnotherFileOfTheNameMovesAsideAndNothingIsEverOverwritten)
{
    const auto bytes = Register("Studio Print");
    const fs::path folder = cmmtest::IccFolder();
    const std::vector<unsigned char> other = {'o', 't', 'h', 'e', 'r'};
    cmmtest::WriteFile((folder / "Studio Print.icc").string(), other);
    // The number is the checksum of the profile being installed, not of the file that moves. With
    // a checksum of 42 the old file would become "Studio Print (42).icc".
    const std::string aside = "Studio Print (" + std::to_string(checksum) + ").icc";
    EXPECT_EQ(InstallLibraryProfile("Studio Print"), 0);
    // The moved file sorts first, because a space comes before a dot.
    EXPECT_EQ(Files(), (std::vector<std::string>{aside, "Studio Print.icc"}));
    EXPECT_EQ(Read(folder / aside), other);
    EXPECT_EQ(Read(folder / "Studio Print.icc"), bytes);

    // Both names taken: the install fails and leaves both files as they were.
    const std::vector<unsigned char> third = {'t', 'h', 'i', 'r', 'd'};
    // The profile's checksum has not changed, so the name for moving aside is the same as before
    // and is still occupied. With no free name left the install gives -48.
    cmmtest::WriteFile((folder / "Studio Print.icc").string(), third);
    EXPECT_EQ(InstallLibraryProfile("Studio Print"), -48);
    EXPECT_EQ(Read(folder / aside), other);
    EXPECT_EQ(Read(folder / "Studio Print.icc"), third);
}

TEST_F(InstallProfile, ANameFromOutsideNeverLeavesTheFolder)
{
    const fs::path parent = fs::path(cmmtest::IccFolder()).parent_path();
    // The first two names climb to the parent folder when joined to the folder path, ".." is the
    // parent itself, and an absolute name would replace the folder altogether, as std::filesystem
    // does when joining paths.
    for (const char* name : {"../escape", "a/../../escape2", "..", "/tmp/absolute"}) {
        Register(name);
        const int status = InstallLibraryProfile(name);
        EXPECT_FALSE(fs::exists(parent / "escape.icc")) << name;
        EXPECT_FALSE(fs::exists(parent / "escape2.icc")) << name;
        EXPECT_FALSE(fs::exists("/tmp/absolute.icc")) << name;
        for (const std::string& file : Files())
            EXPECT_EQ(file.find('/'), std::string::npos) << name;
        // Either outcome is accepted, an error or an install under some name inside the folder;
        // only where files end up is fixed.
        EXPECT_LE(status, 0) << name;
    }
}

} // namespace
