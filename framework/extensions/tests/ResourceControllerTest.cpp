/*
 * Exercises the controller that keeps image-resource records in one allocated block: adding,
 * reading, removing, replacing and copying them. Results are compared byte for byte with records
 * built by hand. CountingController supplies the memory in these tests, so they can also count the
 * blocks alive and make an allocation or a lock fail. Reading a resource hands out a pointer into
 * the block, which therefore has to be locked first.
 */
#include "framework/extensions/CPSRsrcController.h"
#include "framework/extensions/records/PSImageResources.h"
#include "framework/extensions/records/tests/CountingController.h"
#include "platform/psapi/HostHandle.h"

#include "framework/extensions/records/tests/RecordBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using recordbytes::Bytes;

constexpr ResType k8BIM = FourCC("8BIM");
constexpr ResType kVRap = FourCC("VRap");
constexpr ResType kRapD = FourCC("RapD");

using recordbytes::Join;
using recordbytes::Record;
using recordbytes::Typed;

// Copies the block out under a lock, so the bytes can be compared after it is released. A null
// from Lock, as for an empty block, gives an empty vector.
Bytes BlockOf(CPSRsrcController& c)
{
    const auto* p = static_cast<const uint8_t*>(c.Lock());
    if (p == nullptr) {
        return {};
    }
    Bytes out(p, p + c.GetSize());
    c.Unlock();
    return out;
}

// Names carry a length byte in front and have no terminator.
const unsigned char kAbc[] = {3, 'a', 'b', 'c'};
const unsigned char kName4[] = {4, 'n', 'a', 'm', 'e'};

TEST(CPSRsrcController, AddsTypedAndPlainRecordsAsTheRecordTableLaysThemOut)
{
    CountingController memory;
    CPSRsrcController c(&memory);
    // The number 0 passed for typed records is not used: they are numbered from 4000 within their
    // own type, so VRap gets 4000 and 4001 and RapD starts at 4000 again. The 8BIM record keeps
    // the 1005 it was given.
    ASSERT_EQ(c.AddResource(kVRap, 0, nullptr, 3, "xyz"), 0);
    ASSERT_EQ(c.AddResource(kVRap, 0, kAbc, 2, "pq"), 0);
    ASSERT_EQ(c.AddResource(kRapD, 0, kName4, 0, nullptr), 0);
    ASSERT_EQ(c.AddResource(k8BIM, 1005, kAbc, 1, "z"), 0);
    EXPECT_EQ(BlockOf(c), Join({Record(4000, "", Typed("VRap", {'x', 'y', 'z'})),
                                Record(4001, "abc", Typed("VRap", {'p', 'q'})),
                                Record(4000, "name", Typed("RapD", {})), Record(1005, "abc", {'z'})}));
    struct Case
    {
        ResType type;
        int16_t count;
    };
    for (const Case k : {Case{kVRap, 2}, Case{kRapD, 1}, Case{k8BIM, 1}, Case{FourCC("none"), 0}}) {
        EXPECT_EQ(c.CountResources(k.type), k.count);
    }
    // Four additions leave one handle alive, so the blocks outgrown on the way were given back.
    EXPECT_EQ(memory.live.size(), 1u);
}

TEST(CPSRsrcController, GetResourceNeedsTheBlockLockedAndHandsOutNameSizeAndData)
{
    CountingController memory;
    CPSRsrcController c(&memory);
    ASSERT_EQ(c.AddResource(kVRap, 0, kAbc, 3, "xyz"), 0);
    ASSERT_EQ(c.AddResource(k8BIM, 1005, kName4, 2, "pq"), 0);
    int32_t size = 0;
    void* data = nullptr;
    EXPECT_EQ(c.GetResource(kVRap, 1, nullptr, &size, &data), -1) << "not locked";
    ASSERT_NE(c.Lock(), nullptr);
    // Large enough for the length byte and the longest name that byte can state, 255 characters.
    unsigned char name[256] = {};
    ASSERT_EQ(c.GetResource(kVRap, 1, name, &size, &data), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "abc");
    // The size and pointer describe the resource without its type: 3 bytes, although the record
    // stores 7.
    EXPECT_EQ(std::string(static_cast<char*>(data), size_t(size)), "xyz");
    // The output arguments are optional; here the name and size are wanted but not the data.
    ASSERT_EQ(c.GetResource(k8BIM, 1005, name, &size, nullptr), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name + 1), name[0]), "name");
    EXPECT_EQ(size, 2);
    EXPECT_EQ(c.GetResource(kVRap, 2, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(c.GetResource(k8BIM, 1006, nullptr, nullptr, nullptr), -1);
    c.Unlock();
    EXPECT_FALSE(c.IsLocked());
}

TEST(CPSRsrcController, SetDataPadsRecordsAndDropsWhatDoesNotRead)
{
    const Bytes a = Record(4000, "", Typed("RapD", {'x', 'y', 'z'}), false);
    const Bytes b = Record(1000, "abc", {'q'}, false);
    Bytes overrun = Record(1001, "", {1, 2});
    // Offset 11 is the low byte of the size field, so the record claims 64 bytes where 17 follow
    // its header.
    overrun[11] = 0x40;
    struct Case
    {
        const char* what;
        Bytes input;
        int16_t status;
        Bytes block;
    };
    // Missing pad bytes are added, and reading stops at the first record that does not fit,
    // keeping those before it and returning -1. Records with reversed codes get the proper code
    // and move to the front one after another, so {1,1}, {2,2}, {3,3} becomes {3,3}, {2,2}, {1,1}
    // and a search for the first Rapp finds the plug-in's {3,3}.
    const Case cases[] = {
        {"records without pad bytes", Join({a, b}), 0,
         Join({Record(4000, "", Typed("RapD", {'x', 'y', 'z'})), Record(1000, "abc", {'q'})})},
        {"a record running past the block", Join({Record(1000, "abc", {'q'}), overrun, b}), -1,
         Record(1000, "abc", {'q'})},
        // A file of an earlier build: the repeat a plug-in wrote through the helper under
        // reversed codes, after the 'Rapp' the file had.
        {"codes stored reversed",
         Join({Record(4000, "", Typed("Rapp", {1, 1})), Record(4000, "", Typed("paRV", {2, 2})),
               Record(4000, "", Typed("ppaR", {3, 3})), b}),
         0,
         Join({Record(4000, "", Typed("Rapp", {3, 3})), Record(4000, "", Typed("VRap", {2, 2})),
               Record(4000, "", Typed("Rapp", {1, 1})), Record(1000, "abc", {'q'})})},
        {"no signature", Bytes{'8', 'B', 'I', 'X', 0, 0, 0, 0, 0, 0}, -1, {}},
        {"empty", {}, 0, {}},
    };
    CountingController memory;
    for (const Case& k : cases) {
        CPSRsrcController c(&memory);
        // A record is already present in each case, so the expected block also proves that the old
        // content goes, even when SetData returns -1.
        ASSERT_EQ(c.AddResource(kVRap, 0, nullptr, 1, "o"), 0);
        EXPECT_EQ(c.SetData(k.input.data(), int32_t(k.input.size())), k.status) << k.what;
        EXPECT_EQ(BlockOf(c), k.block) << k.what;
        EXPECT_EQ(c.GetSize(), int32_t(k.block.size())) << k.what;
    }
    CPSRsrcController c(&memory);
    const Bytes input = Join({a, b});
    ASSERT_EQ(c.SetData(input.data(), int32_t(input.size())), 0);
    ASSERT_NE(c.Lock(), nullptr);
    int32_t size = 0;
    void* data = nullptr;
    // The record before this one grew from 19 to 20 bytes when it was padded, so finding 1000
    // shows that the walk follows the padded layout.
    ASSERT_EQ(c.GetResource(k8BIM, 1000, nullptr, &size, &data), 0);
    EXPECT_EQ(size, 1);
    EXPECT_EQ(*static_cast<char*>(data), 'q');
    c.Unlock();
    // The loop's controllers used the same memory and are destroyed by now, so the one handle left
    // belongs to c.
    EXPECT_EQ(memory.live.size(), 1u) << "the replaced blocks went back";
}

TEST(CPSRsrcController, RemovingTheOnlyRecordEmptiesTheBlock)
{
    CountingController memory;
    CPSRsrcController c(&memory);
    ASSERT_EQ(c.AddResource(kVRap, 0, nullptr, 2, "ab"), 0);
    ASSERT_EQ(c.AddResource(kVRap, 0, nullptr, 2, "cd"), 0);
    EXPECT_EQ(c.RemoveResource(kVRap, 3), -1);
    ASSERT_EQ(c.RemoveResource(kVRap, 1), 0);
    // The remaining record keeps its number 4001 but is now the first of its type, which is why
    // the next call removes position 1 again.
    EXPECT_EQ(BlockOf(c), Record(4001, "", Typed("VRap", {'c', 'd'})));
    ASSERT_EQ(c.RemoveResource(kVRap, 1), 0);
    EXPECT_EQ(c.GetSize(), 0);
    // An emptied controller holds no handle at all, so there is nothing to lock and a further
    // removal is not found.
    EXPECT_EQ(c.Lock(), nullptr);
    EXPECT_TRUE(memory.live.empty());
    EXPECT_EQ(c.RemoveResource(kVRap, 1), -1);
}

TEST(CPSRsrcController, FailuresLeaveTheBlockAsItWas)
{
    CountingController memory;
    CPSRsrcController c(&memory);
    ASSERT_EQ(c.AddResource(kVRap, 0, nullptr, 2, "ab"), 0);
    const Bytes before = BlockOf(c);
    memory.refuse = 1;
    // The status is the code the refusing allocator set as its last error, passed on to the
    // caller.
    EXPECT_EQ(c.AddResource(kVRap, 0, nullptr, 2, "cd"), -108);
    EXPECT_EQ(BlockOf(c), before);

    // The block grows but cannot be locked: it is shrunk back, without a garbage tail.
    memory.refuseLocks = true;
    EXPECT_EQ(c.AddResource(kVRap, 0, nullptr, 2, "cd"), -108);
    // Locks must work again before the check, because BlockOf locks the block itself and would
    // otherwise return nothing.
    memory.refuseLocks = false;
    EXPECT_EQ(c.GetSize(), int32_t(before.size()));
    EXPECT_EQ(BlockOf(c), before);
    EXPECT_EQ(c.AddResource(kVRap, 12, nullptr, 0, nullptr), 0) << "a typed record numbers itself";
}

TEST(CPSRsrcController, CopiesAndCountsDifferFromTheHostFunctionsFor8BIM)
{
    CountingController memory;
    CPSRsrcController c(&memory);
    ASSERT_EQ(c.AddResource(k8BIM, 1000, nullptr, 1, "a"), 0);
    ASSERT_EQ(c.AddResource(k8BIM, 1001, nullptr, 1, "b"), 0);
    ASSERT_EQ(c.AddResource(kVRap, 0, nullptr, 1, "c"), 0);
    // The copy is constructed with arguments unlike those of c, so the base of 4000 seen after
    // CopyFrom shows that the numbering base is taken over with the records.
    CPSRsrcController copy(nullptr, 1);
    ASSERT_EQ(copy.CopyFrom(c), 0);
    EXPECT_EQ(copy.GetBase(), 4000);
    const Bytes block = BlockOf(copy);
    EXPECT_EQ(block, BlockOf(c));

    // The controller counts plain records for "8BIM"; the host functions count those
    // numbered from 4000 up.
    EXPECT_EQ(c.CountResources(k8BIM), 2);
    // The host functions work on a host handle, so the same bytes are copied into one. Of the
    // numbers 1000, 1001 and 4000 they count just the last.
    PSHandle handle = psapi::HostHandle::NewCopy(block.data(), int32_t(block.size()));
    EXPECT_EQ(PSCountImageResources(psapi::GetHandleProcs(), handle, int32_t(block.size()), k8BIM), 1);
    psapi::HostHandle::Dispose(handle);
}

} // namespace
