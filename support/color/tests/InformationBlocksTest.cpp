// Information blocks read from block containers, and the container itself.
#include "support/color/DataContainerBin.h"
#include "support/color/jovColorDLL.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

using tvrk::color::DataContainerBin;

namespace {

// The tests give most blocks this type and id 1, and the helpers Names and Data rely on that pair.
constexpr uint32_t kType = 0x38424D49; // any code
// A second type, so the tests can show that positions are counted separately for each type.
constexpr uint32_t kOther = 0x4F544852;

// The flat form starts with a four-byte count, high byte first, and the blocks follow it. The
// tests below change that count or cut the vector to see what a reader keeps.
std::vector<uint8_t> Flat(const DataContainerBin& container)
{
    std::vector<uint8_t> out(container.GetFlattenedSize());
    EXPECT_EQ(container.Flatten(out.data()), 0);
    return out;
}

// Builds a value as the information blocks hold it: one length byte, then the text. "Vero" becomes
// 4 and its four letters, and an empty text becomes a single 0 byte. The length is cast to a byte,
// so a text must stay within 255 bytes.
std::vector<uint8_t> Prefixed(const std::string& text)
{
    std::vector<uint8_t> out(1, static_cast<uint8_t>(text.size()));
    out.insert(out.end(), text.begin(), text.end());
    return out;
}

// The names of the blocks of a type and id, in order.
std::string Names(const DataContainerBin& container, uint32_t type = kType)
{
    std::string out;
    // Block numbers start at 1 and count within the given type and id, so the last one equals the
    // count itself.
    for (int32_t n = 1; n <= container.CountBlocks(type, 1); ++n) {
        std::string name;
        uint32_t size = 0;
        EXPECT_EQ(container.GetBlockInfo(type, 1, n, name, size), 0);
        out += (n > 1 ? " " : "") + name;
    }
    return out;
}

// The size goes in as the room in the buffer and comes back as the number of bytes copied. A
// lookup that fails gives "(none)", which keeps it apart from a block with empty data.
std::string Data(const DataContainerBin& container, const std::string& name)
{
    char bytes[64] = {};
    uint32_t size = sizeof bytes;
    if (container.GetBlockDataByName(kType, 1, name, bytes, size) != 0)
        return "(none)";
    return std::string(bytes, size);
}

TEST(BlockContainerTest, BlockSizesPadNamesAndData)
{
    struct Case
    {
        std::string name;
        uint32_t data;
        int32_t size;
    };
    // Each size is 10 fixed bytes, plus the name with its length byte rounded up to even, plus the
    // data rounded up to even. "abc" with 1 byte gives 10 + 4 + 2 = 16, and 255 letters give 10 +
    // 256 = 266.
    const Case cases[] = {{"", 0, 12},    {"ab", 0, 14},  {"abc", 0, 14},
                          {"abc", 1, 16}, {"abc", 2, 16}, {std::string(255, 'n'), 0, 266}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.size());
        EXPECT_EQ(DataContainerBin::BlockSizeFor(c.name, c.data), c.size);
        DataContainerBin container;
        const std::vector<uint8_t> data(c.data, 7);
        ASSERT_EQ(container.AddBlock(kType, 1, c.name, data.data(), c.data), 0);
        EXPECT_EQ(container.GetUsed(), c.size);
    }
    // A longer name is cut to 255 bytes at a character boundary.
    std::string wide;
    for (int i = 0; i < 100; ++i)
        wide += "\xC3\xA9"; // 200 bytes
    // The name is now 260 bytes long. The cut at 255 falls among the one-byte letters, 200 + 55,
    // so exactly 255 bytes stay.
    wide += std::string(60, 'x');
    DataContainerBin container;
    ASSERT_EQ(container.AddBlock(kType, 1, wide, nullptr, 0), 0);
    EXPECT_EQ(Names(container).size(), 255u);
    // The search is given the uncut name and still has to find the block that was stored under the
    // cut one.
    EXPECT_EQ(container.FindBlockByName(kType, 1, wide), 1);
}

TEST(BlockContainerTest, InsertReplaceRemoveAndFind)
{
    DataContainerBin container;
    // The index goes in as the wanted position and comes back as the position used. In an empty
    // container 2 becomes 1.
    int32_t index = 2;
    ASSERT_EQ(container.InsertBlock(kType, 1, "first", "a", 1, index), 0);
    EXPECT_EQ(index, 1);
    index = 2; // past the one block of that type: appended
    ASSERT_EQ(container.InsertBlock(kType, 1, "second", "bb", 2, index), 0);
    EXPECT_EQ(index, 2);
    index = 1;
    ASSERT_EQ(container.InsertBlock(kType, 1, "zero", "", 0, index), 0);
    EXPECT_EQ(index, 1);
    int32_t position = 0;
    // The position is 1 although three blocks stand before it, because it counts blocks of kOther
    // alone.
    ASSERT_EQ(container.AddBlock(kOther, 1, "other", "o", 1, &position), 0);
    EXPECT_EQ(position, 1);
    EXPECT_EQ(Names(container), "zero first second");
    EXPECT_EQ(container.CountBlocks(), 4);
    EXPECT_EQ(container.FindBlockByName(kType, 1, "second"), 3);
    // Names in the container match by exact case, and the next line shows that the id is part of
    // the key too.
    EXPECT_EQ(container.FindBlockByName(kType, 1, "Second"), 0);
    EXPECT_EQ(container.FindBlockByName(kType, 2, "second"), 0);

    // Replacing grows and shrinks a block in place; its neighbours move with it.
    const std::string longer(40, 'L');
    ASSERT_EQ(container.ReplaceBlock(kType, 1, "first", longer.data(), 40, 2), 0);
    EXPECT_EQ(Data(container, "first"), longer);
    EXPECT_EQ(Data(container, "second"), "bb");
    // Replacing also renames: the block at position 2 was "first" and is "one" from here on.
    ASSERT_EQ(container.ReplaceBlock(kType, 1, "one", "s", 1, 2), 0);
    EXPECT_EQ(Names(container), "zero one second");
    EXPECT_EQ(Data(container, "one"), "s");
    EXPECT_EQ(Names(container, kOther), "other");
    // Three blocks of this type exist, so position 4 is refused; replacing does not append as
    // inserting does.
    EXPECT_EQ(container.ReplaceBlock(kType, 1, "x", "", 0, 4), DataContainerBin::kNoBlock);

    ASSERT_EQ(container.RemoveBlock(kType, 1, 1), 0);
    EXPECT_EQ(Names(container), "one second");
    EXPECT_EQ(container.RemoveBlock(kType, 1, 3), DataContainerBin::kNoBlock);
    // Position 2 is now "second" with the data "bb". A buffer of one byte gets the first byte and
    // a size of 1, and the call still answers 0.
    char small[1] = {};
    uint32_t size = sizeof small;
    ASSERT_EQ(container.GetBlockData(kType, 1, 2, small, size), 0);
    EXPECT_EQ(size, 1u);
    EXPECT_EQ(small[0], 'b');

    DataContainerBin copy;
    copy.Assign(container);
    EXPECT_TRUE(copy.IsEqual(container));
    // The copy already holds the same blocks, so it stays equal only if reading replaces the
    // content instead of adding to it. The vector behind the pointer is gone before the next
    // comparison.
    ASSERT_EQ(copy.Unflatten(Flat(container).data(), container.GetFlattenedSize()), 0);
    EXPECT_TRUE(copy.IsEqual(container));
    EXPECT_TRUE(DataContainerBin().IsEqual(DataContainerBin()));
}

TEST(BlockContainerTest, ReserveStepsAndDamagedChains)
{
    struct Reserve
    {
        int32_t bytes;
        int32_t capacity;
    };
    // Capacity grows in steps of 10240 and is the next multiple above the request: 10239 still
    // fits the first step, while exactly 10240 already takes the second.
    for (const Reserve& r : {Reserve{0, 10240}, Reserve{10239, 10240}, Reserve{10240, 20480}}) {
        DataContainerBin container;
        ASSERT_EQ(container.Reserve(r.bytes), 0);
        EXPECT_EQ(container.GetCapacity(), r.capacity) << r.bytes;
    }
    DataContainerBin container;
    container.AddBlock(kType, 1, "kept", "12", 2);
    container.AddBlock(kType, 1, "lost", "34", 2);
    std::vector<uint8_t> flat = Flat(container);
    struct Damage
    {
        const char* what;
        uint32_t stated;
        size_t given;
        std::string names;
    };
    // Both blocks take 10 + 6 + 2 = 18 bytes, so this is 36 and the flat form has 40 bytes. A
    // count of 34 cuts into the second block, as do 38 given bytes, which leave 34 after the
    // count.
    const uint32_t whole = static_cast<uint32_t>(container.GetUsed());
    const Damage cases[] = {
        {"whole", whole, flat.size(), "kept lost"},
        {"the last block runs past the count", whole - 2, flat.size(), "kept"},
        {"the count runs past the bytes given", whole + 100, flat.size() - 2, "kept"},
        {"count 0", 0, flat.size(), ""},
        {"top bit set", 0x80000000u | whole, flat.size(), ""},
    };
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        // Each case writes all four count bytes again, so the damage of one case does not carry
        // over to the next.
        flat[0] = static_cast<uint8_t>(d.stated >> 24);
        flat[1] = static_cast<uint8_t>(d.stated >> 16);
        flat[2] = static_cast<uint8_t>(d.stated >> 8);
        flat[3] = static_cast<uint8_t>(d.stated);
        DataContainerBin read;
        // Reading answers 0 for damaged bytes as well; the whole blocks before the damage are kept
        // and the rest is dropped.
        ASSERT_EQ(read.Unflatten(flat.data(), d.given), 0);
        EXPECT_EQ(Names(read), d.names);
    }
    // A block smaller than the smallest block ends the chain.
    std::vector<uint8_t> tiny = {0, 0, 0, 8, 1, 2, 3, 4, 5, 6, 0, 0};
    DataContainerBin read;
    ASSERT_EQ(read.Unflatten(tiny.data(), tiny.size()), 0);
    EXPECT_TRUE(read.IsEmpty());
}

TEST(BlockContainerTest, ThousandsOfBlocksStayQuick)
{
    DataContainerBin container;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 5000; ++i) {
        // Even numbers go to the front and odd ones ask for position 0, which appends.
        int32_t index = i % 2 == 0 ? 1 : 0;
        ASSERT_EQ(container.InsertBlock(kType, 1, "n" + std::to_string(i), "value", 5, index), 0);
    }
    EXPECT_EQ(container.CountBlocks(kType, 1), 5000);
    EXPECT_EQ(container.FindBlockByName(kType, 1, "n4998"), 1);
    // The 2500 even blocks stand in front, and n1 was the first one appended, so its position is
    // 2501.
    EXPECT_EQ(container.FindBlockByName(kType, 1, "n1"), 2501);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(60));
}

// Returns an empty string both for an empty element and for a failed call, so a caller that must
// tell them apart has to look at the status.
std::string Element(NInformation* data, const char* name, int& status)
{
    char text[64] = {};
    unsigned size = sizeof text;
    status = jovColor_GetIDataElement(data, name, text, &size);
    return status == 0 ? std::string(text) : std::string();
}

TEST(ColorInformationTest, ElementsComeFromTheBlocksOfAResource)
{
    DataContainerBin container;
    for (const auto& [name, value] : {std::pair<std::string, std::string>{"Client", "Vero"},
                                      {"\xEF\xBB\xBF"
                                       "Season",
                                       "Summer"},
                                      {"Empty", ""}}) {
        const std::vector<uint8_t> data = Prefixed(value);
        ASSERT_EQ(container.AddBlock(kType, 1, name, data.data(), static_cast<uint32_t>(data.size())), 0);
    }
    // A value whose length byte claims more than its block holds is cut at the block.
    const uint8_t claims[] = {200, 'a', 'b'};
    ASSERT_EQ(container.AddBlock(kType, 1, "Short", claims, sizeof claims), 0);
    const std::vector<uint8_t> flat = Flat(container);

    // With size 0 the loader has no bound from the caller and goes by the count inside the bytes;
    // both ways must give the same elements.
    for (unsigned size : {0u, static_cast<unsigned>(flat.size())}) {
        SCOPED_TRACE(size);
        NInformation* data = jovColor_LoadIDataFromRsrc(flat.data(), size);
        ASSERT_NE(data, nullptr);
        int status = 0;
        // Elements are found in any letter case, unlike blocks in the container. "Season" is found
        // without the UTF-8 mark its block name starts with.
        EXPECT_EQ(Element(data, "client", status), "Vero");
        EXPECT_EQ(Element(data, "Season", status), "Summer");
        EXPECT_EQ(Element(data, "Empty", status), "");
        EXPECT_EQ(status, 0);
        EXPECT_EQ(Element(data, "Short", status), "ab");
        Element(data, "Missing", status);
        EXPECT_EQ(status, -1);
        jovColor_DeleteIData(&data);
        EXPECT_EQ(data, nullptr);
    }
    // A given size bounds the read: the stated count past it keeps the whole blocks within.
    NInformation* cut = jovColor_LoadIDataFromRsrc(flat.data(), 4 + 12);
    ASSERT_NE(cut, nullptr);
    int status = 0;
    Element(cut, "Client", status);
    EXPECT_EQ(status, -1);
    jovColor_DeleteIData(&cut);
}

TEST(ColorInformationTest, SettingAnElementKeepsTheFirstSpelling)
{
    // A count of 0 gives a valid handle without elements, ready to be filled.
    const uint8_t empty[4] = {0, 0, 0, 0};
    NInformation* data = jovColor_LoadIDataFromRsrc(empty, sizeof empty);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(jovColor_SetIDataElement(data, "Client", "Vero", 4), 0);
    // The other spelling replaces the value instead of adding a second element. Of the 7 bytes, 3
    // are the UTF-8 mark, which is dropped.
    EXPECT_EQ(jovColor_SetIDataElement(data, "CLIENT", "\xEF\xBB\xBFLina", 7), 0);
    int status = 0;
    EXPECT_EQ(Element(data, "client", status), "Lina");
    char small[4] = {};
    // "Lina" needs 5 bytes with its terminator, so 4 are refused with -4, and the query without a
    // buffer answers 5.
    unsigned size = sizeof small;
    EXPECT_EQ(jovColor_GetIDataElement(data, "Client", small, &size), -4);
    size = 0;
    EXPECT_EQ(jovColor_GetIDataElement(data, "Client", nullptr, &size), 0);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(jovColor_SetIDataElement(nullptr, "Client", "x", 1), -5);
    EXPECT_EQ(jovColor_GetIDataElement(nullptr, "Client", small, &size), -5);
    jovColor_DeleteIData(&data);
}

} // namespace
