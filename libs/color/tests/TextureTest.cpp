#include "libs/color/NTexture.h"
#include "libs/color/tests/ColorTestSupport.h"
#include "libs/utilities/NChecksum.h"

#include <string>

using colortest::Parse;
using colortest::Text;

namespace {

uint32_t Sum(const NColorBaseXML& record)
{
    NChecksum sum(NChecksum::kCRC32);
    record.UpdateChecksum(sum);
    return sum.GetValue();
}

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
    const NTexture read(Parse("<Texture Path=\"/img/silk.tif\" Scale=\"50\" Extra=\"x\"><Other/></Texture>"));
    EXPECT_FALSE(read.IsEmpty());
    EXPECT_EQ(Value(read, "Path"), "/img/silk.tif");
    EXPECT_EQ(Value(read, "RepeatMode"), "Infinite");
    const std::string written = Text(read.GetXML());
    EXPECT_NE(written.find("Scale=\"50\""), std::string::npos) << written;
    EXPECT_NE(written.find("Extra=\"x\""), std::string::npos) << written;
    EXPECT_NE(written.find("<Other/>"), std::string::npos) << written;
    EXPECT_NE(written.find("RepeatMode=\"Infinite\""), std::string::npos) << written; // default stated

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
    EXPECT_EQ(Sum(defaults), Sum(stored));

    NChecksum expected(NChecksum::kCRC32);
    for (const char* text : {"/p.tif", "Infinite", "0.0 millimeter", "3 millimeter", "100.0"})
        expected.Update(std::string(text));
    const NTexture some(Parse("<Texture OriginV=\"3 millimeter\" Path=\"/p.tif\"/>"));
    EXPECT_EQ(Sum(some), expected.GetValue());
    // Keys that take no part leave the sum alone; every key counts.
    EXPECT_EQ(Sum(NTexture(Parse("<Texture Extra=\"1\"/>"))), Sum(defaults));
    for (const char* attribute : {"Path=\"x\"", "RepeatMode=\"Repeatsize\"", "OriginH=\"1 millimeter\"",
                                  "OriginV=\"1 millimeter\"", "Scale=\"100\""})
        EXPECT_NE(Sum(NTexture(Parse(std::string("<Texture ") + attribute + "/>"))), Sum(defaults))
            << attribute;
}
