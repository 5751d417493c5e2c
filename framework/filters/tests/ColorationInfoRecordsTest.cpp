/*
 * Tests of the keyed info block reader and writer, run on blocks that are built in memory, damaged
 * where needed and read back. Record makes the bytes of one record, Block puts the header before
 * them and settles the total length, and Read parses the result and checks the return code. The
 * bytes edited below show the layout: a four-byte big-endian total that counts itself, then per
 * record a type byte, a key length byte, the key, a four-byte big-endian data length and the data.
 */
#include "framework/filters/ColorationInfoRecords.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Record(uint8_t type, const std::string& key, const std::string& data)
{
    std::string block;
    AppendInfoRecord(block, type, key, data.data(), static_cast<uint32_t>(data.size()));
    return block;
}

std::string Block(const std::string& records)
{
    // FinishInfoBlock comes last, because the total length is known only when the records are in.
    std::string block = NewInfoBlock() + records;
    FinishInfoBlock(block);
    return block;
}

std::vector<ColorationInfoRecord> Read(const std::string& block, int16_t expected)
{
    std::vector<ColorationInfoRecord> records;
    // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not compile in a
    // function that returns the records.
    EXPECT_EQ(ReadInfoRecords(reinterpret_cast<const uint8_t*>(block.data()), block.size(), records),
              expected);
    return records;
}

} // namespace

TEST(ColorationInfoRecords, TypesAreNormalisedByLength)
{
    struct Case
    {
        uint8_t stored;
        uint32_t length;
        uint8_t normalised;
    };
    // A type is kept when its length fits and otherwise gives way to another: 6 stays 6 with 3
    // bytes but becomes 8 with 4, and 10 stays with 8 bytes but becomes 19 with 7. The types 90, 0
    // and 255 come back as they are.
    const Case cases[] = {{6, 3, 6},   {6, 4, 8},   {7, 3, 7},    {7, 2, 9},   {9, 4, 9},    {9, 5, 13},
                          {10, 8, 10}, {10, 7, 19}, {12, 4, 16},  {13, 8, 13}, {13, 4, 17},  {14, 10, 14},
                          {14, 9, 18}, {15, 1, 18}, {21, 0, 23},  {27, 8, 10}, {27, 4, 27},  {28, 8, 11},
                          {28, 9, 28}, {19, 9, 19}, {90, 64, 90}, {0, 0, 0},   {255, 1, 255}};
    for (const Case& c : cases)
        EXPECT_EQ(NormaliseInfoRecordType(c.stored, c.length), c.normalised)
            << int(c.stored) << " with " << c.length << " bytes";
}

TEST(ColorationInfoRecords, ReadsWhatIsWrittenWithNormalisedTypes)
{
    // The literal is split after \x04 because B is a hex digit and would be taken into the escape.
    // The explicit lengths keep the leading count byte in the data and, in the Color record, the
    // closing zero byte.
    const std::string block =
        Block(Record(19, "Name",
                     std::string("\x04"
                                 "Blue",
                                 5)) +
              Record(6, "Rgb", "abcd") + Record(100, "Color", std::string("\x10\x20\x30\x00", 4)) +
              Record(5, "", ""));
    // The record with no key and no data still takes 6 bytes: type, key length and the four-byte
    // data length.
    EXPECT_EQ(block.size(), 4 + InfoRecordSize(4, 5) + InfoRecordSize(3, 4) + InfoRecordSize(5, 4) + 6);
    const auto records = Read(block, 0);
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0].key, "Name");
    EXPECT_EQ(records[0].type, 19);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(records[0].data), records[0].length),
              std::string("\x04"
                          "Blue",
                          5));
    EXPECT_EQ(records[1].type, 8); // stored 6 with 4 bytes
    EXPECT_EQ(records[2].type, 100);
    EXPECT_EQ(records[3].key, "");
    EXPECT_EQ(records[3].length, 0u);
    EXPECT_EQ(Read(Block(""), 0).size(), 0u);
}

TEST(ColorationInfoRecords, HostileBlocksFailWithoutReadingPastThem)
{
    const std::string good = Block(Record(19, "Name",
                                          std::string("\x04"
                                                      "Blue",
                                                      5)) +
                                   Record(2, "Data", "xyz"));
    // Every truncation: the total length then passes the bytes there are.
    for (size_t n = 0; n < good.size(); ++n) {
        const std::string cut = good.substr(0, n);
        std::vector<ColorationInfoRecord> records;
        // A heap copy of exactly n bytes lets a memory checker catch a read past the cut; a string
        // has a terminator behind its text that would hide it. With n below 4 not even the total
        // length is whole.
        std::vector<uint8_t> exact(cut.begin(), cut.end());
        EXPECT_EQ(ReadInfoRecords(exact.data(), exact.size(), records), -1) << n;
    }
    struct Case
    {
        const char* what;
        std::string block;
        size_t whole; // records read before the fault
    };
    std::string totalBelow4 = good;
    totalBelow4[3] = 3;
    std::string recordPastTotal = Block(Record(19, "Name", "abc"));
    // The total falls from 17 (4 + 6 + 4 + 3) to 16, so the only record ends one byte past it.
    recordPastTotal[3] = static_cast<char>(recordPastTotal[3] - 1);
    std::string dataLengthHuge = Block(Record(19, "Name", "abc") + Record(2, "K", "12"));
    dataLengthHuge[4 + InfoRecordSize(4, 3) + 3] = '\xFF'; // high byte of the second data length
    // Type 19 with a key length of 32, followed by only five bytes.
    std::string keyPastTotal = Block(std::string("\x13\x20", 2) + "short");
    const Case cases[] = {
        {"total length below 4", totalBelow4, 0},
        {"a record passes the total length", recordPastTotal, 0},
        {"data length of 4 GiB", dataLengthHuge, 1},
        {"key longer than the block", keyPastTotal, 0},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> exact(c.block.begin(), c.block.end());
        std::vector<ColorationInfoRecord> records;
        EXPECT_EQ(ReadInfoRecords(exact.data(), exact.size(), records), -1) << c.what;
        EXPECT_EQ(records.size(), c.whole) << c.what;
    }
    // A block inside a larger buffer is read up to its total length only.
    std::string padded = good + std::string(10, '\x13');
    EXPECT_EQ(Read(padded, 0).size(), 2u);
}

TEST(ColorationInfoRecords, DataEqualityByType)
{
    const std::string a1("\x03"
                         "abcXX",
                         6),
        a2("\x03"
           "abcYY",
           6),
        b("\x03"
          "abd",
          4);
    // The record only borrows the string's bytes, so the string has to outlive the comparison.
    auto record = [](const std::string& data) {
        ColorationInfoRecord r;
        r.data = reinterpret_cast<const uint8_t*>(data.data());
        r.length = static_cast<uint32_t>(data.size());
        return r;
    };
    // Texts compare as far as their length byte says; bytes compare whole.
    EXPECT_TRUE(InfoRecordDataEqual(19, record(a1), record(a2)));
    EXPECT_TRUE(InfoRecordDataEqual(91, record(a1), record(a2)));
    EXPECT_FALSE(InfoRecordDataEqual(19, record(a1), record(b)));
    for (uint8_t type : {2, 3, 4, 5, 8, 9, 12, 13})
        EXPECT_FALSE(InfoRecordDataEqual(type, record(a1), record(a2))) << int(type);
    EXPECT_TRUE(InfoRecordDataEqual(2, record(a1), record(a1)));
    // Other types are not compared.
    EXPECT_TRUE(InfoRecordDataEqual(100, record(a1), record(b)));
    // A length byte past the record reads only the record.
    const std::string overlong("\xFF"
                               "ab",
                               3);
    // The temporary string lives until the end of the full expression, so its record is still
    // valid during the call.
    EXPECT_TRUE(InfoRecordDataEqual(19, record(overlong),
                                    record(std::string("\xFF"
                                                       "ab",
                                                       3))));
}
