/*
 * Checks the CRC-32 and Adler-32 sums against known results and against themselves when the same
 * bytes arrive in different portions. Update may be called with a character, a string or a pointer
 * and length, and GetValue may be read at any point without ending or resetting the sum. The last
 * test mixes these calls at random, comparing each time with a fresh object fed everything at
 * once.
 */
#include "libs/utilities/NChecksum.h"

#include <gtest/gtest.h>
#include <string>

TEST(NChecksum, FreshValuesAndTypes)
{
    EXPECT_EQ(NChecksum().GetValue(), 0u);
    EXPECT_EQ(NChecksum().GetType(), 1);
    EXPECT_EQ(NChecksum(NChecksum::kAdler32).GetValue(), 1u);
    EXPECT_EQ(NChecksum(NChecksum::kAdler32).GetType(), 0);
    // An unknown type is accepted by the constructor and shows up as type -1.
    EXPECT_EQ(NChecksum(7).GetType(), -1);
}

TEST(NChecksum, KnownValues)
{
    NChecksum crc, adler(NChecksum::kAdler32);
    crc.Update(std::string("The quick brown fox jumps over the lazy dog"));
    adler.Update(std::string("Wikipedia"));
    EXPECT_EQ(crc.GetValue(), 0x414FA339u);
    EXPECT_EQ(adler.GetValue(), 0x11E60398u);
}

TEST(NChecksum, PiecesChainLikeOneUpdate)
{
    // The length is explicit, since the text has a zero byte inside: 19 + 1 + 5 = 25 bytes, split
    // below into 10 and 15.
    const std::string text("The quick brown fox\0jumps", 25);
    for (uint32_t type : {NChecksum::kCRC32, NChecksum::kAdler32}) {
        NChecksum whole(type), pieces(type), bytes(type);
        whole.Update(text);
        pieces.Update(text.data(), 10);
        pieces.Update(text.data() + 10, 15);
        for (char c : text)
            bytes.Update(c);
        EXPECT_EQ(whole.GetValue(), pieces.GetValue());
        EXPECT_EQ(whole.GetValue(), bytes.GetValue());
    }
}

TEST(NChecksum, EmbeddedZeroCountsAndValueDoesNotReset)
{
    NChecksum a, b;
    a.Update(std::string("a\0b", 3));
    b.Update(std::string("ab"));
    EXPECT_NE(a.GetValue(), b.GetValue());
    const uint32_t first = a.GetValue();
    EXPECT_EQ(a.GetValue(), first);
    a.Update('x');
    EXPECT_NE(a.GetValue(), first);
}

// Gathered small pieces, large pieces that go straight through and values read
// in between must give what one update of all the bytes gives.
TEST(NChecksum, AnyMixOfPiecesMatchesOneUpdate)
{
    // A fixed seed makes the run repeatable, so a failure comes back with the same type and run
    // number.
    uint32_t seed = 7;
    auto next = [&seed](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        // The low bits of such a generator repeat quickly, so they are shifted out before the
        // remainder is taken.
        return (seed >> 8) % n;
    };
    for (uint32_t type : {NChecksum::kCRC32, NChecksum::kAdler32}) {
        for (int run = 0; run < 20; ++run) {
            NChecksum fed(type);
            std::string all;
            for (int step = 0; step < 200; ++step) {
                // Kind 0 feeds single characters, 1 a string, and 2 to 4 a pointer and length.
                // Kind 4 also makes large pieces of 4000 to 12999 bytes; the others have 0 to 299,
                // so empty pieces occur too.
                const uint32_t kind = next(5);
                // Sizes around the gathering limit and the buffer's room.
                const uint32_t size = kind == 4 ? 4000 + next(9000) : next(300);
                std::string piece(size, '\0');
                for (char& c : piece)
                    c = static_cast<char>(next(256));
                all += piece;
                if (kind == 0)
                    for (char c : piece)
                        fed.Update(c);
                else if (kind == 1)
                    fed.Update(piece);
                else
                    fed.Update(piece.data(), static_cast<int32_t>(piece.size()));
                // Reads the value in about one step of ten, so bytes still gathered must be
                // included and later updates must carry on from there.
                if (next(10) == 0) {
                    NChecksum whole(type);
                    whole.Update(all);
                    ASSERT_EQ(fed.GetValue(), whole.GetValue()) << "type " << type << " run " << run;
                }
            }
            NChecksum whole(type);
            whole.Update(all.data(), static_cast<int32_t>(all.size()));
            EXPECT_EQ(fed.GetValue(), whole.GetValue()) << "type " << type << " run " << run;
        }
    }
}
