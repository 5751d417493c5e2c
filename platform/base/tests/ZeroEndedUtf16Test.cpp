// Marked UTF-16 texts handed over as zero-terminated bytes end at their first zero unit;
// the bounded form also ends at the end of its bytes. Each case sits in a buffer of
// exactly its bytes, so that AddressSanitizer sees any read past it.
#include "platform/base/Utf.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tvrk::base {
namespace {

struct Case
{
    const char* what;
    std::vector<unsigned char> bytes;
    std::u16string units;
};

std::unique_ptr<unsigned char[]> Exact(const std::vector<unsigned char>& bytes)
{
    auto exact = std::make_unique<unsigned char[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), exact.get());
    return exact;
}

TEST(ZeroEndedUtf16LE, EndsAtTheZeroUnit)
{
    const Case cases[] = {
        {"zero unit", {0x41, 0x00, 0x00, 0x00}, u"A"},
        {"empty", {0x00, 0x00}, u""},
        {"surrogate pair", {0x3D, 0xD8, 0x01, 0xDE, 0x00, 0x00}, u"\U0001F601"},
        {"high byte not zero", {0x01, 0x41, 0x00, 0x00}, u"\u4101"},
        // Units whose low byte is zero are characters, not the end.
        {"U+0100 and U+4E00", {0x00, 0x01, 0x41, 0x00, 0x00, 0x4E, 0x00, 0x00}, u"\u0100A\u4E00"},
        {"U+FF00 first", {0x00, 0xFF, 0x00, 0x00}, u"\uFF00"},
        {"zero bytes across a unit boundary", {0x41, 0x00, 0x00, 0x42, 0x00, 0x00}, u"A\u4200"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf::ZeroEndedUtf16LE(Exact(c.bytes).get()), c.units) << c.what;
        EXPECT_EQ(Utf::ZeroEndedUtf16LE(Exact(c.bytes).get(), c.bytes.size()), c.units) << c.what;
    }
    EXPECT_EQ(Utf::ZeroEndedUtf16LE(nullptr), u"");
    EXPECT_EQ(Utf::ZeroEndedUtf16LE(nullptr, 4), u"");
}

TEST(ZeroEndedUtf16LE, BoundedFormStopsAtItsSize)
{
    const Case cases[] = {
        // An odd text ended by the single zero of a C string: that zero completes the
        // last unit and nothing after it is read.
        {"one zero ends an odd text", {0x41, 0x00}, u"A"},
        {"last odd byte", {0x41, 0x00, 0x42}, u"AB"},
        {"no zero at all", {0x41, 0x00, 0x42, 0x00}, u"AB"},
        {"nothing", {}, u""},
        {"a lone zero", {0x00}, u""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf::ZeroEndedUtf16LE(Exact(c.bytes).get(), c.bytes.size()), c.units) << c.what;
}

} // namespace
} // namespace tvrk::base
