/*
 * Checks the text passed to and from the engine and the binding of its libraries at run time.
 * ToEnginePath puts a UTF-8 byte order mark before the path; FromEngineText chooses the decoding
 * by the mark at the front of the buffer and stops at the terminator or at the buffer's end,
 * whichever comes first. The binding tests ask for missing or incomplete libraries and expect a
 * refusal with a reason.
 */
#include "ripmonitor/RipLibraries.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <string>
#include <vector>

namespace {

// Reading one byte past size() is fine here, because a QByteArray keeps a zero after its data.
std::vector<unsigned char> Bytes(const QByteArray& array)
{
    // Include the terminator: the engine reads up to it.
    return std::vector<unsigned char>(array.constData(), array.constData() + array.size() + 1);
}

struct EncodeCase
{
    const char* name;
    QString path;
    std::vector<unsigned char> expected;
};

// The mark is written even for an empty path, which gives three bytes and the terminator.
TEST(EnginePathEncoding, BytesForByte)
{
    const std::vector<EncodeCase> cases = {
        {"ascii",
         QStringLiteral("/jobs/a.xml"),
         {0xEF, 0xBB, 0xBF, '/', 'j', 'o', 'b', 's', '/', 'a', '.', 'x', 'm', 'l', 0}},
        {"umlaut and sharp s",
         QString::fromUtf8("/d/\xC3\x9C\xC3\x9F.xml"),
         {0xEF, 0xBB, 0xBF, '/', 'd', '/', 0xC3, 0x9C, 0xC3, 0x9F, '.', 'x', 'm', 'l', 0}},
        {"empty", QString(), {0xEF, 0xBB, 0xBF, 0}},
    };
    for (const EncodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray encoded = ToEnginePath(c.path);
        EXPECT_EQ(static_cast<std::size_t>(encoded.size()) + 1, c.expected.size());
        EXPECT_EQ(Bytes(encoded), c.expected);
    }
}

struct DecodeCase
{
    const char* name;
    std::vector<unsigned char> buffer;
    QString expected;
};

// UTF-16 text ends at a zero unit, not at a zero byte: 'p', 0 is one letter, and 3A 26 is U+263A
// with the low byte first. With an odd size the last lone byte is dropped.
TEST(EngineTextDecoding, ByMark)
{
    std::vector<unsigned char> unterminated(32, 'a');
    const std::vector<DecodeCase> cases = {
        {"utf-8 mark", {0xEF, 0xBB, 0xBF, 'p', 0xC3, 0x9C, 0, 'x'}, QString::fromUtf8("p\xC3\x9C")},
        {"utf-16le mark",
         {0xFF, 0xFE, 'p', 0, 0xDC, 0, 0x3A, 0x26, 0, 0, 'x', 0},
         QString::fromUtf8("p\xC3\x9C\xE2\x98\xBA")},
        {"utf-16le unterminated odd size", {0xFF, 0xFE, 'a', 0, 'b'}, QStringLiteral("a")},
        {"plain utf-8", {'p', 'l', 0xC3, 0xA4, 't', 'e', 0, 'z'}, QString::fromUtf8("pl\xC3\xA4te")},
        {"empty", {0, 'x', 'y'}, QString()},
        {"mark only", {0xEF, 0xBB, 0xBF}, QString()},
        {"unterminated 32 bytes", unterminated, QString(32, QLatin1Char('a'))},
    };
    for (const DecodeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A heap copy of exactly the buffer's size: AddressSanitizer catches a read past it.
        std::vector<char> exact(c.buffer.begin(), c.buffer.end());
        EXPECT_EQ(FromEngineText(exact.data(), exact.size()), c.expected);
    }
    // A null buffer gives an empty string whatever size is claimed.
    EXPECT_EQ(FromEngineText(nullptr, 12), QString());
}

TEST(EngineTextDecoding, RoundTripOfAnEncodedPath)
{
    const QString path = QString::fromUtf8("/tmp/\xC3\x9C\xC3\x9F/plate.xml");
    const QByteArray encoded = ToEnginePath(path);
    EXPECT_EQ(FromEngineText(encoded.constData(), static_cast<std::size_t>(encoded.size()) + 1), path);
}

TEST(Binding, MissingLibraryGivesFalseAndTheLoaderText)
{
    QString error;
    EXPECT_FALSE(BindRipEngineLibrary(QStringLiteral("jovNoSuchRipEngine"), error));
    EXPECT_FALSE(error.isEmpty());
    // Cleared so that the second check cannot pass on the first library's text.
    error.clear();
    EXPECT_FALSE(BindUtilitiesLibrary(QStringLiteral("jovNoSuchUtilities"), error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(Binding, LibraryLackingAFunctionIsRefusedNamingIt)
{
    // Another test in the same process may have bound the engine already, so the state is compared
    // with the one before and not with a fixed value.
    const bool wasLoaded = IsRipEngineLoaded();
    QString error;
    EXPECT_FALSE(BindRipEngineLibrary(QStringLiteral("jovRipEngineIncomplete"), error));
    EXPECT_TRUE(error.contains(QStringLiteral("jovRE_Abort"))) << error.toStdString();
    EXPECT_EQ(IsRipEngineLoaded(), wasLoaded);
}

} // namespace
