// The record base: keys without regard to case, defaults, typed getters, same-value
// tests, child records and what a foreign or broken text leaves behind.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "libs/color/NColorBaseXML.h"
#include "libs/color/tests/ColorTestSupport.h"
#include "libs/utilities/NChecksum.h"

using colortest::Parse;
using colortest::Text;

namespace {

// A record class as later records are written: its own tag and defaults.
class SampleRecord : public NColorBaseXML
{
public:
    // Builds the defaults by hand, where the records below use WriteDefaults.
    SampleRecord()
    {
        // Comes first, so that SetAttribute has a root element to put Mode on. The name is the one
        // GetTagName returns.
        m_defaults.CreateDocument("Sample");
        m_defaults.SetAttribute("Sample", "Mode", "Fast");
    }
    std::string GetTagName() const override { return "Sample"; }
};

// A record whose defaults are its bare element, and one with listed defaults.
class BareRecord : public NColorBaseXML
{
public:
    // An empty list still counts as having defaults. That sets this class apart from a plain
    // NColorBaseXML, which has none: copying from this one clears the target's defaults, copying
    // from the plain one does not.
    BareRecord() { WriteDefaults({}); }
    std::string GetTagName() const override { return "Bare"; }
};

// The target in the copy tests: two defaults make it visible whether a copy replaces them as a
// whole or merges them.
class ListedRecord : public NColorBaseXML
{
public:
    ListedRecord() { WriteDefaults({{"Mode", "Fast"}, {"Size", "2"}}); }
    std::string GetTagName() const override { return "Listed"; }
};

// A name given twice, in another letter case.
class TwiceListedRecord : public NColorBaseXML
{
public:
    // Mode and MODE are one key, so the result has two attributes: Mode with the value Slow, still
    // in first place, and Size.
    TwiceListedRecord() { WriteDefaults({{"Mode", "Fast"}, {"Size", "2"}, {"MODE", "Slow"}}); }
    std::string GetTagName() const override { return "Twice"; }
};

// Returns "unset" when the key is neither in the record nor among its defaults, because GetString
// then leaves its output alone. The tests below use that word to tell a missing key from an empty
// value.
std::string Attr(const NColorBaseXML& record, const std::string& key)
{
    NString value("unset");
    record.GetString(key, value);
    return value.GetStdString();
}

} // namespace

TEST(ColorBaseXML, NewRecordIsEmptyAndWritesItsTagWithDefaults)
{
    NColorBaseXML base;
    EXPECT_TRUE(base.IsEmpty());
    NString out("kept");
    EXPECT_FALSE(base.GetString("Name", out));
    EXPECT_EQ(out.GetStdString(), "kept");
    EXPECT_EQ(Text(base.GetXML()), "<BaseObject/>");

    SampleRecord sample;
    // Defaults do not count as content: the record is empty although Mode can be read and is
    // written out.
    EXPECT_TRUE(sample.IsEmpty());
    EXPECT_EQ(Text(sample.GetXML()), "<Sample Mode=\"Fast\"/>");
    EXPECT_EQ(std::string(base.GetClassInfo()->className), "NColorBaseXML");
}

TEST(ColorBaseXML, KeysIgnoreCaseAndKeepTheFirstSpelling)
{
    NColorBaseXML record;
    EXPECT_TRUE(record.SetCString("Name", "x"));
    EXPECT_FALSE(record.IsEmpty());
    // Finds the attribute set as Name and changes its value, rather than adding a second one.
    EXPECT_TRUE(record.SetCString("NAME", "y"));
    EXPECT_EQ(Text(record.GetXML()), "<BaseObject Name=\"y\"/>");
    EXPECT_EQ(Attr(record, "name"), "y");
}

TEST(ColorBaseXML, DefaultsAppearUntilTheRecordSetsItsOwnValue)
{
    SampleRecord record;
    EXPECT_EQ(Attr(record, "mode"), "Fast");
    record.SetCString("MODE", "Slow");
    EXPECT_EQ(Attr(record, "Mode"), "Slow");
    // The default is left out as soon as the record has the key in any spelling; otherwise both
    // Mode and MODE would be written.
    EXPECT_EQ(Text(record.GetXML()), "<Sample MODE=\"Slow\"/>");
    // Removing the key lets the default apply again.
    EXPECT_TRUE(record.RemoveKey("mode"));
    EXPECT_EQ(Attr(record, "Mode"), "Fast");
}

TEST(ColorBaseXML, TypedGettersParseFoundTextAndLeaveMissingKeysAlone)
{
    NColorBaseXML record;
    record.SetInt("Count", -12);
    // 2.25 and 0.5 are exact in binary, so the values can be compared without a tolerance.
    record.SetDouble("Gamma", 2.25);
    record.SetFloat("Ratio", 0.5f);
    record.SetCString("Word", "abc");
    record.SetCString("Thousands", "1,234");
    // The starting 7 differs from every expected result, so a getter that writes nothing is
    // noticed.
    int i = 7;
    double d = 7;
    float f = 7;
    EXPECT_TRUE(record.GetInt("count", i));
    EXPECT_EQ(i, -12);
    EXPECT_TRUE(record.GetDouble("GAMMA", d));
    EXPECT_EQ(d, 2.25);
    EXPECT_TRUE(record.GetFloat("ratio", f));
    EXPECT_EQ(f, 0.5f);
    // The comma is read as a thousands separator and does not end the number.
    EXPECT_TRUE(record.GetInt("Thousands", i));
    EXPECT_EQ(i, 1234);
    // A text that does not parse is found: true and 0.
    EXPECT_TRUE(record.GetInt("Word", i));
    EXPECT_EQ(i, 0);
    EXPECT_TRUE(record.GetDouble("Word", d));
    EXPECT_EQ(d, 0);
    // Contrast with the text above that does not parse: a missing key returns false and the
    // caller's value survives, so callers can preset a fallback.
    i = 5;
    EXPECT_FALSE(record.GetInt("Missing", i));
    EXPECT_EQ(i, 5);
}

TEST(ColorBaseXML, TruthWords)
{
    struct Case
    {
        const char* text;
        bool value;
    };
    // The whole word counts and letter case does not: Yes is true, yess is false. Any other text,
    // even an empty one, is a found value that reads as false.
    const Case cases[] = {{"TRUE", true}, {"Yes", true}, {"1", true},  {"y", true}, {"Y", true},
                          {"N", false},   {"no", false}, {"0", false}, {"", false}, {"yess", false}};
    for (const Case& c : cases) {
        NColorBaseXML record;
        record.SetCString("Flag", c.text);
        // Starts as the opposite of the expected value, so a getter that leaves it untouched fails
        // in every row.
        bool value = !c.value;
        EXPECT_TRUE(record.GetBool("Flag", value)) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(ColorBaseXML, SameValueTable)
{
    struct Case
    {
        const char* mine;  // null: key missing
        const char* other; // null: key missing
        // sameDouble is also what SameFloat must return.
        bool sameString, sameNoCase, sameInt, sameDouble, sameBool;
    };
    const Case cases[] = {
        {nullptr, nullptr, true, true, true, true, true},  {"1", nullptr, false, false, false, false, false},
        {nullptr, "1", false, false, false, false, false}, {"abc", "ABC", false, true, true, true, true},
        {"2", "2.0", false, false, false, true, true},     {"Y", "yes", false, false, true, true, true},
        {"2.5", "2.50", false, false, true, true, true},   {"x", "", false, false, true, true, true},
    };
    for (const Case& c : cases) {
        NColorBaseXML a;
        NColorBaseXML b;
        // Gives both records some content, so a row with a missing key tests the key and not an
        // empty record.
        a.SetCString("Other", "o");
        b.SetCString("Other", "o");
        // Null leaves the key out, whereas an empty string sets it to an empty value; the table
        // has rows for both.
        if (c.mine != nullptr)
            a.SetCString("Key", c.mine);
        if (c.other != nullptr)
            b.SetCString("Key", c.other);
        const std::string label = std::string(c.mine ? c.mine : "-") + " / " + (c.other ? c.other : "-");
        EXPECT_EQ(a.SameString("Key", b), c.sameString) << label;
        EXPECT_EQ(a.SameStringNoCase("Key", b), c.sameNoCase) << label;
        EXPECT_EQ(a.SameInt("key", b), c.sameInt) << label;
        EXPECT_EQ(a.SameDouble("Key", b), c.sameDouble) << label;
        EXPECT_EQ(a.SameFloat("Key", b), c.sameDouble) << label;
        EXPECT_EQ(a.SameBool("Key", b), c.sameBool) << label;
    }
}

TEST(ColorBaseXML, ForeignRootReadsButRefusesWrites)
{
    NColorBaseXML record;
    // Another root is accepted and reported as success; the limits show in the calls that follow.
    EXPECT_EQ(record.SetXML(Parse("<Other Name=\"n\"/>")), 0);
    // The record counts as empty because the root is not its own tag, yet lookups still read the
    // attributes of that root.
    EXPECT_TRUE(record.IsEmpty());
    EXPECT_EQ(Attr(record, "name"), "n");
    // Refused even though the key exists, and the last check shows that the old value is kept. A
    // caller that ignores the result would lose its change silently.
    EXPECT_FALSE(record.SetCString("Name", "m"));
    EXPECT_FALSE(record.SetInt("Count", 1));
    EXPECT_FALSE(record.SetChildXML("Color", Parse("<Color/>")));
    EXPECT_EQ(Attr(record, "Name"), "n");
}

TEST(ColorBaseXML, ChildRecordIsReplacedNotRepeated)
{
    NColorBaseXML record;
    EXPECT_TRUE(record.SetChildXML("Color", Parse("<Color Space=\"RGB\">1,2,3</Color>")));
    // The second child replaces the first as a whole, so neither its Space nor its text remains.
    EXPECT_TRUE(record.SetChildXML("Color", Parse("<Color Space=\"CMYK\">4,5,6,7</Color>")));
    EXPECT_EQ(Text(record.GetXML()), "<BaseObject><Color Space=\"CMYK\">4,5,6,7</Color></BaseObject>");
    NXML child;
    EXPECT_TRUE(record.GetChildXML("color", child));
    EXPECT_EQ(Text(child), "<Color Space=\"CMYK\">4,5,6,7</Color>");
    EXPECT_FALSE(record.GetChildXML("Gradient", child));
}

TEST(ColorBaseXML, TextConstructorAndCopies)
{
    const std::string good = "<BaseObject A=\"1\"/>";
    // The text is given by pointer and length, with no need for a terminator.
    NColorBaseXML parsed(good.data(), static_cast<uint32_t>(good.size()));
    EXPECT_EQ(Attr(parsed, "A"), "1");

    // Plain words, an element that is never closed and no bytes at all: each must leave a record
    // like a new one, which still writes its own tag.
    for (const std::string& bad :
         {std::string("not xml"), std::string("<BaseObject A=\"1\">"), std::string()}) {
        NColorBaseXML broken(bad.data(), static_cast<uint32_t>(bad.size()));
        EXPECT_TRUE(broken.IsEmpty()) << bad;
        EXPECT_EQ(Text(broken.GetXML()), "<BaseObject/>") << bad;
    }
    // Only the bytes given are read, not what follows them.
    NColorBaseXML cut(good.data(), 5);
    // Five bytes end in the middle of the tag name, so this can be empty only if the length is
    // respected.
    EXPECT_TRUE(cut.IsEmpty());

    // Copying from an empty record keeps what the target holds.
    NColorBaseXML empty;
    parsed.CopyXML(empty);
    EXPECT_EQ(Attr(parsed, "A"), "1");
    // A copy has its own document: changing A in it must not show in the source.
    NColorBaseXML copy(parsed);
    copy.SetCString("A", "2");
    EXPECT_EQ(Attr(parsed, "A"), "1");
    EXPECT_EQ(Attr(copy, "A"), "2");
}

TEST(ColorBaseXML, BaseAddsNothingToAChecksumAndKnowsNoProfiles)
{
    NColorBaseXML record;
    record.SetCString("A", "1");
    // A checksum that was never fed is the yardstick: the base must leave the value as it was even
    // though the record holds an attribute.
    NChecksum fed;
    record.UpdateChecksum(fed);
    NChecksum untouched;
    EXPECT_EQ(fed.GetValue(), untouched.GetValue());
    EXPECT_EQ(record.GetWorkingProfileHandle(1), nullptr);
    EXPECT_EQ(record.GetProfileHandleByChecksum(1), nullptr);
}

// Defaults are copied with the record: bare defaults replace listed ones like
// any other, and a record that has none leaves the target's alone.
TEST(ColorBaseXML, CopiesCarryTheDefaultsOfTheSource)
{
    struct Case
    {
        const char* what;
        // Copies through a base reference, yet the written tag stays Listed: it comes from the
        // target's GetTagName, not from the source.
        std::function<void(NColorBaseXML&)> copyInto;
        const char* mode;
        const char* written;
    };
    // Defaults are replaced as a set, not merged: after copying the sample, Size is gone because
    // the source does not list it. In the case with two copies the first clears the defaults, and
    // the second brings none, so nothing returns.
    const Case cases[] = {
        {"bare over listed", [](NColorBaseXML& r) { r.CopyXML(BareRecord()); }, "unset", "<Listed/>"},
        {"listed over listed", [](NColorBaseXML& r) { r.CopyXML(ListedRecord()); }, "Fast",
         "<Listed Mode=\"Fast\" Size=\"2\"/>"},
        {"none over listed", [](NColorBaseXML& r) { r.CopyXML(NColorBaseXML()); }, "Fast",
         "<Listed Mode=\"Fast\" Size=\"2\"/>"},
        {"bare, then none", [](NColorBaseXML& r) { r.CopyXML(BareRecord()), r.CopyXML(NColorBaseXML()); },
         "unset", "<Listed/>"},
        {"sample over listed", [](NColorBaseXML& r) { r.CopyXML(SampleRecord()); }, "Fast",
         "<Listed Mode=\"Fast\"/>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, as the copies change its defaults.
        ListedRecord record;
        c.copyInto(record);
        EXPECT_EQ(Attr(record, "Mode"), c.mode);
        EXPECT_EQ(Text(record.GetXML()), c.written);
    }
    BareRecord bare;
    EXPECT_EQ(Attr(bare, "Mode"), "unset");
    EXPECT_EQ(Text(bare.GetXML()), "<Bare/>");
    NXML child;
    EXPECT_FALSE(bare.GetChildXML("Mode", child));
    bare.SetCString("Mode", "Slow");
    // The copy constructor takes the record's own value along, not just the defaults.
    EXPECT_EQ(Text(BareRecord(bare).GetXML()), "<Bare Mode=\"Slow\"/>");
    // The first spelling with the last value, wherever the defaults are read.
    TwiceListedRecord twice;
    EXPECT_EQ(Attr(twice, "mode"), "Slow");
    EXPECT_EQ(Text(twice.GetXML()), "<Twice Mode=\"Slow\" Size=\"2\"/>");
    // Reads the attributes from the document as a list, where a doubled key would show up even if
    // a lookup by name hid it.
    NAttributeList attributes;
    ASSERT_TRUE(twice.GetXML().GetAttributes("Twice", &attributes));
    // The extra parentheses keep the macro from splitting the list at its commas.
    EXPECT_EQ(attributes, (NAttributeList{{"Mode", "Slow"}, {"Size", "2"}}));
}
