/*
 * Checks how a recipe text defines variables with "#" entries and uses them as values, and how
 * recipe files are read. The first tests see a variable either through the setting that refers to
 * it or directly through the container's lookup. The later ones write real files into a temporary
 * folder that lives for one test, then load them by extension or read their raw bytes. Definitions
 * must stand in the first text a recipe parses, so most cases use a new CChromux.
 */
#include "framework/recipe/CChromux.h"
#include "framework/recipe/tests/RecipeTestText.h"

#include "libs/utilities/NPath.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// Returns what a lookup leaves in a zeroed buffer, so a name that is unknown or a value that does
// not fit comes back as "". The capacity counts the closing NUL, hence 10 holds nine characters.
// GetValue overwrites the capacity it is given, so it gets a copy.
std::string Lookup(const CChromuxVarContainer& vars, const char* name, int32_t capacity = 10)
{
    std::string buffer(static_cast<size_t>(capacity), '\0');
    int32_t room = capacity;
    vars.GetValue(name, buffer.data(), room);
    return std::string(buffer.c_str());
}

TEST(CChromuxVarContainer, DefinitionsAndReferences)
{
    struct Case
    {
        std::string text;
        int32_t weight;
    };
    // A reference that finds no value is left as text, which MAXINK reads as 0 and holds to 200,
    // so 32767 marks a failed lookup. A limit of 260 gives 13107 and 250 gives 16383.
    const Case cases[] = {
        {"#_LIMIT=260;\r\nMAXINK=_LIMIT;\r\n", 13107},
        // The name keeps no underscore: "_LIMIT" is another, unknown name.
        {"#LIMIT=260;\r\nMAXINK=_LIMIT;\r\n", 32767},
        // A definition's first field must end with ";".
        {"#_LIMIT=260\r\nMAXINK=_LIMIT;\r\n", 32767},
        // Only a line's first entry can define.
        {"MAXINK=_LIMIT;#_LIMIT=260;\r\n", 32767},
        {"\r\n\r\n  #_LIMIT=260;#_OTHER=1;\r\nMAXINK=_LIMIT;", 13107},
        // The last numeric definition wins, also over an alphanumeric one.
        {"#_L=220;\r\n#_L=abc;\r\n#_L=260;\r\nMAXINK=_L;", 13107},
        // A value of nine characters fits the lookup, one of ten does not.
        {"#_L=+00000250;\r\nMAXINK=_L;", 16383},
        {"#_L=+000000250;\r\nMAXINK=_L;", 32767},
        // Lines are cut at CR alone too.
        {"#_L=250;\rMAXINK=_L;", 16383},
    };
    for (const Case& c : cases) {
        CChromux recipe;
        EXPECT_EQ(ParseText(recipe, c.text), 0) << c.text;
        EXPECT_EQ(recipe.GetInkLimitWeight(), c.weight) << c.text;
    }
}

TEST(CChromuxVarContainer, Lookup)
{
    CChromux recipe;
    ASSERT_EQ(ParseText(recipe, "#_A=1;\r\n#_A=X;\r\n#_B=Y;\r\n#_B=Z;\r\n#_E=;\r\n#_LONG=ABCDEFGHIJ;\r\n"
                                "#_N=5;\r\n#_N=77;\r\n# _S = 4 ;"),
              0);
    const CChromuxVarContainer& vars = *recipe.GetVariables();
    // The alphanumeric X is read first, then overwritten by the numeric 1.
    EXPECT_EQ(Lookup(vars, "_A"), "1");
    // Among alphanumeric definitions the first one wins, whereas _N below takes its last numeric
    // one.
    EXPECT_EQ(Lookup(vars, "_B"), "Y");
    EXPECT_EQ(Lookup(vars, "_E"), "0");
    EXPECT_EQ(Lookup(vars, "_LONG"), "");
    EXPECT_EQ(Lookup(vars, "_LONG", 11), "ABCDEFGHIJ");
    EXPECT_EQ(Lookup(vars, "_N"), "77");
    // 77 needs three bytes with its NUL and is passed over, so the earlier 5, which fits in two,
    // remains.
    EXPECT_EQ(Lookup(vars, "_N", 2), "5");
    EXPECT_EQ(Lookup(vars, "_n"), "");
    EXPECT_EQ(Lookup(vars, "_S"), "");
    // The blank after "#" is dropped, but those around "=" belong to the name and the value.
    EXPECT_EQ(Lookup(vars, "_S "), " 4 ");
    // Five and four make up all nine definitions of the text: repeated names are kept side by
    // side, and the choice falls at lookup.
    EXPECT_EQ(vars.GetAlphaList().size(), 5u);
    EXPECT_EQ(vars.GetNumericList().size(), 4u);

    char buffer[10] = "unchanged";
    int32_t capacity = 10;
    vars.GetValue("_missing", buffer, capacity);
    EXPECT_STREQ(buffer, "unchanged");
    EXPECT_EQ(capacity, 10);
    vars.GetValue("_B", buffer, capacity);
    EXPECT_STREQ(buffer, "Y");
    // A hit turns the capacity into the length written, so it must be set again before another
    // lookup.
    EXPECT_EQ(capacity, 1);
}

TEST(CChromuxVarContainer, LongDefinitionsAreCut)
{
    CChromux recipe;
    const std::string name(60, 'n');
    ASSERT_EQ(ParseText(recipe, "#_V=" + std::string(200, 'x') + ";\r\n#_" + name + "=1;"), 0);
    const CChromuxVarContainer& vars = *recipe.GetVariables();
    ASSERT_EQ(vars.GetAlphaList().size(), 1u);
    // The definition field is read up to 99 characters, "#" included.
    EXPECT_EQ(vars.GetAlphaList()[0]->GetValue(), std::string(95, 'x'));
    ASSERT_EQ(vars.GetNumericList().size(), 1u);
    // The field has only 64 characters, so it is the name's own limit of 49, underscore included,
    // that cuts here.
    EXPECT_EQ(vars.GetNumericList()[0]->GetName(), "_" + std::string(48, 'n'));
}

// Even a first text without definitions ends the chance to define: _Y then stays unresolved, is
// not Y, and gives mode 1 instead of 2.
TEST(CChromuxVarContainer, OnlyTheFirstTextDefines)
{
    const std::string second = "#_Y=Y;\r\nCOLORWITHBLACK=_Y;";
    CChromux fresh;
    ASSERT_EQ(ParseText(fresh, second), 0);
    EXPECT_EQ(fresh.GetBlackMode(), 2);

    CChromux recipe;
    ASSERT_EQ(ParseText(recipe, "CHANNELS=4;"), 0);
    ASSERT_EQ(ParseText(recipe, second), 0);
    EXPECT_EQ(recipe.GetBlackMode(), 1);
    EXPECT_TRUE(recipe.GetVariables()->GetAlphaList().empty());
}

class RecipeFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X's in place, so it needs a writable string, which then holds the
        // folder's real name.
        std::string pattern = (std::filesystem::temp_directory_path() / "tvrk-recipe-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_dir); }

    std::string Write(const std::string& name, const std::string& bytes)
    {
        const std::string path = (m_dir / name).string();
        // The temporary stream closes at the end of this statement, so the bytes are on file
        // before the path is used. Binary mode keeps the line ends as given.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    std::filesystem::path m_dir;
};

TEST_F(RecipeFiles, LoadFileByExtension)
{
    const std::string text = "#_LIMIT=260;\r\nCHANNELS=6;\r\nMAXINK=_LIMIT;\r\n";
    struct Case
    {
        std::string name;
        int32_t status;
        int32_t kind;
        int32_t channels;
    };
    const Case cases[] = {
        {"set.CFG", 0, CChromux::kCfgFile, 6},
        {"set.Cfg", 0, CChromux::kCfgFile, 6},
        {"set.cfg", 0, CChromux::kCfgFile, 6},
        // Accepted, and nothing is read.
        {"set.xml", 0, CChromux::kXmlFile, 0},
        {"set.txt", -1, CChromux::kNoFile, 0},
        {"set", -1, CChromux::kNoFile, 0},
    };
    for (const Case& c : cases) {
        CChromux recipe;
        EXPECT_EQ(recipe.LoadFile(NPath(Write(c.name, text))), c.status) << c.name;
        EXPECT_EQ(recipe.GetFileKind(), c.kind) << c.name;
        EXPECT_EQ(recipe.GetChannels(), c.channels) << c.name;
        if (c.channels != 0) {
            EXPECT_EQ(recipe.GetInkLimitWeight(), 13107);
        }
    }
}

TEST_F(RecipeFiles, UnreadableFiles)
{
    CChromux recipe;
    EXPECT_EQ(recipe.LoadFile(NPath((m_dir / "missing.cfg").string())), -1);
    std::filesystem::create_directory(m_dir / "folder.cfg");
    EXPECT_EQ(recipe.LoadFile(NPath((m_dir / "folder.cfg").string())), -1);
    // An empty file is an empty text and succeeds, unlike a missing file or a folder with the
    // right extension.
    EXPECT_EQ(recipe.LoadFile(NPath(Write("empty.cfg", ""))), 0);
    EXPECT_EQ(recipe.GetChannels(), 0);
    // A failing section is the file's status.
    EXPECT_EQ(recipe.LoadFile(NPath(Write("bad.cfg", "HUEMASK00=60,120;"))), -1);
}

TEST_F(RecipeFiles, ReadFileSizes)
{
    CChromux recipe;
    const NPath path(Write("sizes.cfg", "CHANNELS=4;"));
    int32_t size = 0;
    // Without a buffer the call reports the room needed: 11 bytes of text and a NUL, 12 in all.
    // With a buffer, the same argument carries the room in and the text length, 11, out.
    ASSERT_EQ(recipe.ReadFile(path, size, nullptr), 0);
    EXPECT_EQ(size, 12);
    std::string buffer(12, 'x');
    int32_t read = size;
    ASSERT_EQ(recipe.ReadFile(path, read, buffer.data()), 0);
    EXPECT_EQ(read, 11);
    EXPECT_EQ(buffer, std::string("CHANNELS=4;") + '\0');
    // A buffer too small for the whole file is refused and left alone.
    std::string small(11, 'x');
    read = 11;
    EXPECT_EQ(recipe.ReadFile(path, read, small.data()), -1);
    EXPECT_EQ(small, std::string(11, 'x'));
    read = 0;
    EXPECT_EQ(recipe.ReadFile(path, read, small.data()), -1);
}

} // namespace
