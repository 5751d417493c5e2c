/*
 * Runs the image-resource functions on a block kept in a host handle and compares the outcome with
 * records assembled by hand. Adding, deleting and padding take the addresses of the handle and its
 * size, because they can create the block, change its length or take it away. The fixture keeps
 * both values between calls and owns the block and the last fetched resource.
 */
#include "framework/extensions/records/PSImageResources.h"

#include "platform/psapi/HostHandle.h"
#include "platform/psapi/ImageResourceFormat.h"
#include "platform/psapi/PSCodes.h"

#include "framework/extensions/records/tests/RecordBytes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using recordbytes::Bytes;

using recordbytes::Join;
using recordbytes::Record;
using recordbytes::Typed;

class HostBlock : public ::testing::Test
{
protected:
    void TearDown() override
    {
        psapi::HostHandle::Dispose(m_block);
        psapi::HostHandle::Dispose(m_out);
    }
    void Set(const Bytes& bytes)
    {
        // Releasing the old block first lets one test load several blocks in turn.
        psapi::HostHandle::Dispose(m_block);
        m_block = psapi::HostHandle::NewCopy(bytes.data(), int32_t(bytes.size()));
        m_size = int32_t(bytes.size());
    }
    // Cut at m_size, the length the functions under test maintain, so a wrong size shows up as
    // wrong bytes.
    Bytes Block() const { return m_block ? Bytes(m_block->Data(), m_block->Data() + m_size) : Bytes{}; }
    Bytes Out() const { return m_out ? Bytes(m_out->Data(), m_out->Data() + m_out->GetSize()) : Bytes{}; }
    PSErr Get(ResType type, int16_t index)
    {
        psapi::HostHandle::Dispose(m_out);
        return PSGetImageResource(m_procs, m_block, m_size, type, index, &m_out, &m_outSize);
    }

    const HandleProcs* m_procs = psapi::GetHandleProcs();
    PSHandle m_block = nullptr;
    int32_t m_size = 0;
    PSHandle m_out = nullptr;
    int32_t m_outSize = 0;
};

constexpr ResType k8BIM = FourCC("8BIM");
constexpr ResType kVRap = FourCC("VRap");

TEST_F(HostBlock, AddBuildsUnpaddedRecordsWithTheTypeBeforeTheData)
{
    PSHandle data = psapi::HostHandle::NewCopy("xyz", 3);
    ASSERT_EQ(PSAddImageResource(m_procs, &m_block, &m_size, kVRap, 4000, data, 3), 0);
    // The size argument sets the length: two of the handle's three bytes are stored. With 8BIM the
    // given number is the identifier and no type goes before the data.
    ASSERT_EQ(PSAddImageResource(m_procs, &m_block, &m_size, k8BIM, 1005, data, 2), 0);
    EXPECT_EQ(Block(), Join({Record(4000, "", {'V', 'R', 'a', 'p', 'x', 'y', 'z'}, false),
                             Record(1005, "", {'x', 'y'})}));
    EXPECT_EQ(PSAddImageResource(m_procs, &m_block, &m_size, kVRap, 12, data, 3), psapi::kPSParamErr)
        << "a typed record below the base would not read back";
    EXPECT_EQ(PSAddImageResource(m_procs, &m_block, &m_size, kVRap, 4001, data, 4), psapi::kPSParamErr)
        << "more data than the handle holds";
    psapi::HostHandle::Dispose(data);

    // For a typed resource the index is its position among records of that type, counted from 1;
    // for 8BIM it is the identifier.
    ASSERT_EQ(Get(kVRap, 1), 0);
    EXPECT_EQ(Out(), (Bytes{'x', 'y', 'z'}));
    EXPECT_EQ(m_outSize, 3);
    ASSERT_EQ(Get(k8BIM, 1005), 0) << "the unpadded record before it is stepped over";
    EXPECT_EQ(Out(), (Bytes{'x', 'y'}));

    // The first record is 12 header bytes plus 7 of data, 19 in all, so padding adds one byte. The
    // second has even data and stays as it is.
    ASSERT_EQ(PSPadImageResources(m_procs, &m_block, &m_size), 0);
    EXPECT_EQ(Block(),
              Join({Record(4000, "", {'V', 'R', 'a', 'p', 'x', 'y', 'z'}), Record(1005, "", {'x', 'y'})}));
}

TEST_F(HostBlock, CountsMatchTypedDataAndTheEightBimCountStartsAtTheBase)
{
    // VRap matches 4000, 4002 and 20, since the data decides and not the number. The 8BIM count
    // takes 4000, 4001 and 4002, leaving out 1000 and 20.
    Set(Join({Record(1000, "ab", {1, 2}), Record(4000, "", {'V', 'R', 'a', 'p', 1}),
              Record(4001, "name", {'R', 'a', 'p', 'D'}), Record(4002, "", {'V', 'R', 'a', 'p'}),
              Record(20, "", {'V', 'R', 'a', 'p', 9})}));
    struct Case
    {
        ResType type;
        int16_t count;
    };
    for (const Case c : {Case{k8BIM, 3}, Case{kVRap, 3}, Case{FourCC("RapD"), 1}, Case{FourCC("none"), 0}}) {
        EXPECT_EQ(PSCountImageResources(m_procs, m_block, m_size, c.type), c.count);
    }
    ASSERT_EQ(Get(kVRap, 3), 0) << "a plain record whose data begins with the type";
    EXPECT_EQ(Out(), (Bytes{9}));
    EXPECT_EQ(Get(kVRap, 4), 1);
    EXPECT_EQ(m_out, nullptr);
    EXPECT_EQ(PSCountImageResources(m_procs, nullptr, 0, k8BIM), 0);
}

TEST_F(HostBlock, DeleteRemovesOneRecordAndTheLastOneTakesTheBlock)
{
    const Bytes a = Record(1000, "", {1});
    const Bytes b = Record(4000, "abc", {'V', 'R', 'a', 'p'});
    Set(Join({a, b}));
    // There is one VRap record, so position 2 is not found and the block must stay whole for the
    // next step.
    EXPECT_EQ(PSDeleteImageResource(m_procs, &m_block, &m_size, kVRap, 2), 1);
    ASSERT_EQ(PSDeleteImageResource(m_procs, &m_block, &m_size, k8BIM, 1000), 0);
    EXPECT_EQ(Block(), b);
    ASSERT_EQ(PSDeleteImageResource(m_procs, &m_block, &m_size, kVRap, 1), 0);
    // Removing the last record leaves a null handle and size 0, and later deletes and pads on that
    // state answer 1.
    EXPECT_EQ(m_block, nullptr);
    EXPECT_EQ(m_size, 0);
    EXPECT_EQ(PSDeleteImageResource(m_procs, &m_block, &m_size, kVRap, 1), 1);
    EXPECT_EQ(PSPadImageResources(m_procs, &m_block, &m_size), 1);
}

TEST_F(HostBlock, ARecordThatRunsPastTheBlockEndsEveryWalk)
{
    Bytes overrun = Record(1001, "", {1, 2, 3, 4});
    // With an empty name the size field covers offsets 8 to 11, so this makes it 64 while 20 bytes
    // follow the header.
    overrun[11] = 0x40; // stated size far beyond the block
    Set(Join({Record(4000, "", {'V', 'R', 'a', 'p'}), overrun, Record(4001, "", {'V', 'R', 'a', 'p'})}));
    EXPECT_EQ(PSCountImageResources(m_procs, m_block, m_size, kVRap), 1);
    EXPECT_EQ(Get(k8BIM, 1001), 1);
    // The second VRap record is intact, but it lies behind the overrun and is not reached.
    EXPECT_EQ(Get(kVRap, 2), 1);
    EXPECT_EQ(PSDeleteImageResource(m_procs, &m_block, &m_size, kVRap, 2), 1);
    const Bytes before = Block();
    EXPECT_EQ(PSPadImageResources(m_procs, &m_block, &m_size), 1);
    EXPECT_EQ(Block(), before) << "a block that does not read is left alone";

    Set(Bytes{'8', 'B', 'I', 'X', 0, 0});
    EXPECT_EQ(Get(k8BIM, 0), 1);
}

} // namespace
