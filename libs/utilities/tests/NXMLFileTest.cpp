#include "libs/utilities/NXMLFile.h"
#include "libs/utilities/NException.h"
#include "libs/utilities/NXML.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/resource.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

class XMLFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        dir = fs::temp_directory_path() / ("nxmlfile-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Read(const fs::path& p)
    {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    fs::path dir;
};

} // namespace

TEST_F(XMLFileTest, DestructionCreatesTheFileAndItsFolder)
{
    const fs::path path = dir / "new" / "prefs.xml";
    {
        NXMLFile file(path.string());
        EXPECT_TRUE(file.SetValue("Enabled", true));
        EXPECT_TRUE(file.SetValue("Window.Size", int32_t(42)));
    }
    EXPECT_EQ(Read(path),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Content>\r\n\t<Enabled>Y</Enabled>\r\n"
              "\t<Window>\r\n\t\t<Size>42</Size>\r\n\t</Window>\r\n</Content>\r\n");
    NXMLFile back(path.string());
    bool enabled = false;
    int32_t size = 0;
    EXPECT_TRUE(back.GetValue("Enabled", &enabled));
    EXPECT_TRUE(back.GetValue("Window.Size", &size));
    EXPECT_TRUE(enabled);
    EXPECT_EQ(size, 42);
}

TEST_F(XMLFileTest, ValueForms)
{
    NXMLFile file;
    EXPECT_TRUE(file.SetValue("B", false));
    EXPECT_TRUE(file.SetValue("C", char(-5)));
    EXPECT_TRUE(file.SetValue("S", int16_t(-300)));
    EXPECT_TRUE(file.SetValue("UC", uint8_t(200)));
    EXPECT_TRUE(file.SetValue("US", uint16_t(60000)));
    EXPECT_TRUE(file.SetValue("UL", uint32_t(4294967295u)));
    EXPECT_TRUE(file.SetValue("D", 2.5));
    EXPECT_TRUE(file.SetValue("F", 0.25f));
    EXPECT_TRUE(file.SetValue("Str", std::string("\xEF\xBB\xBF"
                                                 "caf\xC3\xA9")));
    EXPECT_TRUE(file.SetValue("CStr", "plain"));
    EXPECT_TRUE(file.SetValue("NaN", std::string("abc")));

    NXML scratch;
    ASSERT_TRUE(file.GetDocument().GetNode("Content.UL", &scratch, -1));
    EXPECT_EQ(scratch.GetRootValue(), "-1");

    bool b = true;
    char c = 0;
    int16_t s = 0;
    uint8_t uc = 0;
    uint16_t us = 0;
    uint32_t ul = 0;
    double d = 0;
    float f = 0;
    int32_t notNumber = 7;
    EXPECT_TRUE(file.GetValue("B", &b));
    EXPECT_TRUE(file.GetValue("C", &c));
    EXPECT_TRUE(file.GetValue("S", &s));
    EXPECT_TRUE(file.GetValue("UC", &uc));
    EXPECT_TRUE(file.GetValue("US", &us));
    EXPECT_TRUE(file.GetValue("UL", &ul));
    EXPECT_TRUE(file.GetValue("D", &d));
    EXPECT_TRUE(file.GetValue("F", &f));
    EXPECT_TRUE(file.GetValue("NaN", &notNumber));
    EXPECT_FALSE(b);
    EXPECT_EQ(c, -5);
    EXPECT_EQ(s, -300);
    EXPECT_EQ(uc, 200);
    EXPECT_EQ(us, 60000);
    EXPECT_EQ(ul, 4294967295u);
    EXPECT_EQ(d, 2.5);
    EXPECT_EQ(f, 0.25f);
    EXPECT_EQ(notNumber, 0);

    std::string text;
    EXPECT_TRUE(file.GetValue("Str", &text));
    EXPECT_EQ(text, "\xEF\xBB\xBF"
                    "caf\xC3\xA9");
    EXPECT_TRUE(file.SetValue("Str", text)); // the getter's result stores the same text again
    std::string again;
    file.GetValue("Str", &again);
    EXPECT_EQ(again, text);

    char latin[8];
    EXPECT_TRUE(file.GetValue("Str", latin, NString::kEncodingLatin1, sizeof latin));
    EXPECT_STREQ(latin, "caf\xE9");
    char tiny[3];
    EXPECT_TRUE(file.GetValue("CStr", tiny, NString::kEncodingUTF8, sizeof tiny));
    EXPECT_STREQ(tiny, "pl"); // bounded and terminated
    unsigned char pascal[256] = {};
    EXPECT_TRUE(file.GetValue("CStr", pascal, NString::kEncodingUTF8));
    EXPECT_EQ(pascal[0], 5);
    EXPECT_EQ(std::memcmp(pascal + 1, "plain", 5), 0);

    int32_t untouched = 99;
    EXPECT_FALSE(file.GetValue("Missing", &untouched));
    EXPECT_EQ(untouched, 99);
    EXPECT_TRUE(file.Remove("D"));
    EXPECT_FALSE(file.GetValue("D", &d));
}

TEST_F(XMLFileTest, SettingAgainKeepsAttributesAndAForeignRootIsReplaced)
{
    const fs::path path = dir / "other.xml";
    {
        std::ofstream(path) << "<Settings><Old>1</Old></Settings>";
    }
    NXMLFile file;
    EXPECT_EQ(file.Open(path.string()), 0);
    EXPECT_TRUE(file.SetValue("Value", int32_t(1)));
    // The loaded root was Settings, the prefix Content: the document starts over.
    EXPECT_EQ(file.GetDocument().GetRootName(), "Content");
    EXPECT_TRUE(file.GetDocument().SetAttribute("Content.Value", "unit", "mm"));
    EXPECT_TRUE(file.SetValue("Value", int32_t(2)));
    EXPECT_EQ(file.GetDocument().ToString(0), "<Content><Value unit=\"mm\">2</Value></Content>");
    EXPECT_EQ(file.GetPrefix(), "Content");
    EXPECT_TRUE(file.SetPrefix("Prefs"));
    EXPECT_EQ(file.GetPrefix(), "\xEF\xBB\xBFPrefs");
}

TEST_F(XMLFileTest, OpenAndSaveAsResults)
{
    NXMLFile file;
    EXPECT_EQ(file.Open(""), -43);
    EXPECT_EQ(file.Open((dir / "missing.xml").string()), -43);
    {
        std::ofstream(dir / "broken.xml") << "<a><b></a>";
    }
    NXMLFile broken;
    EXPECT_EQ(broken.Open((dir / "broken.xml").string()), -999);
    EXPECT_EQ(file.SaveAs(""), -43);
    file.SetValue("X", int32_t(1));
    EXPECT_EQ(file.SaveAs((dir / "copy" / "x.xml").string()), 0);
    EXPECT_TRUE(fs::exists(dir / "copy" / "x.xml"));
    // The missing file is still bound: destruction writes it.
}

TEST_F(XMLFileTest, AMissingFileStillSavesOnDestruction)
{
    const fs::path path = dir / "later.xml";
    {
        NXMLFile file;
        EXPECT_EQ(file.Open(path.string()), -43);
        file.SetValue("Name", std::string("x"));
    }
    EXPECT_TRUE(fs::exists(path));
}

TEST_F(XMLFileTest, AFailedSaveKeepsTheOldFile)
{
    const fs::path path = dir / "keep.xml";
    {
        std::ofstream(path) << "<Content><A>1</A></Content>";
    }
    NXMLFile file(path.string());
    file.SetValue("A", std::string(4096, 'x'));
    // Writes beyond 64 bytes fail (as on a full disk), whoever runs the test.
    struct rlimit old
    {
    };
    getrlimit(RLIMIT_FSIZE, &old);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = old;
    small.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &small);
    const int32_t result = file.SaveAs(path.string());
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previous);
    EXPECT_EQ(result, -998);
    EXPECT_EQ(Read(path), "<Content><A>1</A></Content>");
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir))
        ++entries;
    EXPECT_EQ(entries, 1u); // no temporary file left behind
}

// A name that is not an XML name would be saved as a file that no load accepts, so
// every value of the file would be lost at the next open: it is refused instead.
TEST_F(XMLFileTest, NamesThatCannotBeReadBackAreRefused)
{
    struct Case
    {
        const char* name;
        bool stored;
    };
    const Case cases[] = {
        {"Width", true}, {"_a-b.c", true},    {"Caf\xC3\xA9", true},
        {"x y", false},  {"1a", false},       {"a<b", false},
        {"a:b", false},  {"\xC3\x97", false}, {"Window.Inner x", false},
    };
    const fs::path path = dir / "names.xml";
    {
        NXMLFile file(path.string());
        for (const Case& c : cases)
            EXPECT_EQ(file.SetValue(c.name, int32_t(7)), c.stored) << c.name;
    }
    NXMLFile back;
    ASSERT_EQ(back.Open(path.string()), 0) << Read(path);
    for (const Case& c : cases) {
        int32_t value = 0;
        EXPECT_EQ(back.GetValue(c.name, &value), c.stored) << c.name;
    }

    NXML xml;
    EXPECT_EQ(xml.CreateDocument("1a"), -1);
    EXPECT_EQ(xml.CreateDocument("Root"), 0);
    EXPECT_THROW(xml.AddElement("a b", nullptr, nullptr), JovXMLElementException);
    EXPECT_FALSE(xml.SetValue("Root.a b", "1"));
    EXPECT_FALSE(xml.SetValue("Root.A", "\x01"));
    EXPECT_EQ(xml.ToString(0), "<Root/>") << "nothing changes";
}

// A value holding a character XML cannot carry is refused and the value before it
// stays: a control character made every later save of the file fail, and U+FFFE or
// U+FFFF was saved into a file that no load accepts.
TEST_F(XMLFileTest, ValuesThatCannotBeSavedAreRefused)
{
    struct Case
    {
        std::string value;
        bool stored;
    };
    const Case cases[] = {
        {"plain", true},         {"tab\there", true},      {"Caf\xC3\xA9", true},
        {"\x01", false},         {"a\x1F", false},         {std::string("a\0b", 3), false},
        {"\xEF\xBF\xBE", false}, {"x\xEF\xBF\xBF", false},
    };
    const fs::path path = dir / "values.xml";
    for (const Case& c : cases) {
        fs::remove(path);
        {
            NXMLFile file(path.string());
            ASSERT_TRUE(file.SetValue("Keep", std::string("old")));
            EXPECT_EQ(file.SetValue("Keep", c.value), c.stored);
        }
        NXMLFile back;
        ASSERT_EQ(back.Open(path.string()), 0) << Read(path);
        std::string value;
        EXPECT_TRUE(back.GetValue("Keep", &value));
        EXPECT_EQ(value, "\xEF\xBB\xBF" + (c.stored ? c.value : std::string("old")));
    }
}

// The writer stops at bytes that are not UTF-8 without an error: such a document is
// not saved (the file there stays whole) and gives no text, where the cut text was
// saved in place of the file, or handed out, as if the writing had succeeded.
TEST_F(XMLFileTest, TextThatIsNotUTF8IsNotWritten)
{
    const fs::path path = dir / "kept.xml";
    std::ofstream(path) << "<Root/>";
    for (const bool attribute : {false, true}) {
        NXML xml;
        ASSERT_EQ(xml.CreateDocument("Root"), 0);
        ASSERT_TRUE(attribute ? xml.SetAttribute("Root", "Name", "Bad\xFF")
                              : xml.SetValue("Root.A", "Bad\xFF"));
        EXPECT_ANY_THROW(xml.SaveFile(path.string())) << attribute;
        EXPECT_EQ(Read(path), "<Root/>") << attribute;
        EXPECT_EQ(xml.ToString(0), "") << attribute;
    }
}

// A refused value under a key the file does not hold yet adds nothing: the key stays
// missing (its levels were made before, so it read as an empty value), and a file that
// did not load is not replaced on close, since nothing was written to it.
TEST_F(XMLFileTest, RefusedValueOfANewKeyAddsNothing)
{
    const fs::path path = dir / "new-key.xml";
    {
        NXMLFile file(path.string());
        ASSERT_TRUE(file.SetValue("Keep", std::string("old")));
        EXPECT_FALSE(file.SetValue("New.Level.Key", std::string("\x01")));
        std::string value;
        EXPECT_FALSE(file.GetValue("New.Level.Key", &value));
        EXPECT_FALSE(file.GetValue("New", &value));
    }
    EXPECT_EQ(Read(path).find("New"), std::string::npos) << Read(path);

    const fs::path broken = dir / "broken.xml";
    std::ofstream(broken) << "<Content><General>";
    {
        NXMLFile file;
        ASSERT_EQ(file.Open(broken.string()), -999);
        EXPECT_FALSE(file.SetValue("General.Name", std::string("a\x1F")));
    }
    EXPECT_EQ(Read(broken), "<Content><General>");
}

TEST(XMLFileEnsurePath, AddsEachMissingLevelUnderTheElementTheParentKeyNames)
{
    // An element named like its parent holds a grandchild of the same name: the
    // new level belongs under Content.X.X, not under the grandchild.
    NXML document;
    std::istringstream text("<Content><X><X><X/></X></X></Content>");
    ASSERT_TRUE(document.LoadStream(text));
    NXMLFile::EnsurePath("Content.X.X.Y.Z", document);
    std::ostringstream saved;
    ASSERT_TRUE(document.SaveStream(saved, 0));
    std::string flat;
    for (char c : saved.str())
        if (c != '\r' && c != '\n' && c != ' ' && c != '\t')
            flat += c;
    EXPECT_NE(flat.find("<Content><X><X><X/><Y><Z/></Y></X></X></Content>"), std::string::npos)
        << saved.str();
}
