/*
 * Pins down the byte layout of filter records by writing filters, reading them back and comparing
 * values and bytes. A record has a 1062-byte base part; the channel and black filters add a part
 * with its own version word, fixed fields and flattened curves. Older layouts are put together by
 * hand from pieces of a current record, since Record is used for the current layout. Unknown
 * versions and short records must be refused with an error code, and the tests check what the
 * filter still holds afterwards.
 */
#include "framework/separation/CSepFilterChannel.h"
#include "framework/separation/CSepFilterK.h"
#include "framework/separation/CSeparationFilter.h"
#include "framework/separation/SeparationStream.h"
#include "framework/separation/tests/SeparationRecords.h"
#include "libs/geometric/CCurveLevel.h"
#include "libs/geometric/CCurveLight.h"
#include "libs/geometric/CCurveSaturation.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/base/RefusedRecord.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

template <class Filter> std::vector<uint8_t> Record(const Filter& filter)
{
    return FilterRecord(filter);
}

std::string NameOf(const CSeparationFilter& filter)
{
    // 64 bytes leave ample room for the longest name, 32 characters and a NUL; GetName writes
    // nothing into a buffer that is too small.
    char buffer[64] = {};
    filter.GetName(buffer, sizeof buffer);
    return buffer;
}

TEST(SeparationFilter, NewBaseFilter)
{
    CSeparationFilter filter(nullptr);
    EXPECT_EQ(filter.GetFilterType(), FourCC("sStd"));
    EXPECT_EQ(filter.GetStreamSize(), 1062);
    // Bit 0x2 is the enabled flag, as the next test shows when 0x7 becomes 0x5, so a new filter is
    // enabled and carries no other mark.
    EXPECT_EQ(filter.GetMarks(), 2);
    EXPECT_TRUE(filter.IsEnabled());
    EXPECT_EQ(NameOf(filter), "");
    EXPECT_EQ(filter.GetMode(), 0);
    EXPECT_EQ(filter.GetImageFilter(), nullptr);
    EXPECT_EQ(filter.GetItem(), nullptr);
}

TEST(SeparationFilter, EnabledFlagKeepsOtherMarks)
{
    CSeparationFilter filter(nullptr);
    filter.SetMarks(0x7);
    filter.SetEnabled(false);
    EXPECT_FALSE(filter.IsEnabled());
    EXPECT_EQ(filter.GetMarks(), 0x5);
    filter.SetEnabled(true);
    EXPECT_EQ(filter.GetMarks(), 0x7);
}

TEST(SeparationFilter, Names)
{
    CSeparationFilter filter(nullptr);
    const std::string n31(31, 'a');
    filter.SetName(n31.c_str());
    EXPECT_EQ(filter.Name(), n31);
    const std::string n33 = std::string(32, 'b') + "c";
    filter.SetName(n33.c_str());
    EXPECT_EQ(filter.Name(), std::string(32, 'b'));
    // A name is cut between characters.
    const std::string wide = std::string(31, 'x') + "\xC3\xA9";
    // The last character is two bytes long in UTF-8, which makes 33 bytes. A plain cut at 32 would
    // leave half of it behind, so the whole character is dropped and 31 remain.
    filter.SetName(wide.c_str());
    EXPECT_EQ(filter.Name(), std::string(31, 'x'));

    filter.SetName("abcd");
    char buffer[8];
    std::memset(buffer, '#', sizeof buffer);
    // The name needs five bytes with its NUL. Given four, GetName leaves the buffer untouched and
    // does not shorten the name, so a caller must clear the buffer first to tell the cases apart.
    filter.GetName(buffer, 4);
    EXPECT_EQ(std::string(buffer, 8), std::string(8, '#')) << "a buffer as long as the name";
    filter.GetName(buffer, 3);
    EXPECT_EQ(std::string(buffer, 8), std::string(8, '#'));
    filter.GetName(buffer, 5);
    EXPECT_STREQ(buffer, "abcd");
}

TEST(SeparationFilter, BaseRecordRoundTrip)
{
    CSeparationFilter filter(nullptr);
    filter.SetName("Ink edge");
    filter.SetMode(4);
    filter.SetEnabled(false);
    filter.AddMarks(0x10);
    const std::vector<uint8_t> bytes = Record(filter);
    ASSERT_EQ(bytes.size(), 1062u);
    // Numbers are stored high byte first, so 0x20000 is written as 00 02 00 00 and the 2 sits in
    // byte 1.
    EXPECT_EQ(bytes[3], 0x00);
    EXPECT_EQ(bytes[1], 0x02) << "version 0x20000";

    CSeparationFilter back(nullptr);
    int32_t read = 0;
    ASSERT_EQ(back.ReadFromStream(bytes.data(), 1062, &read), 0);
    EXPECT_EQ(read, 1062);
    EXPECT_FALSE(back.IsEnabled());
    EXPECT_EQ(back.Name(), "Ink edge");
    EXPECT_EQ(back.GetMode(), 4);
    EXPECT_EQ(back.GetMarks(), filter.GetMarks());
}

TEST(SeparationFilter, VersionsAndShortRecords)
{
    CSeparationFilter source(nullptr);
    source.SetName("stored");
    source.SetMode(9);
    std::vector<uint8_t> bytes = Record(source);

    // Versions it does not know: refused after 4 bytes, values kept.
    for (int32_t version : {0x30000, 0x40000, -1, 2}) {
        PutInt32(bytes, 0, version);
        CSeparationFilter filter(nullptr);
        filter.SetName("kept");
        filter.SetMode(3);
        int32_t read = 0;
        EXPECT_EQ(filter.ReadFromStream(bytes.data(), 1062, &read), kSepStreamUnknownVersion) << version;
        EXPECT_EQ(tvrk::base::LastRefusedRecord().version, uint32_t(version));
        EXPECT_EQ(read, 4) << version;
        EXPECT_EQ(filter.Name(), "kept");
        EXPECT_EQ(filter.GetMode(), 3);
    }

    // Version 0x10000: a length-prefixed name.
    PutInt32(bytes, 0, 0x10000);
    std::memset(bytes.data() + 5, 0, 33);
    // The literal is split because a to f are hex digits and would be swallowed by the \x03
    // escape. The length byte 3 sits at offset 5, and the letters after abc must be ignored.
    std::memcpy(bytes.data() + 5,
                "\x03"
                "abcdef",
                7);
    CSeparationFilter old(nullptr);
    int32_t read = 0;
    ASSERT_EQ(old.ReadFromStream(bytes.data(), 1062, &read), 0);
    EXPECT_EQ(old.Name(), "abc");
    EXPECT_EQ(read, 1062);
    // A length byte beyond the field reads at most 32 characters.
    bytes[5] = 200;
    // These 32 bytes run from offset 6 to 37 and fill the 33-byte name field exactly, so trusting
    // the length 200 would read into the fields behind it.
    std::memset(bytes.data() + 6, 'x', 32);
    ASSERT_EQ(old.ReadFromStream(bytes.data(), 1062, &read), 0);
    EXPECT_EQ(old.Name(), std::string(32, 'x'));
    // A NUL within the length ends the name, so that it saves and reads back the same.
    std::memcpy(bytes.data() + 5,
                "\x05"
                "ab\0cd",
                6);
    ASSERT_EQ(old.ReadFromStream(bytes.data(), 1062, &read), 0);
    EXPECT_EQ(old.Name(), "ab");
    CSeparationFilter saved(nullptr);
    // The temporary vector lives until the end of the full expression, so its data pointer stays
    // valid for the whole call.
    ASSERT_EQ(saved.ReadFromStream(Record(old).data(), 1062, &read), 0);
    EXPECT_EQ(saved.Name(), "ab");

    // Short records: the last length refused and the first accepted; nothing
    // changes on a refusal.
    PutInt32(bytes, 0, 0x20000);
    // Length 4 holds the version alone and 38 ends right behind the name field. The version is a
    // known one here, so the refusal is -36 and not the unknown-version code.
    for (int32_t length : {0, 3, 4, 38, 1061}) {
        CSeparationFilter filter(nullptr);
        filter.SetName("kept");
        EXPECT_EQ(filter.ReadFromStream(bytes.data(), length, &read), -36) << length;
        EXPECT_EQ(filter.Name(), "kept");
    }
    CSeparationFilter whole(nullptr);
    EXPECT_EQ(whole.ReadFromStream(bytes.data(), 1062, &read), 0);
}

TEST(ChannelFilter, RecordRoundTrip)
{
    CNewDataController controller;
    CSepFilterChannel filter(&controller, nullptr);
    filter.SetName("Spot");
    filter.SetMode(5);
    filter.SetIntensity(-40);
    filter.SetChannel(7);
    filter.SetChannelName(reinterpret_cast<const uint8_t*>("\x05"
                                                           "Alpha"));
    filter.GetLevelCurve()->SetPreset(2, CurvePresetParameters{20, 200});
    filter.AddMarks(0x1);
    const std::vector<uint8_t> bytes = Record(filter);
    // The curve's size varies with its points, so it is asked of the curve and only the 1292 bytes
    // around it are fixed.
    EXPECT_EQ(static_cast<int32_t>(bytes.size()), 1062 + filter.GetLevelCurve()->GetFlattenedSize() + 1292);

    CSepFilterChannel back(&controller, nullptr);
    int32_t read = 0;
    ASSERT_EQ(back.ReadFromStream(bytes.data(), static_cast<int32_t>(bytes.size()), &read), 0);
    EXPECT_EQ(read, static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(back.GetIntensity(), -40);
    EXPECT_EQ(back.GetChannel(), 7);
    uint8_t name[256] = {};
    back.GetChannelName(name);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(name), 6), std::string("\x05"
                                                                         "Alpha"));
    EXPECT_EQ(back.GetMarks(), filter.GetMarks());
    // Writing the copy out again also compares what has no check of its own above, such as the
    // points of the levels curve.
    EXPECT_EQ(Record(back), bytes);

    // A copy keeps every setting.
    CSepFilterChannel copy(filter, nullptr);
    EXPECT_EQ(Record(copy), bytes);

    // Version 0x20000 of the channel part: refused, nothing read beyond its version word.
    std::vector<uint8_t> later = bytes;
    PutInt32(later, 1062, 0x20000);
    CSepFilterChannel kept(&controller, nullptr);
    ASSERT_EQ(kept.ReadFromStream(later.data(), static_cast<int32_t>(later.size()), &read),
              kSepStreamUnknownVersion);
    // The base part is read in full first, 1062 bytes, and then the 4 bytes of the channel part's
    // version. The channel and intensity below are still those of a new filter.
    EXPECT_EQ(read, 1066);
    EXPECT_EQ(kept.GetChannel(), -1);
    EXPECT_EQ(kept.GetIntensity(), 100);

    // Cut anywhere inside its own part: refused.
    for (size_t cut : {size_t(1062), size_t(1063), size_t(1070), bytes.size() - 1025, bytes.size() - 1}) {
        // The cuts fall before the part's version word, inside it, shortly behind it and near the
        // end of the record. A fresh filter each time keeps one refusal from colouring the next.
        CSepFilterChannel filterCut(&controller, nullptr);
        EXPECT_NE(filterCut.ReadFromStream(bytes.data(), static_cast<int32_t>(cut), &read), 0) << cut;
    }
}

TEST(BlackFilter, RecordRoundTripAndOldVersions)
{
    CNewDataController controller;
    CSepFilterK filter(&controller, nullptr);
    filter.SetIntensity(65);
    filter.SetMode(2);
    filter.GetLightCurve()->SetPreset(4, CurvePresetParameters{});
    filter.GetSaturationCurve()->SetPreset(3, CurvePresetParameters{});
    filter.GetSaturationCurve()->SetMode(1);
    filter.GetSaturationCurve()->Activate();
    filter.GetLightCurve()->SetMode(7);
    const std::vector<uint8_t> bytes = Record(filter);
    // The 1032 fixed bytes match the old layout's 4 + 4 + 1024 below, so the two versions differ
    // in size by the saturation curve alone.
    EXPECT_EQ(static_cast<int32_t>(bytes.size()), 1062 + filter.GetLightCurve()->GetFlattenedSize() +
                                                      filter.GetLevelCurve()->GetFlattenedSize() +
                                                      filter.GetSaturationCurve()->GetFlattenedSize() + 1032);

    CSepFilterK back(&controller, nullptr);
    int32_t read = 0;
    ASSERT_EQ(back.ReadFromStream(bytes.data(), static_cast<int32_t>(bytes.size()), &read), 0);
    EXPECT_EQ(read, static_cast<int32_t>(bytes.size()));
    EXPECT_EQ(back.GetIntensity(), 65);
    EXPECT_EQ(back.GetSaturationCurve()->GetMode(), 1);
    EXPECT_TRUE(back.GetSaturationCurve()->IsActive());
    EXPECT_EQ(back.GetLightCurve()->GetMode(), 7);
    EXPECT_FALSE(back.GetLightCurve()->IsActive());
    EXPECT_EQ(Record(back), bytes);
    CSepFilterK copy(filter, nullptr);
    EXPECT_EQ(Record(copy), bytes);

    // Version 0x10000: intensity, light and levels curves, then 1024 bytes;
    // the saturation curve goes back to preset 1.
    std::vector<uint8_t> old(bytes.begin(), bytes.begin() + 1062);
    std::vector<uint8_t> tail(8);
    PutInt32(tail, 0, 0x10000);
    PutInt32(tail, 4, 33);
    old.insert(old.end(), tail.begin(), tail.end());
    // The casts give both pointers one type, which a braced list in a range-for needs. The order
    // is that of the record: light first, then levels.
    for (const CCurveBezier* curve : {static_cast<const CCurveBezier*>(filter.GetLightCurve()),
                                      static_cast<const CCurveBezier*>(filter.GetLevelCurve())}) {
        std::vector<uint8_t> record(static_cast<size_t>(curve->GetFlattenedSize()));
        curve->Flatten(record.data());
        old.insert(old.end(), record.begin(), record.end());
    }
    old.insert(old.end(), 1024, 0);
    CSepFilterK reader(&controller, nullptr);
    // Preset 4 is set beforehand so that the return to preset 1 shows; a new filter might pass
    // without any reset.
    reader.GetSaturationCurve()->SetPreset(4, CurvePresetParameters{});
    ASSERT_EQ(reader.ReadFromStream(old.data(), static_cast<int32_t>(old.size()), &read), 0);
    EXPECT_EQ(read, static_cast<int32_t>(old.size()));
    EXPECT_EQ(reader.GetIntensity(), 33);
    CCurveSaturation preset1(&controller);
    preset1.SetPreset(1, CurvePresetParameters{});
    // The qualified call compares the curves with CList's own IsEqual, whatever comparison a curve
    // class may define itself.
    EXPECT_TRUE(reader.GetSaturationCurve()->CList::IsEqual(preset1));
    EXPECT_TRUE(reader.GetLightCurve()->CList::IsEqual(*filter.GetLightCurve()));
    // One byte short of the 1024: refused.
    EXPECT_EQ(reader.ReadFromStream(old.data(), static_cast<int32_t>(old.size()) - 1, &read), -36);
}

} // namespace
