// Every image resource the host writes reads back as itself: a typed record keeps its
// type whatever it is, "8BIM" included.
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
