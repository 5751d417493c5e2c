// Alias handles to paths and back, at the buffer's limits.

#include "framework/host/docport/CommandSuites.h"
#include "framework/host/docport/PSAliasUtilities.h"
#include "framework/host/docport/PSHeld.h"
#include "framework/host/docport/tests/DocPortTestSupport.h"
#include "platform/psapi/AliasHandle.h"
#include "platform/psapi/HostHandle.h"

#include <cstring>
#include <string>
#include <vector>

namespace docport::test {
namespace {

class AliasUtilities : public DocPortFixture
{
};

// Length 22 leaves 21 to weigh against 22 bytes, so the path is refused although it takes just 11
// units; length 23 leaves 22 and passes.
TEST_F(AliasUtilities, PathFitsTheBufferOrNothing)
{
    const std::u16string path = u"abcdefghij"; // 22 bytes with the terminator
    PSHeldHandle alias(RequireHandleSuite());
    *alias.Out() = psapi::MakeAliasHandle(path);
    struct Case
    {
        int32_t length;
        bool copied;
    };
    // The path's bytes are weighed against length - 1 units.
    for (const Case c : {Case{22, false}, Case{23, true}, Case{40, true}}) {
        SCOPED_TRACE(c.length);
        std::vector<char16_t> buffer(size_t(c.length), u'x');
        PSAliasToPath(alias.Get(), buffer.data(), c.length);
        if (!c.copied) {
            // A refusal must still end the buffer's text, not leave the old 'x' in front.
            EXPECT_EQ(buffer[0], 0);
            continue;
        }
        EXPECT_EQ(std::u16string(buffer.data()), path);
        // The units behind the path are zeroed up to the end of the buffer.
        for (size_t k = path.size(); k < buffer.size(); ++k)
            EXPECT_EQ(buffer[k], 0) << k;
        EXPECT_EQ(buffer.back(), 0);
    }
    // One handle served the three cases, so neither the refusal nor the copies may leave it
    // locked.
    EXPECT_FALSE(alias.Get()->IsLocked());
}

TEST_F(AliasUtilities, ShortHandleGivesNoPath)
{
    // These sizes hold no byte of path, the largest ending just where the path would begin.
    for (int32_t size : {0, 4, 12}) {
        PSHeldHandle alias(RequireHandleSuite());
        *alias.Out() = RequireHandleSuite().New(size);
        char16_t buffer[8] = {u'x', u'x'};
        PSAliasToPath(alias.Get(), buffer, 8);
        EXPECT_EQ(buffer[0], 0) << size;
        // An empty answer writes the first unit and no more.
        EXPECT_EQ(buffer[1], u'x') << size;
    }
}

TEST_F(AliasUtilities, HostileHandles)
{
    // Odd sizes and paths without their terminator never read past the data.
    struct Case
    {
        int32_t size;
        std::u16string expected;
    };
    // With the path starting at byte 12, size 13 leaves half a unit, 15 leaves one unit and a
    // half, and 18 leaves three whole units with no terminator.
    for (const Case& c : {Case{13, u""}, Case{15, u"A"}, Case{18, u"AAA"}}) {
        SCOPED_TRACE(c.size);
        PSHeldHandle alias(RequireHandleSuite());
        *alias.Out() = RequireHandleSuite().New(c.size);
        uint8_t* data = alias.Get()->Data();
        // The bound k + 1 keeps the two-byte copy inside the handle when the size is odd.
        for (int32_t k = psapi::kAliasPathOffset; k + 1 < c.size; k += 2) {
            const char16_t unit = u'A';
            std::memcpy(data + k, &unit, sizeof unit);
        }
        std::vector<char16_t> buffer(10, u'x');
        PSAliasToPath(alias.Get(), buffer.data(), 10);
        EXPECT_EQ(std::u16string(buffer.data()), c.expected);
        EXPECT_EQ(buffer.back(), 0);
    }
}

TEST_F(AliasUtilities, RoundTripOfANonAsciiPath)
{
    // The last character before the extension is a surrogate pair, two units that must come back
    // in order.
    const std::u16string path = u"/tmp/Tel\u00e4/\u6587\u4ef6 \U0001F9F5.psd";
    PSHeldHandle alias(RequireHandleSuite());
    PSPathToAlias(path.c_str(), alias.Out());
    ASSERT_TRUE(alias);
    std::vector<char16_t> buffer(64, u'x');
    PSAliasToPath(alias.Get(), buffer.data(), 64);
    EXPECT_EQ(std::u16string(buffer.data()), path);

    // Any non-null value will do here: it shows that a null path overwrites the caller's handle.
    PSHandle none = reinterpret_cast<PSHandle>(&buffer);
    PSPathToAlias(nullptr, &none);
    EXPECT_EQ(none, nullptr);
}

} // namespace
} // namespace docport::test
