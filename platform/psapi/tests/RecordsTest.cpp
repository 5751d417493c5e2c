// Layout of the records that cross the interface, and the code helpers.
#include <gtest/gtest.h>

#include "platform/psapi/ChannelSelection.h"
#include "platform/psapi/PSCodes.h"
#include "platform/psapi/PSEntry.h"
#include "platform/psapi/PSProcs.h"
#include "platform/psapi/PSRecords.h"
#include "platform/psapi/PSSuites.h"

using namespace psapi;

// Pins down constants and record sizes at compile time, so a changed layout or code stops the
// build before any test runs. The tests then cover the helpers for channel selections and image
// modes. The first character of a code lands in the highest byte: '!' is 0x21 and leads
// 0x214D5347.
static_assert(FourCC("!MSG") == 0x214D5347u);
static_assert(FourCC("!MEM") == 0x214D454Du);
static_assert(FourCC("PARM") == 0x5041524Du);
// Mixed case matters: this value spells "Parm", a different number from "PARM" above.
static_assert(kErrParm == 0x5061726D);
static_assert(sizeof(SPPlatformFileSpecification) == 300);
static_assert(sizeof(ChannelSelection) == 176);
// The low 57 bits are set and the top seven are clear.
static_assert(InheritMask == 0x01FFFFFFFFFFFFFFull);

TEST(Records, ChannelSelectionIsSetWhenAnyMaskIsNotZero)
{
    ChannelSelection s = EmptyChannelSelection();
    EXPECT_EQ(s.mode, -1);
    EXPECT_FALSE(ChannelSelectionIsSet(s));
    // One mask entry is enough; mode is still -1 here, so it does not decide the answer.
    s.mask[kChannelListSelection] = 1;
    EXPECT_TRUE(ChannelSelectionIsSet(s));
}

TEST(Records, ModeCodesMapBothWays)
{
    struct Case
    {
        FourCharCode code;
        int32_t depth;
        int16_t mode;
    };
    // Depth turns kModeRGB into the 16-bit mode, while kModeCMYK16 stays 16-bit even with depth 8.
    // An unknown code gives kImageModeNone.
    const Case cases[] = {
        {kModeRGB, 8, kImageModeRGB},
        {kModeRGB, 16, kImageModeRGB16},
        {kModeClassRGB, 8, kImageModeRGB},
        {kModeGrayscaleAlt, 8, kImageModeGrayscale},
        {kModeClassMultichannel, 8, kImageModeMultichannel},
        {kModeMultichannel, 8, kImageModeMultichannel},
        {kModeCMYK16, 8, kImageModeCMYK16},
        {kModeClassLab, 16, kImageModeLab16},
        {FourCC("Xxxx"), 8, kImageModeNone},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ImageModeOfModeCode(c.code, c.depth), c.mode) << std::hex << c.code;
    }
    // Relies on the image modes being consecutive numbers from bitmap to CMYK16. No depth is
    // passed, so each code must lead back to its mode with the default one.
    for (int16_t mode = kImageModeBitmap; mode <= kImageModeCMYK16; ++mode) {
        EXPECT_EQ(ImageModeOfModeCode(ModeCodeOfImageMode(mode)), mode) << mode;
    }
    EXPECT_EQ(ModeCodeOfImageMode(42), 0u);
}
