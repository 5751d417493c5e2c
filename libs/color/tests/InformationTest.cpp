/*
 * Checks how bracketed entries of key, kind and value are read from an element's text, looked up,
 * compared and written back. The table test turns each text into a list of entries through Read
 * and compares it whole; the second test fills records by SetInfo and follows them through GetXML
 * and back. It also covers the subclasses, which have root elements of their own but share one
 * class name.
 */
#include "libs/color/NColorLibData.h"
#include "libs/color/NIData.h"
#include "libs/color/NInformation.h"
#include "libs/color/tests/ColorTestSupport.h"

using colortest::Parse;
using colortest::Text;

namespace {

struct Entry
{
    std::string key;
    int32_t kind;
    std::string value;
};

std::vector<Entry> Read(const std::string& text)
{
    // CDATA hands the brackets and bars over unchanged; a text containing "]]>" would end it
    // early.
    NInformation info(Parse("<Information><![CDATA[" + text + "]]></Information>"));
    std::vector<Entry> out;
    for (size_t i = 0; i < info.GetCount(); ++i) {
        NString key;
        NString value;
        int32_t kind = -1;
        EXPECT_TRUE(info.GetInfoAt(i, key, value, &kind));
        out.push_back({key.GetStdString(), kind, value.GetStdString()});
    }
    return out;
}

// Comparing two vectors of Entry finds this operator through the namespace of Entry, so it has to
// stay in the same one.
bool operator==(const Entry& a, const Entry& b)
{
    return a.key == b.key && a.kind == b.kind && a.value == b.value;
}

} // namespace

TEST(NInformation, TextForms)
{
    // A "]" closes an entry only before "[" or at the end, so x]y stays whole. Without a kind the
    // entry gets 19. The kind keeps its low eight bits: 300 - 256 = 44, and 256 gives 0. A
    // repeated key in other case keeps the first spelling but takes the later kind and value.
    const struct
    {
        const char* text;
        std::vector<Entry> entries;
    } cases[] = {
        {"[Name|1|Red]", {{"Name", 1, "Red"}}},
        {"[Name|Red]", {{"Name", 19, "Red"}}},
        {"[a|2|x]y][b|3|z]", {{"a", 2, "x]y"}, {"b", 3, "z"}}},
        {"[a|2|x|y|z]", {{"a", 2, "x|y|z"}}},
        {"lead[a|1|v]", {{"a", 1, "v"}}},
        {"[a|1|v][b|2|w", {{"a", 1, "v"}}},
        {"[Key|1|one][KEY|5|two]", {{"Key", 5, "two"}}},
        {"[k|abc|v]", {{"k", 0, "v"}}},
        {"[k|256|v]", {{"k", 0, "v"}}},
        {"[k|300|v]", {{"k", 44, "v"}}},
        {"[nobar][k|1|v]", {{"k", 1, "v"}}},
        {"", {}},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(Read(c.text) == c.entries) << c.text;
}

TEST(NInformation, LookupEqualityAndWriting)
{
    NInformation a;
    a.SetInfo(NString("Library"), NString("Pantone"), 3);
    a.SetInfo(NString("Page"), NString("12"), 4);
    NString value;
    int32_t kind = 0;
    EXPECT_TRUE(a.GetInfo(NString("LIBRARY"), value, &kind));
    EXPECT_EQ(value.GetStdString(), "Pantone");
    EXPECT_EQ(kind, 3);
    NString untouched("keep");
    EXPECT_FALSE(a.GetInfo(NString("missing"), untouched, nullptr));
    EXPECT_EQ(untouched.GetStdString(), "keep");

    NInformation b;
    b.SetInfo(NString("Page"), NString("12"), 4);
    b.SetInfo(NString("Library"), NString("Pantone"), 3);
    // Equality ignores the order of the entries, while the written text follows the order in which
    // they were set.
    EXPECT_TRUE(a.IsEqual(b));
    EXPECT_NE(a.GetXML().GetRootValue(), b.GetXML().GetRootValue());
    EXPECT_EQ(a.GetXML().GetRootValue(), "[Library|3|Pantone][Page|4|12]");
    b.SetInfo(NString("Page"), NString("13"), 4);
    EXPECT_TRUE(a.IsNotEqual(b));

    // A record emptied after reading writes an empty text: the old entries do not return.
    NInformation read(Parse("<Information Extra=\"1\">[x|1|y]</Information>"));
    read.Clear();
    EXPECT_TRUE(read.IsEmpty());
    const NXML written = read.GetXML();
    EXPECT_EQ(written.GetRootValue(), "");
    EXPECT_TRUE(NInformation(written).IsEmpty());
    EXPECT_NE(Text(written).find("Extra=\"1\""), std::string::npos);

    // The subclasses: their own elements, the class "NInformation".
    NIData data(Parse("<IData>[k|1|v]</IData>"));
    EXPECT_EQ(data.GetCount(), 1u);
    EXPECT_EQ(data.GetXML().GetRootName(), "IData");
    NColorLibData library;
    EXPECT_EQ(library.GetXML().GetRootName(), "ColorLibData");
    EXPECT_EQ(std::string(library.GetClassInfo()->className), "NInformation");
    EXPECT_EQ(std::string(data.GetClassInfo()->className), "NInformation");
    NBaseObject* made = NInformation::GetThisClass()->CreateObject();
    EXPECT_NE(dynamic_cast<NInformation*>(made), nullptr);
    delete made;
}
