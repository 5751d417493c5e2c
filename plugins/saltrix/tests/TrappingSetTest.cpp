// The trapping set: its stream layouts byte for byte (a golden file written from the
// layout tables), the bounded reader, and the set built from and synchronised with a
// document's channels.
#include "plugins/saltrix/CTrapping.h"

#include "framework/host/docport/PSChannelProperties.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/base/ByteOrder.h"
#include "platform/base/RefusedRecord.h"
#include "platform/psapi/ChannelSelection.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

std::vector<uint8_t> Written(const CTrapping& set)
{
    // The 0xEE fill makes a byte that WriteStream skips stand out, above all where zero is
    // expected. The cursor is advanced by the call and must land exactly on the size that
    // GetStreamSize promised.
    std::vector<uint8_t> bytes(static_cast<size_t>(set.GetStreamSize()), 0xEE);
    uint8_t* cursor = bytes.data();
    EXPECT_EQ(set.WriteStream(cursor), 0);
    EXPECT_EQ(cursor, bytes.data() + bytes.size());
    return bytes;
}

// The length is separate from the vector so that a test can present a shortened stream while the
// bytes behind the limit still exist.
int16_t Read(CTrapping& set, const std::vector<uint8_t>& bytes, size_t length)
{
    const uint8_t* cursor = bytes.data();
    return set.ReadStream(cursor, bytes.data() + length);
}

// A file that cannot be opened gives an empty vector rather than an error, which is why the round
// trip test checks the size first.
std::vector<uint8_t> Golden()
{
    std::ifstream in(TVRK_TEST_DATA "/small-set.htsc", std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// Builds a name with a leading length byte. The buffer is shared by all calls, so a result holds
// only until the next one, and the text may have at most 255 characters for its length to fit the
// byte.
const unsigned char* Pascal(const char* text)
{
    static unsigned char buffer[256];
    buffer[0] = static_cast<unsigned char>(std::strlen(text));
    std::memcpy(buffer + 1, text, buffer[0]);
    return buffer;
}

void AddElement(CTrappingItem& item, int16_t channel, const char* name, int16_t method, int32_t shape,
                int32_t size, int32_t hardness)
{
    CTrappingItemElement* e = item.AddElement(nullptr);
    e->SetChannel(channel);
    e->SetName(name);
    e->SetMethod(method);
    e->SetShape(shape);
    e->SetSize(size);
    e->SetHardness(hardness);
}

// The set of the golden file.
void FillSmallSet(CTrapping& set)
{
    // The order of these calls decides the order of the records, so it has to agree with the
    // golden file, as do the values. Changing either means writing that file anew.
    set.SetName(Pascal("Fabric"));
    set.SetTolerance(200);
    set.SetReserved(7);
    CTrappingItem* cyan = set.AddItem(nullptr);
    cyan->SetChannel(0);
    cyan->SetName("Cyan");
    AddElement(*cyan, 1, "Magenta", 1, 2, 3, 80);
    AddElement(*cyan, 2, "Yellow", 0, 1, 0, 100);
    CTrappingItem* magenta = set.AddItem(nullptr);
    magenta->SetActive(false);
    magenta->SetSecondFlag(0);
    magenta->SetChannel(1);
    magenta->SetName("Magenta");
    AddElement(*magenta, 0, "Cyan", 2, 1, 5, 0);
}

TEST(TrappingSet, StreamSizesFollowTheRecordLayouts)
{
    CNewDataController controller;
    CTrapping set(&controller, nullptr);
    EXPECT_EQ(set.GetStreamSize(), 1028);
    CTrappingItem* item = set.AddItem(nullptr);
    EXPECT_EQ(set.GetStreamSize(), 1028 + 516);
    item->AddElement(nullptr);
    item->AddElement(nullptr);
    // The set takes 1028 bytes, the item 516, and each element 1026 plus a length word of 4 that
    // its own size leaves out: 1028 + 516 + 2 * 1030 = 3604.
    EXPECT_EQ(set.GetStreamSize(), 3604);
    EXPECT_EQ(item->GetElement(0)->GetStreamSize(), 1026);

    const std::vector<uint8_t> empty = Written(CTrapping(&controller, nullptr));
    ASSERT_EQ(empty.size(), 1028u);
    EXPECT_EQ(std::vector<uint8_t>(empty.begin(), empty.begin() + 4), (std::vector<uint8_t>{0, 1, 0, 0}));
    // The tolerance occupies bytes 37 to 40 with the highest byte first, so 255 shows up in byte
    // 40 alone.
    EXPECT_EQ(empty[37 + 3], 255) << "tolerance 255, big-endian";
    std::vector<uint8_t> rest(empty.begin() + 4, empty.end());
    // The first four bytes were dropped from this copy, so byte 40 of the stream is at 36 here. It
    // is cleared to let the remainder be compared with plain zeros.
    rest[40 - 4] = 0;
    EXPECT_EQ(rest, std::vector<uint8_t>(1024, 0)) << "everything else is zero";
}

TEST(TrappingSet, WritesTheGoldenFileAndReadsItBack)
{
    CNewDataController controller;
    CTrapping set(&controller, nullptr);
    FillSmallSet(set);
    const std::vector<uint8_t> golden = Golden();
    // The set is 1028 bytes, the first item with two elements 516 + 2 * 1030 = 2576 and the second
    // with one 516 + 1030 = 1546, together 5150.
    ASSERT_EQ(golden.size(), 5150u);
    EXPECT_EQ(Written(set), golden);

    CTrapping read(&controller, nullptr);
    ASSERT_EQ(Read(read, golden, golden.size()), 0);
    // Writing the set again and comparing the bytes covers the whole record; the getters below
    // then show that each value landed in the right field.
    EXPECT_EQ(Written(read), golden);
    EXPECT_EQ(read.GetTolerance(), 200);
    EXPECT_EQ(read.GetReserved(), 7);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(read.GetName() + 1), read.GetName()[0]), "Fabric");
    ASSERT_EQ(read.GetItemCount(), 2);
    const CTrappingItem* magenta = read.GetItem(1);
    EXPECT_FALSE(magenta->IsActive());
    EXPECT_EQ(magenta->GetSecondFlag(), 0);
    EXPECT_EQ(magenta->GetName(), "Magenta");
    const CTrappingItemElement* e = read.GetItem(0)->GetElement(0);
    EXPECT_EQ(e->GetName(), "Magenta");
    EXPECT_EQ(e->GetChannel(), 1);
    EXPECT_EQ(e->GetMethod(), 1);
    EXPECT_EQ(e->GetShape(), 2);
    EXPECT_EQ(e->GetSize(), 3);
    EXPECT_EQ(e->GetHardness(), 80);
    // The sizes are 3, 0 and 5. The 5 belongs to the inactive item, so switching an item off does
    // not take it out of the maximum.
    EXPECT_EQ(read.GetMaxElementSize(), 5);
}

TEST(TrappingSet, StoredThroughTheListInterfaceAsItsStream)
{
    // The document's resource stores a list by its flat form: that is the set's stream.
    CNewDataController controller;
    CTrapping set(&controller, nullptr);
    FillSmallSet(set);
    // The calls go through a reference to the base list on purpose, as they do for code that knows
    // nothing of trapping sets.
    const CList& list = set;
    const std::vector<uint8_t> golden = Golden();
    ASSERT_EQ(list.GetFlattenedSize(), int32_t(golden.size()));
    std::vector<uint8_t> flat(golden.size());
    int32_t written = 0;
    ASSERT_EQ(list.Flatten(flat.data(), &written), 0);
    EXPECT_EQ(written, int32_t(golden.size()));
    EXPECT_EQ(flat, golden);

    CTrapping read(&controller, nullptr);
    CList& target = read;
    int32_t taken = 0;
    ASSERT_EQ(target.Unflatten(golden.data(), int32_t(golden.size()), &taken), 0);
    EXPECT_EQ(taken, int32_t(golden.size()));
    EXPECT_EQ(Written(read), golden);
    // A length of 100 cuts into the set's own record of 1028 bytes, so the reader has to stop
    // before the end of that record.
    EXPECT_EQ(target.Unflatten(golden.data(), 100, &taken), kTrappingEndOfData);
    EXPECT_EQ(target.Unflatten(golden.data()), -50) << "no length, no reading";

    CTrappingItem item(&controller, nullptr);
    CList& itemList = item;
    // The first item's record starts right behind the set's and can be read without it. The 2576
    // bytes are the item together with both of its elements.
    ASSERT_EQ(itemList.Unflatten(golden.data() + 1028, 2576, &taken), 0);
    EXPECT_EQ(item.GetElementCount(), 2);
    EXPECT_EQ(itemList.GetFlattenedSize(), 2576);
}

TEST(TrappingSet, OtherVersionsAndNameCodings)
{
    CNewDataController controller;
    std::vector<uint8_t> golden = Golden();

    // A record of another version at any level (a later build wrote it) is refused with a
    // code of its own, never read as an empty or default one, and named with its version:
    // the set's own record before anything changes, an item or element with the items
    // read whole before it kept (none here).
    struct VersionCase
    {
        const char* what;
        size_t at; // the version word
        uint32_t version;
        const char* record;
    };
    // The offsets follow the nesting: the set at 0, its first item at 1028, and that item's first
    // element behind 516 bytes of item and 4 of length.
    const VersionCase versions[] = {
        {"the set", 0, 0x00020000, "trapping set"},
        {"the set, all bits set", 0, 0xFFFFFFFF, "trapping set"},
        {"the first item", 1028, 0x00030000, "trapping item"},
        {"the first item's first element", 1028 + 516 + 4, 0x00030000, "trapping element"},
    };
    for (const VersionCase& c : versions) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> bytes = golden;
        tvrk::base::StoreBig32(bytes.data() + c.at, c.version);
        CTrapping set(&controller, nullptr);
        FillSmallSet(set);
        // The file has size 3 in this place, so a 9 afterwards can only come from the set as it
        // was before the read.
        set.GetItem(0)->GetElement(0)->SetSize(9);
        EXPECT_EQ(Read(set, bytes, bytes.size()), kTrappingUnknownVersion);
        EXPECT_STREQ(tvrk::base::LastRefusedRecord().record, c.record);
        EXPECT_EQ(tvrk::base::LastRefusedRecord().version, c.version);
        if (c.at == 0) {
            ASSERT_GE(set.GetItemCount(), 1);
            EXPECT_EQ(set.GetItem(0)->GetElement(0)->GetSize(), 9) << "the set is as it was";
        } else {
            // Here the set's own record was read well, so the former items are already gone, and
            // the first item was not finished.
            EXPECT_EQ(set.GetItemCount(), 0);
        }
    }

    // The same name bytes: a length byte in version 1, characters up to a zero in 2.
    CTrapping set(&controller, nullptr);
    struct Case
    {
        uint8_t version;
        uint8_t lengthByte;
        std::string expected;
    };
    // Length byte 5 is a count in version 1 and an ordinary first character in version 2. A length
    // of 200 is cut to the 32 bytes of the field, and the read still succeeds.
    for (const Case& c : {Case{1, 5, "Hello"}, Case{2, 5, "\x05Hello"}, Case{1, 200, std::string(32, 'x')}}) {
        std::vector<uint8_t> named = golden;
        const size_t field = 1028 + 8;
        // The version word begins with the bytes 0, 1, 0, 0, so its second byte alone turns
        // version 1 into version 2.
        named[1028 + 1] = c.version;
        named[field] = c.lengthByte;
        std::memset(&named[field + 1], c.lengthByte == 200 ? 'x' : 0, 32);
        if (c.lengthByte != 200)
            std::memcpy(&named[field + 1], "Hello", 5);
        ASSERT_EQ(Read(set, named, named.size()), 0);
        EXPECT_EQ(set.GetItem(0)->GetName(), c.expected) << "version " << int(c.version);
    }
}

TEST(TrappingSet, NamesAreCutToWholeCharactersAndCopiedOutOnlyWhenTheyFit)
{
    CNewDataController controller;
    CTrappingItem item(&controller, nullptr);
    // The name has 31 + 2 = 33 bytes. A cut at 32 would leave half a character, so the whole
    // character goes and 31 bytes remain.
    item.SetName((std::string(31, 'a') + "\xC3\xA9").c_str());
    EXPECT_EQ(item.GetName(), std::string(31, 'a')) << "the two bytes of e-acute would end past 32";
    item.SetName("Cyan");
    char small[4] = {'-', '-', '-', '-'};
    item.GetName(small, 4);
    // Four letters and the closing zero need five bytes. With room for four nothing is written,
    // not even a shortened name.
    EXPECT_EQ(std::string(small, 4), "----");
    char fits[5] = {};
    item.GetName(fits, 5);
    EXPECT_STREQ(fits, "Cyan");

    CTrapping set(&controller, nullptr);
    // A set's name has its length in front and is held to 32 as well, so the length byte is
    // lowered from 40.
    set.SetName(Pascal(std::string(40, 'n').c_str()));
    EXPECT_EQ(set.GetName()[0], 32);
}

TEST(TrappingSet, TheBoundedReaderStopsAtTheEndOfTheBytes)
{
    CNewDataController controller;
    const std::vector<uint8_t> golden = Golden();
    // Every truncation: end of data, with the items read whole before it kept.
    for (size_t length = 0; length < golden.size(); ++length) {
        CTrapping set(&controller, nullptr);
        ASSERT_EQ(Read(set, golden, length), kTrappingEndOfData) << length;
        // The first item ends at 1028 + 2576 = 3604: a stream of 3603 bytes keeps no item, one of
        // 3604 keeps one. The second ends only at 5150, the full length.
        const int32_t whole = length >= 1028 + 2576 + 1546 ? 2 : length >= 1028 + 2576 ? 1 : 0;
        ASSERT_EQ(set.GetItemCount(), whole) << length;
    }

    struct Corruption
    {
        const char* what;
        size_t offset;
        uint32_t value;
    };
    // Counts and lengths from the stream are checked before they are relied on. After the set's
    // record 4122 bytes remain, while 20 items need at least 20 * 516 = 10320. The item count is
    // the last word of the set's record, at 1024, and the element count the last of the item's, at
    // 512 within it.
    const Corruption corruptions[] = {
        {"negative item count", 1024, 0xFFFFFFFF},
        {"57 items", 1024, 57},
        {"a count the bytes cannot hold", 1024, 20},
        {"negative element count", 1028 + 512, 0xFFFFFFFF},
        {"huge element count", 1028 + 512, 0x7FFFFFFF},
        {"negative element length", 1028 + 516, 0xFFFFFFFF},
        {"element length past the end", 1028 + 516, 0x40000000},
        {"element record too short for its fields", 1028 + 516, 20},
    };
    for (const Corruption& c : corruptions) {
        std::vector<uint8_t> bytes = golden;
        // Writes the value with its highest byte first, as the stream has it: the shifts are 24,
        // 16, 8 and 0.
        for (int i = 0; i < 4; ++i)
            bytes[c.offset + i] = static_cast<uint8_t>(c.value >> (24 - 8 * i));
        CTrapping set(&controller, nullptr);
        EXPECT_EQ(Read(set, bytes, bytes.size()), kTrappingEndOfData) << c.what;
    }
}

std::vector<PSChannelInfo> Channels(std::initializer_list<const char*> names)
{
    std::vector<PSChannelInfo> channels;
    for (const char* name : names) {
        PSChannelInfo info{};
        // Copies at most one byte less than the field holds. The record was zeroed before, so even
        // a longer name ends in a zero.
        std::strncpy(info.name, name, sizeof info.name - 1);
        channels.push_back(info);
    }
    return channels;
}

ChannelSelection Document(int32_t mode, uint64_t alphaMask)
{
    ChannelSelection info = EmptyChannelSelection();
    info.mode = mode;
    // The channels to trap are given as bits of the alpha list; the other lists stay as the empty
    // selection has them.
    info.mask[kChannelListAlpha] = alphaMask;
    return info;
}

TEST(TrappingSet, BuildsOneItemPerBitPositionUpToTheHighestSetBit)
{
    CNewDataController controller;
    CTrapping set(&controller, nullptr);
    // Bits 0 and 3 are set, yet channels 1 and 2 get items too: the highest bit sets the count,
    // here 3 + 1 = 4. Each item has an element for every channel but its own.
    set.BuildFromChannels(Document(7, 0b1001), Channels({"C", "M", "Y", "K"}));
    ASSERT_EQ(set.GetItemCount(), 4);
    for (int32_t i = 0; i < 4; ++i) {
        const CTrappingItem* item = set.GetItem(i);
        EXPECT_EQ(item->GetChannel(), i);
        ASSERT_EQ(item->GetElementCount(), 3);
        for (int32_t k = 0; k < 3; ++k)
            EXPECT_NE(item->GetElement(k)->GetChannel(), i);
    }
    EXPECT_EQ(set.GetItem(2)->GetName(), "Y");
    // The elements of Y are C, M and K. Leaving out its own channel moves K from position 3 to
    // position 2.
    EXPECT_EQ(set.GetItem(2)->GetElement(2)->GetName(), "K");

    // Mode 3 starts at channel 3: two bits need channels 3 and 4.
    set.BuildFromChannels(Document(3, 0b10), Channels({"R", "G", "B", "S1", "S2"}));
    ASSERT_EQ(set.GetItemCount(), 2);
    EXPECT_EQ(set.GetItem(0)->GetName(), "S1");
    EXPECT_EQ(set.GetItem(1)->GetElement(0)->GetName(), "S1");

    // Bit 4 asks for five channels where two are described. That raises an exception rather than
    // making items without names.
    EXPECT_THROW(set.BuildFromChannels(Document(7, 0b10000), Channels({"C", "M"})), std::out_of_range);

    // The extra channels follow every colour channel of the mode: the one of a bitmap
    // document, and the three or four of a 16-bit Lab or CMYK one.
    for (const auto& [mode, names] :
         {std::pair{0, Channels({"Bitmap", "S1"})}, std::pair{12, Channels({"L", "a", "b", "S1"})},
          std::pair{13, Channels({"C", "M", "Y", "K", "S1"})}}) {
        // The position of the first extra channel depends on the mode: 1 for mode 0, 3 for mode 12
        // and 4 for mode 13. A wrong start would give the item a colour channel's name.
        set.BuildFromChannels(Document(mode, 0b1), names);
        ASSERT_EQ(set.GetItemCount(), 1) << mode;
        EXPECT_EQ(set.GetItem(0)->GetName(), "S1") << mode;
    }
}

TEST(TrappingSet, SynchronisingKeepsSettingsByNameThenByIndex)
{
    CNewDataController controller;
    CTrapping stored(&controller, nullptr);
    // Each item leaves itself out, so element 0 is B for A, and A for B, C and D. The changes
    // below rely on these positions.
    stored.BuildFromChannels(Document(7, 0b1111), Channels({"A", "B", "C", "D"}));
    stored.SetTolerance(128);
    stored.GetItem(0)->SetActive(false);               // A
    stored.GetItem(0)->GetElement(0)->SetSize(5);      // A <- B
    stored.GetItem(2)->GetElement(0)->SetHardness(20); // C <- A
    stored.GetItem(3)->GetElement(0)->SetSize(9);      // D <- A

    // The document's channels are now C, A and X: C and A moved, B and D are gone.
    CTrapping set(stored, nullptr);
    set.SynchronizeWithChannels(Document(7, 0b111), Channels({"C", "A", "X"}));
    ASSERT_EQ(set.GetItemCount(), 3);
    EXPECT_EQ(set.GetTolerance(), 128);

    const CTrappingItem* c = set.GetItem(0);
    EXPECT_EQ(c->GetName(), "C");
    EXPECT_EQ(c->GetChannel(), 0);
    ASSERT_EQ(c->GetElementCount(), 2);
    EXPECT_EQ(c->GetElement(0)->GetName(), "A");
    EXPECT_EQ(c->GetElement(0)->GetChannel(), 1);
    // Elements are matched by name as well: C's element for A keeps its hardness of 20, although A
    // moved from channel 0 to 1.
    EXPECT_EQ(c->GetElement(0)->GetHardness(), 20);

    const CTrappingItem* a = set.GetItem(1);
    EXPECT_EQ(a->GetName(), "A");
    EXPECT_EQ(a->GetChannel(), 1);
    EXPECT_FALSE(a->IsActive());
    // A's element for C follows the name C to index 0.
    EXPECT_EQ(a->GetElement(0)->GetName(), "C");
    EXPECT_EQ(a->GetElement(0)->GetChannel(), 0);

    // X: no stored item of that name, and the item stored for index 2 (C) was
    // taken by name already: X is a default item.
    const CTrappingItem* x = set.GetItem(2);
    EXPECT_EQ(x->GetName(), "X");
    EXPECT_TRUE(x->IsActive());

    // Nothing of D survives.
    for (int32_t i = 0; i < set.GetItemCount(); ++i)
        EXPECT_NE(set.GetItem(i)->GetName(), "D");
    EXPECT_EQ(set.GetMaxElementSize(), 0) << "the sizes were stored for B and by D, both gone";

    // A channel renamed in place keeps its settings by index.
    CTrapping renamed(stored, nullptr);
    // The name Bee is not stored, and the item at index 1, B, was claimed by no other channel, so
    // it serves as the source. The same happens to A's element for B, which brings its size 5
    // along.
    renamed.SynchronizeWithChannels(Document(7, 0b11), Channels({"A", "Bee"}));
    ASSERT_EQ(renamed.GetItemCount(), 2);
    EXPECT_EQ(renamed.GetItem(1)->GetName(), "Bee");
    EXPECT_EQ(renamed.GetItem(0)->GetElement(0)->GetName(), "Bee");
    EXPECT_EQ(renamed.GetItem(0)->GetElement(0)->GetSize(), 5);

    // A failed build leaves the set as it was.
    CTrapping failed(stored, nullptr);
    EXPECT_THROW(failed.SynchronizeWithChannels(Document(7, 0b111111), Channels({"A"})), std::out_of_range);
    // The set asked for six channels and one was described. The four former items are still there,
    // so the new list takes their place only once it is complete.
    EXPECT_EQ(failed.GetItemCount(), 4);
}

TEST(TrappingSet, CopiesAreDeepAndTheListsAreCapped)
{
    CNewDataController controller;
    // The context is used here only as a mark to compare. Different values for the two sets show
    // which one a copy ends up with.
    CTrapping set(&controller, reinterpret_cast<void*>(1));
    FillSmallSet(set);
    CTrapping copy(set, reinterpret_cast<void*>(2));
    EXPECT_EQ(copy.GetContext(), reinterpret_cast<void*>(2));
    copy.GetItem(0)->GetElement(0)->SetSize(40);
    EXPECT_EQ(set.GetItem(0)->GetElement(0)->GetSize(), 3);
    // The owner is the new set. A copied item that still pointed to the source would be left with
    // a dangling owner once the source is gone.
    EXPECT_EQ(copy.GetItem(0)->GetOwner(), &copy);
    copy = set;
    EXPECT_EQ(Written(copy), Written(set));
    // Assignment takes over the contents but leaves the target its own context.
    EXPECT_EQ(copy.GetContext(), reinterpret_cast<void*>(2));
    copy.Reset(nullptr);
    // This Reset restores the tolerance to 255 and keeps the items; the one called through the
    // list interface further down empties the list instead.
    EXPECT_EQ(copy.GetTolerance(), 255);
    EXPECT_EQ(copy.GetItemCount(), 2);

    // Through the list interface the lists stay owning: deep copies, destroying removals.
    CList& asList = copy;
    asList = static_cast<const CList&>(set);
    EXPECT_EQ(Written(copy), Written(set));
    EXPECT_NE(copy.GetItem(0), set.GetItem(0));
    CTrappingItem* first = copy.GetItem(0);
    // The list holds pointers, so the base interface takes the address of one. The removal
    // destroys the item, and the pointer must not be used afterwards.
    asList.RemoveItem(&first);
    EXPECT_EQ(copy.GetItemCount(), 1);
    EXPECT_EQ(asList.Reset(), 0);
    EXPECT_EQ(copy.GetItemCount(), 0);

    CTrapping full(&controller, nullptr);
    for (int32_t i = 0; i < kTrappingMaxChildren; ++i)
        ASSERT_NE(full.AddItem(nullptr), nullptr);
    // A full list answers with null and adds nothing, so a caller has to check the result before
    // using it.
    EXPECT_EQ(full.AddItem(nullptr), nullptr);
    CTrappingItem* item = full.GetItem(0);
    for (int32_t i = 0; i < kTrappingMaxChildren; ++i)
        ASSERT_NE(item->AddElement(nullptr), nullptr);
    EXPECT_EQ(item->AddElement(nullptr), nullptr);
    // Removing the item destroys it together with its elements, so only the set is looked at from
    // here on.
    full.RemoveItem(item);
    EXPECT_EQ(full.GetItemCount(), kTrappingMaxChildren - 1);
}

} // namespace
