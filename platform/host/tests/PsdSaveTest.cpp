// Saving layered document files straight to the disk: the bytes are those the writer
// has always made (sizes and CRC-32s of files it wrote before saves were streamed),
// in memory and on the disk alike, and a save that fails leaves the old file alone.

#include "platform/host/tests/TestDocuments.h"

#include "platform/base/AtomicFile.h"
#include "platform/host/io/NotSupportedError.h"
#include "platform/host/io/PsdChannelCodec.h"
#include "platform/host/io/PsdReader.h"
#include "platform/host/io/PsdWriter.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <zlib.h>

#include <csignal>
#include <system_error>

namespace tvrk::host {
namespace {

// Grey 32-bit rows of 80000 bytes, the first 30 half flat, so that their run-length
// code fits a 16-bit length and passes a MiB, the last ten noise, whose code does not:
// the merged image is coded again, raw, once its first MiB was written.
Document HalfFlatFloatDocument()
{
    Document doc(Document::kGrayscale, 20000, 40, 32);
    std::vector<uint32_t> row(20000);
    uint32_t s = 7;
    for (int32_t y = 0; y < 40; ++y) {
        for (size_t x = 0; x < row.size(); ++x) {
            s = s * 1664525u + 1013904223u;
            row[x] = y < 30 && x < row.size() / 2 ? 0 : s;
        }
        doc.MutableChannels()[0].plane.WriteRow(y, 0, 20000, row.data());
    }
    return doc;
}

// Grey 8-bit layers of noise: each deflated channel is more than a MiB, more than
// the coding of a channel may hold before it is written.
Document NoiseLayersDocument()
{
    Document doc(Document::kGrayscale, 1100, 1000, 8);
    std::vector<uint8_t> row(1100);
    uint32_t s = 11;
    for (const char* name : {"one", "two"}) {
        DocLayer& l = doc.AddLayer(name, {0, 0, 1000, 1100});
        for (TiledPlane* plane : {&l.colorPlanes[0], &l.transparency})
            for (int32_t y = 0; y < 1000; ++y) {
                for (uint8_t& v : row) {
                    s = s * 1664525u + 1013904223u;
                    v = uint8_t(s >> 24);
                }
                plane->WriteRow(y, 0, 1100, row.data());
            }
    }
    return doc;
}

struct SavedCase
{
    const char* name;
    int depth;
    int32_t width, height;
    bool psb;
    uint16_t layerCompression, imageCompression;
    size_t size;
    uint32_t crc;
};

class PsdSave : public ::testing::TestWithParam<SavedCase>
{
};

TEST_P(PsdSave, SameBytesInMemoryAndOnDisk)
{
    const SavedCase& c = GetParam();
    TiledPlane::SetDefaultTileSize(16, 8);
    Document doc = c.depth == 0    ? test::WideFloatDocument()
                   : c.depth == -1 ? HalfFlatFloatDocument()
                   : c.depth == -2 ? NoiseLayersDocument()
                                   : test::MakeRichDocument(c.depth, c.width, c.height);
    TiledPlane::SetDefaultTileSize(256, 256);
    // A profile of its own: the one made for the test carries the time it was made.
    doc.SetIccProfile(std::vector<uint8_t>{0, 0, 0, 12, 's', 'a', 'v', 'e', 'd', 0, 0, 0});
    PsdWriteOptions o;
    o.largeDocument = c.psb;
    o.layerCompression = c.layerCompression;
    o.imageCompression = c.imageCompression;
    const std::vector<uint8_t> bytes = PsdWriter::Write(doc, o);
    EXPECT_EQ(bytes.size(), c.size);
    EXPECT_EQ(crc32(0, bytes.data(), uInt(bytes.size())), c.crc);

    test::TempDir dir;
    PsdWriter::Save(doc, dir.Path("saved.psd"), o);
    EXPECT_TRUE(base::AtomicFile::ReadAll(dir.Path("saved.psd")) == bytes);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PsdSave,
    ::testing::Values(
        SavedCase{"rich8_rle", 8, 40, 30, false, 1, 1, 16054, 0xecc0ce4a},
        SavedCase{"rich16_zip_predicted", 16, 40, 30, false, 3, 1, 16314, 0x2b84685b},
        SavedCase{"rich32_raw", 32, 40, 30, false, 0, 0, 53608, 0x958ac01a},
        SavedCase{"rich8_psb_zip", 8, 40, 30, true, 2, 1, 12610, 0xfed8c687},
        SavedCase{"rich16_psb_rle", 16, 40, 30, true, 1, 1, 29538, 0x5943f9e5},
        SavedCase{"rich8_many_bands", 8, 1500, 1200, false, 1, 1, 14540136, 0xae9856f3},
        SavedCase{"rich16_many_bands_zip", 16, 900, 800, false, 2, 0, 7345864, 0x51a101bd},
        SavedCase{"wide32_run_lengths_too_long", 0, 0, 0, false, 1, 1, 174022, 0xe5767cb2},
        SavedCase{"wide32_coded_again_after_a_write", -1, 0, 0, false, 1, 1, 3200146, 0x291801aa},
        SavedCase{"noise8_zip_held_back_while_written", -2, 0, 0, false, 2, 1, 5512774, 0xb7695bc4}),
    [](const auto& info) { return std::string(info.param.name); });

// A save that fails once the file is partly written (the disk refuses more bytes;
// run-length channels, and deflated ones whose coding must stop half way) or before
// (a layer the format cannot hold) leaves the old file as it was, and nothing beside
// it.
TEST(PsdSave, FailedSavesLeaveTheOldFile)
{
    test::TempDir dir;
    const std::string path = dir.Path("kept.psd");
    const std::string old = "the old file";
    base::AtomicFile::Write(path, old);
    Document big = test::MakeRichDocument(8, 1000, 800);
    Document noise = NoiseLayersDocument();
    PsdWriteOptions deflated;
    deflated.layerCompression = PsdChannelCodec::kZip;
    Document tooMany = test::MakeRichDocument(8, 4, 4);
    for (int16_t id = 0; id < 56; ++id)
        tooMany.MutableLayers()[1].rawChannels.push_back({int16_t(100 + id), {0, 0}});

    struct rlimit limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &limit), 0);
    const auto previousSignal = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = limit;
    small.rlim_cur = 1 << 20; // the file outgrows this after its first MiB
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    EXPECT_THROW(PsdWriter::Save(big, path), std::system_error);
    EXPECT_THROW(PsdWriter::Save(noise, path, deflated), std::system_error);
    setrlimit(RLIMIT_FSIZE, &limit);
    std::signal(SIGXFSZ, previousSignal);

    EXPECT_THROW(PsdWriter::Save(tooMany, path), NotSupportedError);

    const std::vector<uint8_t> kept = base::AtomicFile::ReadAll(path);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), old);
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"kept.psd"});
    // And with room again, the save goes through.
    PsdWriter::Save(big, path);
    const std::vector<uint8_t> saved = base::AtomicFile::ReadAll(path);
    EXPECT_NO_THROW(PsdReader::Read(saved.data(), saved.size()));
}

} // namespace
} // namespace tvrk::host
