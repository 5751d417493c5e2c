/*
 * Runs the preference store through CStPrefFileXML, whose object keeps a file open for its scope,
 * and through free PrefGet and PrefSet functions that take no file and act on the one that is
 * open. The fixture first points XDG_CONFIG_HOME at a new folder, so a file given by name and
 * folder name lands there. Values reach the disk when the object goes out of scope, so a test that
 * looks at the file closes an inner block first. Status 0 means opened, -43 not found or not
 * named, -999 not parsed.
 */
#include "framework/cms/CStPrefFileXML.h"

#include "platform/cmm/tests/TestFolders.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;

// Each test gets an application-data folder of its own.
class PrefFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Static because gtest builds a new fixture object for each test: a plain member would
        // start at 0 again, and the tests would share one folder and see each other's files.
        static int n = 0;
        m_appData = cmmtest::TempRoot() + "/config-" + std::to_string(++n);
        // The 1 overwrites a value already set, by the user's session or by the test before. This
        // has to come before a file is opened by name, since its path is made from this variable.
        setenv("XDG_CONFIG_HOME", m_appData.c_str(), 1);
    }
    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string m_appData;
};

TEST_F(PrefFileTest, AFreshUserGetsTheFolderAndFileOnClose)
{
    const std::string file = m_appData + "/Tavorin Software/Cv_Kalidor.xprf";
    {
        CStPrefFileXML prefs(NString("Cv_Kalidor.xprf"), NString("Tavorin Software"));
        EXPECT_EQ(PrefGetFileStatus(), -43);
        // 99 is a marker: a failed read has to leave the caller's variable alone, so a default put
        // there beforehand survives.
        int32_t value = 99;
        EXPECT_FALSE(PrefGetLong("General.Languaje", &value));
        EXPECT_EQ(value, 99);
        EXPECT_TRUE(PrefSetLong("General.Languaje", 3));
        EXPECT_FALSE(fs::exists(file)) << "values live in memory until the file closes";
    }
    ASSERT_TRUE(fs::exists(file));
    const std::string text = Read(file);
    // rfind with start 0 can only match at the beginning, so this tests a prefix without searching
    // the whole text.
    EXPECT_EQ(text.rfind("<?xml", 0), 0u) << text;
    EXPECT_NE(text.find("<Content>"), std::string::npos) << text;
    EXPECT_NE(text.find("<General>"), std::string::npos) << text;
    EXPECT_NE(text.find("<Languaje>3</Languaje>"), std::string::npos) << text;
    EXPECT_FALSE(PrefGetLong("General.Languaje", nullptr)) << "nothing is open any more";
    EXPECT_EQ(PrefGetContainer(), nullptr);
    // The -43 belonged to the file while it was open; once it is closed the status is back at 0.
    EXPECT_EQ(PrefGetFileStatus(), 0);

    // Braces, because with round brackets this line would declare a function named again.
    CStPrefFileXML again{NPath(file)};
    EXPECT_EQ(PrefGetFileStatus(), 0);
    int32_t value = 0;
    EXPECT_TRUE(PrefGetLong("General.Languaje", &value));
    EXPECT_EQ(value, 3);
}

TEST_F(PrefFileTest, TheFamilyFileLiesDirectlyInTheFolder)
{
    {
        // An empty folder name adds no level, so the file lies in the configuration folder itself.
        CStPrefFileXML prefs(NString("com.Tavorin.Corvana.xml"), NString(""));
        PrefSetLong("General.Languaje", 2);
    }
    EXPECT_TRUE(fs::exists(m_appData + "/com.Tavorin.Corvana.xml"));
    NPath path;
    EXPECT_EQ(CStPrefFileXML::MakePrefFilePath(NString(""), NString("Tavorin Software"), path), -43);
    EXPECT_TRUE(path.IsEmpty());
}

TEST_F(PrefFileTest, KeysMatchWithoutRegardToCase)
{
    CStPrefFileXML prefs(NString("case.xprf"), NString(""));
    ASSERT_TRUE(PrefSetLong("General.Languaje", 3));
    int32_t value = 0;
    EXPECT_TRUE(PrefGetLong("general.languaje", &value));
    EXPECT_EQ(value, 3);
    // Written in another case and with blanks around the dot, this still replaces the value 3
    // instead of adding a second key.
    ASSERT_TRUE(PrefSetLong("GENERAL . LANGUAJE", 5)) << "parts are trimmed";
    EXPECT_TRUE(PrefGetLong("General.Languaje", &value));
    EXPECT_EQ(value, 5);
    EXPECT_TRUE(PrefRemoveKey("general.LANGUAJE"));
    EXPECT_FALSE(PrefGetLong("General.Languaje", &value));
    EXPECT_FALSE(PrefRemoveKey(""));
    EXPECT_TRUE(PrefGetLong("General", &value)) << "the parent stays";
}

TEST_F(PrefFileTest, FlagForms)
{
    CStPrefFileXML prefs(NString("flags.xprf"), NString(""));
    const struct
    {
        const char* text;
        bool value;
    } cases[] = {{"y", true},   {"Yes", true}, {"Y", true}, {"N", false},
                 {"no", false}, {"1", false},  {"", false}};
    for (const auto& c : cases) {
        ASSERT_TRUE(PrefSetText("Options.Flag", c.text));
        // Starts as the opposite of the expected value, so a getter that reports success without
        // storing anything is caught. The 7 below does the same for the byte form.
        bool flag = !c.value;
        EXPECT_TRUE(PrefGetBool("Options.Flag", &flag)) << c.text;
        EXPECT_EQ(flag, c.value) << '"' << c.text << '"';
        uint8_t byte = 7;
        EXPECT_TRUE(PrefGetBoolean("Options.Flag", &byte));
        EXPECT_EQ(byte, c.value ? 1 : 0);
    }
    PrefSetBoolean("Options.Flag", 0x100); // low byte zero
    std::string text;
    PrefGetString("Options.Flag", &text);
    EXPECT_EQ(text, "N");
    PrefSetBool("Options.Flag", true);
    PrefGetString("Options.Flag", &text);
    EXPECT_EQ(text, "Y");
}

TEST_F(PrefFileTest, NumbersAtTheEndsOfTheirWidths)
{
    CStPrefFileXML prefs(NString("numbers.xprf"), NString(""));
    std::string text;

    // The text form is that of a signed 32-bit number: 4294967295 - 4294967296 = -1, and
    // 2147483648 becomes -2147483648. The getter turns it back into the same bits.
    ASSERT_TRUE(PrefSetULong("N.ULong", 4294967295u));
    PrefGetString("N.ULong", &text);
    EXPECT_EQ(text, "-1");
    uint32_t ul = 0;
    EXPECT_TRUE(PrefGetULong("N.ULong", &ul));
    EXPECT_EQ(ul, 4294967295u);
    PrefSetULong("N.ULong", 2147483648u);
    PrefGetString("N.ULong", &text);
    EXPECT_EQ(text, "-2147483648");
    EXPECT_TRUE(PrefGetULong("N.ULong", &ul));
    EXPECT_EQ(ul, 2147483648u);

    // Too wide for 16 bits, so the upper bits fall away: 70000 - 65536 = 4464.
    PrefSetText("N.Short", "70000");
    int16_t s = 0;
    EXPECT_TRUE(PrefGetShort("N.Short", &s));
    EXPECT_EQ(s, static_cast<int16_t>(70000 - 65536));
    PrefSetShort("N.Short", -32768);
    EXPECT_TRUE(PrefGetShort("N.Short", &s));
    EXPECT_EQ(s, -32768);

    // Unlike the 32-bit form, the unsigned 16-bit and 8-bit values are written without a sign.
    PrefSetUShort("N.UShort", 65535);
    PrefGetString("N.UShort", &text);
    EXPECT_EQ(text, "65535");
    uint16_t us = 0;
    EXPECT_TRUE(PrefGetUShort("N.UShort", &us));
    EXPECT_EQ(us, 65535);

    PrefSetUChar("N.UChar", 255);
    PrefGetString("N.UChar", &text);
    EXPECT_EQ(text, "255");
    uint8_t uc = 0;
    EXPECT_TRUE(PrefGetUChar("N.UChar", &uc));
    EXPECT_EQ(uc, 255);

    PrefSetChar("N.Char", -128);
    PrefGetString("N.Char", &text);
    EXPECT_EQ(text, "-128");
    int8_t c = 0;
    EXPECT_TRUE(PrefGetChar("N.Char", &c));
    EXPECT_EQ(c, -128);

    PrefSetLong("N.Long", -2147483647 - 1);
    int32_t l = 0;
    EXPECT_TRUE(PrefGetLong("N.Long", &l));
    EXPECT_EQ(l, -2147483647 - 1);
    PrefSetText("N.Long", "1,234");
    EXPECT_TRUE(PrefGetLong("N.Long", &l));
    EXPECT_EQ(l, 1234) << "',' separates thousands";
    PrefSetText("N.Long", "abc");
    EXPECT_TRUE(PrefGetLong("N.Long", &l)) << "a number that does not parse is still found";
    EXPECT_EQ(l, 0);

    // 0.125 and -2.5 are exact in binary, so they can be compared with == after the trip through
    // text.
    PrefSetDouble("N.Double", 0.125);
    double d = 0;
    EXPECT_TRUE(PrefGetDouble("N.Double", &d));
    EXPECT_EQ(d, 0.125);
    PrefSetFloat("N.Float", -2.5f);
    float f = 0;
    EXPECT_TRUE(PrefGetFloat("N.Float", &f));
    EXPECT_EQ(f, -2.5f);
}

TEST_F(PrefFileTest, TextsAreCutToTheCallersBuffer)
{
    CStPrefFileXML prefs(NString("texts.xprf"), NString(""));
    // The literal is split because a hex escape takes in every hex digit that follows: the f and d
    // would otherwise belong to \xBC.
    ASSERT_TRUE(PrefSetText("T.Name", "Pr\xC3\xBC"
                                      "fdruck"));
    // Five bytes hold P, r, the two bytes of the third letter and the terminator. The x filling
    // shows that the terminator comes from the call.
    char buffer[5] = {'x', 'x', 'x', 'x', 'x'};
    EXPECT_TRUE(PrefGetText("T.Name", buffer, sizeof buffer));
    EXPECT_EQ(std::string(buffer), "Pr\xC3\xBC");
    char big[64];
    EXPECT_TRUE(PrefGetText("T.Name", big, sizeof big));
    EXPECT_EQ(std::string(big), "Pr\xC3\xBC"
                                "fdruck");
    // With size 0 there is no room even for a terminator, so the call reports failure.
    EXPECT_FALSE(PrefGetText("T.Name", big, 0));

    unsigned char pascal[256] = {};
    EXPECT_TRUE(PrefGetPString("T.Name", pascal));
    // The first byte is the length, here 10: two letters, one two-byte letter and six more.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(pascal + 1), pascal[0]), "Pr\xC3\xBC"
                                                                           "fdruck");
    const unsigned char in[] = {3, 'a', 'b', 'c'};
    EXPECT_TRUE(PrefSetPString("T.P", in));
    std::string s;
    EXPECT_TRUE(PrefGetString("T.P", &s));
    EXPECT_EQ(s, "abc");
    // A leading UTF-8 byte order mark is not part of the value and is gone when it is read back.
    EXPECT_TRUE(PrefSetString("T.S", std::string("\xEF\xBB\xBF"
                                                 "mit Marke")));
    EXPECT_TRUE(PrefGetString("T.S", &s));
    EXPECT_EQ(s, "mit Marke");
}

TEST_F(PrefFileTest, OpeningStatusesAndABrokenFile)
{
    fs::create_directories(m_appData);
    const std::string broken = m_appData + "/broken.xprf";
    // The unnamed stream closes at the end of the statement, so the text is on disk before the
    // file is opened below.
    std::ofstream(broken) << "<Content><General>";
    {
        CStPrefFileXML prefs{NPath(broken)};
        EXPECT_EQ(PrefGetFileStatus(), -999);
        int32_t v = 0;
        EXPECT_FALSE(PrefGetLong("General.Languaje", &v));
    }
    EXPECT_EQ(Read(broken), "<Content><General>") << "nothing written: the broken file stays as it was";
    {
        CStPrefFileXML prefs{NPath(broken)};
        PrefSetLong("General.Languaje", 4);
    }
    CStPrefFileXML prefs{NPath(broken)};
    EXPECT_EQ(PrefGetFileStatus(), 0) << "a value written replaces the broken file";
    {
        // Opened while prefs is still open: the status is that of the file opened last.
        CStPrefFileXML none{NPath(m_appData + "/missing.xprf")};
        EXPECT_EQ(PrefGetFileStatus(), -43);
    }
    CStPrefFileXML empty(NString(""), NString(""));
    EXPECT_EQ(PrefGetFileStatus(), -43);
}

} // namespace
