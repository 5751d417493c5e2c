// A container kept in a file between runs: the file is exactly the flattened form, a
// damaged or short file never leaves a half-read container, and a failed save keeps
// the old file and says so.
#include "libs/utilities/CDataContainer.h"

#include "libs/utilities/tests/TestController.h"
#include "platform/base/PrivateTemp.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <vector>

namespace fs = std::filesystem;

namespace {
constexpr uint32_t kType = 0x55535253; // 'USRS'

class CDataContainerFileTest : public ::testing::Test
{
protected:
    void SetUp() override { m_dir = tvrk::base::PrivateTemp::MakeUniqueFolder("containerfile-"); }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
        EXPECT_EQ(controller.badDisposals, 0);
    }
    std::string PathOf(const std::string& name) const { return m_dir + "/" + name; }
    static std::vector<unsigned char> Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    static void Write(const std::string& path, const std::vector<unsigned char>& bytes)
    {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    std::string DataOf(CDataContainer& container, int16_t id)
    {
        char buffer[64] = {};
        uint32_t length = sizeof buffer;
        if (container.GetRecordData(kType, id, 1, buffer, &length) != 0)
            return "<none>";
        return std::string(buffer, length);
    }

    TestController controller;
    std::string m_dir;
};
} // namespace

TEST_F(CDataContainerFileTest, RoundTripAndTheEmptyContainer)
{
    const std::string path = PathOf("TvrkIDataSys.prf");
    CDataContainer empty(&controller);
    ASSERT_EQ(empty.WriteToFile(path), 0);
    EXPECT_EQ(Read(path), (std::vector<unsigned char>{0, 0, 0, 0}));
    CDataContainer back(&controller);
    back.AddRecord(kType, 9, "old", "gone", 4);
    EXPECT_EQ(back.ReadFromFile(path), 0);
    EXPECT_TRUE(back.IsEmpty());

    CDataContainer full(&controller);
    full.AddRecord(kType, 1, "USR_SYS_Studio", "Tvrk", 4);
    full.AddRecord(kType, 2, "USR_SYS_Year", "2026", 4);
    ASSERT_EQ(full.WriteToFile(path), 0);
    std::vector<unsigned char> flat(full.GetFlattenedSize());
    full.Flatten(flat.data());
    EXPECT_EQ(Read(path), flat);
    ASSERT_EQ(back.ReadFromFile(path), 0);
    EXPECT_EQ(DataOf(back, 1), "Tvrk");
    EXPECT_EQ(DataOf(back, 2), "2026");
    EXPECT_EQ(back.CountAllRecords(), 2);
}

// Files that are not what a save writes: the container keeps what it had unless the
// file holds a container; a cut-off last record is dropped, the whole ones kept.
TEST_F(CDataContainerFileTest, MissingEmptyShortAndCutFiles)
{
    CDataContainer source(&controller);
    source.AddRecord(kType, 1, "a", "first", 5);
    source.AddRecord(kType, 2, "b", "second", 6);
    std::vector<unsigned char> flat(source.GetFlattenedSize());
    source.Flatten(flat.data());

    // The stored length still counts the cut bytes: a damaged file, refused whole.
    std::vector<unsigned char> truncated(flat.begin(), flat.end() - 3);
    // The length says so too: the last record is incomplete and dropped.
    std::vector<unsigned char> cutRecord = truncated;
    const uint32_t shorter = static_cast<uint32_t>(cutRecord.size() - 4);
    cutRecord[0] = static_cast<unsigned char>(shorter >> 24);
    cutRecord[1] = static_cast<unsigned char>(shorter >> 16);
    cutRecord[2] = static_cast<unsigned char>(shorter >> 8);
    cutRecord[3] = static_cast<unsigned char>(shorter);
    std::vector<unsigned char> huge = {0x7F, 0xFF, 0xFF, 0xF0, 1, 2, 3, 4};

    struct Case
    {
        const char* name;
        const std::vector<unsigned char>* bytes; // null: no file at all
        int16_t result;
        int32_t records; // -1: the container as it was
    };
    const std::vector<unsigned char> none;
    const std::vector<unsigned char> twoBytes = {0, 0};
    const Case cases[] = {
        {"missing", nullptr, -1, -1},     {"empty", &none, 0, -1},
        {"two bytes", &twoBytes, -1, -1}, {"length past the end", &truncated, -1, -1},
        {"huge length", &huge, -1, -1},   {"cut last record", &cutRecord, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = PathOf(c.name);
        if (c.bytes != nullptr)
            Write(path, *c.bytes);
        CDataContainer target(&controller);
        target.AddRecord(kType, 7, "kept", "kept", 4);
        EXPECT_EQ(target.ReadFromFile(path), c.result);
        if (c.records < 0) {
            EXPECT_EQ(target.CountAllRecords(), 1);
            EXPECT_EQ(DataOf(target, 7), "kept");
        } else {
            EXPECT_EQ(target.CountAllRecords(), c.records);
            EXPECT_EQ(DataOf(target, 1), "first");
            EXPECT_EQ(DataOf(target, 7), "<none>");
        }
    }
}

// A write that fails midway (as on a full disk, whoever runs the test) reports the
// failure and leaves the previous file whole, without a temporary file beside it.
TEST_F(CDataContainerFileTest, FailedWriteKeepsTheOldFile)
{
    const std::string path = PathOf("TvrkIDataSys.prf");
    CDataContainer old(&controller);
    old.AddRecord(kType, 1, "a", "old", 3);
    ASSERT_EQ(old.WriteToFile(path), 0);
    const std::vector<unsigned char> before = Read(path);

    CDataContainer big(&controller);
    const std::string payload(4096, 'x');
    big.AddRecord(kType, 1, "a", payload.data(), static_cast<uint32_t>(payload.size()));
    struct rlimit previousLimit
    {
    };
    getrlimit(RLIMIT_FSIZE, &previousLimit);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = previousLimit;
    small.rlim_cur = 64;
    setrlimit(RLIMIT_FSIZE, &small);
    const int16_t result = big.WriteToFile(path);
    setrlimit(RLIMIT_FSIZE, &previousLimit);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_EQ(result, -36);
    EXPECT_EQ(Read(path), before);
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(m_dir))
        ++entries;
    EXPECT_EQ(entries, 1u);
    EXPECT_EQ(big.WriteToFile(PathOf("no-such-folder/file.prf")), -36);
}
