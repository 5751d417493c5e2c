// The colour cache file: built by separating all 16,777,216 colours, so these
// tests are labelled slow. Every test works in a private folder.
#include "framework/recipe/CChromuxManager.h"
#include "framework/recipe/tests/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

namespace {

constexpr uint64_t kEntries = 16777216;

struct Progress
{
    std::atomic<int> calls{0};
    std::atomic<double> last{-1};
};

void Record(double percent, void* data)
{
    auto* progress = static_cast<Progress*>(data);
    ++progress->calls;
    progress->last = percent;
}

// Some colours, the same every run, with the extreme ones among them.
std::vector<uint8_t> SampleColours(size_t count)
{
    std::mt19937 random(7);
    std::vector<uint8_t> rgb(count * 3);
    for (auto& v : rgb)
        v = static_cast<uint8_t>(random());
    const uint8_t fixed[] = {0, 0, 0, 255, 255, 255, 255, 0, 0, 0, 255, 0, 0, 0, 255, 1, 2, 3};
    std::memcpy(rgb.data(), fixed, sizeof fixed);
    return rgb;
}

class ColourCache : public ::testing::Test
{
protected:
    std::string CachePath(const char* source, const char* extra) const
    {
        char name[32];
        EXPECT_TRUE(CChromuxManager().GetCacheFileName(source, extra, name, sizeof name));
        return m_folder.Path() + "/cache/" + name;
    }
    // Loads with the cache on in the test's folder; the progress calls. The
    // manager keeps the callback and its data for later separations, so the
    // data lives as long as the fixture.
    int Load(CChromuxManager& manager, const char* source, const char* extra)
    {
        m_progress.calls = 0;
        m_progress.last = -1;
        EXPECT_EQ(manager.SetCacheFolder((m_folder.Path() + "/cache/").c_str()), 0);
        manager.SetFlags(CChromuxManager::kUseCache);
        EXPECT_EQ(manager.Load(source, extra, Record, &m_progress), 0);
        if (m_progress.calls > 0) {
            EXPECT_EQ(m_progress.last, 99);
        }
        return m_progress.calls;
    }

    TempFolder m_folder;
    Progress m_progress;
};

TEST_F(ColourCache, BuiltOnceThenReadAndTrustedOnlyAtItsSize)
{
    const char* source = "HUE_PARAM_CMYK";
    const char* extra = "MAXINK=260;";
    const std::string path = CachePath(source, extra);
    const std::vector<uint8_t> colours = SampleColours(4096);
    std::vector<uint8_t> expected(4096 * 4), got(4096 * 4);
    {
        CChromuxManager plain;
        ASSERT_EQ(plain.Load(source, extra, nullptr, nullptr), 0);
        ASSERT_EQ(plain.SeparateRGB8(colours.data(), expected.data(), 4096), 0);
    }

    CChromuxManager manager;
    EXPECT_GT(Load(manager, source, extra), 0);
    ASSERT_EQ(std::filesystem::file_size(path), 4 * kEntries);
    ASSERT_NE(manager.GetSeparator()->GetCache(), nullptr);
    ASSERT_EQ(manager.SeparateRGB8(colours.data(), got.data(), 4096), 0);
    EXPECT_EQ(got, expected);
    // No temporary file is left beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_folder.Path() + "/cache"),
                            std::filesystem::directory_iterator()),
              1);

    // A second load reads the file and separates nothing.
    CChromuxManager second;
    EXPECT_EQ(Load(second, source, extra), 0);
    ASSERT_NE(second.GetSeparator()->GetCache(), nullptr);
    std::fill(got.begin(), got.end(), 0);
    ASSERT_EQ(second.SeparateRGB8(colours.data(), got.data(), 4096), 0);
    EXPECT_EQ(got, expected);

    // Cut short by one byte, or planted with other bytes of another size: the
    // file is rebuilt, never read.
    for (const uint64_t size : {4 * kEntries - 1, uint64_t(100), 4 * kEntries + 1}) {
        std::filesystem::resize_file(path, size);
        if (size == 100) {
            std::ofstream(path, std::ios::binary | std::ios::trunc) << std::string(100, '\0');
        }
        CChromuxManager again;
        EXPECT_GT(Load(again, source, extra), 0) << size;
        EXPECT_EQ(std::filesystem::file_size(path), 4 * kEntries) << size;
        std::fill(got.begin(), got.end(), 0);
        ASSERT_EQ(again.SeparateRGB8(colours.data(), got.data(), 4096), 0);
        EXPECT_EQ(got, expected) << size;
    }

    // Several threads reading the one cache at once.
    std::vector<std::vector<uint8_t>> results(8, std::vector<uint8_t>(got.size()));
    std::vector<std::thread> threads;
    for (size_t t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (size_t at = 0; at < 4096; at += 64)
                second.SeparateRGB8(&colours[at * 3], &results[t][at * 4], 64);
        });
    for (auto& thread : threads)
        thread.join();
    for (const auto& result : results)
        EXPECT_EQ(result, expected);
}

TEST_F(ColourCache, DefaultFolderIsMadePrivate)
{
    const char* saved = std::getenv("XDG_CACHE_HOME");
    const std::string keep = saved ? saved : "";
    ::setenv("XDG_CACHE_HOME", m_folder.Path().c_str(), 1);
    CChromuxManager manager;
    manager.SetFlags(CChromuxManager::kUseCache);
    Progress& progress = m_progress;
    ASSERT_EQ(manager.Load("HUE_PARAM_CMYK", nullptr, Record, &progress), 0);
    if (saved)
        ::setenv("XDG_CACHE_HOME", keep.c_str(), 1);
    else
        ::unsetenv("XDG_CACHE_HOME");
    EXPECT_GT(progress.calls, 0);
    for (const char* folder : {"/tvrk", "/tvrk/recipes"}) {
        struct stat info
        {
        };
        ASSERT_EQ(::stat((m_folder.Path() + folder).c_str(), &info), 0) << folder;
        EXPECT_EQ(info.st_mode & 0777, 0700u) << folder;
    }
    char name[32];
    ASSERT_TRUE(manager.GetCacheFileName("HUE_PARAM_CMYK", nullptr, name, sizeof name));
    EXPECT_EQ(std::filesystem::file_size(m_folder.Path() + "/tvrk/recipes/" + name), 4 * kEntries);
}

} // namespace
