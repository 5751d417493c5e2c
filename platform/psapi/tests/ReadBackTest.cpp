// What one form writes, the same form reads back as itself: texts with lone surrogates
// through the JSON text, typed image resources of every type, and the typed reads of
// empty properties.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/psapi/ActionReference.h"
#include "platform/psapi/DescriptorBinary.h"
#include "platform/psapi/DescriptorJson.h"
#include "platform/psapi/ImageResourceFormat.h"
#include "platform/psapi/PSCodes.h"
#include "platform/psapi/PropertyList.h"

using namespace psapi;

// Sends descriptors, image resource records and property lists through their writers and readers
// and compares what comes back with what went in. Descriptors travel through JSON, in the
// surrogate test after a pass through the binary form, and the last object must equal the first.
// Image resources go through an in-memory block, where writer and parser have to be given the same
// base identifier. Input that cannot be read must give a false return, and a record that cannot be
// written an exception that leaves the block empty.
TEST(DescriptorText, LoneSurrogatesSurviveTheJsonForm)
{
    struct Case
    {
        std::u16string text;
        bool lone;
    };
    const Case cases[] = {
        {std::u16string(1, char16_t(0xD800)), true},                    // high alone
        {std::u16string(u"x") + char16_t(0xDC00), true},                // low alone at the end
        {std::u16string(1, char16_t(0xDC00)) + char16_t(0xD800), true}, // a pair in the wrong order
        {u"paired \U0001F600 and plain", false},                        // valid: no "units" written
    };
    for (const auto& [text, lone] : cases) {
        ActionDescriptor d;
        ActionValue v(kTypeText);
        v.text = text;
        d.Put(FourCC("TEXT"), v);
        // The same text is stored a second time as a name inside a reference, because a reference
        // part is a separate place where a lone surrogate could be lost.
        ActionValue r(kTypeReference);
        r.reference = std::make_unique<ActionReference>();
        ReferencePart p;
        p.form = kFormName;
        p.desiredClass = FourCC("Lyr ");
        p.name = text;
        r.reference->Append(p);
        d.Put(FourCC("null"), r);

        // The JSON is made from the unflattened copy, not from d, so the final comparison with d
        // covers the binary form and the text form in one chain.
        const std::vector<uint8_t> flat = FlattenDescriptor(d);
        ActionDescriptor fromFlat;
        ASSERT_TRUE(UnflattenDescriptor(flat.data(), flat.size(), fromFlat));
        const std::string json = DescriptorToJson(fromFlat);
        // Checked in both directions: "units" must appear for a lone surrogate and must stay out
        // of the valid text, where the plain value is enough.
        EXPECT_EQ(json.find("\"units\"") != std::string::npos, lone) << json;
        ActionDescriptor fromText;
        std::string error;
        ASSERT_TRUE(DescriptorFromJson(json, fromText, &error)) << error;
        EXPECT_TRUE(fromText == d) << json;
    }
}

TEST(DescriptorText, MalformedUnitsAreRefused)
{
    // Three ways to break groups of four hex digits: too short, a digit that is not hex, and 15
    // digits, which is three whole groups and three digits left over.
    for (const char* units : {"D80", "D80G", "0061D8000062DC0"}) {
        const std::string text = std::string(R"({"format": "tvrk.descriptor", "version": 1, "keys": [)") +
                                 R"({"key": "TEXT", "type": "TEXT", "value": "a", "units": ")" + units +
                                 "\"}]}";
        ActionDescriptor d;
        std::string error;
        EXPECT_FALSE(DescriptorFromJson(text, d, &error)) << units;
        // The message must name the field; otherwise a refusal for some other mistake in this
        // hand-written JSON would also pass.
        EXPECT_NE(error.find("\"units\""), std::string::npos) << error;
    }
}

TEST(ImageResource, EveryWrittenRecordReadsBackAsItself)
{
    struct Case
    {
        ResType type;
        int16_t id;
    };
    const Case cases[] = {
        {kImageResourceSignature, 1039},
        {kImageResourceSignature, kImageResourceTypedBase}, // typed, and its type is "8BIM"
        {FourCC("VRap"), kImageResourceTypedBase},
        {FourCC("RapD"), 32767},
        {kImageResourceSignature, -1}, // identifiers past 32767 are plain
    };
    // Three bytes is an odd length on purpose: the size read back must be 3, without any padding
    // counted in.
    const uint8_t data[3] = {7, 8, 9};
    for (const Case& c : cases) {
        std::vector<uint8_t> block;
        AppendImageResourceRecord(block, c.type, c.id, "n", data, 3);
        std::vector<ImageResourceRecord> records;
        std::string error;
        ASSERT_TRUE(ParseImageResourceBlock(block.data(), block.size(), kImageResourceTypedBase,
                                            PadRule::Strict, records, &error))
            << c.id << ": " << error;
        // Asserted, not expected, because the lines below index records[0]; the size is asserted
        // for the same reason before memcmp reads three bytes.
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].type, c.type) << c.id;
        EXPECT_EQ(records[0].id, c.id);
        ASSERT_EQ(records[0].size, 3u) << c.id;
        EXPECT_EQ(std::memcmp(records[0].data, data, 3), 0);
    }
    // A type cannot be kept below the base: refused, nothing written.
    std::vector<uint8_t> block;
    EXPECT_THROW(AppendImageResourceRecord(block, FourCC("VRap"), kImageResourceTypedBase - 1, "", data, 3),
                 std::invalid_argument);
    EXPECT_TRUE(block.empty());
    // Another base moves the boundary.
    AppendImageResourceRecord(block, FourCC("VRap"), 100, "", data, 3, true, 100);
    std::vector<ImageResourceRecord> records;
    // The parser gets base 100 like the writer. Identifier 100 is the base itself, so this also
    // checks that the boundary belongs to the typed range.
    ASSERT_TRUE(ParseImageResourceBlock(block.data(), block.size(), 100, PadRule::Strict, records));
    EXPECT_EQ(records.at(0).type, FourCC("VRap"));
}

// An empty property exists but holds no bytes, so a reader that fetches a terminator, a length
// byte or a number without looking at the size would run past the end. Each typed read has to
// return false instead.
TEST(PropertyList, EmptyPropertiesAnswerEveryTypedRead)
{
    PropertyList list;
    // The key is rebuilt as five characters with a closing zero, the shape of a four-letter
    // literal, since a const char* carries no length.
    for (const char* key : {"8664", "name", "vers", "hstm"})
        list.AddBytes(FourCC({key[0], key[1], key[2], key[3], 0}), {});
    std::string text;
    int32_t number = 0;
    Terminology term;
    std::string error;
    EXPECT_FALSE(list.GetCString(FourCC("8664"), text, error));
    EXPECT_NE(error.find("'8664': C string without terminator"), std::string::npos) << error;
    EXPECT_FALSE(list.GetPascalString(FourCC("name"), text, error));
    EXPECT_FALSE(list.GetInt32(FourCC("vers"), number, error));
    EXPECT_FALSE(list.GetTerminology(FourCC("hstm"), term, error));
}

TEST(DescriptorText, LargeIntegersSurviveTheJsonForm)
{
    // A double holds every integer only up to 2^53: 2^53 + 1 = 9007199254740993 would come back as
    // 9007199254740992. INT64_MIN is here because its magnitude does not fit int64_t, which breaks
    // a parser that reads the digits first and negates afterwards.
    const int64_t values[] = {
        0,         (int64_t{1} << 53), (int64_t{1} << 53) + 1, -(int64_t{1} << 53) - 1, -8615835787415518378,
        INT64_MIN, INT64_MAX};
    for (const int64_t value : values) {
        ActionDescriptor d;
        ActionValue v(kTypeLargeInteger);
        v.integer = value;
        d.Put(FourCC("comp"), v);
        ActionDescriptor back;
        std::string error;
        ASSERT_TRUE(DescriptorFromJson(DescriptorToJson(d), back, &error)) << error;
        EXPECT_TRUE(back == d) << value;
    }
}
