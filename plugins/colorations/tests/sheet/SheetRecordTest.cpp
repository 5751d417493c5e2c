// The 'mccf' record byte for byte, the broken records documents made elsewhere can hold,
// and the unit words of the preference keys.
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/dialogs/MulticolorationSheetSettings.h"
#include "plugins/colorations/tests/sheet/SheetTestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace {

using sheettest::Fixture;
using sheettest::GoldenRecord;

// The buffer starts filled with 0xEE, so a byte the encoder leaves out shows up as 0xEE instead of
// passing for a written zero.
std::vector<uint8_t> Encoded(const MulticolorationSheetSettings& s)
{
    std::vector<uint8_t> bytes(kSheetSettingsBytes, 0xEE);
    EncodeSheetSettings(s, bytes.data());
    return bytes;
}

// Tests both directions against the same file, so an encoder and decoder that share a mistake in
// the layout cannot agree with each other unnoticed.
TEST(SheetRecord, GoldenFileIsWrittenAndReadBackFieldByField)
{
    const std::vector<uint8_t> golden = Fixture("golden.mccf");
    ASSERT_EQ(golden.size(), kSheetSettingsBytes);
    EXPECT_EQ(SheetSettingsResourceSize(), 1466);
    EXPECT_EQ(Encoded(GoldenRecord()), golden);

    MulticolorationSheetSettings read;
    ASSERT_EQ(DecodeSheetSettings(golden.data(), golden.size(), read), 0u);
    EXPECT_TRUE(read == GoldenRecord());
    // A few fields spelt out, so a fault shows by name.
    EXPECT_EQ(read.samplesH, 7);
    EXPECT_EQ(read.samplesV, 9);
    EXPECT_EQ(read.sampleOriginVPos, -3.75);
    EXPECT_EQ(read.position, 4);
    EXPECT_EQ(read.outputKind, 1);
}

// Two kinds of bytes carry no field: those from 137 up to 405 are kept and written back unchanged,
// while 421 to 440 and everything from 442 on are ignored when read and written as zeros.
TEST(SheetRecord, ReservedBytesAreCarriedAndTheZeroBlocksWrittenAsZeros)
{
    std::vector<uint8_t> bytes = Fixture("golden.mccf");
    ASSERT_EQ(bytes.size(), kSheetSettingsBytes);
    // Another program's bytes in the two blocks that are skipped on reading.
    for (size_t i = 421; i < 441; ++i)
        bytes[i] = 0xAB;
    for (size_t i = 442; i < kSheetSettingsBytes; ++i)
        bytes[i] = 0xCD;
    MulticolorationSheetSettings read;
    ASSERT_EQ(DecodeSheetSettings(bytes.data(), bytes.size(), read), 0u);
    EXPECT_TRUE(read == GoldenRecord()) << "the skipped blocks change no field";
    EXPECT_TRUE(std::equal(read.reserved.begin(), read.reserved.end(), bytes.begin() + 137));

    const std::vector<uint8_t> written = Encoded(read);
    // Compares the 268 reserved bytes, 405 - 137, with the ones that were read.
    EXPECT_TRUE(std::equal(written.begin() + 137, written.begin() + 405, bytes.begin() + 137));
    for (size_t i = 421; i < 441; ++i)
        ASSERT_EQ(written[i], 0) << "offset " << i;
    // Byte 441 lies between the two zero blocks and holds a value, so it must not be cleared along
    // with them.
    EXPECT_EQ(written[441], 1);
    for (size_t i = 442; i < kSheetSettingsBytes; ++i)
        ASSERT_EQ(written[i], 0) << "offset " << i;
}

// Each broken record as documents made elsewhere hold them, read as the document reader
// does: decode, then clamp.
TEST(SheetRecord, BrokenRecordsAreRefusedOrHeldToWhatTheSheetCanUse)
{
    // Stands for the settings as they are before a document's record is read. The selection and
    // the design's size also supply the replacements when clamping finds an unusable length.
    MulticolorationSheetSettings before = sheettest::Design(200, 100);
    before.samplesH = 3;
    before.widthSize = 123;
    before.selectionArea.width = 80;
    before.selectionArea.height = 60;

    // The checks are lambdas without captures, which convert to plain function pointers. Refused
    // records have none, because their loop pass ends before the call.
    struct Case
    {
        const char* file;
        uint32_t status;
        void (*check)(const MulticolorationSheetSettings&);
    };
    const Case cases[] = {
        {"short.mccf", kSheetSettingsOtherVersion, nullptr},
        {"long.mccf", kSheetSettingsOtherVersion, nullptr},
        {"other-version.mccf", kSheetSettingsOtherVersion, nullptr},
        {"zero-grid.mccf", 0,
         [](const MulticolorationSheetSettings& s) {
             EXPECT_EQ(s.samplesH, 1);
             EXPECT_EQ(s.samplesV, 1);
         }},
        {"huge-grid.mccf", 0,
         [](const MulticolorationSheetSettings& s) {
             EXPECT_EQ(s.samplesH, 100);
             EXPECT_EQ(s.samplesV, 1);
         }},
        {"nan-scale.mccf", 0,
         [](const MulticolorationSheetSettings& s) {
             EXPECT_EQ(s.scale, 1.0);
             EXPECT_EQ(s.sampleScale, 1.0);
             EXPECT_EQ(s.resUnits, 0);
             EXPECT_EQ(s.resolution, 254.0) << "the document's resolution";
             EXPECT_EQ(s.widthUnits, 0) << "an unknown unit code is pixels";
             // At 254 pixels per inch, 80 mm are 800 pixels. The height falls back in its own
             // unit, inches, so 60 mm become about 2.36, and the sample width takes the document's
             // 200 mm as 2000 pixels.
             EXPECT_EQ(s.widthSize, 800.0) << "the selection's 80 mm in pixels";
             EXPECT_EQ(s.sampleHeightUnits, 0);
             EXPECT_DOUBLE_EQ(s.heightSize, 60 / 25.4) << "the selection's 60 mm in inches";
             EXPECT_EQ(s.sampleWidthSize, 2000.0) << "the document's width in pixels";
             EXPECT_EQ(s.position, 4);
             EXPECT_EQ(s.justification, 1);
             EXPECT_EQ(s.separationHSize, 0.0);
             EXPECT_EQ(s.separationVSize, 0.0);
             EXPECT_EQ(s.sampleOriginHPos, 0.0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<uint8_t> bytes = Fixture(c.file);
        ASSERT_FALSE(bytes.empty());
        // Each file starts from a fresh copy, so a refused record can be compared with before in
        // full.
        MulticolorationSheetSettings s = before;
        ASSERT_EQ(DecodeSheetSettings(bytes.data(), bytes.size(), s), c.status);
        if (c.status != 0) {
            EXPECT_TRUE(s == before) << "a refused record changes nothing";
            continue;
        }
        // The cell size of the unclamped record divides by at least one cell.
        double w = 0;
        double h = 0;
        // Called before clamping to show that a record with a zero grid can be measured as it is.
        // The result is overwritten below, and only the size after clamping has to be finite.
        s.GetCellSize(kLengthMillimetres, w, h);
        ClampSheetSettings(s);
        c.check(s);
        s.GetCellSize(kLengthMillimetres, w, h);
        EXPECT_TRUE(std::isfinite(w) && std::isfinite(h));
    }
    // The length is right here, so the refusal comes from the null pointer alone, and again no
    // field may change.
    MulticolorationSheetSettings untouched = before;
    EXPECT_EQ(DecodeSheetSettings(nullptr, kSheetSettingsBytes, untouched), kSheetSettingsOtherVersion);
    EXPECT_TRUE(untouched == before);
}

// Words are matched without regard to case, in short and in Spanish forms, and anything unknown or
// empty gives 0, pixels. The preference code must give the same answer for every word here.
TEST(SheetRecord, UnitWordsAreTheColorationsUnitNames)
{
    struct Case
    {
        const char* word;
        int32_t code;
    };
    const Case cases[] = {
        {"pix", 0}, {"mm", 3},           {"CM", 4},      {"m", 7},        {"metros", 7},
        {"pc", 5},  {"Picas", 5},        {"puntos", 1},  {"Pulgadas", 2}, {"inch", 2},
        {"r", 6},   {"repeticiones", 6}, {"furlong", 0}, {"", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        EXPECT_EQ(ParseUnitWord(c.word), c.code);
        EXPECT_EQ(ParseUnitWord(c.word), ColorationsPrefs::UnitCodeFromName(c.word)) << "one table";
    }
    EXPECT_EQ(ParseUnitWord(std::string(256, 'm').c_str()), 0) << "256 characters or more";
    EXPECT_EQ(ParseUnitWord(nullptr), 0);
    // Indexed by unit code. The words written are a fixed choice among those accepted, and each
    // must parse back to its own code.
    const char* written[] = {"pix", "pt", "inch", "mm", "cm", "pica", "rep", "m"};
    for (int32_t code = 0; code < 8; ++code) {
        EXPECT_STREQ(UnitWord(code), written[code]);
        EXPECT_EQ(ParseUnitWord(UnitWord(code)), code);
    }
    // Codes outside 0 to 7 are written as pixels, matching how unknown words are read.
    EXPECT_STREQ(UnitWord(8), "pix");
    EXPECT_STREQ(UnitWord(-1), "pix");
}

} // namespace
