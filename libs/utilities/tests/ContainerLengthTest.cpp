// Flattened lists, maps and record containers read with the input's length: a header
// whose contents do not fit is refused with -108 and the container keeps what it held;
// one that fits to the last byte is read; nothing beyond the contents is reserved.
#include "libs/utilities/CArbitraryMap.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/CList.h"
#include "libs/utilities/tests/TestController.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// The bytes in a buffer of exactly their size.
std::unique_ptr<uint8_t[]> Exact(const std::vector<uint8_t>& bytes)
{
    // The block has no spare bytes, so a memory checker can notice a read even one byte past the
    // input. An empty vector still gives a pointer that is not null.
    auto copy = std::make_unique<uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), copy.get());
    return copy;
}

// Builds a flattened header from 32-bit fields, most significant byte first, and appends filler as
// the contents: three fields and 12 extra bytes make 24.
std::vector<uint8_t> BigEndian(std::initializer_list<uint32_t> fields, size_t extraBytes)
{
    std::vector<uint8_t> out;
    for (uint32_t f : fields)
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(static_cast<uint8_t>(f >> shift));
    out.resize(out.size() + extraBytes, 0x5A);
    return out;
}

TEST(ContainerLength, ListHeaderMustFitTheInput)
{
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
        int16_t result;
        // The items held and the bytes consumed after the call. A refusal keeps the one item added
        // beforehand and reports 0 bytes.
        int32_t count, read;
    };
    // The header takes 12 bytes and three items of 4 bytes take 12 more, so 24 bytes fit and 23 do
    // not. 0x40000000 items of 4 bytes make 2^32 bytes, which would wrap to 0 in 32 bits and seem
    // to fit. The huge growth value in the last row is accepted because there are no items to
    // store.
    const Case cases[] = {
        {"items fill the input", BigEndian({3, 4, 10}, 12), 0, 3, 24},
        {"one byte short", BigEndian({3, 4, 10}, 11), -108, 1, 0},
        {"shorter than the header", BigEndian({0, 4}, 0), -108, 1, 0},
        {"count past 32-bit sizes", BigEndian({0x40000000, 4, 10}, 0), -108, 1, 0},
        {"empty with a 2 GiB growth block", BigEndian({0, 1, 0x7FFFFFFF}, 0), 0, 0, 12},
    };
    for (const Case& c : cases) {
        TestController controller;
        CList list(5, &controller, 4);
        const uint32_t before = 0xCAFE;
        list.AddItems(&before, 1);
        // Taken after the first item is stored, so only what Unflatten allocates makes a
        // difference.
        const int allocationsBefore = controller.allocations;
        auto input = Exact(c.bytes);
        // Starts at -1, so a 0 after a refusal shows that Unflatten sets the count of bytes on
        // failure too.
        int32_t read = -1;
        EXPECT_EQ(list.Unflatten(input.get(), static_cast<int32_t>(c.bytes.size()), &read), c.result)
            << c.what;
        EXPECT_EQ(list.GetCount(), c.count) << c.what;
        EXPECT_EQ(read, c.read) << c.what;
        if (c.result != 0) {
            EXPECT_EQ(controller.allocations, allocationsBefore) << c.what; // nothing reserved
            uint32_t kept = 0;
            EXPECT_TRUE(list.GetItem(0, &kept));
            EXPECT_EQ(kept, before) << c.what;
        } else if (c.count == 0) {
            EXPECT_EQ(controller.allocations, allocationsBefore) << c.what; // an empty list reserves nothing
        }
    }
}

TEST(ContainerLength, MapAndRecordCountsMustFitTheInput)
{
    TestController controller;
    CArbitraryMap source(&controller, 2);
    std::vector<uint8_t> map(static_cast<size_t>(source.GetFlattenedSize()));
    ASSERT_EQ(source.Flatten(map.data()), 0);
    CDataContainer records(&controller, "r");
    const uint8_t value[3] = {1, 2, 3};
    int32_t ordinal = 0;
    ASSERT_EQ(records.PutRecord(1, 1, nullptr, value, 3, &ordinal), 0);
    std::vector<uint8_t> flat(records.GetFlattenedSize());
    ASSERT_EQ(records.Flatten(flat.data()), 0);

    // The cuts are no input, fewer bytes than one 32-bit field, one byte short, and everything;
    // only the last is accepted.
    for (size_t cut : {size_t{0}, size_t{3}, map.size() - 1, map.size()}) {
        CArbitraryMap target(&controller, 3); // the heap cannot grow a map in place
        auto input = Exact(std::vector<uint8_t>(map.begin(), map.begin() + static_cast<std::ptrdiff_t>(cut)));
        const bool whole = cut == map.size();
        EXPECT_EQ(target.Unflatten(input.get(), static_cast<int32_t>(cut)), whole ? 0 : -108) << cut;
        // The source holds 2 entries and the target began with 3, so the count alone tells whether
        // the old contents were kept or replaced.
        EXPECT_EQ(target.GetCount(), whole ? 2 : 3) << cut;
    }
    for (size_t cut : {size_t{0}, size_t{3}, flat.size() - 1, flat.size()}) {
        CDataContainer target(&controller, "t");
        ASSERT_EQ(target.PutRecord(2, 2, nullptr, value, 1, &ordinal), 0);
        // The second record makes the target differ from the input, which holds one. An accepted
        // input must leave 1 record, not 3, because reading replaces the contents instead of
        // adding to them.
        ASSERT_EQ(target.PutRecord(2, 3, nullptr, value, 1, &ordinal), 0);
        auto input =
            Exact(std::vector<uint8_t>(flat.begin(), flat.begin() + static_cast<std::ptrdiff_t>(cut)));
        const bool whole = cut == flat.size();
        EXPECT_EQ(target.Unflatten(input.get(), static_cast<int32_t>(cut)), whole ? 0 : -108) << cut;
        EXPECT_EQ(target.CountAllRecords(), whole ? 1 : 2) << cut;
    }
}

} // namespace
