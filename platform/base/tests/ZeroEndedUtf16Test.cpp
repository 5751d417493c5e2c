// Marked UTF-16 texts handed over as C strings end at the first zero unit or at the
// first zero byte where a unit would begin; nothing past that byte is read. Each case
// sits in a buffer of exactly its bytes, so that AddressSanitizer sees any read past it.
#include "platform/base/Utf.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tvrk::base {
namespace {

TEST(ZeroEndedUtf16LE, EndsAtTheZeroThatEndsTheText)
{
    struct Case
    {
        const char* what;
        std::vector<unsigned char> bytes;
        std::u16string units;
    };
    const Case cases[] = {
        {"zero unit", {0x41, 0x00, 0x00, 0x00}, u"A"},
        {"single zero byte where a unit begins", {0x41, 0x00, 0xE9, 0x00, 0x00}, u"A\u00E9"},
        {"zero byte where a unit begins, whatever follows", {0x41, 0x00, 0x00}, u"A"},
        {"empty", {0x00}, u""},
        {"high byte zero completes a unit", {0x20, 0x00, 0x00}, u" "},
        {"surrogate pair", {0x3D, 0xD8, 0x01, 0xDE, 0x00}, u"\U0001F601"},
        // A unit whose first byte is zero cannot be told from the end of the C string:
        // U+4E00 (bytes 00 4E) ends the text; such texts need a form with a length.
        {"zero first byte ends the text", {0x41, 0x00, 0x00, 0x4E, 0x00}, u"A"},
        {"high byte not zero", {0x01, 0x41, 0x00}, u"\u4101"},
    };
    for (const Case& c : cases) {
        auto exact = std::make_unique<unsigned char[]>(c.bytes.size());
        std::copy(c.bytes.begin(), c.bytes.end(), exact.get());
        EXPECT_EQ(Utf::ZeroEndedUtf16LE(exact.get()), c.units) << c.what;
    }
    EXPECT_EQ(Utf::ZeroEndedUtf16LE(nullptr), u"");
}

} // namespace
} // namespace tvrk::base
