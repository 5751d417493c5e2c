/*
 * Round-trips values through ByteWriter and ByteReader in both byte orders and checks that a read
 * past the end of a section throws a FileFormatError naming format, section and offset.
 * WriteRecord and ReadRecord make up a small format for this: the hostile-input test writes one
 * good record, then cuts it at every shorter length or overwrites one of its length fields, and
 * expects ReadRecord to refuse the result. A reader must be given the byte order its bytes were
 * written in, since nothing in the bytes records it. The last test covers the bare big-endian
 * loads and stores, without a reader or writer.
 */
#include "platform/base/ByteReader.h"
#include "platform/base/ByteOrder.h"
#include "platform/base/ByteWriter.h"
#include "platform/base/FileFormatError.h"

#include <gtest/gtest.h>

#include <cstring>
#include <stdexcept>
#include <vector>

namespace tvrk::base {
namespace {

TEST(ByteWriterAndReader, RoundTripInBothOrders)
{
    for (ByteOrder order : {ByteOrder::Big, ByteOrder::Little}) {
        SCOPED_TRACE(order == ByteOrder::Big ? "big" : "little");
        ByteWriter w(order);
        w.U8(0xAB);
        w.U16(0x1234);
        w.U32(0x89ABCDEF);
        w.U64(0x0123456789ABCDEFull);
        w.F32(-1.5f);
        // 0.1 has no exact binary form, yet the comparison below can be exact because the bits
        // travel unchanged.
        w.F64(0.1);
        // Four UTF-16 units but three characters, since the last two units are a surrogate pair.
        // The count given to the read below is therefore 4: it counts units.
        w.Utf16(u"a\xE9\xD83D\xDE00");
        w.Tag("8BIM");
        ByteReader r(w.Bytes().data(), w.Bytes().size(), 0, "test", "numbers", order);
        EXPECT_EQ(r.U8(), 0xAB);
        EXPECT_EQ(r.U16(), 0x1234);
        EXPECT_EQ(r.U32(), 0x89ABCDEFu);
        EXPECT_EQ(r.U64(), 0x0123456789ABCDEFull);
        EXPECT_EQ(r.F32(), -1.5f);
        EXPECT_EQ(r.F64(), 0.1);
        EXPECT_EQ(r.Utf16(4), u"a\xE9\xD83D\xDE00");
        EXPECT_TRUE(r.Peek4("8BIM"));
        // Peek4 compares without consuming, so the tag has to be skipped before the reader is at
        // its end.
        r.Skip(4);
        EXPECT_TRUE(r.AtEnd());
    }
}

TEST(ByteWriterAndReader, ByteOrderIsTheOrderOfTheBytes)
{
    ByteWriter big;
    big.U32(0x01020304);
    big.U16(0x0506);
    EXPECT_EQ(big.Bytes(), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
    ByteWriter little(ByteOrder::Little);
    little.U32(0x01020304);
    little.U16(0x0506);
    EXPECT_EQ(little.Bytes(), (std::vector<uint8_t>{4, 3, 2, 1, 6, 5}));
    const uint8_t bytes[] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_EQ(ByteReader(bytes, 8, 0, "t", "s").U64(), 0x0102030405060708ull);
    EXPECT_EQ(ByteReader(bytes, 8, 0, "t", "s", ByteOrder::Little).U64(), 0x0807060504030201ull);
}

TEST(ByteWriter, LengthFieldsArePatchedInTheWritersOrder)
{
    for (ByteOrder order : {ByteOrder::Big, ByteOrder::Little}) {
        ByteWriter w(order);
        // BeginLength returns the place of a length still to be filled in, and EndLength writes it
        // once the content is known. The same flag must go to both, and to Length when reading.
        const size_t at = w.BeginLength(false);
        w.Raw("abc", 3);
        w.EndLength(at, false, 2); // padded to an even length
        const size_t wide = w.BeginLength(true);
        w.U8(1);
        w.EndLength(wide, true);
        ByteReader r(w.Bytes().data(), w.Bytes().size(), 0, "t", "s", order);
        // The stored length counts the padding: three bytes of text become 4, so skipping by the
        // length lands on the next field.
        EXPECT_EQ(r.Length(false), 4u);
        r.Skip(4);
        EXPECT_EQ(r.Length(true), 1u);
        EXPECT_EQ(r.U8(), 1);
        EXPECT_TRUE(r.AtEnd());
    }
}

TEST(ByteReader, ErrorsNameFormatSectionAndAbsoluteOffset)
{
    const uint8_t bytes[] = {0, 0, 0, 2, 'x', 'y', 0, 0, 0, 9, 1};
    ByteReader r(bytes, sizeof bytes, 100, "PSD", "header");
    // The U32 reads 2, so the section takes 4 bytes: x, y and two zeros. Offsets count from the
    // 100 given to the parent, which puts the section's start at 104 and its end at 108.
    ByteReader sub = r.Sub(r.U32() + 2, "layer");
    EXPECT_EQ(sub.Offset(), 104u);
    EXPECT_EQ(sub.Format(), "PSD");
    sub.Skip(2);
    sub.U16();
    try {
        // The parent still holds three bytes here, but the section ends at 108 and must not read
        // into them.
        sub.U8();
        FAIL() << "read past the end of the section";
    } catch (const FileFormatError& e) {
        EXPECT_EQ(e.Format(), "PSD");
        EXPECT_EQ(e.Section(), "layer");
        EXPECT_EQ(e.Offset(), 108);
        EXPECT_STREQ(e.what(), "PSD layer at offset 108: truncated: needs 1 bytes, 0 remain");
    }
    try {
        // The offset is reported as given, without the reader's base of 100.
        r.FailAt(3, "bad signature");
    } catch (const FileFormatError& e) {
        EXPECT_STREQ(e.what(), "PSD header at offset 3: bad signature");
    }
    // An offset of -1 means that no place is known, and the message then leaves out the offset
    // part.
    EXPECT_STREQ(FileFormatError("TIFF", "IFD", -1, "no image").what(), "TIFF IFD: no image");
}

// A small record with every kind of field, as a file format would hold it.
struct Record
{
    std::u16string name;
    uint64_t stamp = 0;
    std::vector<uint8_t> payload;
};

// Field offsets in the result: tag 0, version 4, name count 6, name 10, stamp 16, payload length
// 24, payload 28, scale 35, 39 bytes in all. The table of bad lengths below relies on 6 and 24, so
// a change of layout must change it too.
std::vector<uint8_t> WriteRecord(ByteOrder order)
{
    ByteWriter w(order);
    w.Tag("REC1");
    w.U16(1);
    w.U32(3);
    w.Utf16(u"ab\xE9");
    w.U64(0x0102030405060708ull);
    const size_t at = w.BeginLength(false);
    w.Raw("payload", 7);
    w.EndLength(at, false);
    w.F32(2.0f);
    return w.Bytes();
}

// Reads the fields in the order WriteRecord puts them and throws on the first that does not fit.
// SetSection comes before each read, so that an error names the field being read and not the one
// before.
Record ReadRecord(const std::vector<uint8_t>& bytes, ByteOrder order)
{
    ByteReader r(bytes.data(), bytes.size(), 0, "record", "header", order);
    if (!r.Peek4("REC1"))
        r.Fail("not a record");
    r.Skip(4);
    if (r.U16() != 1)
        r.Fail("unknown version");
    Record rec;
    r.SetSection("name");
    rec.name = r.Utf16(r.U32());
    r.SetSection("stamp");
    rec.stamp = r.U64();
    r.SetSection("payload");
    // Sub moves the outer reader past the payload, so the scale is read right after it whatever
    // was taken from the inner reader.
    ByteReader payload = r.Sub(r.U32(), "payload");
    const uint8_t* p = payload.Take(payload.Remaining());
    rec.payload.assign(p, p + 7);
    r.SetSection("scale");
    if (r.F32() != 2.0f)
        r.Fail("bad scale");
    if (!r.AtEnd())
        r.Fail("bytes after the record");
    return rec;
}

TEST(ByteReaderHostileInput, EveryTruncationAndBadLengthFailsInsideTheData)
{
    for (ByteOrder order : {ByteOrder::Big, ByteOrder::Little}) {
        const std::vector<uint8_t> whole = WriteRecord(order);
        // The uncut record must be accepted first, or the refusals below would prove nothing.
        EXPECT_EQ(ReadRecord(whole, order).stamp, 0x0102030405060708ull);
        // Each prefix lives in a buffer of its own size, so that the sanitizer sees
        // any read past its end.
        for (size_t size = 0; size < whole.size(); ++size) {
            SCOPED_TRACE("truncated to " + std::to_string(size));
            const std::vector<uint8_t> cut(whole.begin(), whole.begin() + std::ptrdiff_t(size));
            try {
                ReadRecord(cut, order);
                ADD_FAILURE() << "accepted";
            } catch (const FileFormatError& e) {
                EXPECT_EQ(e.Format(), "record");
                EXPECT_GE(e.Offset(), 0);
                EXPECT_LE(e.Offset(), int64_t(size));
                EXPECT_NE(std::string(e.what()).find("record"), std::string::npos);
            }
        }
        struct Bad
        {
            const char* name;
            size_t at;
            uint32_t value;
            const char* section;
        };
        // Each value is larger than what is left, and two would wrap in 32-bit arithmetic: 2^32-1
        // units doubled give 0xFFFFFFFE bytes, and 0xFFFFFFF0 added to the payload's start at 28
        // gives 12, which lies inside the data.
        const Bad bad[] = {
            {"name longer than the data", 6, 0x7FFFFFFF, "name"},
            {"name of 2^32-1 units", 6, 0xFFFFFFFF, "name"},
            {"payload longer than the data", 24, 0xFFFFFFF0, "payload"},
            {"payload one byte too long", 24, 8, "scale"}, // the scale then lacks a byte
        };
        for (const Bad& b : bad) {
            SCOPED_TRACE(b.name);
            std::vector<uint8_t> bytes = whole;
            // The bad value is encoded in the record's own order, so the reader decodes exactly
            // this number.
            ByteWriter field(order);
            field.U32(b.value);
            std::memcpy(bytes.data() + b.at, field.Bytes().data(), 4);
            try {
                ReadRecord(bytes, order);
                ADD_FAILURE() << "accepted";
            } catch (const FileFormatError& e) {
                EXPECT_EQ(e.Section(), b.section);
                EXPECT_NE(e.Detail().find("truncated"), std::string::npos) << e.what();
            }
        }
    }
}

TEST(ByteReader, SubAndTakeRefuseOneByteMoreThanRemains)
{
    const uint8_t bytes[] = {1, 2, 3};
    ByteReader r(bytes, 3, 0, "t", "s");
    EXPECT_THROW(r.Sub(4, "x"), FileFormatError);
    EXPECT_THROW(r.Take(UINT64_MAX), FileFormatError);
    // Succeeds because the two refused calls above consumed nothing. It takes all three bytes from
    // the parent, which is why the next read throws.
    EXPECT_EQ(r.Sub(3, "x").Remaining(), 3u); // the last accepted
    EXPECT_THROW(r.U8(), FileFormatError);
    // A null pointer makes an empty reader, even with a size of 5.
    ByteReader none(nullptr, 5, 0, "t", "s");
    EXPECT_TRUE(none.AtEnd());
    EXPECT_THROW(none.U8(), FileFormatError);
}

TEST(ByteReader, TextsAndTagsAreCheckedAgainstWhatRemainsBeforeReading)
{
    // Four bytes hold two UTF-16 units, not four: refused before any unit is read, so
    // the error names the text's start and nothing was consumed.
    const std::vector<uint8_t> four = {0, 'A', 0, 'B'}; // big-endian, the reader's default
    ByteReader units(four.data(), four.size(), 100, "t", "s");
    EXPECT_EQ(units.Utf16(2), u"AB");
    // Three units need 6 bytes. Four units would pass a check that compared units with bytes, and
    // doubling UINT64_MAX wraps in 64 bits.
    for (uint64_t n : {uint64_t{3}, uint64_t{4}, UINT64_MAX}) {
        ByteReader r(four.data(), four.size(), 100, "t", "s");
        try {
            r.Utf16(n);
            ADD_FAILURE() << n << " units accepted";
        } catch (const FileFormatError& e) {
            EXPECT_EQ(e.Offset(), 100) << n;
            EXPECT_EQ(r.Remaining(), 4u) << n;
        }
    }
    // A tag is looked at only where four bytes remain (the buffer is exactly three, so
    // that a look past it is seen).
    const std::vector<uint8_t> three = {'8', 'B', 'I'};
    ByteReader shortTag(three.data(), three.size(), 0, "t", "s");
    // The fourth byte of this literal is its terminating zero. Too few bytes give false here, not
    // an exception.
    EXPECT_FALSE(shortTag.Peek4("8BI"));
    const std::vector<uint8_t> tag = {'8', 'B', 'I', 'M'};
    EXPECT_TRUE(ByteReader(tag.data(), tag.size(), 0, "t", "s").Peek4("8BIM"));
}

} // namespace
} // namespace tvrk::base

// The big-endian loads and stores: the most significant byte first, every bit kept.
TEST(ByteOrder, BigEndianLoadsAndStoresPutTheHighByteFirst)
{
    struct Case
    {
        uint32_t value;
        uint8_t bytes[4];
    };
    // The third value has the top bit set in its first and last byte, which would show a sign
    // extension while the bytes are put together.
    const Case cases[] = {{0x00000000u, {0, 0, 0, 0}},
                          {0x01020304u, {1, 2, 3, 4}},
                          {0xFF000080u, {0xFF, 0, 0, 0x80}},
                          {0xFFFFFFFFu, {0xFF, 0xFF, 0xFF, 0xFF}}};
    for (const Case& c : cases) {
        EXPECT_EQ(tvrk::base::LoadBig32(c.bytes), c.value) << std::hex << c.value;
        // Filled with a value that no case contains, so a byte left unwritten is noticed.
        uint8_t stored[4] = {0xAA, 0xAA, 0xAA, 0xAA};
        tvrk::base::StoreBig32(stored, c.value);
        EXPECT_EQ(std::memcmp(stored, c.bytes, 4), 0) << std::hex << c.value;
        // The low half lies in the last two bytes: 0x01020304 gives 0x0304 here, and its high half
        // 0x0102 is stored as 1, 2 below.
        EXPECT_EQ(tvrk::base::LoadBig16(c.bytes + 2), uint16_t(c.value & 0xFFFF)) << std::hex << c.value;
        uint8_t half[2] = {0xAA, 0xAA};
        tvrk::base::StoreBig16(half, uint16_t(c.value >> 16));
        EXPECT_EQ(std::memcmp(half, c.bytes, 2), 0) << std::hex << c.value;
    }
}
