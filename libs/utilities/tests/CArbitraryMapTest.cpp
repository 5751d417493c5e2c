/*
 * Tests CArbitraryMap, a table of 256-byte maps whose storage comes from a memory controller, in
 * memory and in files. The table must be locked before GetMapPtr gives a pointer, so the tests
 * edit bytes between Lock and Unlock and read them back through the Map helper. Whether a table
 * can gain maps depends on the controller: TestController refuses to resize, while
 * ResizingController accepts any size that fits the existing handle. Calls report 0 for success
 * and a negative code for failure, and the tests also check that a failed call leaves the count or
 * the old file as it was.
 */
#include "libs/utilities/CArbitraryMap.h"
#include "libs/utilities/NFile.h"
#include "libs/utilities/NFileStream.h"
#include "libs/utilities/NPath.h"

#include "libs/utilities/tests/TestController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {
// A controller that resizes handles (the heap controller refuses), to see the
// table grow where the controller allows it.
class ResizingController : public TestController
{
public:
    // Nothing is reallocated: a request that fits is accepted and the handle keeps its full size.
    // After 768 bytes are "shrunk" to 512, a later request for 768 therefore still succeeds, but
    // 1024 fails.
    bool SetHandleSize(MemoryHandle handle, int32_t size) override { return size <= GetHandleSize(handle); }
};

// Copies one map out under its own lock, so the result stays valid after Unlock. An index without
// a map gives an empty vector; callers that subscript the result must know the map exists.
std::vector<unsigned char> Map(CArbitraryMap& table, int16_t index)
{
    table.Lock();
    const unsigned char* map = table.GetMapPtr(index);
    std::vector<unsigned char> bytes;
    if (map != nullptr)
        bytes.assign(map, map + 256);
    table.Unlock();
    return bytes;
}

// The map in which entry i holds i, which is also what a newly made or inserted map contains.
std::vector<unsigned char> Identity()
{
    std::vector<unsigned char> bytes(256);
    for (int i = 0; i < 256; ++i)
        bytes[static_cast<size_t>(i)] = static_cast<unsigned char>(i);
    return bytes;
}
} // namespace

TEST(CArbitraryMap, FlattenOneIdentityMap)
{
    TestController controller;
    CArbitraryMap table(&controller, 1);
    // Four bytes of count plus one map of 256 bytes.
    ASSERT_EQ(table.GetFlattenedSize(), 260);
    std::vector<unsigned char> flat(260);
    EXPECT_EQ(table.Flatten(flat.data()), 0);
    // The count is stored with its highest byte first.
    std::vector<unsigned char> expected = {0, 0, 0, 1};
    const std::vector<unsigned char> identity = Identity();
    expected.insert(expected.end(), identity.begin(), identity.end());
    EXPECT_EQ(flat, expected);

    CArbitraryMap back(&controller);
    EXPECT_EQ(back.Unflatten(flat.data()), 0);
    EXPECT_EQ(back.GetCount(), 1);
    EXPECT_TRUE(back == table);
}

TEST(CArbitraryMap, UnflattenRefusesHostileCounts)
{
    TestController controller;
    // As big-endian counts these are -1, 8388608 and 2147483647. The second times 256 is
    // 2147483648, one more than a signed 32-bit size can hold. Each buffer is only the 4-byte
    // header, so the refusal has to come before any map bytes are read.
    for (std::vector<unsigned char> header : {std::vector<unsigned char>{0xFF, 0xFF, 0xFF, 0xFF},
                                              std::vector<unsigned char>{0x00, 0x80, 0x00, 0x00},
                                              std::vector<unsigned char>{0x7F, 0xFF, 0xFF, 0xFF}}) {
        CArbitraryMap table(&controller);
        EXPECT_EQ(table.Unflatten(header.data()), -108);
        EXPECT_EQ(table.GetCount(), 0);
    }
}

TEST(CArbitraryMap, MapPointersAndSpecialIndexes)
{
    TestController controller;
    CArbitraryMap table(&controller, 3);
    EXPECT_EQ(table.GetMapPtr(0), nullptr); // not locked
    unsigned char* base = static_cast<unsigned char*>(table.Lock());
    ASSERT_NE(base, nullptr);
    EXPECT_EQ(table.GetMapPtr(0), base);
    EXPECT_EQ(table.GetMapPtr(2), base + 512);
    EXPECT_EQ(table.GetMapPtr(CArbitraryMap::kLastMap), base + 512);
    EXPECT_EQ(table.GetMapPtr(CArbitraryMap::kAllMaps), base);
    EXPECT_EQ(table.GetMapPtr(3), nullptr);
    EXPECT_EQ(table.GetMapPtr(-1), nullptr);
    // Spoils entry 10 of map 1, so that the ramp from 0 to 255 has something to restore.
    base[256 + 10] = 0;
    table.Unlock();
    table.FillRamp(1, 0, 255);
    EXPECT_EQ(Map(table, 1), Identity());
    table.FillRamp(7, 0, 0); // outside the table: nothing
    table.FillRamp(CArbitraryMap::kAllMaps, 0, 127);
    const std::vector<unsigned char> half = Map(table, 2);
    // Entry i becomes floor(i * 128 / 256 + 0.5), so the last one is floor(127.5 + 0.5) = 128, one
    // above the end value passed in.
    EXPECT_EQ(half[0], 0);
    EXPECT_EQ(half[3], 2); // floor(3 * 128 / 256 + 0.5)
    EXPECT_EQ(half[255], 128);
    EXPECT_EQ(Map(table, 0), half);
}

TEST(CArbitraryMap, HeapControllerKeepsTheFirstCapacity)
{
    TestController controller;
    CArbitraryMap table(&controller, 1);
    // A second map needs a larger handle, which this controller refuses; the count must stay at 1.
    EXPECT_EQ(table.InsertMap(0), -111);
    EXPECT_EQ(table.GetCount(), 1);
    // Dropping the count to 0 does not give up the storage, which is why the next insert succeeds.
    EXPECT_EQ(table.SetCount(0), 0);
    EXPECT_EQ(table.InsertMap(CArbitraryMap::kLastMap), 0); // room for one is there
    EXPECT_EQ(table.GetCount(), 1);
    EXPECT_EQ(table.SetCount(-1), -108);
}

TEST(CArbitraryMap, InsertAndRemoveWhereResizeWorks)
{
    ResizingController controller;
    CArbitraryMap table(&controller, 3);
    table.Lock();
    // Tags each map in its first byte with 100, 101 or 102, so the checks below can tell which map
    // moved where.
    for (int16_t m = 0; m < 3; ++m)
        table.GetMapPtr(m)[0] = static_cast<unsigned char>(100 + m);
    table.Unlock();
    // The controller only allows shrinking; count 2 keeps 768 bytes, so one insert fits.
    EXPECT_EQ(table.RemoveMap(1), 0);
    EXPECT_EQ(table.GetCount(), 2);
    // Map 2 has moved down into the gap left by map 1.
    EXPECT_EQ(Map(table, 1)[0], 102);
    EXPECT_EQ(table.InsertMap(-4), 0); // negative: at the front
    EXPECT_EQ(table.GetCount(), 3);
    // The inserted map starts as the identity and pushes the maps tagged 100 and 102 up by one.
    EXPECT_EQ(Map(table, 0), Identity());
    EXPECT_EQ(Map(table, 1)[0], 100);
    EXPECT_EQ(Map(table, 2)[0], 102);
    EXPECT_EQ(table.RemoveMap(CArbitraryMap::kLastMap), 0);
    EXPECT_EQ(table.GetCount(), 2);
    // Removing an index past the end counts as success and changes nothing.
    EXPECT_EQ(table.RemoveMap(5), 0);
    EXPECT_EQ(table.GetCount(), 2);
}

TEST(CArbitraryMap, CopyAssignAndCompare)
{
    TestController controller;
    CArbitraryMap a(&controller, 2);
    CArbitraryMap b(a);
    EXPECT_TRUE(a == b);
    // Changing the copy must not reach the original; with shared storage the two would still
    // compare equal.
    b.Lock();
    b.GetMapPtr(1)[5] = 0;
    b.Unlock();
    EXPECT_FALSE(a == b);
    CArbitraryMap c(&controller, 1);
    EXPECT_FALSE(a == c); // storage sizes differ
    c.Lock();
    // Assigning to a locked table is ignored without an error, so the count of 1 is the only sign
    // of it. The same assignment works once the lock is gone.
    c = a; // locked: unchanged
    c.Unlock();
    EXPECT_EQ(c.GetCount(), 1);
    c = a;
    EXPECT_EQ(c.GetCount(), 2);
    EXPECT_TRUE(c == a);
    CArbitraryMap e1(&controller);
    CArbitraryMap e2(&controller);
    EXPECT_TRUE(e1 == e2);
    // A table that lost its last map keeps its storage (and that map's bytes): it
    // still holds fewer maps, so it is not equal either way round.
    CArbitraryMap shorter(a);
    EXPECT_EQ(shorter.RemoveMap(CArbitraryMap::kLastMap), 0);
    EXPECT_EQ(shorter.GetCount(), 1);
    EXPECT_FALSE(shorter == a);
    EXPECT_FALSE(a == shorter);
}

namespace {
// A fresh folder for the map files of one test.
class MapFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/jovMapFilesXXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_folder = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(m_folder); }

    std::string PathOf(const char* name) const { return m_folder + "/" + name; }
    static void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static std::vector<unsigned char> ReadBytes(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in),
                                          std::istreambuf_iterator<char>());
    }

    // As a fixture member it outlives the tables that the test bodies build on its address.
    TestController controller;
    std::string m_folder;
};

// Bytes that count down and shift by one per block, so neighbouring maps differ from each other
// and from the identity: byte 0 is 255, byte 1 is 254, and byte 256 is 255 + 1, which wraps to 0.
std::vector<unsigned char> Pattern(size_t size)
{
    std::vector<unsigned char> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<unsigned char>(255 - i % 256 + i / 256);
    return bytes;
}
} // namespace

TEST_F(MapFiles, WholeTableFileIgnoresAShortRest)
{
    // 600 bytes hold two maps of 256; the remaining 88 are not enough for a third and are ignored.
    const std::vector<unsigned char> bytes = Pattern(600);
    WriteBytes(PathOf("two.map"), bytes);
    CArbitraryMap table(&controller);
    EXPECT_EQ(table.ReadFromFile(NPath(PathOf("two.map"))), 0);
    EXPECT_EQ(table.GetCount(), 2);
    EXPECT_EQ(Map(table, 0), std::vector<unsigned char>(bytes.begin(), bytes.begin() + 256));
    EXPECT_EQ(Map(table, 1), std::vector<unsigned char>(bytes.begin() + 256, bytes.begin() + 512));

    CArbitraryMap missing(&controller);
    EXPECT_EQ(missing.ReadFromFile(NPath(PathOf("none.map"))), -1);
    EXPECT_EQ(missing.GetCount(), 0);
}

TEST_F(MapFiles, SingleMapsFromStreams)
{
    const std::vector<unsigned char> bytes = Pattern(300);
    WriteBytes(PathOf("one.map"), bytes);
    CArbitraryMap table(&controller);
    // Index 0 is one past the end of the empty table, so the read adds a map. Only the first 256
    // of the 300 bytes are used.
    EXPECT_EQ(table.ReadMapFromFile(0, NPath(PathOf("one.map"))), 0);
    EXPECT_EQ(table.GetCount(), 1);
    EXPECT_EQ(Map(table, 0), std::vector<unsigned char>(bytes.begin(), bytes.begin() + 256));

    // The heap controller cannot grow the table in place.
    EXPECT_EQ(table.ReadMapFromFile(1, NPath(PathOf("one.map"))), -111);
    EXPECT_EQ(table.GetCount(), 1);

    // A short file fills the rest of the map with zeros.
    WriteBytes(PathOf("short.map"), {1, 2, 3});
    // Map 0 exists by now, so it is overwritten in place and no growth is needed.
    EXPECT_EQ(table.ReadMapFromFile(0, NPath(PathOf("short.map"))), 0);
    const std::vector<unsigned char> map = Map(table, 0);
    EXPECT_EQ(map[2], 3);
    EXPECT_EQ(map[3], 0);
    EXPECT_EQ(map[255], 0);
}

TEST_F(MapFiles, WritingReplacesTheWholeFile)
{
    const std::string path = PathOf("three.map");
    WriteBytes(path, std::vector<unsigned char>(1000, 0xEE)); // longer than the new content
    CArbitraryMap table(&controller, 3);
    table.Lock();
    table.GetMapPtr(2)[0] = 0x42;
    table.Unlock();
    EXPECT_EQ(table.WriteToFile(NPath(path)), 0);
    const std::vector<unsigned char> written = ReadBytes(path);
    ASSERT_EQ(written.size(), 768u);
    // The file has no count in front: byte 1 is already entry 1 of the first map, and byte 512
    // opens the third.
    EXPECT_EQ(written[1], 1);
    EXPECT_EQ(written[512], 0x42);

    EXPECT_EQ(table.WriteMapToFile(CArbitraryMap::kLastMap, NPath(path)), 0);
    const std::vector<unsigned char> single = ReadBytes(path);
    ASSERT_EQ(single.size(), 256u);
    EXPECT_EQ(single[0], 0x42);

    CArbitraryMap back(&controller);
    // The number of maps follows from the file length, here 256 bytes for one map.
    EXPECT_EQ(back.ReadFromFile(NPath(path)), 0);
    EXPECT_EQ(back.GetCount(), 1);
}

TEST_F(MapFiles, FailedWritesKeepTheOldFile)
{
    const std::string path = PathOf("keep.map");
    const std::vector<unsigned char> old = Pattern(512);
    WriteBytes(path, old);
    CArbitraryMap table(&controller, 2);
    EXPECT_EQ(table.WriteMapToFile(5, NPath(path)), -108); // no such map
    CArbitraryMap empty(&controller);
    EXPECT_EQ(empty.WriteToFile(NPath(path)), -108); // nothing to write
    // Both refusals above must leave the existing file byte for byte as it was.
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(table.WriteToFile(NPath(PathOf("no/folder/x.map"))), -1);
    // The target is a folder: the rename fails and the folder stays.
    std::filesystem::create_directory(PathOf("folder.map"));
    EXPECT_EQ(table.WriteToFile(NPath(PathOf("folder.map"))), -1);
    EXPECT_TRUE(std::filesystem::is_directory(PathOf("folder.map")));
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder))
        names.push_back(entry.path().filename().string());
    // Directory iteration has no fixed order, so the names are sorted before the comparison.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"folder.map", "keep.map"})); // no temporary left behind
}

TEST_F(MapFiles, StreamsOfTheCallersOwn)
{
    const std::string path = PathOf("stream.map");
    WriteBytes(path, {});
    CArbitraryMap table(&controller, 2);
    {
        // The block ends this stream's life before the file is measured and opened again for
        // reading.
        NFileStream stream;
        ASSERT_EQ(stream.Open(NFile(NPath(path)), NFileStream::kOut), 0);
        EXPECT_EQ(table.WriteAllToStream(stream), 0);
        // For a single-map write kAllMaps stands for the first map, as in GetMapPtr, so this adds
        // 256 bytes to the 512 already written. The refused index 2 adds none, which gives 768.
        EXPECT_EQ(table.WriteMapToStream(CArbitraryMap::kAllMaps, stream), 0);
        EXPECT_EQ(table.WriteMapToStream(2, stream), -108);
    }
    EXPECT_EQ(ReadBytes(path).size(), 768u);
    NFileStream stream;
    ASSERT_EQ(stream.Open(NFile(NPath(path)), NFileStream::kIn), 0);
    CArbitraryMap back(&controller);
    // The limit of 700 bytes covers two whole maps; the 188 left over do not make a third,
    // although the file holds one.
    EXPECT_EQ(back.ReadAllFromStream(stream, 700), 0);
    EXPECT_EQ(back.GetCount(), 2);
    EXPECT_EQ(Map(back, 1), Identity());
}
