// tvrk-colorlib as a user runs it, on files the test makes: each refusal prints its code
// on stdout and its reason on stderr and exits 1; a book in a single-byte encoding is
// refused naming where its bytes stop being UTF-8, and read with --encoding; a row with a
// cell too many is named and skipped, never read shifted.
#include "tests/support/TvrkRunFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Runs the command-line tool on small files written byte by byte and judges it by exit status,
// stdout and stderr. Write puts an input into the test's folder, Tool runs the binary with the
// given words, and the outcome is compared piece by piece. What an import stored is read back by a
// second run with the word info, so the import has to come first.
class ColorLibTool : public tvrk::test::TvrkRunFixture
{
protected:
    ColorLibTool() : TvrkRunFixture("colorlib") {}
    void Write(const std::string& name, const std::string& bytes) const
    {
        // The temporary stream is destroyed at the end of this statement, which closes the file
        // before the tool can open it. Binary mode keeps \r\n and bytes such as 0xFA as given.
        std::ofstream(dir / name, std::ios::binary) << bytes;
    }
    tvrk::test::RunOutcome Tool(std::vector<std::string> words)
    {
        words.insert(words.begin(), "build/bin/tvrk-colorlib");
        return RunWords(words);
    }
};

// Big-endian 16-bit values as bytes.
std::string Be16(std::initializer_list<unsigned> values)
{
    std::string bytes;
    for (const unsigned v : values) {
        // High byte first: 65535 becomes FF FF and 40 becomes 00 28. A value above 65535 would
        // lose its upper bits in the casts.
        bytes += static_cast<char>(v >> 8);
        bytes += static_cast<char>(v & 0xFF);
    }
    return bytes;
}

// In cut.aco the first swatch is whole, with 'R' and a zero making its two units. The second
// claims 40 units, 80 bytes, while a single unit follows, so the message must blame swatch 2.
TEST_F(ColorLibTool, SwatchRefusalsSayWhy)
{
    // Version 2, two swatches (space, four components, a name of 32-bit length in units),
    // the second's name running past the end of the file.
    Write("cut.aco",
          Be16({2, 2}) + Be16({0, 65535, 0, 0, 0, 0, 2, 'R', 0}) + Be16({0, 0, 0, 0, 0, 0, 40, 'G'}));
    // 65535 swatches of 14 bytes would need 917490 bytes, while eight follow the count.
    Write("count.aco", Be16({2, 65535, 0, 1, 2, 3}));
    // The record is complete, so the refusal comes from colour space 3 and not from a short file.
    Write("space.aco", Be16({1, 1, 3, 1, 2, 3, 4}));
    const struct
    {
        const char* file;
        const char* result;
        std::vector<std::string> reason;
    } cases[] = {
        {"cut.aco", "swatch: -36", {"swatch 2 at offset", "a name longer than the file"}},
        {"count.aco", "swatch: -36", {"counts 65535 swatches of at least 14 bytes"}},
        {"space.aco", "swatch: -150", {"the first swatch is in colour space 3, which no library holds"}},
        {"none.aco", "swatch: -43", {"there is no such file"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const tvrk::test::RunOutcome o =
            Tool({"swatch", (dir / c.file).string(), (dir / "lib.vdb").string()});
        EXPECT_EQ(o.status, 1);
        EXPECT_EQ(o.out, std::string(c.result) + "\n");
        EXPECT_NE(o.err.find("tvrk-colorlib: " + (dir / c.file).string() + ": "), std::string::npos) << o.err;
        for (const std::string& part : c.reason)
            EXPECT_NE(o.err.find(part), std::string::npos) << part << " in: " << o.err;
        EXPECT_FALSE(fs::exists(dir / "lib.vdb")) << "a failed import makes no library";
        // A failed EXPECT doesn't end the loop, so a library left by one case is removed before
        // the next; removing a missing file is no error.
        fs::remove(dir / "lib.vdb");
    }
}

TEST_F(ColorLibTool, ABookInASingleByteEncodingIsRefusedOrReadThroughIt)
{
    Write("latin.csv", "R;G;B;NAME\r\n200;10;10;Rojo\r\n0;0;255;Az\xFAl marino\r\n");
    const std::string book = (dir / "latin.csv").string(), library = (dir / "latin.vdb").string();
    const tvrk::test::RunOutcome refused = Tool({"import", book, library});
    EXPECT_EQ(refused.status, 1);
    EXPECT_EQ(refused.out, "import: -36\n");
    EXPECT_NE(refused.err.find(book + ": line 3, byte 11 (0xFA) is not UTF-8"), std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("--encoding latin1"), std::string::npos) << refused.err;
    EXPECT_FALSE(fs::exists(library));

    const tvrk::test::RunOutcome read = Tool({"import", book, library, "--encoding", "latin1"});
    EXPECT_EQ(read.status, 0) << read.err;
    EXPECT_EQ(read.err, "");
    const tvrk::test::RunOutcome info = Tool({"info", library});
    // 0xFA is ú in Latin-1 and comes out as the UTF-8 pair C3 BA.
    EXPECT_NE(info.out.find("\"Az\xC3\xBAl marino\""), std::string::npos) << info.out;
    EXPECT_EQ(info.out.find("\xEF\xBF\xBD"), std::string::npos) << "no replacement characters: " << info.out;

    const tvrk::test::RunOutcome unknown = Tool({"import", book, library, "--encoding", "klingon"});
    EXPECT_EQ(unknown.status, 2);
    EXPECT_NE(unknown.err.find("no text encoding \"klingon\" is known"), std::string::npos) << unknown.err;

    const tvrk::test::RunOutcome help = Tool({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("[--encoding NAME]"), std::string::npos) << help.out;
    EXPECT_NE(help.out.find("--encoding latin1"), std::string::npos) << help.out;
}

TEST_F(ColorLibTool, ARowWithACellTooManyIsNamedAndSkipped)
{
    Write("extra.csv", "R;G;B;NAME;Notes\n"
                       "10;20;30;Red;warm\n"
                       "40;50;60;;Lost;shifted\n"
                       "70;80;90;Green;fresh;\n");
    const std::string library = (dir / "extra.vdb").string();
    const tvrk::test::RunOutcome o = Tool({"import", (dir / "extra.csv").string(), library});
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(o.out, "import: 0\n");
    EXPECT_NE(o.err.find("line 3 has 6 cells, more than the header's 5: row skipped"), std::string::npos)
        << o.err;
    EXPECT_NE(o.err.find("1 row with more cells than the header skipped"), std::string::npos) << o.err;
    const tvrk::test::RunOutcome info = Tool({"info", library});
    EXPECT_NE(info.out.find("records: 2"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("\"Green\""), std::string::npos) << info.out;
    for (const char* shifted : {"\"Lost\"", "\"shifted\""})
        EXPECT_EQ(info.out.find(shifted), std::string::npos) << info.out;
}

} // namespace
