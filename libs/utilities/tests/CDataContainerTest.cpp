/*
 * Checks a container whose typed, numbered and named records lie back to back in one memory block
 * and can be written to and read from a flat byte form. A record is addressed by type, id and a
 * 1-based ordinal that counts the records sharing both in storage order, so an insertion or
 * removal renumbers those behind it. The tests compare flattened bytes and reported sizes with
 * hand-computed values, and make the fixture's controller refuse memory to see that the records
 * stay. Raw record addresses are used between Lock and Unlock.
 */
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/CSerializer.h"

#include "libs/utilities/tests/TestController.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
// The four bytes differ from one another, so a flattened record shows its byte order:
// little-endian storage gives 44 43 42 41.
constexpr uint32_t kType = 0x41424344; // 'ABCD'
constexpr uint32_t kOther = 0x58595A20;

// The controller is a fixture member, so it outlives the containers local to a test body, which
// are handed its address.
class CDataContainerTest : public ::testing::Test
{
protected:
    // Runs after the test body has returned, when its local containers are destroyed, so a bad
    // disposal made by a destructor is counted too.
    void TearDown() override { EXPECT_EQ(controller.badDisposals, 0); }

    // The vector gets its size from GetFlattenedSize first, because Flatten receives a bare
    // pointer and cannot check the room behind it. The fatal ASSERT macros do not compile in a
    // function that returns a value, hence EXPECT.
    std::vector<unsigned char> Flat(CDataContainer& container)
    {
        std::vector<unsigned char> bytes(container.GetFlattenedSize());
        EXPECT_EQ(container.Flatten(bytes.data()), 0);
        return bytes;
    }
    // Returns at most 64 bytes of a record's data, or the marker string for any nonzero result. A
    // caller with longer data has to compare with a prefix.
    std::string DataOf(CDataContainer& container, uint32_t type, int16_t id, int32_t ordinal)
    {
        char buffer[64] = {};
        // Holds the room in the buffer on the way in and the bytes copied on the way out. Building
        // the string from it keeps data that contains zero bytes whole.
        uint32_t length = sizeof buffer;
        if (container.GetRecordData(type, id, ordinal, buffer, &length) != 0)
            return "<none>";
        return std::string(buffer, length);
    }

    TestController controller;
};
} // namespace

TEST_F(CDataContainerTest, EmptyContainerFlattensToFourZeroBytes)
{
    CDataContainer container(&controller);
    EXPECT_TRUE(container.IsEmpty());
    EXPECT_EQ(Flat(container), (std::vector<unsigned char>{0, 0, 0, 0}));
    CDataContainer back(&controller);
    // Filled first, so that being empty afterwards shows that Unflatten dropped the old record. A
    // byte count of 0 is a valid form, not an error.
    back.AddRecord(kType, 1, "x", "abc", 3);
    const unsigned char zero[4] = {};
    EXPECT_EQ(back.Unflatten(zero), 0);
    EXPECT_TRUE(back.IsEmpty());
    EXPECT_EQ(back.CountAllRecords(), 0);
}

TEST_F(CDataContainerTest, RecordLayoutsByteForByte)
{
    CDataContainer container(&controller);
    // Names given as unsigned char are length-prefixed, while the literals elsewhere are plain C
    // strings; AddRecord takes both.
    const unsigned char emptyName[1] = {0};
    // A record is 4 bytes of type, 2 of id, the length-prefixed name padded to even, 4 of data
    // length and the data padded to even. This one gives 4 + 2 + 2 + 4 + 4 = 16; "A" without data
    // gives 4 + 2 + 2 + 4 = 12; "AB" with one byte gives 4 + 2 + 4 + 4 + 2 = 16.
    EXPECT_EQ(container.RecordSizeFor(emptyName, 3), 16u);
    const unsigned char nameA[2] = {1, 'A'};
    EXPECT_EQ(container.RecordSizeFor(nameA, 0), 12u);
    const unsigned char nameAB[3] = {2, 'A', 'B'};
    EXPECT_EQ(container.RecordSizeFor(nameAB, 1), 16u);

    int32_t ordinal = 0;
    ASSERT_EQ(container.AddRecord(kType, 0x0102, emptyName, "xyz", 3, &ordinal), 0);
    EXPECT_EQ(ordinal, 1);
    // A null data pointer is accepted together with size 0. The negative id is stored as FE FF and
    // has to be found again under -2.
    ASSERT_EQ(container.AddRecord(kOther, -2, nameA, nullptr, 0, &ordinal), 0);
    EXPECT_EQ(container.GetUsedBytes(), 28u);

    // The leading count covers the records alone, 16 + 12 = 28, so the whole form has 32 bytes. In
    // the last row the length byte and 'A' already make an even name, so no pad follows, and the
    // four zeros are the data length.
    const std::vector<unsigned char> expected = {
        0,    0,    0,    28,                       // byte count, big-endian
        0x44, 0x43, 0x42, 0x41, 0x02, 0x01,         // type and id, little-endian
        0,    0,                                    // name length 0, pad
        3,    0,    0,    0,    'x',  'y',  'z', 0, // D, data, pad
        0x20, 0x5A, 0x59, 0x58, 0xFE, 0xFF, 1,   'A', 0, 0, 0, 0,
    };
    EXPECT_EQ(Flat(container), expected);

    CDataContainer back(&controller);
    // Reading hand-written bytes instead of Flatten's output keeps an error shared by both
    // directions from cancelling out.
    EXPECT_EQ(back.Unflatten(expected.data()), 0);
    EXPECT_TRUE(back.IsEqual(container));
    EXPECT_EQ(DataOf(back, kType, 0x0102, 1), "xyz");
    EXPECT_EQ(back.FindRecordByName(kOther, -2, "A"), 1);
}

TEST_F(CDataContainerTest, OrdinalsFollowStorageOrder)
{
    CDataContainer container(&controller);
    for (const char* data : {"one", "two", "three"}) {
        int32_t ordinal = -1;
        ASSERT_EQ(container.AddRecord(kType, 5, "", data, static_cast<uint32_t>(std::strlen(data)), &ordinal),
                  0);
        // An append goes behind the records already there, so its ordinal equals the new count for
        // this type and id.
        EXPECT_EQ(ordinal, container.CountRecords(kType, 5));
    }
    // These neighbours share just the id or just the type with the records above, and must not
    // enter their ordinals.
    container.AddRecord(kOther, 5, "", "other", 5);
    container.AddRecord(kType, 6, "", "six", 3);

    // The ordinal is read and written: 2 puts the new record before the current second one, and
    // the call hands back the position it got. "two" and "three" become 3 and 4.
    int32_t ordinal = 2;
    ASSERT_EQ(container.InsertRecord(kType, 5, "", "new", 3, &ordinal), 0);
    EXPECT_EQ(ordinal, 2);
    EXPECT_EQ(container.CountRecords(kType, 5), 4);
    EXPECT_EQ(DataOf(container, kType, 5, 1), "one");
    EXPECT_EQ(DataOf(container, kType, 5, 2), "new");
    EXPECT_EQ(DataOf(container, kType, 5, 3), "two");
    EXPECT_EQ(DataOf(container, kType, 5, 4), "three");
    EXPECT_EQ(DataOf(container, kType, 5, 5), "<none>");
    // Ordinals start at 1, so 0 names no record.
    EXPECT_EQ(DataOf(container, kType, 5, 0), "<none>");

    // An ordinal that names no record appends.
    ordinal = 40;
    ASSERT_EQ(container.InsertRecord(kType, 5, "", "last", 4, &ordinal), 0);
    EXPECT_EQ(ordinal, 5);
    EXPECT_EQ(container.CountAllRecords(), 7);
    EXPECT_EQ(container.CountRecords(kType, 6), 1);
    EXPECT_EQ(container.CountRecords(kOther, 6), 0);

    // Taking out "new" moves "two" back to ordinal 2. Four records of this type and id remain, so
    // 9 is not found.
    EXPECT_EQ(container.RemoveRecord(kType, 5, 2), 0);
    EXPECT_EQ(DataOf(container, kType, 5, 2), "two");
    EXPECT_EQ(container.RemoveRecord(kType, 5, 9), CDataContainer::kNotFound);

    // Empties the container from the front. The first record in storage must also be ordinal 1 of
    // its type and id, so looking it up that way has to give offset 0; starting at 99 keeps an
    // unwritten offset from passing.
    while (container.CountAllRecords() > 0) {
        unsigned char name[256];
        int32_t size = 0;
        uint32_t offset = 99;
        // Remove whatever record is first in storage.
        void* first = container.Lock();
        uint32_t type = 0;
        int16_t id = 0;
        // The address is good under the lock, so type and id are copied out for use after Unlock.
        // A null last argument leaves out the data pointer.
        container.ReadRecordAt(first, &type, &id, name, &size, nullptr);
        container.Unlock();
        ASSERT_EQ(container.GetRecordInfo(type, id, 1, name, &size, &offset), 0);
        EXPECT_EQ(offset, 0u);
        ASSERT_EQ(container.RemoveRecord(type, id, 1), 0);
    }
    EXPECT_EQ(container.CountRecords(kType, 5), 0);
    // A missing record needs a value of its own, since 0 is the offset of the first record.
    EXPECT_EQ(container.FindRecordOffset(kType, 5, 1), CDataContainer::kNoOffset);
    EXPECT_GT(container.GetAllocatedBytes(), 0u); // storage is kept
}

TEST_F(CDataContainerTest, ReservationGrowsInBlocksOf10240)
{
    CDataContainer container(&controller);
    EXPECT_EQ(container.GetAllocatedBytes(), 0u);
    // With 12 bytes of header the record takes 10012 bytes, which fits in one block of 10240.
    std::vector<unsigned char> data(10000, 0x5A);
    container.AddRecord(kType, 1, "", data.data(), static_cast<uint32_t>(data.size()));
    EXPECT_EQ(container.GetAllocatedBytes(), 10240u);
    container.AddRecord(kType, 1, "", data.data(), 228); // 10012 + 240 = 10252 used
    EXPECT_EQ(container.GetAllocatedBytes(), 20480u);
    EXPECT_EQ(container.CountRecords(kType, 1), 2);
    EXPECT_EQ(container.Reserve(100), 0);
    EXPECT_EQ(container.GetAllocatedBytes(), 20480u); // never shrinks
}

TEST_F(CDataContainerTest, AppendsGrowTheBlockGeometrically)
{
    // A megabyte appended a kilobyte at a time: a block grown by a fixed step would move
    // a hundred times, copying everything each time.
    CDataContainer container(&controller);
    // Each record takes 12 + 1000 = 1012 bytes, so the thousand use 1012000 bytes, nearly 99
    // blocks of 10240.
    std::vector<unsigned char> data(1000, 0x33);
    uint32_t last = 0;
    int moves = 0;
    for (int16_t i = 0; i < 1000; ++i) {
        ASSERT_EQ(container.AddRecord(kType, i, "", data.data(), static_cast<uint32_t>(data.size())), 0);
        const uint32_t allocated = container.GetAllocatedBytes();
        EXPECT_EQ(allocated % 10240u, 0u);
        EXPECT_GT(allocated, container.GetUsedBytes());
        // A changed reservation is taken as a move. The first allocation counts as well, because
        // last starts at 0.
        moves += allocated != last ? 1 : 0;
        last = allocated;
    }
    EXPECT_LT(moves, 20);
    EXPECT_EQ(container.CountRecords(kType, 999), 1);
}

TEST_F(CDataContainerTest, ReadingByNameAndLength)
{
    CDataContainer container(&controller);
    container.AddRecord(kType, 1, "Name", "12345", 5);
    container.AddRecord(kType, 1, "name", "abcde", 5);
    container.AddRecord(kType, 1, "Names", "xy", 2);
    EXPECT_EQ(container.FindRecordByName(kType, 1, "name"), 2); // case-sensitive
    EXPECT_EQ(container.FindRecordByName(kType, 1, "Names"), 3);
    EXPECT_EQ(container.FindRecordByName(kType, 1, "Nam"), 0); // the length counts
    EXPECT_EQ(container.FindRecordByName(kType, 2, "Name"), 0);

    char buffer[8] = {};
    // Too little room is no error: the 5 bytes are cut to 2, and the length reports what was
    // copied.
    uint32_t length = 2;
    EXPECT_EQ(container.GetRecordData(kType, 1, 1, buffer, &length), 0);
    EXPECT_EQ(length, 2u);
    EXPECT_EQ(std::string(buffer, 2), "12");
    // Set again because the previous call left 2 in it, which would cut this record too.
    length = sizeof buffer;
    EXPECT_EQ(container.GetRecordDataByName(kType, 1, "name", buffer, &length), 0);
    EXPECT_EQ(std::string(buffer, length), "abcde");
    EXPECT_EQ(container.GetRecordDataByName(kType, 1, "none", buffer, &length), CDataContainer::kNotFound);

    unsigned char name[256] = {};
    int32_t size = 0;
    EXPECT_EQ(container.GetRecordInfo(kType, 1, 3, name, &size), 0);
    // The name comes back length-prefixed, so the text starts at byte 1. A buffer of 256 bytes
    // holds the longest one, 255 characters.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "Names");
    EXPECT_EQ(size, 2);
    EXPECT_EQ(container.GetRecordInfo(kType, 1, 4, name, &size), CDataContainer::kNotFound);
}

TEST_F(CDataContainerTest, PointersOnlyWhileLocked)
{
    CDataContainer container(&controller);
    container.AddRecord(kType, 3, "n", "data", 4);
    // Start values that no real result would have: without a lock the call finds the record and
    // returns 0 but must leave both outputs alone. A missing ordinal is reported even then.
    void* record = reinterpret_cast<void*>(0x1);
    int32_t size = -7;
    EXPECT_EQ(container.GetRecordPtr(kType, 3, 1, &record, &size), 0);
    EXPECT_EQ(record, reinterpret_cast<void*>(0x1));
    EXPECT_EQ(size, -7);
    EXPECT_EQ(container.GetRecordPtr(kType, 3, 2, &record, &size), CDataContainer::kNotFound);

    void* base = container.Lock();
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(container.GetRecordPtrByName(kType, 3, "n", &record, &size), 0);
    EXPECT_EQ(record, base);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(container.RecordType(record), kType);
    EXPECT_EQ(container.RecordId(record), 3);
    EXPECT_EQ(container.RecordName(record)[0], 1);
    EXPECT_EQ(container.RecordDataSize(record), 4u);
    EXPECT_EQ(std::memcmp(container.RecordData(record), "data", 4), 0);

    // Walking the locked records.
    uint32_t type = 0;
    int16_t id = 0;
    unsigned char name[256];
    void* data = nullptr;
    // The result is the distance to the next record, here 4 + 2 + 2 + 4 + 4 = 16, so adding it to
    // the address walks the block. Behind the last record it is 0, which can end a loop.
    const int32_t step = container.ReadRecordAt(record, &type, &id, name, &size, &data);
    EXPECT_EQ(step, 16);
    EXPECT_EQ(
        container.ReadRecordAt(static_cast<unsigned char*>(record) + step, &type, &id, name, &size, &data),
        0);
    container.Unlock();
    // With the lock gone, the same address gives 0 instead of 16.
    EXPECT_EQ(container.ReadRecordAt(record, &type, &id, name, &size, &data), 0);
}

TEST_F(CDataContainerTest, ReplaceKeepsTheRecordsBehind)
{
    CDataContainer container(&controller);
    container.AddRecord(kType, 1, "a", "first", 5);
    container.AddRecord(kType, 1, "b", "second", 6);
    container.AddRecord(kOther, 1, "c", "third", 5);
    // The record grows from 18 to 4 + 2 + 12 + 4 + 20 = 42 bytes, so the two behind it must shift
    // by 24. The next replacement shrinks it to 14 and pulls them back by 28.
    EXPECT_EQ(container.ReplaceRecord(kType, 1, "longer name", "a much longer record", 20, 1), 0);
    EXPECT_EQ(DataOf(container, kType, 1, 1), "a much longer record");
    EXPECT_EQ(DataOf(container, kType, 1, 2), "second");
    EXPECT_EQ(DataOf(container, kOther, 1, 1), "third");
    EXPECT_EQ(container.ReplaceRecord(kType, 1, "", "s", 1, 1), 0);
    EXPECT_EQ(DataOf(container, kType, 1, 1), "s");
    EXPECT_EQ(DataOf(container, kOther, 1, 1), "third");
    EXPECT_EQ(container.FindRecordByName(kType, 1, "b"), 2);
    EXPECT_EQ(container.ReplaceRecord(kType, 1, "", "s", 1, 3), CDataContainer::kNotFound);

    // Data taken from the container's own record survives the move.
    container.Lock();
    void* record = nullptr;
    int32_t size = 0;
    container.GetRecordPtr(kType, 1, 2, &record, &size);
    // size is 6 here, the data length of "second", and doubles as the ordinal argument. No sixth
    // record exists, so the copy is appended as the third. The lock has to last until the call
    // returns, because the data pointer leads into the container.
    EXPECT_EQ(container.InsertRecord(kType, 1, "copy", container.RecordData(record), 6, &size), 0);
    container.Unlock();
    EXPECT_EQ(DataOf(container, kType, 1, 2), "second");
    EXPECT_EQ(DataOf(container, kType, 1, 3), "second");
}

// A record copied whole (name and data) from the container's own storage: the
// copy shifts the original behind it, or the storage moves to grow.
TEST_F(CDataContainerTest, RecordCopiedFromItsOwnStorageKeepsItsName)
{
    struct Case
    {
        const char* what;
        std::string data;
        int32_t ordinal; // 1: before the original, 0: at the end
    };
    // The second case has to force a larger block: the records use 18 + 8020 = 8038 bytes, and the
    // copy brings that to 16058, past the 10240 reserved.
    const Case cases[] = {
        {"inserted before the original", "second", 1},
        {"appended while the storage moves", std::string(8000, 'x'), 0},
    };
    for (const Case& c : cases) {
        CDataContainer container(&controller);
        container.AddRecord(kType, 1, "a", "first", 5);
        container.AddRecord(kOther, 1, "original", c.data.data(), static_cast<uint32_t>(c.data.size()));
        container.Lock();
        void* record = nullptr;
        int32_t size = 0;
        ASSERT_EQ(container.GetRecordPtr(kOther, 1, 1, &record, &size), 0);
        int32_t ordinal = c.ordinal;
        // Name and data both lie in the block that this call rearranges. Reading either after the
        // shift would pick up other bytes.
        EXPECT_EQ(container.InsertRecord(kOther, 1, container.RecordName(record),
                                         container.RecordData(record), static_cast<uint32_t>(size), &ordinal),
                  0)
            << c.what;
        container.Unlock();
        for (int32_t copy = 1; copy <= 2; ++copy) {
            unsigned char name[256] = {};
            int32_t length = 0;
            ASSERT_EQ(container.GetRecordInfo(kOther, 1, copy, name, &length, nullptr), 0) << c.what;
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(name + 1), name[0]), "original")
                << c.what << ", record " << copy;
            EXPECT_EQ(length, static_cast<int32_t>(c.data.size())) << c.what;
            EXPECT_EQ(DataOf(container, kOther, 1, copy), c.data.substr(0, 64)) << c.what;
        }
        EXPECT_EQ(DataOf(container, kType, 1, 1), "first") << c.what;
    }
}

TEST_F(CDataContainerTest, GrowingWhileLockedKeepsTheLockValid)
{
    CDataContainer container(&controller);
    container.AddRecord(kType, 1, "", "x", 1);
    container.Lock();
    std::vector<unsigned char> big(20000, 1);
    // 20012 more bytes do not fit in the first block, so the storage grows under the outstanding
    // lock. Addresses taken earlier may be stale, so the base is asked for again through a second
    // Lock.
    EXPECT_EQ(container.AddRecord(kType, 1, "", big.data(), static_cast<uint32_t>(big.size())), 0);
    void* base = container.Lock();
    void* record = nullptr;
    int32_t size = 0;
    EXPECT_EQ(container.GetRecordPtr(kType, 1, 2, &record, &size), 0);
    EXPECT_EQ(size, 20000);
    // The first record has an empty name and one data byte: 4 + 2 + 2 + 4 + 2 = 14.
    EXPECT_EQ(static_cast<unsigned char*>(record), static_cast<unsigned char*>(base) + 14);
    container.Unlock();
    container.Unlock();
    EXPECT_FALSE(container.IsLocked());
}

TEST_F(CDataContainerTest, UnflattenDropsPartialAndHostileRecords)
{
    CDataContainer source(&controller);
    source.AddRecord(kType, 1, "a", "12345", 5);
    source.AddRecord(kType, 2, "b", "678", 3);
    std::vector<unsigned char> good = Flat(source);
    const uint32_t firstSize = 18; // name "a" (N = 8), 5 data bytes, pad

    // Takes the bytes by value, so the intact form can be reused for the next row, and overwrites
    // the leading count.
    auto withTotal = [](std::vector<unsigned char> bytes, uint32_t total) {
        unsigned char* cursor = bytes.data();
        CSerializer(&cursor).WriteInt32(static_cast<int>(total));
        return bytes;
    };
    struct Row
    {
        const char* label;
        std::vector<unsigned char> bytes;
        int16_t result;
        uint32_t used;
    };
    std::vector<Row> rows;
    {
        // The last record claims more data than the block holds.
        std::vector<unsigned char> bytes = good;
        // Skips the count (4), the first record (18) and the type, id and name (8) to reach the
        // low byte of the data length. A claim of 9 needs 12 + 9 = 21 bytes where 16 are left.
        bytes[4 + firstSize + 8] = 9;
        rows.push_back({"data past the end", bytes, 0, firstSize});
    }
    {
        // A data length that would wrap a 32-bit offset.
        std::vector<unsigned char> bytes = good;
        // The claim becomes 0xFFFFFFFF. Added to a 32-bit offset, that steps back by one and would
        // pass a simple comparison with the end.
        for (int i = 0; i < 4; ++i)
            bytes[4 + firstSize + 8 + i] = 0xFF;
        rows.push_back({"wrapping length", bytes, 0, firstSize});
    }
    // 24 bytes hold the first record and 6 bytes of the second. Whole records before a cut are
    // kept and the result stays 0; in the next row the cut hits the first record, so none are
    // left.
    rows.push_back({"cut inside the header", withTotal(good, firstSize + 6), 0, firstSize});
    rows.push_back({"cut inside the first", withTotal(good, 10), 0, 0});
    rows.push_back({"2 GiB claimed", withTotal(good, 0x80000000u), -108, 0});
    rows.push_back({"4 GiB claimed", withTotal(good, 0xFFFFFFFFu), -108, 0});
    rows.push_back({"intact", good, 0, 34});
    for (const Row& row : rows) {
        CDataContainer container(&controller);
        // This record must be gone in the failing rows too: a refused Unflatten leaves an empty
        // container, not the previous contents.
        container.AddRecord(kOther, 9, "", "old", 3);
        EXPECT_EQ(container.Unflatten(row.bytes.data()), row.result) << row.label;
        EXPECT_EQ(container.GetUsedBytes(), row.used) << row.label;
        EXPECT_EQ(container.CountRecords(kOther, 9), 0) << row.label;
    }
}

TEST_F(CDataContainerTest, OutOfMemoryKeepsTheRecords)
{
    CDataContainer container(&controller);
    container.AddRecord(kType, 1, "", "kept", 4);
    std::vector<unsigned char> big(20000, 1);
    // Makes the controller refuse the next request. The new record needs a larger block, and the
    // old one has to stay in place until that exists.
    controller.failNext = 1;
    EXPECT_EQ(container.AddRecord(kType, 1, "", big.data(), static_cast<uint32_t>(big.size())), -108);
    EXPECT_EQ(container.CountAllRecords(), 1);
    EXPECT_EQ(DataOf(container, kType, 1, 1), "kept");
    // The literal does not have this much data behind it, so the size must be refused before
    // anything is copied. With the 12 header bytes and the 16 in use, the sum passes 32 bits.
    EXPECT_EQ(container.AddRecord(kType, 1, "", "x", 0xFFFFFFF0u), -108); // size beyond the fields
    EXPECT_EQ(container.CountAllRecords(), 1);
}

TEST_F(CDataContainerTest, CopyAssignAndCompare)
{
    CDataContainer a(&controller, "first");
    a.AddRecord(kType, 1, "n", "data", 4);
    CDataContainer b(a);
    unsigned char name[256] = {};
    b.GetName(name);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "first");
    EXPECT_TRUE(b.IsEqual(a));
    b.AddRecord(kType, 1, "n", "data", 4);
    EXPECT_FALSE(b.IsEqual(a));
    CDataContainer c(&controller, "other name");
    c = a;
    EXPECT_TRUE(c.IsEqual(a));
    // Self-assignment must not clear the records before copying them.
    c = c;
    EXPECT_EQ(DataOf(c, kType, 1, 1), "data");
    CDataContainer empty1(&controller);
    // A name of 300 characters is cut to 255, the most that a length byte can state.
    CDataContainer empty2(&controller, std::string(300, 'x').c_str());
    EXPECT_TRUE(empty1.IsEqual(empty2)); // names are not compared
    empty2.GetName(name);
    EXPECT_EQ(name[0], 255);
    a.Clear();
    EXPECT_TRUE(a.IsEmpty());
}

// Appends number their record from kept counts; random edits of every kind
// (including records rewritten through a lock, copies and unflattening) must
// leave each appended ordinal equal to a fresh count of its type and id.
TEST_F(CDataContainerTest, AppendedOrdinalsMatchACountAfterAnyEdits)
{
    // The fixed seed repeats the same edits in each run, so a failure can be reproduced. The
    // lowest 8 bits are shifted out because the low bits of such a generator repeat after a few
    // steps.
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    const uint32_t types[] = {kType, kOther};
    CDataContainer container(&controller);
    for (int step = 0; step < 3000; ++step) {
        const uint32_t type = types[next(2)];
        const auto id = static_cast<int16_t>(next(3));
        const int32_t before = container.CountRecords(type, id);
        // Half of the values append, so the container tends to grow over the run. Values 5 to 7
        // need a record to work on and do nothing when there is none.
        const uint32_t op = next(10);
        SCOPED_TRACE("step " + std::to_string(step) + " op " + std::to_string(op));
        if (op < 5) {
            // The count above may have refreshed the kept counts; a second
            // append of the same tag then runs on them.
            for (int32_t k = 1; k <= 2; ++k) {
                int32_t ordinal = -1;
                ASSERT_EQ(container.AddRecord(type, id, "n", "data", 4, &ordinal), 0);
                EXPECT_EQ(ordinal, before + k);
            }
        } else if (op == 5 && before > 0) {
            int32_t ordinal = 1 + static_cast<int32_t>(next(static_cast<uint32_t>(before)));
            ASSERT_EQ(container.InsertRecord(type, id, "i", "x", 1, &ordinal), 0);
        } else if (op == 6 && before > 0) {
            ASSERT_EQ(container.RemoveRecord(type, id, 1 + static_cast<int32_t>(next(before))), 0);
        } else if (op == 7 && before > 0) {
            // A record retagged in place through the locked address.
            ASSERT_NE(container.Lock(), nullptr);
            void* record = nullptr;
            int32_t size = 0;
            ASSERT_EQ(container.GetRecordPtr(type, id, 1, &record, &size), 0);
            auto* bytes = static_cast<unsigned char*>(record);
            // Byte 4 is the low byte of the little-endian id; with ids 0 to 2 the high byte stays
            // 0. The container sees no call for this change, so counts kept from before the lock
            // would be wrong.
            bytes[4] = static_cast<unsigned char>((id + 1) % 3);
            container.Unlock();
        } else if (op == 8) {
            CDataContainer copy(container);
            container = copy;
        } else if (op == 9) {
            std::vector<unsigned char> flat = Flat(container);
            ASSERT_EQ(container.Unflatten(flat.data()), 0);
        }
        // This probe follows every step, whatever the edit was, and removes its own record at the
        // end so that the contents stay as the edit left them.
        int32_t ordinal = -1;
        const int32_t count = container.CountRecords(types[0], 1);
        container.Lock(); // an outside lock; the append below must count afresh
        ASSERT_EQ(container.AddRecord(types[0], 1, "t", "", 0, &ordinal), 0);
        container.Unlock();
        EXPECT_EQ(ordinal, count + 1);
        ASSERT_EQ(container.RemoveRecord(types[0], 1, ordinal), 0);
    }
}
