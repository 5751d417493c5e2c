// Fields of a colour table: creation by type code, names, lists, and the byte forms of
// values between the program's buffers and the database kit.
#include "plugins/colorations/library/VDBFieldTypes.h"
#include "plugins/colorations/library/VDBFields.h"
#include "plugins/colorations/tests/LibraryTestSupport.h"

#include "libs/color/ColorSpaces.h"
#include "libs/color/NColor.h"
#include "libs/color/NGradient.h"

#include <array>
#include <cstring>
#include <vector>

namespace {

using colorlibtest::P;
using colorlibtest::Pascal;

using FieldsTest = colorlibtest::LibraryTest;

// Creates one field per code in the same table and compares what the kit reports with expected(),
// which spells out the mapping independently of the library.
TEST_F(FieldsTest, EveryTypeCodeCreatesItsKitField)
{
    // What a code should become in the kit: segment is compared for BLOB fields alone, and size is
    // the length of the program's form of the value, 0 where it has no fixed length.
    struct Expect
    {
        fbl::VALUE_TYPE kit;
        uint32_t maxLen;
        uint32_t segment;
        int32_t size;
    };
    auto expected = [](int32_t type) -> Expect {
        if (type == 92)
            return {fbl::kTypeString, 256, 0, 256};
        if (type == 19)
            return {fbl::kTypeString, 64, 0, 64};
        if (type == 23)
            return {fbl::kTypeBLOB, 0, 512, 0};
        // Codes below 100, apart from the three handled above, have the same number as their kit
        // type. Their widths go by range: 2 and 3 take one byte, 4 and 5 two, 13 eight and the
        // others four.
        if (type < 100)
            return {static_cast<fbl::VALUE_TYPE>(type), 0, 0,
                    type == 13  ? 8
                    : type <= 3 ? 1
                    : type <= 5 ? 2
                                : 4};
        const bool gradient = GradientTypeSpaceIndex(type) >= 0;
        switch (ColorFieldTypeBitDepth(type)) {
        case 8:
            // An 8-bit gradient is a BLOB whose 1536-byte segment holds the 1504-byte table in one
            // piece; the deeper gradients are fixed binaries of exactly their value size.
            return gradient ? Expect{fbl::kTypeBLOB, 0, 1536, 1504} : Expect{fbl::kTypeULong, 0, 0, 4};
        case 16:
            return gradient ? Expect{fbl::kTypeFixedBinary, 2528, 0, 2528}
                            : Expect{fbl::kTypeULLong, 0, 0, 8};
        default:
            return gradient ? Expect{fbl::kTypeFixedBinary, 4576, 0, 4576}
                            : Expect{fbl::kTypeFixedBinary, 16, 0, 16};
        }
    };
    std::vector<int32_t> codes = {2, 3, 4, 5, 8, 9, 12, 13, 16, 17, 19, 23, 92};
    for (int32_t type = 100; type <= 141; ++type)
        codes.push_back(type);
    for (const int32_t type : codes) {
        SCOPED_TRACE(type);
        // The length 64 goes in for every code, yet it shows up in code 19 alone: ink text stays
        // at 256 and the colour kinds at their own sizes.
        const uint16_t index = VDBCreateField(m_table, "Value", type, fbl::fIndexed, 64);
        // Field indices count from 1, so the newest field's index equals the field count, and 0 is
        // left free to mean failure.
        ASSERT_EQ(index, m_table->get_FieldCount());
        auto field = VDBGetFieldAt(m_table, index);
        const Expect e = expected(type);
        EXPECT_EQ(field->get_Type(), e.kit);
        EXPECT_EQ(field->get_MaxLength(), e.maxLen);
        if (e.kit == fbl::kTypeBLOB) {
            EXPECT_EQ(fbl::QueryInterface<fbl::I_FldBlob>(field)->get_SegmentSize(), e.segment);
            EXPECT_EQ(field->get_Flags(), 0) << "binary fields take no flags";
        } else {
            EXPECT_EQ(field->get_Flags(), fbl::fIndexed);
        }
        EXPECT_EQ(VDBGetFieldType(m_table, index), type);
        EXPECT_EQ(VDBGetFieldValueSize(m_table, index), e.size);
        const std::string kind(FieldKindCode(type));
        // The kind is kept in the field name, as in "Value|RGB16". That suffix is what tells a
        // colour from a plain number of the same kit type, so renaming a field can change its
        // type.
        EXPECT_EQ(field->get_Name().toUtf8(), kind.empty() ? "Value" : "Value|" + kind);
    }
    EXPECT_EQ(VDBCreateField(m_table, "Nothing", 11, 0, 0), 0) << "not a code of the schema";
    // A field whose name ends in a kind code without "|" keeps its kit type.
    const uint16_t plain = VDBCreateField(m_table, "NameRGB  ", 19, 0, 0);
    EXPECT_EQ(VDBGetFieldType(m_table, plain), 19);
    // A requested length of 0 gives a text field of 256, unlike the 64 asked for in the loop
    // above.
    EXPECT_EQ(VDBGetFieldValueSize(m_table, plain), 256);
}

TEST_F(FieldsTest, NamesSystemFieldsAndTheFieldList)
{
    ASSERT_TRUE(VDBEnsureSystemFields(m_table));
    // The second call finds both fields present and must add nothing, hence the count of 2.
    ASSERT_TRUE(VDBEnsureSystemFields(m_table));
    EXPECT_EQ(m_table->get_FieldCount(), 2);
    VDBCreateField(m_table, "Color", 114, 0, 0);
    VDBCreateField(m_table,
                   "\xEF\xBB\xBF"
                   "Name",
                   19, 0, 40);
    EXPECT_EQ(VDBGetCodeFieldIndex(m_table), 1);
    EXPECT_EQ(VDBGetStatusFieldIndex(m_table), 2);
    EXPECT_TRUE(VDBGetCodeField(m_table));
    EXPECT_EQ(VDBFirstUserFieldIndex(m_table), 3);
    EXPECT_TRUE(VDBIsSystemField(m_table, 2));
    EXPECT_FALSE(VDBIsSystemField(m_table, 3));

    // With false the name is compared without its kind suffix, with true in full, so "Color" alone
    // misses "Color|RGB16". The answer 0 means not found.
    EXPECT_EQ(VDBFindFieldByName(m_table, "Color", false), 3);
    EXPECT_EQ(VDBFindFieldByName(m_table, "Color", true), 0);
    EXPECT_EQ(VDBFindFieldByName(m_table, "Color|RGB16", true), 3);
    EXPECT_EQ(VDBFindFieldByName(m_table, P(Pascal("Name")), false), 4);
    EXPECT_EQ(VDBFindFieldByName(m_table, "Missing", false), 0);

    unsigned char base[256];
    ASSERT_TRUE(VDBGetFieldBaseName(m_table, 3, base));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(base + 1), base[0]), "Color");
    EXPECT_FALSE(VDBGetFieldBaseName(m_table, 9, base));
    // The new kind goes into the name, and the type is read back from there: field 3 turns from
    // code 114 into 92.
    ASSERT_TRUE(VDBSetFieldNameAndKind(m_table, 3, P(Pascal("Ink")), 92));
    EXPECT_EQ(VDBGetFieldType(m_table, 3), 92);
    EXPECT_FALSE(VDBSetFieldNameAndKind(m_table, 9, P(Pascal("Ink")), 92));

    VDBFieldList list;
    ASSERT_EQ(VDBGetFieldList(m_table, list), 0);
    ASSERT_EQ(list.count, 4);
    // Slot 0 is an empty placeholder, so that entries[i] describes field i. The array therefore
    // holds count + 1 entries, and entries[4] is valid with a count of 4.
    EXPECT_EQ(list.entries[0].type, 0);
    EXPECT_EQ(list.entries[1].isSystem, 1);
    EXPECT_EQ(list.entries[1].type, 9);
    EXPECT_EQ(list.entries[3].type, 92);
    EXPECT_EQ(list.entries[3].valueSize, 256);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(list.entries[4].baseName + 1), list.entries[4].baseName[0]),
              "Name");
    EXPECT_EQ(list.entries[4].valueSize, 40);
    VDBFreeFieldList(m_table, list);
    EXPECT_EQ(list.entries, nullptr);
    EXPECT_EQ(VDBFieldTypeOf(nullptr), 0);
}

// Writes one value of each form into a new record, looks at what the kit stored, then reads the
// record back. Later steps change the stored texts directly to reach forms that the writer does
// not produce.
TEST_F(FieldsTest, ValuesTravelInTheirByteForms)
{
    const uint16_t rgb = VDBCreateField(m_table, "Color", 100, 0, 0);
    const uint16_t rgb16 = VDBCreateField(m_table, "Color16", 114, 0, 0);
    const uint16_t rgb32 = VDBCreateField(m_table, "Color32", 128, 0, 0);
    const uint16_t date = VDBCreateField(m_table, "Date", 16, 0, 0);
    const uint16_t name = VDBCreateField(m_table, "Name", 19, 0, 16);
    const uint16_t ink = VDBCreateField(m_table, "Inks", 92, 0, 0);
    const uint16_t gradient = VDBCreateField(m_table, "Gradient", 107, 0, 0);
    const uint16_t number = VDBCreateField(m_table, "Number", 4, 0, 0);

    // Mode 1 writes into the blank record that this call opens, and nothing is stored until
    // AddRecord. Mode 2 works on an existing current record, so it is refused further down.
    m_table->SetBlank(2);
    const uint8_t color[4] = {10, 20, 30, 0};
    const uint8_t color16[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    const float color32[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    const uint32_t packed = PackDate(2019, 5, 21);
    // A gradient table as a gradient record makes it: written and read unchanged.
    std::vector<uint8_t> table(1504);
    const uint8_t red[3] = {255, 0, 0}, blue[3] = {0, 0, 255};
    NGradient ramp(256, kSpaceRGB, false, nullptr);
    ramp.SetColorAt(0, NColor(kSpaceRGB, 3, red), 0);
    ramp.SetColorAt(255, NColor(kSpaceRGB, 3, blue), 0);
    ASSERT_EQ(ramp.GetTable8CMYKInverted(table.data()), 0);
    const int16_t minus = -1234;
    EXPECT_EQ(VDBWriteField(m_table, rgb, 1, color, 0), 1);
    EXPECT_EQ(VDBWriteField(m_table, rgb16, 1, color16, 0), 1);
    EXPECT_EQ(VDBWriteField(m_table, rgb32, 1, color32, 0), 1);
    EXPECT_EQ(VDBWriteField(m_table, date, 1, &packed, 0), 1);
    // Little-endian UTF-16: the mark FF FE, "A", U+00E9 and a two-byte terminator. The literal is
    // split since "A" is a hex digit and would lengthen the escape before it.
    EXPECT_EQ(VDBWriteField(m_table, name, 1,
                            "\xFF\xFE"
                            "A\0\xE9\0\0\0",
                            0),
              1)
        << "UTF-16 with its mark";
    EXPECT_EQ(VDBWriteField(m_table, ink, 1, P(Pascal("C=128|M=26")), 0), 1);
    EXPECT_EQ(VDBWriteField(m_table, gradient, 1, table.data(), 0), 1);
    EXPECT_EQ(VDBWriteField(m_table, number, 1, &minus, 0), 1);
    EXPECT_EQ(VDBWriteField(m_table, rgb, 2, color, 0), 0) << "no current record for mode 2";
    const fbl::REC_ID id = m_table->AddRecord();

    // The kit holds the stored forms.
    EXPECT_EQ(m_table->get_Field(rgb)->get_Value()->get_ULong(), 0x0A141E00u);
    // The first byte in memory becomes the most significant one, so 1, 2 ... 8 is stored as
    // 0x0102030405060708.
    EXPECT_EQ(m_table->get_Field(rgb16)->get_Value()->get_ULLong(), 0x0102030405060708u);
    EXPECT_EQ(m_table->get_Field(date)->get_Value()->get_String(), fbl::String("2019/5/21"));

    // Blanking the buffer and then fetching the record by its id makes the reads below see stored
    // data, not what the writes left behind.
    m_table->SetBlank(2);
    ASSERT_TRUE(m_table->put_RecID(id));
    // Sized for the largest form, a 32-bit gradient table. Passing 0 as the length means no limit
    // is given, so the buffer must hold the whole form.
    std::array<uint8_t, 4576> out{};
    ASSERT_EQ(VDBReadField(m_table, rgb, out.data(), 0), 1);
    EXPECT_EQ(std::memcmp(out.data(), color, 4), 0);
    ASSERT_EQ(VDBReadField(m_table, rgb16, out.data(), 0), 1);
    EXPECT_EQ(std::memcmp(out.data(), color16, 8), 0);
    ASSERT_EQ(VDBReadField(m_table, rgb32, out.data(), 0), 1);
    EXPECT_EQ(std::memcmp(out.data(), color32, 16), 0);
    ASSERT_EQ(VDBReadField(m_table, gradient, out.data(), 0), 1);
    EXPECT_EQ(std::vector<uint8_t>(out.begin(), out.begin() + 1504), table);
    ASSERT_EQ(VDBReadField(m_table, number, out.data(), 0), 1);
    int16_t readBack;
    // Copied out because the byte buffer has no promised alignment for wider types.
    std::memcpy(&readBack, out.data(), 2);
    EXPECT_EQ(readBack, minus);
    ASSERT_EQ(VDBReadField(m_table, ink, out.data(), 0), 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(out.data() + 1), out[0]), "C=128|M=26");

    // A date stored with leading zeros reads as the same packed value.
    m_table->get_Field(date)->get_Value(fbl::forUpdate)->put_String(fbl::String("2019/05/021"));
    ASSERT_EQ(VDBReadField(m_table, date, out.data(), 0), 1);
    uint32_t readDate;
    std::memcpy(&readDate, out.data(), 4);
    EXPECT_EQ(readDate, packed);

    // Texts read as the mark and NFKC UTF-8, never past the buffer.
    ASSERT_EQ(VDBReadField(m_table, name, out.data(), 0), 1);
    EXPECT_STREQ(reinterpret_cast<char*>(out.data()), "\xEF\xBB\xBF"
                                                      "A\xC3\xA9");
    m_table->get_Field(name)
        ->get_Value(fbl::forUpdate)
        ->put_String(fbl::String("\xEF\xAC\x81"
                                 "x\xC3\xA9"));
    ASSERT_EQ(VDBReadField(m_table, name, out.data(), 0), 1);
    EXPECT_STREQ(reinterpret_cast<char*>(out.data()), "\xEF\xBB\xBF"
                                                      "fix\xC3\xA9")
        << "the ligature becomes fi";
    out.fill(0x55);
    // The mark takes 3 bytes, "fix" 3 and the NUL 1, which makes 7 of the 8. The last letter needs
    // two bytes, so it is left out whole instead of being split. The answer is 0 although a
    // shortened text was written.
    EXPECT_EQ(VDBReadField(m_table, name, out.data(), 8), 0) << "cut: mark, fix, NUL";
    EXPECT_STREQ(reinterpret_cast<char*>(out.data()), "\xEF\xBB\xBF"
                                                      "fix");
    EXPECT_EQ(out[8], 0x55);
    // A table of any bytes is stored as the gradient its stop mask describes.
    std::vector<uint8_t> noise(1504);
    // As 37 is odd, any 256 bytes in a row take each value once, so the stop mask at 1024 to 1279
    // is filled with values other than 0 and 255.
    for (size_t i = 0; i < noise.size(); ++i)
        noise[i] = static_cast<uint8_t>(i * 37 + 11);
    ASSERT_EQ(VDBWriteField(m_table, gradient, 2, noise.data(), 0), 1);
    ASSERT_EQ(VDBReadField(m_table, gradient, out.data(), 0), 1);
    for (size_t level = 0; level < 256; ++level)
        EXPECT_TRUE(out[1024 + level] == 0 || out[1024 + level] == 255) << level;
    // The 224 bytes after the mask hold no gradient data and come back as zeros, whatever was
    // written there.
    EXPECT_EQ(std::vector<uint8_t>(out.begin() + 1280, out.begin() + 1504), std::vector<uint8_t>(224, 0));
    m_table->get_Field(name)->get_Value(fbl::forUpdate)->put_String(fbl::String(""));
    ASSERT_EQ(VDBReadField(m_table, name, out.data(), 0), 1);
    EXPECT_EQ(out[0], 0) << "an empty text has no mark";
}

// The kind in a field's name is a claim that the kit field must bear out. Each of the three fields
// breaks it differently: a string, a BLOB with too little data, and a binary that is too short.
TEST_F(FieldsTest, StoredValuesOfTheWrongFormAreRefused)
{
    // Field names that claim a colour kind over kit fields of another form, as a
    // library made elsewhere could hold.
    fbl::CreateStringField(m_table.get(), fbl::String("Color|RGB  "), 3);
    fbl::CreateBLOBField(m_table.get(), fbl::String("Gradient|gRGB "), 1536);
    auto props = fbl::make_counted<fbl::PropertyContainer>();
    // The name claims a 16-bit gradient, whose table needs 2528 bytes, so 1000 cannot hold one.
    props->Add(fbl::make_counted<fbl::Prop_MaxLen>(1000));
    m_table->CreateField(fbl::String("Gradient|gRGB1"), fbl::kTypeFixedBinary, 0, props.get());
    m_table->SetBlank(2);
    // Three bytes where a table takes 1504: the field has the right form and its content has not.
    fbl::QueryInterface<fbl::I_FldBlob>(m_table->get_Field(2))->WriteData("abc", 3);
    m_table->AddRecord();

    std::array<uint8_t, 4576> out{};
    for (uint16_t index = 1; index <= 3; ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(VDBReadField(m_table, index, out.data(), 0), 0);
        // Field 2 accepts a write because its BLOB can take a full table. The read has to come
        // first, as the write replaces the three bytes that make it fail.
        EXPECT_EQ(VDBWriteField(m_table, index, 2, out.data(), 0), index == 2 ? 1 : 0);
    }
    EXPECT_EQ(VDBReadFieldValue(m_table, 1, 11, out.data(), 0), 0) << "a code outside the schema";
    EXPECT_EQ(VDBReadField(m_table, 9, out.data(), 0), 0);
}

} // namespace
