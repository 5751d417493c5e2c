// Every image resource the host writes reads back as itself: a typed record keeps its
// type whatever it is, "8BIM" included; the codes earlier builds stored reversed read as
// their true codes.
#include "platform/base/ByteReader.h"
#include "platform/base/ByteWriter.h"
#include "platform/host/io/NotSupportedError.h"
#include "platform/host/io/ResourceBlockCodec.h"
#include "platform/psapi/PSTypes.h"

#include <gtest/gtest.h>

namespace tvrk::host {
namespace {

TEST(ResourceBlockCodec, TypedRecordsOfEveryTypeReadBack)
{
    ImageResourceBlock b;
    b.Add(ImageResourceBlock::kPlainType, {1, 2, 3}, 1000);
    ImageResource typed8bim;
    typed8bim.id = 4000;
    typed8bim.data = {'8', 'B', 'I', 'M', 9, 8, 7};
    b.Records().push_back(typed8bim);
    b.Add(FourCC("VRap"), {5, 6});
    ImageResource emptyTyped; // the type alone
    emptyTyped.id = 4002;
    emptyTyped.data = {'R', 'a', 'p', 'D'};
    b.Records().push_back(emptyTyped);

    base::ByteWriter w;
    ResourceBlockCodec::Encode(b, w);
    base::ByteReader r(w.Bytes().data(), w.Bytes().size(), 0, "test", "resources");
    const ImageResourceBlock back = ResourceBlockCodec::Decode(r);
    EXPECT_TRUE(back == b);

    base::ByteWriter again;
    ResourceBlockCodec::Encode(back, again);
    EXPECT_EQ(again.Bytes(), w.Bytes());
}

TEST(ResourceBlockCodec, CodesAnEarlierBuildStoredReversedReadAndWriteTrue)
{
    // A document's block as an earlier build saved it: the 'Rapp' of the file it was
    // opened from, then the repeat a plug-in wrote through the helper, reversed.
    const auto record = [](const char(&stored)[5], int16_t id, uint8_t mark) {
        ImageResource r;
        r.id = id;
        r.data = {uint8_t(stored[0]), uint8_t(stored[1]), uint8_t(stored[2]), uint8_t(stored[3]), mark};
        return r;
    };
    ImageResourceBlock saved;
    saved.Records() = {record("Rapp", 4000, 1), record("paRV", 4000, 2), record("ppaR", 4000, 3),
                       record("DpaR", 4000, 4), record("1tsT", 4000, 5)};
    base::ByteWriter w;
    ResourceBlockCodec::Encode(saved, w);
    base::ByteReader r(w.Bytes().data(), w.Bytes().size(), 0, "test", "resources");
    std::vector<uint64_t> offsets;
    const ImageResourceBlock back = ResourceBlockCodec::Decode(r, &offsets);

    EXPECT_EQ(back.Count(FourCC("VRap")), 1);
    EXPECT_EQ(back.Count(FourCC("RapD")), 1);
    EXPECT_EQ(back.Count(FourCC("paRV")), 0);
    ASSERT_EQ(back.Count(FourCC("Rapp")), 2);
    EXPECT_EQ(ImageResourceBlock::PayloadOf(*back.Find(FourCC("Rapp"), 1)), std::vector<uint8_t>{3})
        << "the plug-in's later record comes first";
    EXPECT_EQ(ImageResourceBlock::PayloadOf(*back.Find(FourCC("Rapp"), 2)), std::vector<uint8_t>{1});
    EXPECT_EQ(back.Count(FourCC("1tsT")), 1) << "a code no plug-in stored reversed is kept as it is";
    // Each record's data offset follows it to its new place.
    ASSERT_EQ(offsets.size(), 5u);
    for (size_t i = 0; i < offsets.size(); ++i)
        EXPECT_EQ(w.Bytes()[offsets[i] + 4], back.Records()[i].data[4]) << i;

    base::ByteWriter again;
    ResourceBlockCodec::Encode(back, again);
    const std::string written(again.Bytes().begin(), again.Bytes().end());
    for (const char* code : {"paRV", "ppaR", "DpaR"})
        EXPECT_EQ(written.find(code), std::string::npos) << code;
    EXPECT_NE(written.find("VRap"), std::string::npos);
}

TEST(ResourceBlockCodec, TypedRecordWithoutItsTypeIsRefused)
{
    for (size_t size : {0, 1, 3}) {
        ImageResource rec;
        rec.id = 4000;
        rec.data.assign(size, 'x');
        base::ByteWriter w;
        EXPECT_THROW(ResourceBlockCodec::EncodeRecord(rec, w), NotSupportedError) << size;
        EXPECT_TRUE(w.Bytes().empty());
    }
}

} // namespace
} // namespace tvrk::host
