/*
 * Checks how DefaultPrinter::ReadSettings turns the file named by an environment variable into
 * bytes. The fixture gives a test its own folder, File and Bytes fill it, and the test points the
 * variable at a path before reading. Stderr is captured around the read, because a refusal has to
 * give its reason there while a success stays silent.
 */
#include "platform/print/DefaultPrinter.h"

#include "platform/base/PrivateTemp.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace tvrk::print {
namespace {

class DefaultPrinterSettings : public testing::Test
{
protected:
    void SetUp() override { m_dir = base::PrivateTemp::MakeUniqueFolder("print-settings-"); }
    // The environment belongs to the whole process, so a variable left set would reach the tests
    // that run after this one.
    void TearDown() override
    {
        ::unsetenv(DefaultPrinter::kVariable);
        base::PrivateTemp::RemoveTree(m_dir);
    }
    // Writing a name again truncates the earlier file, so a loop can reuse one name. The stream is
    // a temporary, closed before the path is returned.
    std::string File(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = m_dir + "/" + name;
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path;
    }
    std::string m_dir;
};

// A pattern starting 3, 10, 17 that repeats only after 256 bytes, so a read that is shifted or cut
// short does not compare equal.
std::vector<uint8_t> Bytes(size_t n)
{
    std::vector<uint8_t> b(n);
    for (size_t i = 0; i < n; ++i)
        b[i] = uint8_t(i * 7 + 3);
    return b;
}

TEST_F(DefaultPrinterSettings, AFileOfSettingsIsReadWhole)
{
    // The smallest size accepted, one in between and the limit itself; one byte more is refused in
    // the test of refusals below.
    for (const size_t size : {size_t(1), size_t(100), DefaultPrinter::kMaxSettings}) {
        const std::vector<uint8_t> bytes = Bytes(size);
        ::setenv(DefaultPrinter::kVariable, File("settings.bin", bytes).c_str(), 1);
        std::vector<uint8_t> read;
        testing::internal::CaptureStderr();
        EXPECT_TRUE(DefaultPrinter::ReadSettings(read)) << size;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(read, bytes) << size;
    }
}

TEST_F(DefaultPrinterSettings, WithoutTheVariableThereIsNoPrinterAndNothingIsSaid)
{
    // A null pointer stands for an unset variable and "" for one that is set but empty; both must
    // behave alike.
    for (const char* value : {static_cast<const char*>(nullptr), ""}) {
        if (value)
            ::setenv(DefaultPrinter::kVariable, value, 1);
        else
            ::unsetenv(DefaultPrinter::kVariable);
        // The 9 is a marker: it must still be there afterwards, which shows that a refusal leaves
        // the caller's vector alone.
        std::vector<uint8_t> read = {9};
        testing::internal::CaptureStderr();
        EXPECT_FALSE(DefaultPrinter::ReadSettings(read));
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(read, std::vector<uint8_t>{9});
    }
}

TEST_F(DefaultPrinterSettings, FilesThatCannotServeAreRefusedWithTheirReason)
{
    struct Case
    {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {File("empty.bin", {}), "is empty"},
        {File("large.bin", Bytes(DefaultPrinter::kMaxSettings + 1)), "is larger than 65536 bytes"},
        {m_dir, "is not a regular file"},
        {m_dir + "/missing.bin", "cannot be opened"},
    };
    for (const Case& c : cases) {
        ::setenv(DefaultPrinter::kVariable, c.path.c_str(), 1);
        std::vector<uint8_t> read = {9};
        testing::internal::CaptureStderr();
        EXPECT_FALSE(DefaultPrinter::ReadSettings(read)) << c.path;
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find("\"" + c.path + "\""), std::string::npos) << said;
        EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        // Exactly one newline means the path and the reason come as a single line.
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        // Never a part of a file.
        EXPECT_EQ(read, std::vector<uint8_t>{9}) << c.path;
    }
}

} // namespace
} // namespace tvrk::print
