// The shared picture path of the colour items' controller: in-memory shared lists that
// count what they hand out, a chain over the host stand-in's channel-ports suite, and a
// recording global drawer for what reaches the screen.
#include "framework/host/docport/HostSuites.h"
#include "framework/host/ports/CPILayerPort.h"
#include "framework/host/stages/CPIFileSharedList.h"
#include "framework/host/stages/CPIImageRectSharedList.h"
#include "framework/host/stages/SharedLists.h"
#include "framework/host/stages/tests/SharedListFakes.h"
#include "framework/layout/CLayoutSharedImageItem.h"
#include "framework/layout/tests/LayoutTestSupport.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/NChecksum.h"
#include "platform/host/Host.h"
#include "platform/host/suites/HostSuites.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using tvrk::porttest::FakeFileList;
using tvrk::porttest::FakeTextureCache;

// A shared-file list whose every file is a 400 x 200 RGB picture.
struct PictureFiles : FakeFileList
{
    explicit PictureFiles(const PSChannelPortsSuite3* suite) : port(suite, 3, "picture", 8)
    {
        // VRect lists top, left, bottom, right, so this is 400 wide and 200 high.
        port.SetRect(VRect{0, 0, 200, 400});
    }
    void Add(const std::string& path)
    {
        CPIFileSharedRecord record;
        record.loaded = 1;
        // Every record points at the one port member, so all paths share a picture and no record
        // may be used after this list has ended.
        record.image = &port;
        // 72 in 16.16 fixed point, which is 4718592, for both directions.
        record.resolutionH = record.resolutionV = 72 << 16;
        m_files[path] = record;
    }
    CPILayerPort port;
};

// A cache that hands out a 100 x 50 picture for every entry.
struct PictureCache : FakeTextureCache
{
    PictureCache()
    {
        m_texture.Kind = 3;
        m_texture.Depth = 8;
        m_texture.Bounds = VRect{0, 0, 50, 100};
        m_texture.LastChannel = 2;
        // The channels lie in separate planes of 5000 bytes: the sample of channel c at (x, y) is
        // at y * 100 + x + c * 5000.
        m_texture.PlaneStep = 100 * 50;
        m_texture.ColumnStep = 1;
        m_texture.RowStep = 100;
        // The vector's initialiser has run before the constructor body, so the pointer is good
        // here. It stays good only while the vector is not resized.
        m_texture.Data = pixels.data();
    }
    std::vector<uint8_t> pixels = std::vector<uint8_t>(100 * 50 * 3, 128);
};

struct DrawnImage
{
    VRect bounds;
    int16_t mode;
    int32_t column, row;
};

class CapturingImages : public CapturingDraw
{
public:
    void DrawImageRect(TImageRect* pixels, int16_t mode, int32_t column, int32_t row, cairo_t*,
                       const char*) override
    {
        // The bounds are copied, since the record need not outlive the call.
        images.push_back({pixels->Bounds, mode, column, row});
    }
    std::vector<DrawnImage> images;
};

class SharedPicture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test runs going on at the same time out of each other's folder.
        folder = fs::temp_directory_path() / ("tvrk-shared-picture-" + std::to_string(::getpid()));
        fs::create_directories(folder);
        // The file has to be there, because a path that does not exist is never asked of the
        // lists; its content does not matter.
        std::ofstream(folder / "logo.png") << "bytes the fake list never reads";
        // Must be set before an item draws, or its chain cannot be built.
        sSPBasic = host.BasicSuite();
    }
    void TearDown() override
    {
        // The lists are locals of the test body and have already ended by now, so the installed
        // pointers are dropped first.
        SetSharedLists(nullptr, nullptr);
        ReleaseShellSuites();
        sSPBasic = nullptr;
        fs::remove_all(folder);
    }
    std::unique_ptr<CLayoutSharedImageItem> Item(const char* path)
    {
        const NPath base(folder.string().c_str());
        auto item = std::make_unique<CLayoutSharedImageItem>(&controller, nullptr, &base);
        for (const char* key : {"TOP=", "LEFT="})
            item->SetAttribute(key, "0", 1, nullptr);
        item->SetAttribute("WIDTH=", "100", 3, nullptr);
        item->SetAttribute("HEIGHT=", "100", 3, nullptr);
        item->SetImagePath(path);
        return item;
    }

    fs::path folder;
    tvrk::host::Host host;
    // Items are given this controller's address. They are locals of the tests and so end before
    // the fixture's members do.
    CNewDataController controller;
    CapturingImages draw;
    TestCanvas canvas{100, 100};
};

TEST_F(SharedPicture, FitsAndCentresThroughTheCacheAndReleasesWhatItAcquires)
{
    PictureFiles files(tvrk::host::suites::GetChannelPortsSuite());
    files.Add((folder / "logo.png").string());
    PictureCache rectangles;
    SetSharedLists(&files, &rectangles);
    auto item = Item("logo.png");
    item->Draw(canvas.Drawer(), 1.0);
    ASSERT_EQ(draw.images.size(), 1u);
    // 400 x 200 fitted into 100 x 100: scale 0.25, 100 x 50, centred vertically.
    EXPECT_EQ(draw.images[0].bounds.right, 100);
    EXPECT_EQ(draw.images[0].bounds.bottom, 50);
    EXPECT_EQ(draw.images[0].column, 0);
    EXPECT_EQ(draw.images[0].row, 25);
    EXPECT_EQ(draw.images[0].mode, 3);
    ASSERT_EQ(rectangles.m_acquired.size(), 1u);
    // The key describes the request: the scale, the source's full bounds (right is 400, not the
    // fitted 100) and an identifier made from the path.
    const CPIImageRectKey& key = rectangles.m_acquired[0];
    EXPECT_DOUBLE_EQ(key.scale, 0.25);
    NChecksum crc(NChecksum::kCRC32);
    // The identifier is the CRC-32 of the UTF-8 byte order mark followed by the full path, so the
    // three mark bytes must be hashed first.
    crc.Update("\xEF\xBB\xBF" + (folder / "logo.png").string());
    EXPECT_EQ(key.identifier, crc.GetValue());
    EXPECT_EQ(key.bounds.right, 400);
    EXPECT_EQ(rectangles.m_held, 0) << "every acquire is released";
    EXPECT_EQ(files.Held((folder / "logo.png").string()), 1) << "the chain's reader holds the file";

    // Cover: the larger ratio; a failing render still releases.
    item->SetRateMode(4);
    // The ratios are 100 / 400 = 0.25 and 100 / 200 = 0.5; covering takes 0.5. The acquisition
    // succeeds and only the render fails, so the image count stays at 1 while the release count
    // goes to 2.
    rectangles.m_renderResult = -1;
    item->Draw(canvas.Drawer(), 1.0);
    EXPECT_DOUBLE_EQ(rectangles.m_acquired.back().scale, 0.5);
    EXPECT_EQ(draw.images.size(), 1u);
    EXPECT_EQ(rectangles.m_held, 0);
    EXPECT_EQ(rectangles.m_releases, 2);

    // A refused acquisition draws nothing and holds nothing.
    rectangles.m_acquireResult = -108;
    item->Draw(canvas.Drawer(), 1.0);
    EXPECT_EQ(rectangles.m_held, 0);

    // The item ends while the file list is still alive, so the list's count can be read
    // afterwards.
    item.reset();
    EXPECT_EQ(files.Held((folder / "logo.png").string()), 0) << "the file is let go with the chain";
}

TEST_F(SharedPicture, NothingIsDrawnWithoutListsSuiteOrFile)
{
    PictureFiles files(tvrk::host::suites::GetChannelPortsSuite());
    files.Add((folder / "logo.png").string());
    PictureCache rectangles;
    // This item is first drawn before any lists are installed, then again further down with lists
    // but without the suite, so each draw lacks just one thing.
    auto item = Item("logo.png");
    item->Draw(canvas.Drawer(), 1.0);
    EXPECT_FALSE(item->GetController()->HasChain()) << "no lists installed: no chain is built";

    SetSharedLists(&files, &rectangles);
    auto missing = Item("missing.png");
    missing->Draw(canvas.Drawer(), 1.0);
    EXPECT_EQ(rectangles.m_acquired.size(), 0u) << "a file that does not exist is not asked for";

    // Without the host's basic suite the chain cannot be built: nothing drawn, no throw.
    ReleaseShellSuites();
    // The lists are still installed and logo.png exists, which leaves the absent basic suite as
    // the only reason for the missing chain.
    sSPBasic = nullptr;
    item->Draw(canvas.Drawer(), 1.0);
    EXPECT_FALSE(item->GetController()->HasChain());
    EXPECT_TRUE(draw.images.empty());
    EXPECT_EQ(rectangles.m_acquired.size(), 0u);
}

TEST_F(SharedPicture, ItemsOutliveTheListsThePlugInTookDown)
{
    // Declared outside the inner block so that it outlives both lists.
    auto item = Item("logo.png");
    {
        PictureFiles files(tvrk::host::suites::GetChannelPortsSuite());
        files.Add((folder / "logo.png").string());
        PictureCache rectangles;
        SetSharedLists(&files, &rectangles);
        item->Draw(canvas.Drawer(), 1.0);
        ASSERT_TRUE(item->GetController()->HasChain());
        // The lists are uninstalled while they still exist, after the item has built its chain on
        // them; the block's end then destroys them.
        SetSharedLists(nullptr, nullptr);
    }
    // The lists are gone: neither a new path nor the item's end reaches them.
    item->SetImagePath("other.png");
    item->Draw(canvas.Drawer(), 1.0);
    // Nothing is expected after the last draw: the test passes by getting here without the item
    // reaching into the destroyed lists.
    item.reset();
}

} // namespace
