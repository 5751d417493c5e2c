/*
 * Checks how the repeat records are reset, rescaled to a new tile, widened from 16 to 32 bits,
 * copied from their stored form and byte-swapped. Records are usually filled with a marker byte
 * before the call, so that a byte the routine must leave alone can be told from one it must write.
 * The AutoRapport copy tests build a native record, turn it into its big-endian form and hand that
 * to CopyAutoRapport, which chooses what to read by the version word. The swap tests at the end
 * work on raw offsets, so they also pin the layout of the four records.
 */
#include "libs/rapport/RepeatRecords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <vector>

namespace {

// T must be trivially copyable, as its bytes are overwritten directly, padding included.
template <typename T> void FillBytes(T& record, uint8_t value)
{
    std::memset(static_cast<void*>(&record), value, sizeof(T));
}

template <typename T> const uint8_t* Bytes(const T& record)
{
    return reinterpret_cast<const uint8_t*>(&record);
}

// Stored (big-endian) form of a native record, as a document resource holds it.
AutoRapport Stored(AutoRapport native)
{
    // The parameter is a copy, so the caller's record stays native and can still serve as the
    // expected value.
    rapport::EndianAutoRapport(&native);
    return native;
}

// Built from shifts, so the byte order of the machine plays no part: 0x10 becomes 00 00 00 10.
void PutBigEndian32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

} // namespace

TEST(VRapportTest, ResetWritesTheResetValuesAndLeavesPaddingAndTail)
{
    VRapport v;
    FillBytes(v, 0xAB);
    // The arguments are tile width, tile height and the limit of the extents. Each extent is three
    // tiles long unless the limit is smaller: 3 * 100 is cut to 250, 3 * 60 stays 180.
    rapport::ResetVRapport(&v, 100, 60, 250);
    EXPECT_EQ(v.tileType, 1);
    EXPECT_EQ(v.offsetNum, 1);
    EXPECT_EQ(v.offsetDen, 1);
    EXPECT_EQ(v.extraByte1, 128);
    EXPECT_EQ(v.extraByte2, 0);
    EXPECT_EQ(v.tileTop, 0);
    EXPECT_EQ(v.tileLeft, 0);
    EXPECT_EQ(v.tileBottom, 60);
    EXPECT_EQ(v.tileRight, 100);
    EXPECT_EQ(v.secondTop, 0);
    EXPECT_EQ(v.secondLeft, 0);
    EXPECT_EQ(v.secondBottom, 0);
    EXPECT_EQ(v.secondRight, 0);
    EXPECT_EQ(v.extentH, 250); // min(250, 300)
    EXPECT_EQ(v.extentV, 180); // min(250, 180)
    EXPECT_EQ(v.originV, 0);
    EXPECT_EQ(v.originH, 0);
    for (uint8_t b : v.reserved)
        ASSERT_EQ(b, 0);
    for (uint8_t b : v.padding1)
        EXPECT_EQ(b, 0xAB);
    for (uint8_t b : v.padding2)
        EXPECT_EQ(b, 0xAB);
    for (uint8_t b : v.tail)
        EXPECT_EQ(b, 0xAB);
}

TEST(VRapportTest, ResetExtentDoesNotOverflowForHugeTiles)
{
    VRapport v;
    // Three tiles would be 6,000,000,000 by 4,500,000,000, both beyond a 32-bit integer, so the
    // limit has to come out on both axes.
    rapport::ResetVRapport(&v, 2000000000, 1500000000, 300000);
    EXPECT_EQ(v.extentH, 300000);
    EXPECT_EQ(v.extentV, 300000);
}

// A denominator of 0 means the shift is in pixels and has to grow with the tile: along the width
// for a brick (type 1), along the height for a drop (type 0). With any other denominator the shift
// is a fraction of the tile and keeps its meaning at every size. The origin is rescaled in both
// cases.
TEST(VRapportTest, UpdateRescalesPixelShiftAndOrigin)
{
    struct Case
    {
        const char* name;
        uint8_t tileType;
        int32_t num, den, originH, originV;
        int32_t oldWidth, oldHeight, newWidth, newHeight;
        int32_t expectNum, expectOriginH, expectOriginV;
    };
    // Brick: 50 * 300 / 200 = 75. Drop: 30 * 150 / 100 = 45. Halves move away from zero on both
    // sides: -15 * 100 / 200 = -7.5 gives -8, 15 * 50 / 100 = 7.5 gives 8, and -25 * 50 / 100 =
    // -12.5 gives -13.
    const Case cases[] = {
        {"brick pixel shift follows the width", 1, 50, 0, 0, 0, 200, 100, 300, 100, 75, 0, 0},
        {"fractional shift stays", 1, 50, 2, 0, 0, 200, 100, 300, 100, 50, 0, 0},
        {"drop pixel shift follows the height", 0, 30, 0, 0, 0, 200, 100, 200, 150, 45, 0, 0},
        {"drop ignores the width", 0, 30, 0, 0, 0, 200, 100, 400, 100, 30, 0, 0},
        {"negative origin rounds half away from zero", 1, 1, 1, -15, 15, 200, 100, 100, 50, 1, -8, 8},
        {"negative pixel shift rounds half away", 1, -25, 0, 0, 0, 100, 100, 50, 100, -13, 0, 0},
        {"each origin follows its own side", 1, 1, 1, 30, 40, 200, 100, 300, 50, 1, 45, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VRapport v;
        // UpdateVRapport takes the old size from the tile rectangle in the record, so that has to
        // be set up first.
        rapport::ResetVRapport(&v, c.oldWidth, c.oldHeight, 30000);
        v.tileType = c.tileType;
        v.offsetNum = c.num;
        v.offsetDen = c.den;
        v.originH = c.originH;
        v.originV = c.originV;
        // A marker: the second rectangle must survive the update, as must the extent saved below,
        // which is not worked out again from the new tile.
        v.secondRight = 7;
        const int32_t extentH = v.extentH;
        rapport::UpdateVRapport(&v, c.newWidth, c.newHeight);
        EXPECT_EQ(v.offsetNum, c.expectNum);
        EXPECT_EQ(v.originH, c.expectOriginH);
        EXPECT_EQ(v.originV, c.expectOriginV);
        EXPECT_EQ(v.tileTop, 0);
        EXPECT_EQ(v.tileLeft, 0);
        EXPECT_EQ(v.tileBottom, c.newHeight);
        EXPECT_EQ(v.tileRight, c.newWidth);
        EXPECT_EQ(v.secondRight, 7);
        EXPECT_EQ(v.extentH, extentH);
    }
}

// An old side of zero gives no ratio to scale by. One empty side is enough to stop the scaling on
// both: with only the height empty, the width still goes from 100 to 300, yet the shift stays 40
// rather than 120 and the horizontal origin 13 rather than 39.
TEST(VRapportTest, UpdateOfAnEmptyTileOnlySetsTheNewTile)
{
    for (int emptyAxis = 0; emptyAxis < 2; ++emptyAxis) {
        VRapport v;
        rapport::ResetVRapport(&v, 100, 100, 30000);
        if (emptyAxis == 0) {
            v.tileRight = v.tileLeft;
        } else {
            v.tileBottom = v.tileTop;
        }
        // Zero makes the shift one in pixels, the kind that a tile with a real size would have
        // rescaled.
        v.offsetDen = 0;
        v.offsetNum = 40;
        v.originH = 13;
        v.originV = -9;
        rapport::UpdateVRapport(&v, 300, 200);
        EXPECT_EQ(v.offsetNum, 40);
        EXPECT_EQ(v.originH, 13);
        EXPECT_EQ(v.originV, -9);
        EXPECT_EQ(v.tileBottom, 200);
        EXPECT_EQ(v.tileRight, 300);
    }
}

TEST(VRapportTest, Rapport2VRapportSignExtendsAndClearsTheReservedArea)
{
    Rapport r;
    FillBytes(r, 0);
    r.tileType = 0;
    // A marker in the unused byte, which must not turn up in the padding or the reserved area of
    // the wide record.
    r.unused = 0x77;
    r.offsetNum = -1;
    r.offsetDen = 3;
    // Above 127 on purpose: the extra bytes are unsigned and must stay 200, while the 16-bit
    // fields keep their sign, down to -32768.
    r.extraByte1 = 200;
    r.extraByte2 = 5;
    r.tileTop = -2;
    r.tileLeft = -3;
    r.tileBottom = 32767;
    r.tileRight = -32768;
    r.secondTop = 1;
    r.secondLeft = 2;
    r.secondBottom = 3;
    r.secondRight = 4;
    r.extentV = 5;
    r.extentH = 6;
    r.originV = -7;
    r.originH = 8;
    VRapport v;
    // The marker shows that the reserved area is cleared by the conversion itself, and that
    // padding and tail are not written.
    FillBytes(v, 0xCD);
    rapport::Rapport2VRapport(&v, &r);
    EXPECT_EQ(v.tileType, 0);
    EXPECT_EQ(v.offsetNum, -1);
    EXPECT_EQ(v.offsetDen, 3);
    EXPECT_EQ(v.extraByte1, 200);
    EXPECT_EQ(v.extraByte2, 5);
    EXPECT_EQ(v.tileTop, -2);
    EXPECT_EQ(v.tileLeft, -3);
    EXPECT_EQ(v.tileBottom, 32767);
    EXPECT_EQ(v.tileRight, -32768);
    EXPECT_EQ(v.secondTop, 1);
    EXPECT_EQ(v.secondLeft, 2);
    EXPECT_EQ(v.secondBottom, 3);
    EXPECT_EQ(v.secondRight, 4);
    EXPECT_EQ(v.extentV, 5);
    EXPECT_EQ(v.extentH, 6);
    EXPECT_EQ(v.originV, -7);
    EXPECT_EQ(v.originH, 8);
    for (uint8_t b : v.reserved)
        ASSERT_EQ(b, 0);
    for (uint8_t b : v.padding1)
        EXPECT_EQ(b, 0xCD);
    for (uint8_t b : v.padding2)
        EXPECT_EQ(b, 0xCD);
    for (uint8_t b : v.tail)
        EXPECT_EQ(b, 0xCD);
}

TEST(RepeatTest, ResetWritesTheResetValues)
{
    Repeat r;
    FillBytes(r, 0xEE);
    // The argument is the full size: the first length starts at 100 percent of it, the second at
    // 25 percent, here 300 and 75.
    rapport::ResetRepeat(&r, 300.0);
    EXPECT_EQ(r.version, 16);
    EXPECT_EQ(r.value1, 0);
    EXPECT_EQ(r.value2, 0);
    EXPECT_EQ(r.value3, 0);
    EXPECT_EQ(r.colorSpace, 0);
    EXPECT_EQ(r.color[0], 255);
    EXPECT_EQ(r.color[1], 255);
    EXPECT_EQ(r.color[2], 255);
    EXPECT_EQ(r.color[3], 0);
    EXPECT_EQ(r.enabled, 1);
    EXPECT_EQ(r.blendMode, 0x4E726D6C); // 'Nrml'
    EXPECT_EQ(r.length1, 300.0);
    EXPECT_EQ(r.length2, 75.0);
    EXPECT_EQ(r.percent1, 100.0);
    EXPECT_EQ(r.percent2, 25.0);
    for (uint8_t b : r.padding)
        EXPECT_EQ(b, 0xEE);
}

// A percentage other than zero decides and its length is recomputed from the size. At zero the
// length decides: it is capped, the first at the size and the second at half of it, and the
// percentage follows from the result.
TEST(RepeatTest, UpdateTakesLengthsFromPercentagesOrPercentagesFromLengths)
{
    struct Case
    {
        const char* name;
        double percent1, length1, percent2, length2, size;
        double expectLength1, expectPercent1, expectLength2, expectPercent2;
    };
    // With a size of 300, lengths of 500 and 200 are cut to 300 and 150, which makes 100 and 50
    // percent. The caps do not apply to percentages: 200 percent of 100 gives 200, and a second
    // value of 75 percent passes the half.
    const Case cases[] = {
        {"zero percentages cap the lengths", 0, 500, 0, 200, 300, 300, 100, 150, 50},
        {"zero percentages keep lengths within the caps", 0, 150, 0, 30, 300, 150, 50, 30, 10},
        {"percentages win over the lengths", 50, 999, 10, 999, 300, 150, 50, 30, 10},
        {"a percentage above 100 is taken as it stands", 200, 0, 75, 0, 100, 200, 200, 75, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Repeat r;
        rapport::ResetRepeat(&r, 1.0);
        r.percent1 = c.percent1;
        r.length1 = c.length1;
        r.percent2 = c.percent2;
        r.length2 = c.length2;
        rapport::UpdateRepeat(&r, c.size);
        EXPECT_DOUBLE_EQ(r.length1, c.expectLength1);
        EXPECT_DOUBLE_EQ(r.percent1, c.expectPercent1);
        EXPECT_DOUBLE_EQ(r.length2, c.expectLength2);
        EXPECT_DOUBLE_EQ(r.percent2, c.expectPercent2);
    }
}

// NaN compares unequal to zero, so it takes the percentage branch and spreads to the length. Were
// it taken as unset, the length of 100 would turn it back into 100 percent.
TEST(RepeatTest, UpdateCountsANaNPercentageAsSet)
{
    Repeat r;
    rapport::ResetRepeat(&r, 100.0);
    r.percent1 = std::nan("");
    rapport::UpdateRepeat(&r, 100.0);
    EXPECT_TRUE(std::isnan(r.length1));
    EXPECT_TRUE(std::isnan(r.percent1));
}

// A free slot is one whose ID is -1, with its six values at zero.
TEST(AutoRapportTest, ResetFreesEverySlot)
{
    AutoRapport a;
    FillBytes(a, 0x5A);
    rapport::ResetAutoRapport(&a);
    EXPECT_EQ(a.version, 0x30);
    EXPECT_EQ(a.flag, 0);
    EXPECT_EQ(a.text1[0], 0);
    EXPECT_EQ(a.text2[0], 0);
    for (int i = 0; i < AUTORAPPORT_SLOTS; ++i) {
        ASSERT_EQ(a.layerIDs[i], -1);
        for (double v : a.layerValues[i])
            ASSERT_EQ(v, 0.0);
    }
    for (uint8_t b : a.reserved)
        ASSERT_EQ(b, 0);
}

TEST(AutoRapportTest, LayerSlotsAreTakenFreedAndReused)
{
    AutoRapport a;
    rapport::ResetAutoRapport(&a);
    // Slots are handed out from the lowest index up, so ID 1000 + i sits in slot i, which the
    // checks on 1005 and slot 5 rely on.
    for (int i = 0; i < AUTORAPPORT_SLOTS; ++i)
        ASSERT_EQ(rapport::AddAutoRapportLayerIDIndex(&a, 1000 + i), i);
    EXPECT_EQ(rapport::AddAutoRapportLayerIDIndex(&a, 5000), -1); // the 129th
    EXPECT_EQ(rapport::GetAutoRapportLayerIDIndex(&a, 1005), 5);
    EXPECT_EQ(rapport::GetAutoRapportLayerIDIndex(&a, 5000), -1);

    for (double& v : a.layerValues[5])
        v = 3.5;
    rapport::RemoveAutoRapportLayerIDIndex(&a, 1005);
    EXPECT_EQ(a.layerIDs[5], -1);
    for (double v : a.layerValues[5])
        EXPECT_EQ(v, 0.0);
    EXPECT_EQ(rapport::GetAutoRapportLayerIDIndex(&a, 1005), -1);

    // Values left in a free slot are cleared when it is taken again.
    for (double& v : a.layerValues[5])
        v = 9.0;
    // Slot 5 is the only free one in a full table, so the new ID has to land there.
    EXPECT_EQ(rapport::AddAutoRapportLayerIDIndex(&a, 5000), 5);
    for (double v : a.layerValues[5])
        EXPECT_EQ(v, 0.0);

    // Comparing the whole record shows that removing an unknown ID writes nothing at all.
    const AutoRapport before = a;
    rapport::RemoveAutoRapportLayerIDIndex(&a, 424242); // owns no slot
    EXPECT_EQ(std::memcmp(&a, &before, sizeof a), 0);
}

// Adding does not look for the ID first, while looking up and removing stop at the lowest slot
// that holds it. A caller that wants one slot per ID has to ask GetAutoRapportLayerIDIndex before
// it adds.
TEST(AutoRapportTest, AnIDThatOwnsASlotGetsASecondOne)
{
    AutoRapport a;
    rapport::ResetAutoRapport(&a);
    EXPECT_EQ(rapport::AddAutoRapportLayerIDIndex(&a, 7), 0);
    EXPECT_EQ(rapport::AddAutoRapportLayerIDIndex(&a, 7), 1);
    EXPECT_EQ(rapport::GetAutoRapportLayerIDIndex(&a, 7), 0);
    rapport::RemoveAutoRapportLayerIDIndex(&a, 7);
    EXPECT_EQ(rapport::GetAutoRapportLayerIDIndex(&a, 7), 1);
}

// Source and destination carry different markers, 0x11 and 0x3C, so a byte in the destination
// tells whether it was copied or left. Two slots that are not neighbours, 0 and 4, are in use.
class CopyAutoRapportTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FillBytes(native_, 0x11);
        rapport::ResetAutoRapport(&native_);
        native_.flag = 3;
        std::strcpy(native_.text1, "layer repeat");
        std::strcpy(native_.text2, "v2");
        native_.layerIDs[0] = 17;
        native_.layerIDs[4] = 99;
        for (int k = 0; k < 6; ++k) {
            native_.layerValues[0][k] = 1.25 * k;
            native_.layerValues[4][k] = -2.5 * k;
        }
        FillBytes(destination_, 0x3C);
    }
    AutoRapport native_;
    AutoRapport destination_;
};

TEST_F(CopyAutoRapportTest, Version30KeepsItsSlots)
{
    const AutoRapport stored = Stored(native_);
    rapport::CopyAutoRapport(&destination_, &stored);
    // The comparison takes in the padding too, so the current version has to arrive byte for byte,
    // back in native order.
    EXPECT_EQ(std::memcmp(&destination_, &native_, sizeof native_), 0);
}

// The older version is raised to 0x30 on the way in. Its slots 0 and 4 hold IDs and values in the
// source, and these must not come through.
TEST_F(CopyAutoRapportTest, Version20KeepsTheTextsButFreesTheSlots)
{
    native_.version = 0x20;
    const AutoRapport stored = Stored(native_);
    rapport::CopyAutoRapport(&destination_, &stored);
    EXPECT_EQ(destination_.version, 0x30);
    EXPECT_EQ(destination_.flag, 3);
    EXPECT_STREQ(destination_.text1, "layer repeat");
    EXPECT_STREQ(destination_.text2, "v2");
    for (int i = 0; i < AUTORAPPORT_SLOTS; ++i) {
        ASSERT_EQ(destination_.layerIDs[i], -1);
        for (double v : destination_.layerValues[i])
            ASSERT_EQ(v, 0.0);
    }
    for (uint8_t b : destination_.reserved)
        ASSERT_EQ(b, 0x3C); // left as it was
}

TEST_F(CopyAutoRapportTest, Version10ReadsOnly516Bytes)
{
    // Exactly 516 bytes on the heap, so that a read past them is caught.
    std::vector<uint8_t> stored(AUTORAPPORT_VERSION_10_SIZE, 0xFF);
    // The old layout by offset: version at 0, flag at 4, first text at 5, second text at 261,
    // which is 5 + 256. The fill of 0xFF makes each text end only at the NUL that strcpy writes.
    PutBigEndian32(stored.data(), 0x10);
    stored[4] = 9;
    std::strcpy(reinterpret_cast<char*>(stored.data() + 5), "old");
    std::strcpy(reinterpret_cast<char*>(stored.data() + 261), "t2");
    rapport::CopyAutoRapport(&destination_, stored.data());
    EXPECT_EQ(destination_.version, 0x30);
    EXPECT_EQ(destination_.flag, 9);
    EXPECT_STREQ(destination_.text1, "old");
    EXPECT_STREQ(destination_.text2, "t2");
    // The marker in the destination was 0x3C, so -1 in the last slot shows that the slots were
    // freed although the source has none.
    EXPECT_EQ(destination_.layerIDs[127], -1);
}

TEST_F(CopyAutoRapportTest, UnknownVersionsChangeNothing)
{
    const AutoRapport before = destination_;
    for (uint32_t version : {0x40u, 0u, 0x30000000u /* 0x30 stored little-endian */}) {
        SCOPED_TRACE(version);
        AutoRapport stored = Stored(native_);
        // Written after the swap, so the rest of the record is well formed and the version alone
        // causes the refusal.
        PutBigEndian32(reinterpret_cast<uint8_t*>(&stored), version);
        rapport::CopyAutoRapport(&destination_, &stored);
        EXPECT_EQ(std::memcmp(&destination_, &before, sizeof before), 0);
    }
}

// The fields hold 256 and 14 bytes and are filled to the last one. The copy gives up that last
// byte for the NUL, leaving 255 and 13 characters, whichever version the source has.
TEST_F(CopyAutoRapportTest, TextsWithoutTheirNulEndWithOne)
{
    for (uint32_t version : {0x10u, 0x20u, 0x30u}) {
        SCOPED_TRACE(version);
        native_.version = static_cast<int32_t>(version);
        std::memset(native_.text1, 'A', sizeof native_.text1);
        std::memset(native_.text2, 'B', sizeof native_.text2);
        const AutoRapport stored = Stored(native_);
        rapport::CopyAutoRapport(&destination_, &stored);
        EXPECT_EQ(std::string(destination_.text1), std::string(255, 'A'));
        EXPECT_EQ(std::string(destination_.text2), std::string(13, 'B'));
    }
}

TEST_F(CopyAutoRapportTest, SourceAndDestinationMayBeTheSameRecord)
{
    native_.version = 0x20;
    AutoRapport record = Stored(native_);
    // The record is big-endian source and native destination at once, so the copy must not read
    // back a field it has already converted.
    rapport::CopyAutoRapport(&record, &record);
    EXPECT_EQ(record.version, 0x30);
    EXPECT_STREQ(record.text1, "layer repeat");
    EXPECT_EQ(record.layerIDs[0], -1);
}

// Byte swaps on random bytes: each listed field comes back reversed, every other byte
// (flags, texts, padding, reserved areas) is untouched, and a second swap restores all.
namespace {

struct SwapField
{
    size_t offset;
    size_t width;
};

// The field list has to be complete: a number missing from it is reversed by the swap and then
// fails as a byte that must stay.
template <typename T>
void CheckSwap(void (*swap)(T*), const std::vector<SwapField>& fields, std::mt19937& random)
{
    for (int round = 0; round < 20; ++round) {
        T record;
        auto* bytes = reinterpret_cast<uint8_t*>(&record);
        for (size_t i = 0; i < sizeof(T); ++i)
            bytes[i] = static_cast<uint8_t>(random());
        T original;
        // Copied as bytes, because random bytes also fill the padding and may form NaNs, and
        // neither is sure to survive an assignment by value.
        std::memcpy(static_cast<void*>(&original), &record, sizeof(T));
        const uint8_t* before = Bytes(original);

        swap(&record);
        std::vector<bool> swapped(sizeof(T), false);
        for (const SwapField& f : fields) {
            for (size_t k = 0; k < f.width; ++k) {
                // Byte k must hold what stood at the mirrored place: in a field of 4, byte 0 now
                // has the old byte 3.
                ASSERT_EQ(bytes[f.offset + k], before[f.offset + f.width - 1 - k]) << "field at " << f.offset;
                swapped[f.offset + k] = true;
            }
        }
        for (size_t i = 0; i < sizeof(T); ++i) {
            if (!swapped[i]) {
                ASSERT_EQ(bytes[i], before[i]) << "byte " << i << " must stay";
            }
        }

        swap(&record);
        ASSERT_EQ(std::memcmp(&record, &original, sizeof(T)), 0);
    }
}

// Describes a run of adjacent fields of one width: Fields(8, 2, 12) covers offsets 8, 10 and so on
// up to 30.
std::vector<SwapField> Fields(size_t offset, size_t width, size_t count)
{
    std::vector<SwapField> fields;
    for (size_t i = 0; i < count; ++i)
        fields.push_back({offset + i * width, width});
    return fields;
}

std::vector<SwapField> Join(std::initializer_list<std::vector<SwapField>> parts)
{
    std::vector<SwapField> all;
    for (const auto& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

} // namespace

TEST(EndianTest, SwapsAreTheirOwnInverseAndTouchOnlyNumbers)
{
    // A fixed seed, so a failure comes back on the next run.
    std::mt19937 random(20261217);
    CheckSwap<Rapport>(rapport::EndianRapport, Join({Fields(2, 2, 2), Fields(8, 2, 12)}), random);
    CheckSwap<VRapport>(rapport::EndianVRapport, Join({Fields(4, 4, 2), Fields(16, 4, 12)}), random);
    CheckSwap<Repeat>(rapport::EndianRepeat,
                      Join({Fields(0, 4, 1), Fields(4, 2, 4), Fields(20, 4, 1), Fields(24, 8, 4)}), random);
    // 768 doubles are 128 slots of 6 values; they start at 280 and end at 280 + 768 * 8 = 6424,
    // where the 128 IDs begin.
    CheckSwap<AutoRapport>(rapport::EndianAutoRapport,
                           Join({Fields(0, 4, 1), Fields(280, 8, 768), Fields(6424, 4, 128)}), random);
}

// The test above would accept either byte order, as it only asks for a reversal. This one fixes
// which end comes first in the stored form.
TEST(EndianTest, StoredFormIsBigEndian)
{
    VRapport v;
    // The width goes into tileRight, the fourth of the 32-bit fields that start at 16, hence bytes
    // 28 to 31. Its four bytes all differ, so their order can be read off.
    rapport::ResetVRapport(&v, 0x01020304, 10, 0);
    rapport::EndianVRapport(&v);
    const uint8_t* b = Bytes(v);
    EXPECT_EQ(b[28], 0x01);
    EXPECT_EQ(b[29], 0x02);
    EXPECT_EQ(b[30], 0x03);
    EXPECT_EQ(b[31], 0x04);
}
