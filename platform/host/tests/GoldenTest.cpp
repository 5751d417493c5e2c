// The structure of a written file, printed section by section with a checksum of its
// bytes, against a reference kept in tests/data. A change of the written form shows
// here first. TVRK_UPDATE_GOLDEN=1 rewrites the reference.

#include "platform/host/tests/TestDocuments.h"

#include "platform/base/ByteReader.h"
#include "platform/host/io/PsdWriter.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tvrk::host {
namespace {

using base::ByteReader;

// Turns a written PSD into readable text and compares that text with a stored reference. The walk
// follows the order of the file: header, colour mode data, resources, layer records, channel data
// and image data. The reader moves forward through the bytes, so a field read or skipped out of
// turn shifts everything after it; sub-readers bound the sections that carry a length. The test
// writes a rich document, describes it and either compares the text or, when asked through the
// environment, rewrites the reference.
std::string Key(const uint8_t* p)
{
    return std::string(reinterpret_cast<const char*>(p), 4);
}

std::string Describe(const std::vector<uint8_t>& bytes)
{
    std::ostringstream out;
    ByteReader r(bytes.data(), bytes.size(), 0, "PSD", "golden");
    // Several reads share one output chain and depend on running left to right, which C++17
    // guarantees for <<.
    out << "signature " << Key(r.Take(4)) << " version " << r.U16();
    r.Skip(6);
    out << " channels " << r.U16();
    // Height comes before width in the header, so it is kept until the width has been printed.
    const uint32_t h = r.U32();
    out << " size " << r.U32() << "x" << h;
    out << " depth " << r.U16() << " mode " << r.U16() << "\n";
    out << "colour mode data " << r.U32() << "\n";
    ByteReader res = r.Sub(r.U32(), "resources");
    while (!res.AtEnd()) {
        res.Skip(4);
        const int16_t id = res.S16();
        const uint8_t n = res.U8();
        // The name and its length byte together fill an even number of bytes: a length of 0 skips
        // 1 byte, 3 skips 3 and 4 skips 5.
        res.Skip(n + ((n + 1) % 2));
        const uint32_t size = res.U32();
        // The data is padded to an even length as well, yet the printed size is the unpadded one.
        const uint8_t* data = res.Take(size + size % 2);
        out << "resource " << id << " size " << size;
        if (id >= 4000)
            out << " type " << Key(data);
        out << "\n";
    }
    ByteReader lm = r.Sub(r.U32(), "layers");
    ByteReader li = lm.Sub(lm.U32(), "layer info");
    const int16_t count = li.S16();
    out << "layers " << count << "\n";
    for (int k = 0; k < count; ++k) {
        const int32_t t = li.S32(), l = li.S32(), b = li.S32(), rt = li.S32();
        out << " bounds " << t << "," << l << "," << b << "," << rt << " channels";
        const uint16_t nch = li.U16();
        for (uint16_t c = 0; c < nch; ++c) {
            const int16_t id = li.S16();
            out << " " << id << ":" << li.U32();
        }
        li.Skip(4);
        out << " blend " << Key(li.Take(4)) << " opacity " << int(li.U8());
        li.U8();
        out << " flags " << int(li.U8());
        li.U8();
        ByteReader e = li.Sub(li.U32(), "extra");
        const uint32_t maskLen = e.U32();
        e.Skip(maskLen);
        e.Skip(e.U32());
        const uint8_t n = e.U8();
        const std::string name(reinterpret_cast<const char*>(e.Take(n)), n);
        // Here the name with its length byte is padded to a multiple of 4: 5 letters make 6 bytes,
        // so 2 more are skipped.
        e.Skip((4 - (n + 1) % 4) % 4);
        out << " mask " << maskLen << " name \"" << name << "\" info";
        // Signature, key and length take 12 bytes, so a shorter rest cannot hold another block.
        while (e.Remaining() >= 12) {
            e.Skip(4);
            out << " " << Key(e.Take(4));
            e.Skip(e.U32());
        }
        out << "\n";
    }
    out << "channel data " << li.Remaining() << "\n";
    out << "image data compression " << r.U16() << " " << r.Remaining() << "\n";
    out << "bytes " << bytes.size() << " crc32 " << std::hex << crc32(0, bytes.data(), uInt(bytes.size()))
        << "\n";
    return out.str();
}

TEST(Golden, RichEightBitDocument)
{
    TiledPlane::SetDefaultTileSize(16, 8);
    Document doc = test::MakeRichDocument(8);
    // The default tile size is shared by the process, so it is put back as soon as the small-tiled
    // document exists.
    TiledPlane::SetDefaultTileSize(256, 256);
    doc.SetIccProfile(std::vector<uint8_t>{0, 0, 0, 12, 'g', 'o', 'l', 'd', 'e', 'n', 0, 0});
    const std::string text = Describe(PsdWriter::Write(doc));
    const std::string path = std::string(TVRK_TEST_DATA) + "/rich8.golden";
    if (std::getenv("TVRK_UPDATE_GOLDEN")) {
        std::ofstream(path) << text;
        GTEST_SKIP() << "reference rewritten";
    }
    std::ifstream in(path);
    ASSERT_TRUE(in) << "no reference " << path;
    std::stringstream ref;
    ref << in.rdbuf();
    EXPECT_EQ(text, ref.str());
}

} // namespace
} // namespace tvrk::host
