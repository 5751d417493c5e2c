// The cache of rendered rectangles over a real chain: a shared-file reader over the
// shared-file list renders an image file; hits render nothing, enlargements come from a
// 1:1 pass, and the purge follows the injected clock.

#include "framework/extensions/CPIImageRectSharedList.h"
#include "framework/extensions/CPIVipsFileSharedList.h"
#include "framework/extensions/tests/vips/VipsFilesFixture.h"
#include "framework/host/stages/CPILayerFileSharedReader.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "libs/utilities/CNewDataController.h"
#include "platform/vips/JovVImage.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using tvrk::extensions::CPIImageRectSharedList;

constexpr int kWidth = 70, kHeight = 40;

// Drives the cache directly with a chain whose only stage is the file reader. The reader points to
// files_ and the chain to the reader, which fixes the order in which they are built and released.
class ImageRectCacheTest : public tvrk::test::VipsFilesFixture
{
protected:
    void SetUp() override
    {
        VipsFilesFixture::SetUp();
        // An RGB file whose every sample tells its place.
        const size_t bytes = size_t(kWidth) * kHeight * 3;
        // The sums exceed a byte and wrap: at x 69, y 39 and k 0 the value is 207 + 195 = 402,
        // stored as 146. The tests therefore mask their expected values with 0xFF.
        auto* block = static_cast<unsigned char*>(std::malloc(bytes));
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                for (int k = 0; k < 3; ++k)
                    block[(size_t(y) * kWidth + x) * 3 + k] =
                        static_cast<unsigned char>(x * 3 + y * 5 + k * 60);
        JovVImage image(block, kWidth, kHeight, 3, 0, 1);
        image.SetType(17);
        path_ = Path("texture.tif");
        image.write(path_.c_str());

        reader_ = std::make_unique<CPILayerFileSharedReader>(&files_, m_suite, &controller_);
        chain_ = std::make_unique<CPILayerFilterCTNR>(m_suite, &controller_, nullptr);
        chain_->AddStage(reader_.get());
        reader_->SetActive(true);
        ASSERT_EQ(reader_->SetFilePath(NPath(path_)), 0);
        // The cache asks the function and not the system for the time. The function reads now_ at
        // each call, so a test moves time on simply by adding to that member.
        cache_.SetClockForTesting([this] { return now_; });
    }
    void TearDown() override
    {
        // The chain holds a plain pointer to the reader and must go first; both go before the base
        // fixture is taken down.
        chain_.reset();
        reader_.reset();
        VipsFilesFixture::TearDown();
    }

    // Keys of equal scale are equal, and keys of different scale name separate entries. The
    // identifier is arbitrary and only has to stay the same.
    CPIImageRectKey Key(double scale) const
    {
        CPIImageRectKey key;
        key.identifier = 1234;
        // The bounds stay at full size for every scale: Key(0.5) still names 70 by 40 pixels, and
        // the rendering comes out at 35 by 20.
        key.bounds = VRect{0, 0, kHeight, kWidth};
        key.request = ChannelSelection{};
        key.request.mode = 3;
        key.request.mask[kChannelListComposite] = 7;
        key.mode = 3;
        key.scale = scale;
        return key;
    }

    // Planes lie one after another, PlaneStep bytes apart, with one byte per sample within a row.
    // x and y count from the start of the data.
    static int Sample(const TImageRect& pixels, int x, int y, int k)
    {
        return pixels
            .Data[size_t(k) * size_t(pixels.PlaneStep) + size_t(y) * size_t(pixels.RowStep) + size_t(x)];
    }

    std::string path_;
    CNewDataController controller_;
    CPIVipsFileSharedList files_{m_suite, 30000};
    CPIImageRectSharedList cache_{m_suite, &controller_};
    std::unique_ptr<CPILayerFileSharedReader> reader_;
    std::unique_ptr<CPILayerFilterCTNR> chain_;
    uint64_t now_ = 1000;
};

TEST_F(ImageRectCacheTest, RendersOnceAndHitsWithoutRendering)
{
    const CPIImageRectKey key = Key(1.0);
    CPIImageRectSharedRecord record;
    // Render does not create an entry by itself: a key has to be acquired first, otherwise the
    // result is -1.
    EXPECT_EQ(cache_.Render(key, *chain_, record), -1); // not acquired
    ASSERT_EQ(cache_.Acquire(key), 0);
    ASSERT_EQ(cache_.Render(key, *chain_, record), 0);
    ASSERT_EQ(record.pixels.Bounds.right, kWidth);
    ASSERT_EQ(record.pixels.Bounds.bottom, kHeight);
    EXPECT_EQ(record.pixels.LastChannel, 2);
    EXPECT_EQ(record.transparencyPlane, -1);
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{69, 39}, std::pair{33, 17}})
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(Sample(record.pixels, x, y, k), (x * 3 + y * 5 + k * 60) & 0xFF)
                << x << "," << y << "," << k;

    // A hit needs no chain: without its reader the chain could render nothing.
    chain_->RemoveStage(0);
    CPIImageRectSharedRecord again;
    ASSERT_EQ(cache_.Render(key, *chain_, again), 0);
    EXPECT_EQ(again.pixels.Data, record.pixels.Data);
    // Rendering adds no hold: the count is still the one from the single Acquire after two calls
    // of Render.
    EXPECT_EQ(again.refCount, 1);
}

TEST_F(ImageRectCacheTest, ReductionsAtDisplaySizeEnlargementsFromOneToOne)
{
    CPIImageRectSharedRecord half, twice;
    // The scale is part of the key, so each size has to be acquired for itself.
    ASSERT_EQ(cache_.Acquire(Key(0.5)), 0);
    ASSERT_EQ(cache_.Render(Key(0.5), *chain_, half), 0);
    EXPECT_EQ(half.pixels.Bounds.right, kWidth / 2);
    EXPECT_EQ(half.pixels.Bounds.bottom, kHeight / 2);

    ASSERT_EQ(cache_.Acquire(Key(2.0)), 0);
    ASSERT_EQ(cache_.Render(Key(2.0), *chain_, twice), 0);
    ASSERT_EQ(twice.pixels.Bounds.right, kWidth * 2);
    ASSERT_EQ(twice.pixels.Bounds.bottom, kHeight * 2);
    // At scale 2 each file pixel covers a block of 2 by 2. The lower right one of the block is
    // read, so x 69, y 39 is checked at 139, 79, the last pixel of the enlargement, and must have
    // the file's exact value.
    for (const auto& [x, y] : {std::pair{0, 0}, std::pair{69, 39}, std::pair{33, 17}})
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(Sample(twice.pixels, 2 * x + 1, 2 * y + 1, k), (x * 3 + y * 5 + k * 60) & 0xFF)
                << x << "," << y << "," << k;
}

TEST_F(ImageRectCacheTest, PurgesOnlyWhatNobodyHoldsAfterFiveMinutes)
{
    const CPIImageRectKey key = Key(1.0);
    CPIImageRectSharedRecord record;
    ASSERT_EQ(cache_.Acquire(key), 0);
    ASSERT_EQ(cache_.Render(key, *chain_, record), 0);
    ASSERT_EQ(cache_.Release(key), 0);
    ASSERT_NE(cache_.Find(key), nullptr); // released, still cached

    // Acquired again within the five minutes: found with its pixels.
    now_ += CPIImageRectSharedList::kPurgeAfterMs;
    // Exactly the limit has passed, which is not yet enough: an entry goes only when its age
    // exceeds kPurgeAfterMs.
    cache_.Purge();
    ASSERT_NE(cache_.Find(key), nullptr);
    ASSERT_EQ(cache_.Acquire(key), 0);
    EXPECT_TRUE(cache_.Find(key)->HasPixels());

    // Held entries stay however old they are.
    now_ += 10 * CPIImageRectSharedList::kPurgeAfterMs;
    cache_.Purge();
    ASSERT_NE(cache_.Find(key), nullptr);

    // The time counts from the last retention: retained again now, then released, the
    // release of another key purges it once its time is up, not before.
    ASSERT_EQ(cache_.Acquire(key), 0);
    // The key is held twice by now, so it takes two releases to bring the count to zero.
    ASSERT_EQ(cache_.Release(key), 0);
    ASSERT_EQ(cache_.Release(key), 0);
    now_ += CPIImageRectSharedList::kPurgeAfterMs;
    // This key was never acquired. Releasing it still returns 0 and runs the purge, here at
    // exactly the limit, so the entry stays.
    EXPECT_EQ(cache_.Release(Key(3.0)), 0);
    EXPECT_NE(cache_.Find(key), nullptr);
    // One millisecond past the limit, the same call removes the entry.
    now_ += 1;
    EXPECT_EQ(cache_.Release(Key(3.0)), 0);
    EXPECT_EQ(cache_.Find(key), nullptr);
}

} // namespace
