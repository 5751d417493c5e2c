/*
 * Checks the texture record from reading to writing: text or parsed XML goes in, values come out
 * with defaults filled in, and the written form is read again. Most cases rest on the difference
 * between a key the record stores and a default it only answers with. Comparison and checksum both
 * work on the answered values, but by different rules: comparison is tolerant key by key, while
 * the checksum takes the exact text. Malformed text must end as a record of defaults.
 */
#include "libs/color/NTexture.h"
#include "libs/color/tests/ColorTestSupport.h"
#include "libs/utilities/NChecksum.h"

#include <memory>
#include <string>
#include <utility>

using colortest::Parse;
using colortest::Text;

namespace {

// The checksum kind is named here and has to match the one used for the expected sum in the
// checksum test.
uint32_t Sum(const NColorBaseXML& record)
{
    NChecksum sum(NChecksum::kCRC32);
    record.UpdateChecksum(sum);
    return sum.GetValue();
}

// Fails the test when the key has no value. A default counts as a value, so this does not show
// whether the record stores the key; HasOwnKey does that.
std::string Value(const NColorBaseXML& record, const std::string& key)
{
    NString out;
    EXPECT_TRUE(record.GetString(key, out)) << key;
    return out.GetStdString();
}

} // namespace

TEST(NTexture, NewRecordReadsTheDefaults)
{
    const NTexture texture;
    // Empty means that nothing is stored; the defaults read below do not change that.
    EXPECT_TRUE(texture.IsEmpty());
    EXPECT_EQ(std::string(texture.GetClassInfo()->className), "NTexture");
    EXPECT_EQ(texture.GetTagName(), "Texture");
    EXPECT_FALSE(texture.HasOwnKey("RepeatMode"));
    EXPECT_EQ(Value(texture, "Path"), "");
    EXPECT_EQ(Value(texture, "RepeatMode"), "Infinite");
    EXPECT_EQ(Value(texture, "OriginH"), "0.0 millimeter");
    EXPECT_EQ(Value(texture, "OriginV"), "0.0 millimeter");
    EXPECT_EQ(Value(texture, "Scale"), "100.0");
}

TEST(NTexture, ReadWriteAndCopyKeepValuesAndUnknownContent)
{
    // Extra and Other are unknown to the record and must still come through writing and copying.
    const NTexture read(Parse("<Texture Path=\"/img/silk.tif\" Scale=\"50\" Extra=\"x\"><Other/></Texture>"));
    EXPECT_FALSE(read.IsEmpty());
    EXPECT_EQ(Value(read, "Path"), "/img/silk.tif");
    EXPECT_EQ(Value(read, "RepeatMode"), "Infinite");
    const std::string written = Text(read.GetXML());
    EXPECT_NE(written.find("Scale=\"50\""), std::string::npos) << written;
    EXPECT_NE(written.find("Extra=\"x\""), std::string::npos) << written;
    EXPECT_NE(written.find("<Other/>"), std::string::npos) << written;
    EXPECT_NE(written.find("RepeatMode=\"Infinite\""), std::string::npos) << written; // default stated

    // The written form now states defaults that the first record only answered with, and the two
    // must still be equal.
    const NTexture again(read.GetXML());
    EXPECT_TRUE(again.IsEqual(read));
    const NTexture copy(read);
    EXPECT_TRUE(copy.IsEqual(read));
    EXPECT_EQ(Text(copy.GetXML()), written);
    NTexture assigned;
    assigned = read;
    EXPECT_EQ(Text(assigned.GetXML()), written);
}

TEST(NTexture, ComparesEachKeyByItsRule)
{
    struct Case
    {
        const char* a;
        const char* b;
        bool equal;
    };
    // Scale is compared as a number, Path and the two origins as text without regard to case, and
    // RepeatMode letter by letter. An absent key is compared through its default, so a stored
    // Scale of 100 equals a record without one.
    const Case cases[] = {
        {"Scale=\"100\"", "Scale=\"100.0\"", true},
        {"Scale=\"100\"", "", true}, // against the default
        {"Scale=\"100\"", "Scale=\"100.5\"", false},
        {"Scale=\"abc\"", "Scale=\"0\"", true}, // no number reads as 0
        {"Path=\"/A/Silk.TIF\"", "Path=\"/a/silk.tif\"", true},
        {"Path=\"/a/silk.tif\"", "Path=\"/a/silk.png\"", false},
        {"RepeatMode=\"infinite\"", "RepeatMode=\"Infinite\"", false},
        {"RepeatMode=\"Infinite\"", "", true},
        {"OriginH=\"1.0 MILLIMETER\"", "OriginH=\"1.0 millimeter\"", true},
        {"OriginV=\"1.0 millimeter\"", "OriginV=\"2.0 millimeter\"", false},
        {"OriginV=\"0.0 millimeter\"", "", true},
    };
    for (const Case& c : cases) {
        const NTexture a(Parse(std::string("<Texture ") + c.a + "/>"));
        const NTexture b(Parse(std::string("<Texture ") + c.b + "/>"));
        // Checked from both sides, because a missing key can be on either one, and Differs has to
        // be the exact opposite.
        EXPECT_EQ(a.IsEqual(b), c.equal) << c.a << " vs " << c.b;
        EXPECT_EQ(b.IsEqual(a), c.equal) << c.b << " vs " << c.a;
        EXPECT_EQ(a.Differs(b), !c.equal) << c.a << " vs " << c.b;
    }
}

TEST(NTexture, ChecksumFeedsTheFiveKeysInOrder)
{
    const NTexture defaults;
    const NTexture stored(Parse("<Texture Path=\"\" RepeatMode=\"Infinite\" OriginH=\"0.0 millimeter\" "
                                "OriginV=\"0.0 millimeter\" Scale=\"100.0\"/>"));
    // The feed uses the answered values, so stating a default changes nothing in the sum.
    EXPECT_EQ(Sum(defaults), Sum(stored));

    NChecksum expected(NChecksum::kCRC32);
    // The order is Path, RepeatMode, OriginH, OriginV, Scale, whatever the order in the XML: the
    // record below has OriginV before Path. The three keys it lacks are fed as their defaults.
    for (const char* text : {"/p.tif", "Infinite", "0.0 millimeter", "3 millimeter", "100.0"})
        expected.Update(std::string(text));
    const NTexture some(Parse("<Texture OriginV=\"3 millimeter\" Path=\"/p.tif\"/>"));
    EXPECT_EQ(Sum(some), expected.GetValue());
    // Keys that take no part leave the sum alone; every key counts.
    EXPECT_EQ(Sum(NTexture(Parse("<Texture Extra=\"1\"/>"))), Sum(defaults));
    // Scale is fed as text, so "100" changes the sum although the comparison treats it as equal to
    // the default "100.0". Equal records can therefore have different sums.
    for (const char* attribute : {"Path=\"x\"", "RepeatMode=\"Repeatsize\"", "OriginH=\"1 millimeter\"",
                                  "OriginV=\"1 millimeter\"", "Scale=\"100\""})
        EXPECT_NE(Sum(NTexture(Parse(std::string("<Texture ") + attribute + "/>"))), Sum(defaults))
            << attribute;
}

TEST(NTexture, RepeatModesParseWithoutCaseAndFormatBack)
{
    struct Row
    {
        const char* text;
        int32_t code;
    };
    // Case is ignored but the whole word must match. Text that is no mode, such as "Fullrapportx"
    // with one letter too many, gives 0, the same code as Infinite.
    const Row rows[] = {{"Infinite", 0},   {"Repeatsize", 1}, {"Fullrapport", 2},  {"fullrapport", 2},
                        {"REPEATSIZE", 1}, {"", 0},           {"Full rapport", 0}, {"Fullrapportx", 0}};
    for (const Row& row : rows)
        EXPECT_EQ(NTexture::ParseTextureRepeatMode(row.text), row.code) << row.text;
    // Codes outside 0 to 2 format as Infinite, so formatting always yields a valid word.
    const std::pair<int32_t, const char*> formats[] = {
        {0, "Infinite"}, {1, "Repeatsize"}, {2, "Fullrapport"}, {3, "Infinite"}, {-1, "Infinite"}};
    for (const auto& [code, text] : formats)
        EXPECT_EQ(NTexture::FormatTextureRepeatMode(code), text) << code;
}

TEST(NTexture, TextAndFactoryGiveRecordsWithTheDefaults)
{
    const std::string text = "<Texture Path=\"/img/silk.tif\" RepeatMode=\"Fullrapport\"/>";
    // The length is passed along with the pointer, so the text does not end at a NUL byte.
    const NTexture read(text.data(), static_cast<uint32_t>(text.size()));
    EXPECT_EQ(Value(read, "Path"), "/img/silk.tif");
    EXPECT_EQ(NTexture::ParseTextureRepeatMode(Value(read, "RepeatMode")), 2);
    EXPECT_EQ(Value(read, "Scale"), "100.0");

    // Bytes that are no XML, or are cut short, leave a record of defaults.
    const std::string hostile[] = {
        std::string("<Texture Path=\"x"),    // cut inside a value
        std::string("<Texture Path=\"x\"/"), // cut before the end of the tag
        std::string("not xml"),
        std::string(),
        std::string("<Texture Path=\"a\" Path=\"b\"/>"),         // a key given twice
        std::string("<Texture Path=\"a") + '\0' + "b\"/>",       // a NUL byte inside
        std::string("<Texture Scale=\"100\"></Textur>"),         // mismatched end tag
        std::string("\xEF\xBB\xBF<Texture Path=\"\xFF\xFE\"/>"), // bytes that are no UTF-8
    };
    // Passing size() matters for the entry with a NUL inside: all its bytes reach the reader, not
    // just the part before the NUL.
    for (const std::string& bad : hostile) {
        const NTexture broken(bad.data(), static_cast<uint32_t>(bad.size()));
        // Nothing may be kept from the part read before the error, such as the Path in the entry
        // with a mismatched or unfinished tag.
        EXPECT_TRUE(broken.IsEmpty()) << bad;
        EXPECT_EQ(Value(broken, "RepeatMode"), "Infinite") << bad;
    }

    // The factory returns a base pointer that the caller owns. The cast below confirms the real
    // type, and the unique_ptr deletes the object.
    std::unique_ptr<NBaseObject> made(NewTexture());
    const auto* texture = dynamic_cast<NTexture*>(made.get());
    ASSERT_NE(texture, nullptr);
    EXPECT_TRUE(texture->IsEqual(NTexture()));
    EXPECT_EQ(Value(*texture, "OriginH"), "0.0 millimeter");
}
