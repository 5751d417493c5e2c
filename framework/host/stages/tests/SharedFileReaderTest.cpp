// The shared-file reader: how it holds files in the shared-file list, what it answers
// about the file, and the file's pixels copied into a view at a scale.

#include "framework/host/stages/CPILayerFileSharedReader.h"
#include "framework/host/stages/CPILayerView.h"
#include "framework/host/stages/tests/SharedListFakes.h"
#include "framework/host/tiles/tests/LayerPortsFixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <vector>

namespace tvrk::porttest {
namespace {

using host::ChannelPorts;

class SharedFileReaderTest : public LayerPortsFixture
{
protected:
    void SetUp() override
    {
        LayerPortsFixture::SetUp();
        ChannelPorts::SetTestTileGrid(VPoint{0, 0}, VPoint{32, 32});
    }

    // A listed file whose image is an RGB port over 256 x 256 in blocks of 4 x 4, each
    // sample the block's value plus seed.
    CPILayerPort& AddFile(const std::string& path, int32_t seed = 0)
    {
        m_images.push_back(MakePort(VRect{0, 0, 256, 256}));
        CPILayerPort& image = *m_images.back();
        const auto ports = HostPorts(image, Composite(0b111));
        std::vector<uint8_t> plane(256 * 256);
        for (size_t k = 0; k < ports.size(); ++k) {
            for (int32_t y = 0; y < 256; ++y)
                for (int32_t x = 0; x < 256; ++x)
                    plane[size_t(y) * 256 + size_t(x)] = uint8_t(Block(x / 4, y / 4, int32_t(k)) + seed);
            PixelMemoryDesc d{plane.data(), 256 * 8, 8, 0, 8};
            VRect r{0, 0, 256, 256};
            EXPECT_EQ(m_suite->WritePixelsToBaseLevel(ports[k], &r, &d), 0);
        }
        CPIFileSharedRecord record;
        record.image = &image;
        record.resolutionH = 150 << 16;
        record.resolutionV = 75 << 16;
        record.repeat.tileRight = 99;
        record.display.version = 16;
        record.profile = &m_profileBytes;
        record.profileSize = sizeof m_profileBytes;
        m_list.m_files[path] = record;
        return image;
    }
    static uint8_t Block(int32_t bx, int32_t by, int32_t k) { return uint8_t(bx * 3 + by * 5 + k * 40); }

    FakeFileList m_list;
    std::vector<std::unique_ptr<CPILayerPort>> m_images;
    uint32_t m_profileBytes = 0xABCD;
};

TEST_F(SharedFileReaderTest, HoldsOneFileAtATimeByItsExactPath)
{
    CPILayerFileSharedReader reader(&m_list, m_suite, &m_controller);
    ASSERT_EQ(reader.SetFilePath(NPath("/t/a.tif")), 0);
    ASSERT_EQ(reader.SetFilePath(NPath("/t/a.tif")), 0);
    EXPECT_EQ(m_list.m_opens, 1) << "the same path twice opens once";
    EXPECT_EQ(m_list.Held("/t/a.tif"), 1);

    // Letter case makes another file on this file system.
    ASSERT_EQ(reader.SetFilePath(NPath("/t/A.tif")), 0);
    EXPECT_EQ(m_list.m_opens, 2);
    EXPECT_EQ(m_list.Held("/t/a.tif"), 0);
    EXPECT_EQ(m_list.Held("/t/A.tif"), 1);

    // A refused file keeps the old one, still held.
    m_list.m_refuse = true;
    EXPECT_EQ(reader.SetFilePath(NPath("/t/b.tif")), -108);
    NPath path;
    reader.GetFilePath(path);
    EXPECT_EQ(path.GetStdString(), "/t/A.tif");
    EXPECT_EQ(m_list.Held("/t/A.tif"), 1);
    EXPECT_EQ(m_list.m_releases, 1);

    // An empty path lets the file go and holds nothing.
    EXPECT_EQ(reader.SetFilePath(NPath("")), 0);
    EXPECT_EQ(m_list.HeldTotal(), 0);
    EXPECT_EQ(reader.SetFilePath(NPath("")), 0);
    EXPECT_EQ(m_list.m_releases, 2);

    // Without a list nothing can be held.
    CPILayerFileSharedReader lone(nullptr, m_suite, &m_controller);
    EXPECT_EQ(lone.SetFilePath(NPath("/t/a.tif")), -108);
    EXPECT_EQ(lone.SetFilePath(NPath("")), 0);
}

TEST_F(SharedFileReaderTest, AnswersTheFilesRecordOrNothing)
{
    CPILayerFileSharedReader reader(&m_list, m_suite, &m_controller);
    VRapport repeat{};
    repeat.tileRight = 7;
    Repeat display{};
    const void* data = &repeat;
    int32_t size = 3;
    // No file: every query answers nothing and leaves its outputs.
    EXPECT_EQ(reader.GetSharedValueA(), 0);
    EXPECT_EQ(reader.GetSharedValueB(), 0);
    EXPECT_EQ(reader.GetSharedImage(), nullptr);
    EXPECT_EQ(reader.GetOutputSelection(), nullptr);
    EXPECT_EQ(reader.GetRepeatInfo(repeat), -1);
    EXPECT_EQ(repeat.tileRight, 7);
    EXPECT_EQ(reader.GetRepeatDisplay(display), -1);
    EXPECT_EQ(reader.GetSharedData(&data, &size), -1);
    EXPECT_EQ(size, 3);

    CPILayerPort& image = AddFile("/t/a.tif");
    ASSERT_EQ(reader.SetFilePath(NPath("/t/a.tif")), 0);
    EXPECT_EQ(reader.GetSharedImage(), &image);
    EXPECT_EQ(reader.GetSharedValueA(), 150 << 16);
    EXPECT_EQ(reader.GetSharedValueB(), 75 << 16);
    EXPECT_EQ(reader.GetRepeatInfo(repeat), 0);
    EXPECT_EQ(repeat.tileRight, 99);
    EXPECT_EQ(reader.GetRepeatDisplay(display), 0);
    EXPECT_EQ(display.version, 16);
    EXPECT_EQ(reader.GetSharedData(&data, &size), 0);
    EXPECT_EQ(data, &m_profileBytes);
    EXPECT_EQ(size, int32_t(sizeof m_profileBytes));
    const ChannelSelection* output = reader.GetOutputSelection();
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->mode, kRgb);
    EXPECT_EQ(output->mask[kChannelListComposite], 0b111u);

    // Profile bytes past a 32-bit count are refused rather than cut.
    m_list.m_files["/t/a.tif"].profileSize = uint64_t(std::numeric_limits<int32_t>::max()) + 1;
    size = 3;
    EXPECT_EQ(reader.GetSharedData(&data, &size), -108);
    EXPECT_EQ(size, 3);
    m_list.m_files["/t/a.tif"].profileSize = uint64_t(std::numeric_limits<int32_t>::max());
    EXPECT_EQ(reader.GetSharedData(&data, &size), 0);

    // A listed file not loaded yet: no image, no selection.
    m_list.m_files["/t/a.tif"].image = nullptr;
    EXPECT_EQ(reader.GetSharedImage(), nullptr);
    EXPECT_EQ(reader.GetOutputSelection(), nullptr);
}

TEST_F(SharedFileReaderTest, ViewAtAQuarterReadsFourTimesItsRectangleClippedToTheImage)
{
    AddFile("/t/a.tif");
    CPILayerFileSharedReader reader(&m_list, m_suite, &m_controller);
    ASSERT_EQ(reader.SetFilePath(NPath("/t/a.tif")), 0);
    VRect source{};
    ChannelSelection sourceSelection{};
    int32_t sourceMode = 0;
    double sourceScale = 0, count = 0;
    ASSERT_EQ(reader.DescribeSource(&source, &sourceSelection, &sourceMode, &sourceScale, &count,
                                    VRect{0, 0, 32, 64}, Composite(7), kRgb, 0.25, Composite(7), 0),
              0);
    EXPECT_TRUE(VRectIsEmpty(source));
    EXPECT_EQ(sourceSelection.mode, -1);
    EXPECT_FALSE(ChannelSelectionIsSet(sourceSelection));
    EXPECT_EQ(sourceMode, kRgb);
    EXPECT_EQ(sourceScale, 0.25);
    EXPECT_EQ(count, 32.0 * 64.0);

    // The image is 256 wide: a quarter is 64 view pixels; the view reaches to 80.
    const VRect view{0, 0, 80, 80};
    const int32_t id = reader.AddView(nullptr, -2);
    const ChannelSelection defaults = Composite(7);
    bool changed = false;
    ASSERT_EQ(reader.PullPixels(view, view, Composite(7), kRgb, 0.25, &defaults, 8, &changed, id), 0);
    CPILayerPort& port = *reader.GetViewPort(id);
    const uint8_t outside = Sample(port, 70, 70, 0);
    bool computed = false;
    double progress = 0, total = 6400;
    ASSERT_EQ(reader.ProcessViewRect(nullptr, view, &defaults, &computed, &progress, &total, id), 0);
    EXPECT_TRUE(computed);
    EXPECT_EQ(progress, 6400);
    for (int32_t y = 0; y < 64; y += 9)
        for (int32_t x = 0; x < 64; x += 7)
            for (int32_t k = 0; k < 3; ++k)
                ASSERT_EQ(Sample(port, x, y, k), Block(x, y, k)) << x << "," << y << " plane " << k;
    // Past the image the view keeps what it held: the image is not stretched over it.
    EXPECT_EQ(Sample(port, 70, 70, 0), outside);
    EXPECT_EQ(Sample(port, 70, 10, 0), outside);
    // Done: a second pass computes nothing.
    EXPECT_FALSE(reader.ViewNeedsRect(id, &view));
    ASSERT_EQ(reader.ProcessViewRect(nullptr, view, &defaults, &computed, nullptr, nullptr, id), 0);
    EXPECT_FALSE(computed);
    EXPECT_FALSE(reader.IsBusy());

    // Failures: no view, a file dropped from the list, a file without an image.
    EXPECT_EQ(reader.ProcessViewRect(nullptr, view, &defaults, &computed, nullptr, nullptr, id + 100), -109);
    reader.InvalidateViews(true, nullptr);
    m_list.m_files["/t/a.tif"].image = nullptr;
    EXPECT_EQ(reader.ProcessViewRect(nullptr, view, &defaults, &computed, nullptr, nullptr, id), -108);
    m_list.m_files.clear();
    EXPECT_EQ(reader.ProcessViewRect(nullptr, view, &defaults, &computed, nullptr, nullptr, id), -1);
    EXPECT_FALSE(reader.IsBusy());
}

// Another file is other pixels: the views made from the old one are computed again.
TEST_F(SharedFileReaderTest, AnotherFileIsReadAgainIntoTheViews)
{
    AddFile("/t/a.tif");
    AddFile("/t/b.tif", 100);
    CPILayerFileSharedReader reader(&m_list, m_suite, &m_controller);
    ASSERT_EQ(reader.SetFilePath(NPath("/t/a.tif")), 0);
    const VRect view{0, 0, 64, 64};
    const int32_t id = reader.AddView(nullptr, -2);
    const ChannelSelection defaults = Composite(7);
    bool changed = false, computed = false;
    ASSERT_EQ(reader.PullPixels(view, view, Composite(7), kRgb, 1.0, &defaults, 8, &changed, id), 0);
    ASSERT_EQ(reader.ProcessViewRect(nullptr, view, &defaults, &computed, nullptr, nullptr, id), 0);
    CPILayerPort& port = *reader.GetViewPort(id);
    ASSERT_EQ(Sample(port, 10, 20, 1), Block(2, 5, 1));

    ASSERT_EQ(reader.SetFilePath(NPath("/t/b.tif")), 0);
    EXPECT_TRUE(reader.ViewNeedsRect(id, &view));
    ASSERT_EQ(reader.ProcessViewRect(nullptr, view, &defaults, &computed, nullptr, nullptr, id), 0);
    EXPECT_TRUE(computed);
    EXPECT_EQ(Sample(port, 10, 20, 1), uint8_t(Block(2, 5, 1) + 100));
}

} // namespace
} // namespace tvrk::porttest
