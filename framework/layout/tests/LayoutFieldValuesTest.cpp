// The field values record of a layout: written from one template and read back into it
// or another, and damaged records that must change nothing.
#include "framework/layout/LayoutFieldValues.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutBody.h"
#include "framework/layout/CLayoutFieldItem.h"
#include "libs/utilities/CNewDataController.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Four text fields chosen for their edge cases: Code holds at most four bytes, and two fields
// share the name Note, so that matching by name alone cannot tell them apart.
constexpr char kTemplate[] =
    "<TITLE STRING=\"Info\"><BODY <FIELD NAME=\"Client\" TYPE=\"19\">"
    "<FIELD NAME=\"Code\" TYPE=\"19\" MAXLENGTH=\"4\"><FIELD NAME=\"Note\" TYPE=\"19\">"
    "<FIELD NAME=\"Note\" TYPE=\"19\">>";

// Makes independent layouts on one controller, so that a source and a target can exist side by
// side. The layouts are locals of the tests and are gone before the controller is.
class LayoutFieldValues : public ::testing::Test
{
protected:
    std::unique_ptr<CLayout> Make(const char* markup = kTemplate)
    {
        auto layout = std::make_unique<CLayout>(&controller, nullptr);
        EXPECT_EQ(layout->ParseTemplate(markup, nullptr), 0);
        return layout;
    }
    // The index is the position in the body, 0 to 3 for the default template. The cast relies on
    // the body having only field items as children.
    static CLayoutFieldItem& Field(CLayout& layout, int32_t index)
    {
        return *static_cast<CLayoutFieldItem*>(layout.GetBody()->GetChild(index));
    }
    static std::vector<std::string> Values(CLayout& layout)
    {
        std::vector<std::string> values;
        for (int32_t i = 0; i < layout.GetBody()->GetChildCount(); ++i)
            values.push_back(Field(layout, i).GetTextUTF8());
        return values;
    }
    // Sizes the buffer with LayoutFieldValuesSize and expects the writer to fill exactly that many
    // bytes, so the two functions must agree about the record.
    static std::vector<uint8_t> Write(CLayout& layout)
    {
        std::vector<uint8_t> bytes(LayoutFieldValuesSize(layout));
        EXPECT_EQ(WriteLayoutFieldValues(layout, bytes.data(), bytes.size()), bytes.size());
        return bytes;
    }
    CNewDataController controller;
};

TEST_F(LayoutFieldValues, WrittenValuesReadBackIntoAnotherLayout)
{
    auto source = Make();
    Field(*source, 0).SetText("Textil Sur \xC3\xA1");
    Field(*source, 1).SetText("A12");
    Field(*source, 2).SetText("first");
    Field(*source, 3).SetText("second");
    const std::vector<uint8_t> bytes = Write(*source);

    auto target = Make();
    Field(*target, 0).SetText("old");
    ASSERT_EQ(ReadLayoutFieldValues(*target, bytes.data(), bytes.size()), 0);
    EXPECT_EQ(Values(*target), Values(*source));
    // Writing the target again must give the same bytes, which also covers names, order and
    // lengths that the comparison of values does not see.
    EXPECT_EQ(Write(*target), bytes);
}

// Fields of the same name are served in order: the record's single Note goes to the first Note and
// the second is emptied, as are Client and Code. Other has no field in the target and is passed
// over without an error.
TEST_F(LayoutFieldValues, ReadingMatchesByNameAndEmptiesWhatTheRecordLacks)
{
    auto source = Make("<BODY <FIELD NAME=\"Note\" TYPE=\"19\"><FIELD NAME=\"Other\" TYPE=\"19\">>");
    Field(*source, 0).SetText("only");
    Field(*source, 1).SetText("elsewhere");
    const std::vector<uint8_t> bytes = Write(*source);

    auto target = Make();
    Field(*target, 0).SetText("old client");
    Field(*target, 3).SetText("old note");
    ASSERT_EQ(ReadLayoutFieldValues(*target, bytes.data(), bytes.size()), 0);
    EXPECT_EQ(Values(*target), (std::vector<std::string>{"", "", "only", ""}));
}

// The text is six bytes: two letters and two accented characters of two bytes each. Four bytes
// keep the letters and the first accented character, and the second is dropped whole. The read
// still returns 0, as a cut value is no damage.
TEST_F(LayoutFieldValues, AValueLongerThanItsFieldIsCutOnACharacterBoundary)
{
    auto wide = Make("<BODY <FIELD NAME=\"Code\" TYPE=\"19\">>");
    // "AB" then a two-byte character that the four-byte field can hold only in part.
    Field(*wide, 0).SetText("AB\xC3\xA1\xC3\xA9");
    const std::vector<uint8_t> bytes = Write(*wide);
    auto target = Make();
    ASSERT_EQ(ReadLayoutFieldValues(*target, bytes.data(), bytes.size()), 0);
    EXPECT_EQ(Field(*target, 1).GetTextUTF8(), "AB\xC3\xA1");
}

// A record must be checked to its end before the first field is set. With the last three bytes
// gone the Client value is still readable, and a reader that stored values as it went would have
// changed that field before finding the damage.
TEST_F(LayoutFieldValues, ADamagedRecordGivesACodeAndChangesNoField)
{
    auto source = Make();
    Field(*source, 0).SetText("Textil Sur");
    Field(*source, 2).SetText("note");
    const std::vector<uint8_t> good = Write(*source);

    // Changes a copy, so each case starts from the same good record and has just one fault.
    auto damaged = [&](auto change) {
        std::vector<uint8_t> bytes = good;
        change(bytes);
        return bytes;
    };
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        int16_t code;
    };
    // The offsets follow the record: the tag comes first, byte 5 belongs to the version, byte 6 to
    // the field count and byte 10 starts the first name length. That length takes two bytes and
    // "Client" six, so the first value length starts at 10 + 2 + 6 = 18. A change to the record's
    // layout means changing these numbers too.
    const Case cases[] = {
        {"cut in the middle of a value", damaged([](auto& b) { b.resize(b.size() - 3); }),
         kLayoutFieldValuesTruncated},
        {"cut inside the header", damaged([](auto& b) { b.resize(7); }), kLayoutFieldValuesTruncated},
        {"shorter than its tag", damaged([](auto& b) { b.resize(2); }), kLayoutFieldValuesTruncated},
        {"a count far beyond the bytes", damaged([](auto& b) { b[6] = 0x7F; }), kLayoutFieldValuesTruncated},
        {"a name length that lies", damaged([](auto& b) { b[10] = 0xFF; }), kLayoutFieldValuesTruncated},
        {"a value length that lies", damaged([](auto& b) { b[10 + 2 + 6] = 0x40; }),
         kLayoutFieldValuesTruncated},
        {"another format", damaged([](auto& b) { b[0] = 'X'; }), kLayoutFieldValuesFormatError},
        {"a later version", damaged([](auto& b) { b[5] = 2; }), kLayoutFieldValuesFormatError},
    };
    for (const Case& c : cases) {
        // A new target for each case, with values in the first and last field, so that both a
        // changed and an emptied field would show.
        auto target = Make();
        Field(*target, 0).SetText("kept");
        Field(*target, 3).SetText("kept too");
        const std::vector<std::string> before = Values(*target);
        EXPECT_EQ(ReadLayoutFieldValues(*target, c.bytes.data(), c.bytes.size()), c.code) << c.what;
        EXPECT_EQ(Values(*target), before) << c.what;
    }
}

// The buffer is one byte short and filled with 0xAA, so even a partly written record would show.
// The writer reports the lack of room by returning 0.
TEST_F(LayoutFieldValues, ATooSmallBufferGetsNothing)
{
    auto source = Make();
    Field(*source, 0).SetText("Textil Sur");
    std::vector<uint8_t> bytes(LayoutFieldValuesSize(*source) - 1, 0xAA);
    EXPECT_EQ(WriteLayoutFieldValues(*source, bytes.data(), bytes.size()), 0u);
    EXPECT_EQ(bytes, std::vector<uint8_t>(bytes.size(), 0xAA));
}

} // namespace
