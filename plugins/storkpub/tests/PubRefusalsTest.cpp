// Damaged PUB files opened through tvrk without a display, as a user does: each refusal
// says on stderr what in the file is wrong, and tvrk exits 2 with the module's result.
#include "plugins/storkcommon/PubRecords.h"
#include "tests/support/TvrkRunFixture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

using tvrk::stork::PubFormat;
using tvrk::stork::PubHeader;

// Writes the damaged files into the fixture's own directory, which is where Run then finds them by
// bare name.
class PubRefusals : public tvrk::test::TvrkRunFixture
{
protected:
    PubRefusals() : TvrkRunFixture("storkpub") {}
    void Write(const std::string& name, const std::vector<uint8_t>& bytes) const
    {
        // The stream is a temporary, so it is closed at the end of this statement and the bytes
        // are on file before tvrk runs.
        std::ofstream(dir / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
};

std::vector<uint8_t> Golden()
{
    const std::string text = tvrk::test::SlurpFile(TVRK_TEST_DATA "/grey-4x3.pub");
    return std::vector<uint8_t>(text.begin(), text.end());
}

// The golden file with its header changed.
std::vector<uint8_t> WithHeader(void (*change)(PubHeader&))
{
    // The edited header goes back over the first bytes only, so rows and output block stay those
    // of the golden file. The change is a plain function pointer, so a lambda passed here cannot
    // capture.
    std::vector<uint8_t> bytes = Golden();
    PubHeader header(bytes.data());
    change(header);
    std::copy(header.Bytes().begin(), header.Bytes().end(), bytes.begin());
    return bytes;
}

TEST_F(PubRefusals, EachRefusalSaysWhatIsWrong)
{
    const std::vector<uint8_t> golden = Golden();
    // 816 is 100 header bytes, 4 x 3 pixels and the 704-byte output block; the offsets and sizes
    // expected below rest on it.
    ASSERT_EQ(golden.size(), 816u);
    Write("header.pub", std::vector<uint8_t>(golden.begin(), golden.begin() + 60));
    // The block would end at 400 + 704 = 1104, past 816; the golden offset 112 ends it exactly at
    // 816.
    Write("output.pub", WithHeader([](PubHeader& h) { h.SetOutputOffset(400); }));
    Write("format.pub", WithHeader([](PubHeader& h) { h.SetFormat(PubFormat(7)); }));
    // 400 rows of 3 pixels need 1200 bytes after the header, more than the whole file has.
    Write("rows.pub", WithHeader([](PubHeader& h) { h.SetLineCount(400); }));
    // A C08 file of one row of two pixels whose colour table is cut off.
    PubHeader c08;
    c08.SetFormat(PubFormat::C08);
    c08.SetLineCount(1);
    c08.SetLineLength(2);
    std::vector<uint8_t> table(c08.Bytes().begin(), c08.Bytes().end());
    // The table would start at 100 + 2 = 102 and needs 768 bytes, but only 300 follow, which makes
    // the file 402 bytes long.
    table.resize(100 + 2 + 300, 7);
    Write("table.pub", table);
    const struct
    {
        const char* file;
        const char* result;
        std::vector<std::string> reason;
    } cases[] = {
        {"header.pub", "result -19", {"the 100-byte header runs past the end of the file (60 bytes)"}},
        {"output.pub",
         "result -19",
         {"704-byte output block", "outputOffset (offset 28) 400", "(816 bytes)"}},
        {"table.pub", "result -19", {"colour table of 768 bytes", "offset 102", "(402 bytes)"}},
        {"format.pub", "result 1", {"format (offset 32) is 7, not 0 to 4"}},
        {"rows.pub", "result 1", {"its 400 rows run past the end of the file"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(Run(std::string("info ") + c.file), 2) << out << err;
        EXPECT_EQ(out, "");
        EXPECT_NE(err.find(std::string("cannot read \"") + c.file + "\""), std::string::npos) << err;
        EXPECT_NE(err.find(c.result), std::string::npos) << err;
        for (const std::string& part : c.reason)
            EXPECT_NE(err.find(part), std::string::npos) << part << " in: " << err;
    }
}

} // namespace
