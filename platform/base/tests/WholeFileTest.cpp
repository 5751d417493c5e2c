/*
 * Checks that a file is read completely or not at all, with a status that tells the reason. Each
 * test gets its own temporary folder from the fixture, writes what it needs there and loses it
 * afterwards. The same calls are made with a string and a byte vector as the target, and the
 * targets start out filled so that stale content would show.
 */
#include "platform/base/WholeFile.h"

#include "platform/base/PrivateTemp.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

namespace tvrk::base {
namespace {

// SetUp makes a new folder for each test and TearDown removes it with its contents, so a fixed
// name such as "f" cannot clash between tests.
class WholeFile : public ::testing::Test
{
protected:
    void SetUp() override { m_folder = PrivateTemp::MakeUniqueFolder("whole-file-test"); }
    void TearDown() override { PrivateTemp::RemoveTree(m_folder); }
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const std::string path = m_folder + "/" + name;
        // The temporary stream is closed at the end of this statement, so the bytes are in the
        // file before the path is returned. Opening also empties an existing file, which lets the
        // cases reuse one name.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    std::string m_folder;
};

// The limit is the largest file read; one byte more is refused, whatever the size the
// file's reader would have been told first.
TEST_F(WholeFile, FilesUpToTheLimitAreReadWholeAndLargerOnesRefused)
{
    // 204807 bytes, and no round number, so that the last read is a partial one.
    const std::string big(200 * 1024 + 7, 'x'); // several reads
    struct Case
    {
        const char* what;
        std::string bytes;
        uint64_t limit;
        WholeFileStatus status;
    };
    // The largest 64-bit limit is there because limit + 1 would wrap to 0 and refuse everything.
    const Case cases[] = {
        {"empty", "", 0, WholeFileStatus::kRead},
        {"exactly the limit", "abc", 3, WholeFileStatus::kRead},
        {"one byte over", "abcd", 3, WholeFileStatus::kTooLarge},
        {"over an empty limit", "a", 0, WholeFileStatus::kTooLarge},
        {"several reads", big, big.size(), WholeFileStatus::kRead},
        {"several reads, one over", big, big.size() - 1, WholeFileStatus::kTooLarge},
        {"no limit to speak of", "any size", UINT64_MAX, WholeFileStatus::kRead},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Write("f", c.bytes);
        std::string text = "left over";
        std::vector<uint8_t> bytes(3, 1);
        EXPECT_EQ(ReadWholeFile(path, c.limit, text), c.status);
        EXPECT_EQ(ReadWholeFile(path, c.limit, bytes), c.status);
        if (c.status == WholeFileStatus::kRead) {
            EXPECT_EQ(text, c.bytes);
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.bytes);
        } else {
            // A refused file leaves nothing, neither the old content nor the part that fitted
            // below the limit.
            EXPECT_TRUE(text.empty());
            EXPECT_TRUE(bytes.empty());
        }
    }
}

// What cannot be read is told apart, and leaves nothing behind.
TEST_F(WholeFile, WhatCannotBeReadSaysWhy)
{
    std::string text = "left over";
    EXPECT_EQ(ReadWholeFile(m_folder + "/missing", 100, text), WholeFileStatus::kCannotOpen);
    EXPECT_TRUE(text.empty());
    // A folder can be opened for reading, and only the read itself fails, hence a different status
    // from the missing file.
    EXPECT_EQ(ReadWholeFile(m_folder, 100, text), WholeFileStatus::kCannotRead) << "a folder";
    EXPECT_STREQ(WholeFileStatusText(WholeFileStatus::kTooLarge), "is too large");
    EXPECT_STREQ(WholeFileStatusText(WholeFileStatus::kRead), "");
    // Root may open a file whatever its mode, so this part only holds for other users.
    if (::geteuid() != 0) {
        const std::string locked = Write("locked", "secret");
        ::chmod(locked.c_str(), 0);
        EXPECT_EQ(ReadWholeFile(locked, 100, text), WholeFileStatus::kCannotOpen);
    }
}

// A file whose size the system reports as 0 is still read to its end.
TEST_F(WholeFile, AFileWithoutAKnownSizeIsReadToItsEnd)
{
    std::string status;
    // Files under /proc report size 0 and make their content when read, so the size cannot tell
    // the reader when to stop.
    ASSERT_EQ(ReadWholeFile("/proc/self/status", 1 << 20, status), WholeFileStatus::kRead);
    EXPECT_NE(status.find("Name:"), std::string::npos);
    // The reported size of 0 is below the limit of 4, so the refusal has to come from counting the
    // bytes actually read.
    EXPECT_EQ(ReadWholeFile("/proc/self/status", 4, status), WholeFileStatus::kTooLarge);
}

} // namespace
} // namespace tvrk::base
