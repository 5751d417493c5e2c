// Write -> read -> compare of the layered document files, and the structure of what
// the reader makes of minimal files assembled byte by byte.

#include "platform/host/tests/TestDocuments.h"

#include "platform/base/FileFormatError.h"
#include "platform/host/doc/SampleScale.h"
#include "platform/host/io/DocumentFile.h"
#include "platform/host/io/NotSupportedError.h"
#include "platform/host/io/PsdChannelCodec.h"
#include "platform/host/io/PsdReader.h"
#include "platform/host/io/PsdWriter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace tvrk::host {
namespace {

using base::ByteWriter;
using base::FileFormatError;

using test::MakeRichDocument;

struct RoundTripCase
{
    const char* name;
    int depth;
    bool psb;
    uint16_t layerCompression;
};

class PsdRoundTrip : public ::testing::TestWithParam<RoundTripCase>
{
protected:
    void SetUp() override { TiledPlane::SetDefaultTileSize(16, 8); }
    void TearDown() override { TiledPlane::SetDefaultTileSize(256, 256); }
};

void ExpectSamePaths(const std::vector<DocPath>& a, const std::vector<DocPath>& b)
{
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].name, b[i].name);
        ASSERT_EQ(a[i].subpaths.size(), b[i].subpaths.size());
        for (size_t s = 0; s < a[i].subpaths.size(); ++s) {
            const auto& ka = a[i].subpaths[s].knots;
            const auto& kb = b[i].subpaths[s].knots;
            EXPECT_EQ(a[i].subpaths[s].closed, b[i].subpaths[s].closed);
            ASSERT_EQ(ka.size(), kb.size());
            for (size_t k = 0; k < ka.size(); ++k) {
                EXPECT_EQ(ka[k].linked, kb[k].linked);
                for (auto [p, q] :
                     {std::pair{ka[k].preceding, kb[k].preceding}, std::pair{ka[k].anchor, kb[k].anchor},
                      std::pair{ka[k].leaving, kb[k].leaving}}) {
                    EXPECT_NEAR(p.v, q.v, 1e-4);
                    EXPECT_NEAR(p.h, q.h, 1e-4);
                }
            }
        }
    }
}

TEST_P(PsdRoundTrip, KeepsEverythingTheModelHolds)
{
    const RoundTripCase& c = GetParam();
    Document doc = MakeRichDocument(c.depth);
    PsdWriteOptions o;
    o.largeDocument = c.psb;
    o.layerCompression = c.layerCompression;
    const std::vector<uint8_t> bytes = PsdWriter::Write(doc, o);
    const auto back = PsdReader::Read(bytes.data(), bytes.size());

    EXPECT_EQ(back->Mode(), Document::kRGB);
    EXPECT_EQ(back->Depth(), c.depth);
    EXPECT_EQ(back->Width(), doc.Width());
    EXPECT_EQ(back->Height(), doc.Height());
    EXPECT_DOUBLE_EQ(back->Resolution(), 150.0);
    ASSERT_EQ(back->Layers().size(), doc.Layers().size());
    for (size_t i = 0; i < doc.Layers().size(); ++i)
        EXPECT_TRUE(back->Layers()[i] == doc.Layers()[i])
            << "layer " << i << " \"" << doc.Layers()[i].name << "\"";
    EXPECT_TRUE(back->HasBackground());
    EXPECT_TRUE(back->Layers()[1].IsGroupEnd());
    EXPECT_TRUE(back->Layers()[4].IsGroupStart());
    EXPECT_EQ(back->Layers()[2].name, "Motif \xC4\x8C\xC3\xA1rka \xE2\x9C\x93");
    EXPECT_TRUE(back->Layers()[3].protectAll);
    EXPECT_TRUE(back->Layers()[2].mask.present);
    ASSERT_EQ(back->Channels().size(), 5u);
    for (size_t i = 0; i < doc.Channels().size(); ++i)
        EXPECT_TRUE(back->Channels()[i] == doc.Channels()[i]) << "channel " << i;
    EXPECT_TRUE(back->Channels()[3].IsAlpha());
    EXPECT_TRUE(back->Channels()[4].IsSpot());
    EXPECT_EQ(back->Channels()[4].name, "PANTONE 300 C");
    EXPECT_TRUE(back->Resources() == doc.Resources());
    ASSERT_NE(back->Resources().Find(FourCC("VRap"), 1), nullptr);
    EXPECT_EQ(ImageResourceBlock::PayloadOf(*back->Resources().Find(FourCC("VRap"), 1)).size(), 520u);
    EXPECT_EQ(back->Resources().Count(FourCC("Colo")), 2);
    EXPECT_EQ(back->Xmp(), doc.Xmp());
    EXPECT_EQ(back->IccProfile(), doc.IccProfile());
    EXPECT_EQ(back->Guides(), doc.Guides());
    EXPECT_EQ(back->TargetLayerIds(), doc.TargetLayerIds());
    EXPECT_EQ(back->Print(), doc.Print());
    ExpectSamePaths(back->Paths(), doc.Paths());
    EXPECT_FALSE(back->IsDirty());
    EXPECT_FALSE(back->IsCompositeStale());
    EXPECT_GT(back->NextLayerId(), doc.Layers().back().id);

    // What was read writes the same bytes again.
    EXPECT_EQ(PsdWriter::Write(*back, o), bytes);
}

INSTANTIATE_TEST_SUITE_P(Cases, PsdRoundTrip,
                         ::testing::Values(RoundTripCase{"psd8_rle", 8, false, 1},
                                           RoundTripCase{"psd16_rle", 16, false, 1},
                                           RoundTripCase{"psd8_raw", 8, false, 0},
                                           RoundTripCase{"psb8_zip", 8, true, 2},
                                           RoundTripCase{"psb16_zip_predicted", 16, true, 3},
                                           RoundTripCase{"psd32_zip_predicted", 32, false, 3}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PsdFiles, UnknownResourcesAndLayerInformationAreCarried)
{
    Document doc = MakeRichDocument(8, 12, 9);
    doc.Resources().Add(ImageResourceBlock::kPlainType, {9, 8, 7}, 1050, "slices"); // odd size: padded
    DocLayer& l = doc.MutableLayers()[2];
    l.extraInfo.push_back(LayerInfoBlock{{'8', 'B', 'I', 'M'}, {'i', 'O', 'p', 'a'}, {200, 0, 0, 0}});
    doc.GlobalLayerInfo().push_back(LayerInfoBlock{{'8', 'B', 'I', 'M'}, {'P', 'a', 't', 't'}, {1, 2, 3, 4}});
    const auto bytes = PsdWriter::Write(doc);
    const auto back = PsdReader::Read(bytes.data(), bytes.size());
    ASSERT_NE(back->Resources().Find(ImageResourceBlock::kPlainType, 1050), nullptr);
    EXPECT_EQ(back->Resources().Find(ImageResourceBlock::kPlainType, 1050)->data,
              (std::vector<uint8_t>{9, 8, 7}));
    EXPECT_EQ(back->Resources().Find(ImageResourceBlock::kPlainType, 1050)->name, "slices");
    ASSERT_NE(back->Layers()[2].FindInfo("iOpa"), nullptr);
    EXPECT_EQ(back->Layers()[2].FindInfo("iOpa")->data, (std::vector<uint8_t>{200, 0, 0, 0}));
    EXPECT_EQ(back->GlobalLayerInfo(), doc.GlobalLayerInfo());
}

// Where each layer's ID record ("8BIMlyid") starts in a written file.
std::vector<size_t> IdRecordsIn(const std::vector<uint8_t>& bytes)
{
    const std::string key = "8BIMlyid";
    std::vector<size_t> at;
    for (auto i = std::search(bytes.begin(), bytes.end(), key.begin(), key.end()); i != bytes.end();
         i = std::search(i + 1, bytes.end(), key.begin(), key.end()))
        at.push_back(size_t(i - bytes.begin()));
    return at;
}

TEST(PsdFiles, LayersWithoutAnIdGetFreshOnes)
{
    Document doc(Document::kRGB, 2, 2, 8);
    for (const char* name : {"a", "b", "c"})
        doc.AddLayer(name, {0, 0, 2, 2});
    auto bytes = PsdWriter::Write(doc);
    // The first and the last layer lose their id record (it becomes an unknown one).
    const std::vector<size_t> at = IdRecordsIn(bytes);
    ASSERT_EQ(at.size(), 3u);
    bytes[at[0] + 7] = 'X';
    bytes[at[2] + 7] = 'X';
    const auto back = PsdReader::Read(bytes.data(), bytes.size());
    ASSERT_EQ(back->Layers().size(), 3u);
    const int32_t kept = doc.Layers()[1].id;
    EXPECT_EQ(back->Layers()[1].id, kept);
    EXPECT_EQ(back->Layers()[0].id, kept + 1);
    EXPECT_EQ(back->Layers()[2].id, kept + 2);
    EXPECT_EQ(back->NextLayerId(), kept + 3);
}

// An ID so large that numbering after it would overflow is replaced, as a missing one
// is; IDs stay positive and distinct, and the next one is above them all.
TEST(PsdFiles, LayerIdsWithoutRoomAfterThemAreReplaced)
{
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    const struct
    {
        int32_t id;
        bool kept;
    } cases[] = {{kMax / 2, true}, {kMax / 2 + 1, false}, {kMax, false}, {-5, false}};
    Document doc(Document::kRGB, 2, 2, 8);
    for (const char* name : {"a", "b", "c"})
        doc.AddLayer(name, {0, 0, 2, 2});
    const auto written = PsdWriter::Write(doc);
    const std::vector<size_t> at = IdRecordsIn(written);
    ASSERT_EQ(at.size(), 3u);
    for (const auto& c : cases) {
        auto bytes = written;
        bytes[at[0] + 7] = 'X'; // the bottom layer has no ID
        for (int b = 0; b < 4; ++b)
            bytes[at[1] + 12 + size_t(b)] = uint8_t(uint32_t(c.id) >> (24 - 8 * b));
        const auto back = PsdReader::Read(bytes.data(), bytes.size());
        ASSERT_EQ(back->Layers().size(), 3u);
        EXPECT_EQ(back->Layers()[1].id == c.id, c.kept) << c.id;
        std::vector<int32_t> ids;
        for (const DocLayer& l : back->Layers()) {
            EXPECT_GT(l.id, 0) << c.id;
            EXPECT_LT(l.id, back->NextLayerId()) << c.id;
            ids.push_back(l.id);
        }
        std::sort(ids.begin(), ids.end());
        EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end()) << c.id;
    }
}

// The longest side and the most channels a file takes, and one more.
TEST(PsdFiles, SidesAndChannelsUpToTheirLimits)
{
    Document wide(Document::kGrayscale, 30000, 1, 8);
    auto bytes = PsdWriter::Write(wide);
    EXPECT_EQ(PsdReader::Read(bytes.data(), bytes.size())->Width(), 30000);
    EXPECT_THROW(PsdWriter::Write(Document(Document::kGrayscale, 1, 30001, 8)), NotSupportedError);

    Document many(Document::kGrayscale, 2, 2, 8);
    for (int i = 1; i < 56; ++i)
        many.AddChannel("Alpha " + std::to_string(i), FourCC("MskA"), DocColor{0, {65535, 0, 0, 0}}, 50);
    bytes = PsdWriter::Write(many);
    EXPECT_EQ(PsdReader::Read(bytes.data(), bytes.size())->Channels().size(), 56u);
    bytes[12] = 0;
    bytes[13] = 57; // the channel count of the header
    try {
        PsdReader::Read(bytes.data(), bytes.size());
        ADD_FAILURE() << "57 channels read";
    } catch (const FileFormatError& e) {
        EXPECT_EQ(e.Offset(), 12) << e.what();
    }
    EXPECT_THROW(many.AddChannel("Alpha 56", FourCC("MskA"), DocColor{0, {65535, 0, 0, 0}}, 50),
                 std::length_error);
}

// A layer record wider or taller than the format allows is refused at that record,
// before any of its channel data is sized from it.
TEST(PsdFiles, LayerSidesBeyondTheLimitAreRefusedAtTheirRecord)
{
    Document doc(Document::kGrayscale, 4, 2, 8);
    doc.AddLayer("Wide", {0, 0, 2, 4});
    const auto written = PsdWriter::Write(doc);
    const auto u32 = [&](size_t at) {
        return uint32_t(written[at]) << 24 | uint32_t(written[at + 1]) << 16 |
               uint32_t(written[at + 2]) << 8 | uint32_t(written[at + 3]);
    };
    size_t record = 26;
    record += 4 + u32(record); // colour mode data
    record += 4 + u32(record); // image resources
    record += 4 + 4 + 2;       // layer and mask length, layer info length, layer count
    ASSERT_EQ(u32(record + 12), 4u) << "the first layer's right side";
    const struct
    {
        const char* what;
        size_t side; // offset of the patched side in the record
        uint32_t value;
    } cases[] = {{"right", 12, 30001}, {"bottom", 8, 30001}, {"right before left", 12, uint32_t(-1)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto bytes = written;
        for (int k = 0; k < 4; ++k)
            bytes[record + c.side + size_t(k)] = uint8_t(c.value >> (24 - 8 * k));
        try {
            PsdReader::Read(bytes.data(), bytes.size());
            ADD_FAILURE() << "read";
        } catch (const FileFormatError& e) {
            EXPECT_EQ(e.Offset(), int64_t(record)) << e.what();
        }
    }
}

// A Unicode layer name whose count asks for more characters than its block holds is
// refused at the count, before a character is read: half the bytes a character needs
// are not enough.
TEST(PsdFiles, UnicodeNamesLongerThanTheirBlockAreRefusedAtTheirCount)
{
    Document doc(Document::kGrayscale, 4, 2, 8);
    doc.AddLayer("Motif", {0, 0, 2, 4});
    const auto written = PsdWriter::Write(doc);
    const std::string tag = "8BIMluni";
    const auto found = std::search(written.begin(), written.end(), tag.begin(), tag.end());
    ASSERT_NE(found, written.end());
    const size_t count = size_t(found - written.begin()) + 8 + 4; // after the block's length
    const uint32_t blockLength = uint32_t(written[count - 4]) << 24 | uint32_t(written[count - 3]) << 16 |
                                 uint32_t(written[count - 2]) << 8 | uint32_t(written[count - 1]);
    ASSERT_GE(blockLength, 4u + 2 * 5);
    // More characters than the block holds, but fewer than its bytes.
    const uint32_t characters = blockLength - 4;
    auto bytes = written;
    for (int k = 0; k < 4; ++k)
        bytes[count + size_t(k)] = uint8_t(characters >> (24 - 8 * k));
    try {
        PsdReader::Read(bytes.data(), bytes.size());
        ADD_FAILURE() << "read";
    } catch (const FileFormatError& e) {
        EXPECT_EQ(e.Offset(), int64_t(count) + 4) << e.what();
    }
}

TEST(PsdFiles, LargeDocumentsNeedPsb)
{
    Document doc(Document::kGrayscale, 30001, 2, 8);
    EXPECT_THROW(PsdWriter::Write(doc), NotSupportedError);
    PsdWriteOptions o;
    o.largeDocument = true;
    const auto bytes = PsdWriter::Write(doc, o);
    const auto back = PsdReader::Read(bytes.data(), bytes.size());
    EXPECT_EQ(back->Width(), 30001);
}

// The resolution is stored in 16.16 fixed point: one the field cannot hold (the host
// takes up to 100000 ppi) is stored as its largest value, not wrapped round to a small
// one or to zero.
TEST(PsdFiles, ResolutionsBeyondTheFixedPointFieldAreStoredAsItsLargest)
{
    const double largest = 4294967295.0 / 65536.0;
    const struct
    {
        double ppi, expected;
    } cases[] = {{300.0, 300.0}, {65535.0, 65535.0}, {65536.0, largest}, {70000.0, largest}, {1e5, largest}};
    for (const auto& c : cases) {
        Document doc(Document::kGrayscale, 2, 2, 8, c.ppi);
        const auto bytes = PsdWriter::Write(doc);
        EXPECT_DOUBLE_EQ(PsdReader::Read(bytes.data(), bytes.size())->Resolution(), c.expected) << c.ppi;
    }
}

// A path's name has a 255-byte field; a longer name (a Latin-1 name read from a file
// grows as UTF-8) is cut between characters, so that it reads back as the same text.
TEST(PsdFiles, LongPathNamesAreCutBetweenCharacters)
{
    const std::string e = "\xC3\xA9"; // é, two bytes
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    };
    const struct
    {
        std::string name, expected;
    } cases[] = {
        {std::string(253, 'a') + e, std::string(253, 'a') + e}, // 255 bytes: whole
        {std::string(254, 'a') + e, std::string(254, 'a')},     // 256 bytes: é left out
        {repeat(e, 128), repeat(e, 127)},
    };
    for (const auto& c : cases) {
        Document doc(Document::kGrayscale, 4, 4, 8);
        DocPath path;
        path.name = c.name;
        path.resourceId = DocPath::kFirstSavedPathId;
        doc.Paths().push_back(path);
        const auto bytes = PsdWriter::Write(doc);
        const auto back = PsdReader::Read(bytes.data(), bytes.size());
        ASSERT_EQ(back->Paths().size(), 1u);
        EXPECT_EQ(back->Paths()[0].name, c.expected) << c.name.size() << " bytes";
    }
}

TEST(PsdFiles, RowsTooLongForRunLengthsAreStoredOtherwise)
{
    const Document doc = test::WideFloatDocument();
    const DocLayer& l = doc.Layers()[1];
    const auto bytes = PsdWriter::Write(doc);
    const auto back = PsdReader::Read(bytes.data(), bytes.size());
    EXPECT_TRUE(back->Channels()[0] == doc.Channels()[0]);
    ASSERT_EQ(back->Layers().size(), 2u);
    EXPECT_TRUE(back->Layers()[1] == doc.Layers()[1]);

    std::vector<uint8_t> channel;
    PsdChannelCodec::EncodeChannel(l.colorPlanes[0], 32, false, PsdChannelCodec::kRLE, channel);
    EXPECT_EQ(channel[1], PsdChannelCodec::kZip);
    PsdChannelCodec::EncodeChannel(l.colorPlanes[0], 32, true, PsdChannelCodec::kRLE, channel);
    EXPECT_EQ(channel[1], PsdChannelCodec::kRLE); // large documents have 32-bit row lengths
    ByteWriter merged;
    PsdChannelCodec::EncodeImage({&doc.Channels()[0].plane}, 32, false, PsdChannelCodec::kRLE, merged);
    EXPECT_EQ(merged.Bytes()[1], PsdChannelCodec::kRaw);
}

TEST(PsdFiles, EveryTruncationIsRejected)
{
    for (int depth : {8, 16}) {
        TiledPlane::SetDefaultTileSize(8, 8);
        Document doc = MakeRichDocument(depth, 6, 5);
        TiledPlane::SetDefaultTileSize(256, 256);
        const auto bytes = PsdWriter::Write(doc);
        ASSERT_NO_THROW(PsdReader::Read(bytes.data(), bytes.size()));
        for (size_t n = 0; n < bytes.size(); ++n) {
            std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + std::ptrdiff_t(n));
            try {
                PsdReader::Read(cut.data(), cut.size());
                ADD_FAILURE() << "a file cut to " << n << " of " << bytes.size() << " bytes was read";
            } catch (const FileFormatError& e) {
                EXPECT_GE(e.Offset(), 0) << e.what();
                EXPECT_LE(e.Offset(), int64_t(n)) << e.what();
                EXPECT_FALSE(e.Section().empty());
            }
        }
    }
}

using test::PsdBytes;

TEST(MinimalPsd, OnePixelRgb)
{
    PsdBytes f(3, 1, 1, 8, 3);
    f.U32(0); // colour mode data
    f.U32(0); // image resources
    f.U32(0); // layers and masks
    f.U16(0); // raw image data
    f.Raw({255, 128, 0});
    const auto doc = PsdReader::Read(f.bytes.data(), f.bytes.size());
    EXPECT_EQ(doc->Mode(), Document::kRGB);
    ASSERT_EQ(doc->Channels().size(), 3u);
    EXPECT_EQ(doc->Channels()[0].plane.Get(0, 0), 255u);
    EXPECT_EQ(doc->Channels()[1].plane.Get(0, 0), 128u);
    EXPECT_EQ(doc->Channels()[2].plane.Get(0, 0), 0u);
    EXPECT_EQ(doc->Channels()[1].channelType, psapi::kChannelGreen);
    ASSERT_EQ(doc->Layers().size(), 1u);
    EXPECT_TRUE(doc->HasBackground());
    EXPECT_DOUBLE_EQ(doc->Resolution(), 72.0);
}

TEST(MinimalPsd, IndexedWithPalette)
{
    PsdBytes f(1, 1, 2, 8, 2);
    f.U32(768);
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 256; ++i)
            f.U8(i == 5 ? uint8_t(10 * (c + 1)) : 0);
    f.U32(0);
    f.U32(0);
    f.U16(1);         // RLE
    f.U16(2);         // coded length of the one row
    f.Raw({0xFF, 5}); // the byte 5 twice
    const auto doc = PsdReader::Read(f.bytes.data(), f.bytes.size());
    EXPECT_EQ(doc->Mode(), Document::kIndexed);
    ASSERT_EQ(doc->Palette().size(), 768u);
    EXPECT_EQ(doc->Palette()[5], 10);
    EXPECT_EQ(doc->Palette()[256 + 5], 20);
    EXPECT_EQ(doc->Palette()[512 + 5], 30);
    EXPECT_EQ(doc->Channels()[0].plane.Get(1, 0), 5u);
    EXPECT_TRUE(doc->Layers().empty());
    // And back: the palette and the indexes survive.
    auto bytes = PsdWriter::Write(*doc);
    const auto again = PsdReader::Read(bytes.data(), bytes.size());
    EXPECT_EQ(again->Palette(), doc->Palette());
    EXPECT_EQ(again->Channels()[0].plane.Get(0, 0), 5u);
}

// An indexed file's colour table holds 256 entries of three bytes: one byte fewer is
// a damaged file, not a table with its last blue missing.
TEST(MinimalPsd, IndexedWithAShortPaletteIsRejected)
{
    PsdBytes f(1, 1, 2, 8, 2);
    f.U32(767);
    f.bytes.insert(f.bytes.end(), 767, uint8_t(7));
    f.U32(0);
    f.U32(0);
    f.U16(0);
    f.Raw({5, 5});
    try {
        PsdReader::Read(f.bytes.data(), f.bytes.size());
        ADD_FAILURE() << "a 767-byte colour table was read";
    } catch (const FileFormatError& e) {
        EXPECT_NE(std::string(e.what()).find("colour table"), std::string::npos) << e.what();
    }
}

// A bitmap's pixels are black below the middle grey and white from it on: 127 is
// stored as a black bit, 128 as a white one.
TEST(MinimalPsd, BitmapPixelsTurnWhiteAtTheMiddle)
{
    Document bits(Document::kBitmap, 4, 1, 1);
    const uint32_t values[] = {0, 127, 128, 255};
    for (int32_t x = 0; x < 4; ++x)
        bits.MutableChannels()[0].plane.Set(x, 0, values[x]);
    const auto bytes = PsdWriter::Write(bits);
    const auto back = PsdReader::Read(bytes.data(), bytes.size());
    ASSERT_EQ(back->Mode(), Document::kBitmap);
    const uint32_t expected[] = {0, 0, 255, 255};
    for (int32_t x = 0; x < 4; ++x)
        EXPECT_EQ(back->Channels()[0].plane.Get(x, 0), expected[x]) << x;
}

// Raw image data one byte short is refused where the channel that lacks it starts,
// before any row of that channel is taken.
TEST(MinimalPsd, RawDataOneByteShortIsRefusedAtItsStart)
{
    PsdBytes f(3, 2, 1, 8, 3);
    f.U32(0);
    f.U32(0);
    f.U32(0);
    f.U16(0);
    const size_t data = f.bytes.size();
    f.Raw({1, 2, 3, 4, 5});
    try {
        PsdReader::Read(f.bytes.data(), f.bytes.size());
        ADD_FAILURE() << "five bytes read as six";
    } catch (const FileFormatError& e) {
        EXPECT_EQ(e.Offset(), int64_t(data) + 4) << e.what(); // the third channel
    }
}

TEST(MinimalPsd, MultichannelIsSpotChannels)
{
    PsdBytes f(2, 1, 2, 8, 7);
    f.U32(0);
    // Resources: the alpha names of both channels.
    std::vector<uint8_t> names = {8, 'C', 'y', 'a', 'n', ' ', 'i', 'n', 'k', 6, 'O', 'r', 'a', 'n', 'g', 'e'};
    f.U32(uint32_t(4 + 2 + 2 + 4 + names.size()));
    f.Tag("8BIM");
    f.U16(1006);
    f.U16(0);
    f.U32(uint32_t(names.size()));
    f.bytes.insert(f.bytes.end(), names.begin(), names.end());
    f.U32(0);
    f.U16(0);
    f.Raw({0, 255, 40, 50});
    const auto doc = PsdReader::Read(f.bytes.data(), f.bytes.size());
    EXPECT_EQ(doc->Mode(), Document::kMultichannel);
    ASSERT_EQ(doc->Channels().size(), 2u);
    EXPECT_EQ(doc->Channels()[0].name, "Cyan ink");
    EXPECT_EQ(doc->Channels()[1].name, "Orange");
    EXPECT_TRUE(doc->Channels()[0].IsSpot());
    EXPECT_EQ(doc->Channels()[1].plane.Get(1, 0), 50u);
    EXPECT_TRUE(doc->Layers().empty());
}

TEST(MinimalPsd, DeflatedMergedImage)
{
    // Grey, 3 x 2, 16-bit, deflated with prediction: each row holds the first sample
    // and then differences.
    const uint16_t rows[2][3] = {{0, 65535, 32768}, {100, 200, 300}};
    std::vector<uint8_t> raw;
    for (const auto& row : rows)
        for (int x = 0; x < 3; ++x) {
            const uint16_t d = uint16_t(x == 0 ? row[0] : row[x] - row[x - 1]);
            raw.push_back(uint8_t(d >> 8));
            raw.push_back(uint8_t(d));
        }
    uLongf n = compressBound(uLong(raw.size()));
    std::vector<uint8_t> z(n);
    ASSERT_EQ(compress2(z.data(), &n, raw.data(), uLong(raw.size()), 9), Z_OK);
    z.resize(n);
    PsdBytes f(1, 2, 3, 16, 1);
    f.U32(0);
    f.U32(0);
    f.U32(0);
    f.U16(3);
    f.bytes.insert(f.bytes.end(), z.begin(), z.end());
    const auto doc = PsdReader::Read(f.bytes.data(), f.bytes.size());
    const TiledPlane& p = doc->Channels()[0].plane;
    EXPECT_EQ(p.Get(0, 0), 0u);
    EXPECT_EQ(p.Get(1, 0), 32768u);
    EXPECT_EQ(p.Get(2, 0), 16384u);
    EXPECT_EQ(p.Get(2, 1), ScaleFileToHost16(300));
    // The same stream cut short is a damaged file.
    f.bytes.resize(f.bytes.size() - 3);
    EXPECT_THROW(PsdReader::Read(f.bytes.data(), f.bytes.size()), FileFormatError);
}

struct BadFile
{
    const char* name;
    size_t offset; // where to patch
    std::vector<uint8_t> patch;
    const char* section; // expected in the error's section
    int64_t errorOffset; // expected error offset, -1: any
    bool notSupported;
};

class BrokenPsd : public ::testing::TestWithParam<BadFile>
{
};

TEST_P(BrokenPsd, IsRejectedWithSectionAndOffset)
{
    const BadFile& c = GetParam();
    PsdBytes f(3, 1, 1, 8, 3);
    f.U32(0);
    f.U32(12 + 4);
    f.Tag("8BIM");
    f.U16(1039);
    f.U16(0);
    f.U32(4);
    f.Raw({1, 2, 3, 4});
    f.U32(0);
    f.U16(1);
    f.Raw({0, 2, 0, 2, 0, 2}); // three rows of 2 coded bytes
    f.Raw({0, 9, 0, 8, 0, 7});
    auto bytes = f.bytes;
    ASSERT_NO_THROW(PsdReader::Read(bytes.data(), bytes.size()));
    ASSERT_LE(c.offset + c.patch.size(), bytes.size());
    for (size_t i = 0; i < c.patch.size(); ++i)
        bytes[c.offset + i] = c.patch[i];
    if (c.notSupported) {
        EXPECT_THROW(PsdReader::Read(bytes.data(), bytes.size()), NotSupportedError);
        return;
    }
    try {
        PsdReader::Read(bytes.data(), bytes.size());
        ADD_FAILURE() << "read";
    } catch (const FileFormatError& e) {
        EXPECT_NE(e.Section().find(c.section), std::string::npos) << e.what();
        if (c.errorOffset >= 0) {
            EXPECT_EQ(e.Offset(), c.errorOffset) << e.what();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenPsd,
    ::testing::Values(BadFile{"signature", 0, {'8', 'B', 'P', 'X'}, "header", 0, false},
                      BadFile{"version", 4, {0, 3}, "header", 4, false},
                      BadFile{"no_channels", 12, {0, 0}, "header", 12, false},
                      BadFile{"too_wide", 18, {0, 0, 0x75, 0x31}, "header", 14, false},
                      BadFile{"depth", 22, {0, 7}, "header", 22, false},
                      BadFile{"hsl_mode", 24, {0, 5}, "", -1, true},
                      BadFile{"resource_signature", 34, {'X'}, "image resources", 34, false},
                      BadFile{"resource_size", 42, {0, 0, 0, 9}, "image resources", 34, false},
                      BadFile{"guides_short", 38, {0x04, 0x08}, "image resource 1032", 50, false},
                      BadFile{"rle_row_too_long", 56, {0, 200}, "image data", -1, false},
                      BadFile{"rle_row_short", 60, {0, 1}, "image data", -1, false},
                      BadFile{"compression", 54, {0, 9}, "image data", 56, false}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace tvrk::host

namespace tvrk::host {
namespace {

// Damaged files (bytes changed at random places) are read or rejected with a file
// error; nothing else escapes and nothing crashes.
TEST(PsdFiles, DamagedFilesFailCleanly)
{
    // 8-bit PSD with RLE, 16-bit PSD with predicted ZIP, 8-bit PSB with ZIP.
    const struct
    {
        int depth;
        bool psb;
        uint16_t compression;
    } kinds[] = {{8, false, 1}, {16, false, 3}, {8, true, 2}};
    for (const auto& kind : kinds) {
        const int depth = kind.depth;
        TiledPlane::SetDefaultTileSize(8, 8);
        Document doc = test::MakeRichDocument(depth, 9, 7);
        TiledPlane::SetDefaultTileSize(256, 256);
        PsdWriteOptions o;
        o.largeDocument = kind.psb;
        o.layerCompression = kind.compression;
        const auto bytes = PsdWriter::Write(doc, o);
        std::mt19937 rng(static_cast<uint32_t>(depth + kind.compression));
        for (int round = 0; round < 3000; ++round) {
            std::vector<uint8_t> damaged = bytes;
            const int changes = 1 + int(rng() % 3);
            for (int k = 0; k < changes; ++k) {
                const size_t at = rng() % damaged.size();
                damaged[at] = rng() % 4 == 0 ? 0xFF : uint8_t(rng());
            }
            try {
                PsdReader::Read(damaged.data(), damaged.size());
            } catch (const FileFormatError&) {
            } catch (const NotSupportedError&) {
            } catch (const std::exception& e) {
                ADD_FAILURE() << "round " << round << ": " << e.what();
            }
        }
    }
}

} // namespace
} // namespace tvrk::host
