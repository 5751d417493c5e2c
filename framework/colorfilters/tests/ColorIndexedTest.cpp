// Indexed colour lists: sorting by hue and by byte, the 8-byte entry stream with every
// truncation refused, defaults of the fields that are not streamed, and ownership.

#include "framework/colorfilters/CColorIndexed.h"
#include "libs/utilities/CNewDataController.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

using Rgb = std::array<uint8_t, 4>;

// Gives the items indexes 0, 1, 2 in the order of the colours. A failed ASSERT leaves only this
// helper, not the calling test, which then goes on with a shorter list.
void Fill(CColorIndexed& list, const std::vector<Rgb>& colors)
{
    int32_t index = 0;
    for (const Rgb& color : colors) {
        CColorIndexedItem* item = list.NewItem(nullptr);
        ASSERT_NE(item, nullptr);
        item->SetColorBytes(color.data());
        item->SetIndex(index++);
    }
}

// Reads the bytes back by list position, so comparing the result with a vector checks order and
// colour at once.
std::vector<Rgb> Colors(const CColorIndexed& list)
{
    std::vector<Rgb> colors;
    for (int32_t i = 0; i < list.GetCount(); ++i) {
        Rgb c;
        list.GetItemAt(i)->GetColorBytes(c.data());
        colors.push_back(c);
    }
    return colors;
}

// All fourth bytes are 0, and no two of these colours agree in more than one of the first three,
// so a misplaced item is visible.
const Rgb kViolet{128, 0, 255, 0}, kCyan{0, 255, 255, 0}, kGrey{128, 128, 128, 0}, kOrange{255, 128, 0, 0};

} // namespace

TEST(CColorIndexed, SortsByHueOrByOneByte)
{
    CNewDataController controller;
    struct Case
    {
        int32_t mode;
        std::vector<Rgb> sorted;
    };
    const std::vector<Rgb> given = {kViolet, kCyan, kGrey, kOrange};
    // With 255 for the full circle, orange at 30 degrees gives 21, cyan at 180 gives 127 and
    // violet at 270 gives 191. Modes 1 and 2 must leave the order of filling as it was.
    const Case cases[] = {
        {0, {kGrey, kOrange, kCyan, kViolet}}, // hues 0, 21, 127, 191; grey divides by nothing
        {1, given},
        {2, given},
    };
    for (const Case& c : cases) {
        // Sort reorders the list in place, so a case starts from a freshly filled one.
        CColorIndexed list(&controller);
        Fill(list, given);
        list.SetSortMode(c.mode);
        ASSERT_EQ(list.Sort(), 0);
        EXPECT_EQ(Colors(list), c.sorted) << c.mode;
    }
    // Modes 3 to 5 order by one byte each (the sort is not stable, so ties may go either
    // way): the byte runs ascending.
    const std::vector<std::vector<uint8_t>> keys = {
        {0, 128, 128, 255}, {0, 128, 128, 255}, {0, 128, 255, 255}};
    // Mode minus 3 is the byte compared. Mode 5 reads byte 2, which is 255, 255, 128, 0 in filling
    // order and 0, 128, 255, 255 once sorted.
    for (int32_t mode = 3; mode <= 5; ++mode) {
        CColorIndexed list(&controller);
        Fill(list, given);
        list.SetSortMode(mode);
        ASSERT_EQ(list.Sort(), 0);
        std::vector<uint8_t> bytes;
        for (const Rgb& color : Colors(list))
            bytes.push_back(color[static_cast<size_t>(mode - 3)]);
        EXPECT_EQ(bytes, keys[static_cast<size_t>(mode - 3)]) << mode;
    }
    CColorIndexed list(&controller);
    // Starts from a mode other than 0, or the reset would prove nothing.
    list.SetSortMode(4);
    list.ResetSortMode();
    EXPECT_EQ(list.GetSortMode(), 0);
}

TEST(CColorIndexed, StreamsColourAndIndexOnly)
{
    CNewDataController controller;
    CColorIndexed list(&controller);
    Fill(list, {{1, 2, 3, 4}, {0xFF, 0x80, 0x00, 0x00}, {9, 9, 9, 9}});
    // Four different bytes show that the index is streamed with its highest byte first.
    list.GetItemAt(2)->SetIndex(0x01020304);
    // These fields get values unlike their defaults, so the loop over the list read back can tell
    // that they were dropped.
    list.GetItemAt(0)->SetThreshold(50);
    list.GetItemAt(0)->SetIntensity(10);
    list.GetItemAt(0)->SetHighlight(1);
    // 4 bytes of count and 3 entries of 8 make 28. The check stops the test before Flatten could
    // write into a buffer of another size.
    ASSERT_EQ(list.GetFlattenedSize(), 28);
    // The extra byte 0xCC is a guard that shows a write past the end.
    std::vector<uint8_t> bytes(29, 0xCC);
    int32_t written = 0;
    ASSERT_EQ(list.Flatten(bytes.data(), &written), 0);
    EXPECT_EQ(written, 28);
    const std::vector<uint8_t> golden = {0,    0,    0, 3,                          // count
                                         1,    2,    3, 4, 0,    0,    0,    0,     // colour, index 0
                                         0xFF, 0x80, 0, 0, 0,    0,    0,    1,     // index 1
                                         9,    9,    9, 9, 0x01, 0x02, 0x03, 0x04}; // index 0x01020304
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + 28), golden);
    EXPECT_EQ(bytes[28], 0xCC);

    CColorIndexed back(&controller);
    int32_t read = 0;
    ASSERT_EQ(back.Unflatten(golden.data(), static_cast<int32_t>(golden.size()), &read), 0);
    EXPECT_EQ(read, 28);
    ASSERT_EQ(back.GetCount(), 3);
    EXPECT_EQ(Colors(back), Colors(list));
    EXPECT_EQ(back.GetItemAt(2)->GetIndex(), 0x01020304);
    for (int32_t i = 0; i < 3; ++i) {
        const CColorIndexedItem* item = back.GetItemAt(i);
        EXPECT_EQ(item->GetThreshold(), 0);
        EXPECT_EQ(item->GetStep(), 1);
        EXPECT_EQ(item->GetGain(), 1);
        EXPECT_EQ(item->GetIntensity(), 100);
        EXPECT_EQ(item->GetHighlight(), 0);
        EXPECT_EQ(item->GetOwner(), &back);
    }
}

TEST(CColorIndexed, HostileStreamsAreRefusedWithinTheirBytes)
{
    CNewDataController controller;
    const std::vector<uint8_t> golden = {0, 0, 0, 2, 1, 2, 3, 4, 0, 0, 0, 7, 5, 6, 7, 8, 0, 0, 0, 9};
    // Every truncation: the count's entries no longer fit, so nothing is read.
    for (size_t n = 0; n < golden.size(); ++n) {
        const std::vector<uint8_t> cut(golden.begin(), golden.begin() + static_cast<std::ptrdiff_t>(n));
        CColorIndexed list(&controller);
        // Starts at -1, so the 0 expected below proves that a refused stream still sets the read
        // count.
        int32_t read = -1;
        EXPECT_EQ(list.Unflatten(cut.data(), static_cast<int32_t>(n), &read), -1) << n;
        EXPECT_EQ(read, 0);
        EXPECT_EQ(list.GetCount(), 0);
    }
    struct Case
    {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // The largest count times 8 does not fit in 32 bits, so a size check done in int32_t could
    // wrap and pass. In the last case one entry is whole, yet the list must stay empty.
    const Case cases[] = {
        {"negative count", {0xFF, 0xFF, 0xFF, 0xFF}},
        {"count of 2^31 - 1", {0x7F, 0xFF, 0xFF, 0xFF, 1, 2, 3, 4, 0, 0, 0, 1}},
        {"one entry short", {0, 0, 0, 2, 1, 2, 3, 4, 0, 0, 0, 1}},
    };
    for (const Case& c : cases) {
        CColorIndexed list(&controller);
        EXPECT_EQ(list.Unflatten(c.bytes.data(), static_cast<int32_t>(c.bytes.size()), nullptr), -1)
            << c.what;
        EXPECT_EQ(list.GetCount(), 0) << c.what;
    }
    // An empty list and the forms that cannot be bounded.
    CColorIndexed list(&controller);
    const uint8_t empty[4] = {0, 0, 0, 0};
    EXPECT_EQ(list.Unflatten(empty, 4, nullptr), 0);
    // The bytes form a valid stream, so -50 answers the missing length and not the content. The
    // cast selects the overload whose second argument is a pointer.
    EXPECT_EQ(list.Unflatten(golden.data()), -50);
    EXPECT_EQ(list.Unflatten(golden.data(), static_cast<int32_t*>(nullptr)), -50);
}

TEST(CColorIndexed, ItemsAndOwnership)
{
    CNewDataController controller;
    CColorIndexedItem item(&controller, nullptr);
    // The fourth byte is the largest: counted in, it would give (255 + 31) / 2 = 143.
    const uint8_t color[4] = {31, 200, 90, 255};
    item.SetColorBytes(color);
    item.SetIndexFromLightness();
    EXPECT_EQ(item.GetIndex(), 115); // (200 + 31) / 2, the fourth byte ignored
    EXPECT_EQ(CColorIndexedItem(&controller, nullptr).GetIndex(), 255);

    // Copies own their own items: each list deletes its copies once (checked under
    // AddressSanitizer), and highlight is not copied.
    auto list = std::make_unique<CColorIndexed>(&controller);
    Fill(*list, {kViolet, kCyan});
    list->GetItemAt(0)->SetHighlight(1);
    list->GetItemAt(0)->SetGain(7);
    list->SetSortMode(5);
    auto copy = std::make_unique<CColorIndexed>(*list);
    EXPECT_EQ(copy->GetSortMode(), 5);
    ASSERT_EQ(copy->GetCount(), 2);
    EXPECT_NE(copy->GetItemAt(0), list->GetItemAt(0));
    EXPECT_EQ(copy->GetItemAt(0)->GetGain(), 7);
    EXPECT_EQ(copy->GetItemAt(0)->GetHighlight(), 0);
    EXPECT_EQ(copy->GetItemAt(0)->GetOwner(), copy.get());
    // Reading the copy after this would touch freed memory if the lists shared items.
    list.reset();
    EXPECT_EQ(Colors(*copy), (std::vector<Rgb>{kViolet, kCyan}));

    // A removed item belongs to the caller.
    std::unique_ptr<CColorIndexedItem> taken(copy->GetItemAt(0));
    copy->RemoveItem(taken.get());
    copy->RemoveItem(nullptr);
    EXPECT_EQ(copy->GetCount(), 1);
    EXPECT_EQ(taken->GetOwner(), nullptr);
    copy->DeleteAll();
    EXPECT_EQ(copy->GetCount(), 0);
}
