// A colour cache file is read only when it holds exactly the bytes its recipe's
// channel count gives: a cut, grown or foreign file is refused with its reason.
#include "framework/recipe/CChromuxCache.h"
#include "framework/recipe/tests/TempFolder.h"
#include "libs/utilities/NException.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    // Binary mode keeps the byte count exact on each platform, and the stream closes on return,
    // before a reader opens the file.
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<uint8_t> Pattern(size_t size)
{
    std::vector<uint8_t> bytes(size);
    // The values run 3, 10, 17 and wrap at 256, so index 37 gives 262 - 256 = 6. They repeat only
    // after 256 bytes, so a shifted or reordered read of 48 bytes shows.
    for (size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    return bytes;
}

TEST(ColourCacheFile, ReadsTheBytesItsWriterSaved)
{
    TempFolder folder;
    CChromuxCache written;
    // An assertion, because the copy below writes through GetData() and needs the 48 bytes to
    // exist.
    ASSERT_EQ(written.Allocate(48), 0);
    const std::vector<uint8_t> bytes = Pattern(48);
    std::memcpy(written.GetData(), bytes.data(), bytes.size());
    const std::string path = folder.File("table.cache");
    ASSERT_TRUE(written.Save(path));

    CChromuxCache read(path, 48);
    ASSERT_EQ(read.GetSize(), 48u);
    EXPECT_EQ(std::vector<uint8_t>(read.GetData(), read.GetData() + 48), bytes);
}

TEST(ColourCacheFile, RefusesAFileOfAnotherSizeOrAnUnboundedSize)
{
    struct Case
    {
        const char* what;
        size_t fileBytes; // 0: no file
        uint64_t expected;
        const char* reason;
    };
    // The oversized case needs only a one-byte file, since the expected size alone must cause the
    // refusal. Its text also pins kMaxBytes to 268435456.
    const Case cases[] = {
        {"cut short", 47, 48, "holds 47 bytes, not the 48"},
        {"one byte more", 49, 48, "holds 49 bytes, not the 48"},
        {"empty", 1, 0, "not 0"},
        {"past the largest table", 1, CChromuxCache::kMaxBytes + 1, "not 268435457"},
        {"missing", 0, 48, "cannot open"},
    };
    TempFolder folder;
    for (const Case& c : cases) {
        // Each case has its own file name, so the missing case cannot find a file left by an
        // earlier one.
        const std::string path = folder.File(std::string(c.what) + ".cache");
        if (c.fileBytes != 0)
            WriteBytes(path, Pattern(c.fileBytes));
        try {
            CChromuxCache cache(path, c.expected);
            ADD_FAILURE() << c.what << ": read " << cache.GetSize() << " bytes";
        } catch (const NException& e) {
            // These checks do not stop the loop, so one failing case still lets the others run.
            EXPECT_EQ(e.GetCode(), -1) << c.what;
            EXPECT_NE(e.GetDisplayText().find(c.reason), std::string::npos)
                << c.what << ": " << e.GetDisplayText();
            EXPECT_NE(e.GetDisplayText().find(path), std::string::npos)
                << c.what << ": " << e.GetDisplayText();
        }
    }
}

} // namespace
