// Every document mode value and mode class against the image mode the host and the
// plug-ins read from it, and every image mode against its colour channels.
#include <gtest/gtest.h>

#include "platform/psapi/ChannelSelection.h"
#include "platform/psapi/ImageModes.h"

using namespace psapi;

namespace {

FourCharCode Code(const char* text)
{
    uint32_t code = 0;
    for (size_t i = 0; i < 4; ++i)
        code = (code << 8) | uint8_t(text[i]);
    return code;
}

TEST(ImageModes, EveryModeCodeReadsAsItsImageMode)
{
    constexpr int16_t kNone = kImageModeNone;
    const struct
    {
        const char* code;
        int16_t host8;   // ImageModeOfModeCode at 8 bits
        int16_t host16;  // the same code at 16 bits
        int16_t plugins; // ImageModeOfDocumentMode
    } cases[] = {
        {"Btmp", 0, 0, 0},
        {"Grys", 1, 10, 1}, // also the grey mode class
        {"Gryc", 1, 10, 1},
        {"Indl", 2, 2, 2},
        {"RGBC", 3, 11, 3},
        {"ECMY", 4, 13, 4},
        {"HSLC", 5, 5, 5},
        {"HSBl", 6, 6, 6},
        {"Mlth", 7, 7, 7},
        {"Dtn ", 8, 8, kNone}, // the host knows duotone; no plug-in takes it
        {"LbCl", 9, 12, 9},
        {"GryX", 10, 10, 10},
        {"RGBF", 11, 11, 11},
        {"LbCF", 12, 12, 12},
        {"CMSF", 13, 13, 13},
        // Mode classes: a new document's mode and a conversion's target, never a
        // document's own mode value.
        {"RGBM", 3, 11, kNone},
        {"CMYM", 4, 13, kNone},
        {"LbCM", 9, 12, kNone},
        {"MltM", 7, 7, kNone},
        {"BtmM", kNone, kNone, kNone},
        {"rgbc", kNone, kNone, kNone},
        {"    ", kNone, kNone, kNone},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ImageModeOfModeCode(Code(c.code), 8), c.host8) << c.code;
        EXPECT_EQ(ImageModeOfModeCode(Code(c.code), 16), c.host16) << c.code;
        EXPECT_EQ(ImageModeOfDocumentMode(Code(c.code)), c.plugins) << c.code;
    }
    EXPECT_EQ(kModeClassBitmap, Code("BtmM"));
}

TEST(ImageModes, EveryImageModeCountsItsColourChannels)
{
    const struct
    {
        int32_t mode;
        int32_t channels;
        uint64_t mask;
        bool deep;
        FourCharCode code; // ModeCodeOfImageMode; 0 for none
    } cases[] = {
        {-1, 0, 0, false, 0},
        {0, 1, 1, false, Code("Btmp")}, // bitmap: one channel of bits
        {1, 1, 1, false, Code("Grys")},
        {2, 1, 1, false, Code("Indl")},
        {3, 3, 7, false, Code("RGBC")},
        {4, 4, 15, false, Code("ECMY")},
        {5, 3, 7, false, Code("HSLC")},
        {6, 3, 7, false, Code("HSBl")},
        {7, 0, 0, false, Code("Mlth")},
        {8, 0, 0, false, Code("Dtn ")},
        {9, 3, 7, false, Code("LbCl")},
        {10, 1, 1, true, Code("GryX")},
        {11, 3, 7, true, Code("RGBF")},
        {12, 3, 7, true, Code("LbCF")},  // 16-bit Lab: L, a and b as at 8 bits
        {13, 4, 15, true, Code("CMSF")}, // 16-bit CMYK: four inks as at 8 bits
        {14, 0, 0, true, 0},             // deep multichannel
        {15, 0, 0, true, 0},             // 16-bit duotone
        {16, 3, 7, true, 0},             // 32-bit RGB
        {17, 0, 0, false, 0},
        {0x7FFF, 0, 0, false, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ColorChannelCount(c.mode), c.channels) << c.mode;
        EXPECT_EQ(ColorChannelMask(c.mode), c.mask) << c.mode;
        EXPECT_EQ(IsDeepImageMode(c.mode), c.deep) << c.mode;
        EXPECT_EQ(ModeCodeOfImageMode(int16_t(c.mode)), c.code) << c.mode;
    }
    // The channel limit is the channel selection's map: one position a channel.
    EXPECT_EQ(kMaxDocumentChannels, kChannelSelectionMapSize);
}

} // namespace
