// A coloration rendered through the C interface: an RGB coloration of two ink
// channels, written by the colour records as XML and loaded through the library,
// renders ink amounts into RGB pixels, and a filter copy renders the same bytes.
#include "support/color/jovColorDLL.h"

#include "framework/colorfilters/tests/ColorationFixtures.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// Channel 0 multiplies with red and channel 1 with blue. The result is text, not the object, so
// the tests take the same way in as a caller with a stored coloration.
std::string TwoChannelColoration()
{
    auto coloration = colorationtest::Coloration(kSpaceRGB);
    coloration->AddItem(colorationtest::Item(0, "Multiply", {255, 0, 0}), false);
    coloration->AddItem(colorationtest::Item(1, "Multiply", {0, 0, 255}), false);
    std::ostringstream text;
    coloration->GetXML().SaveStream(text, 0);
    return text.str();
}

// Describes samples of one byte, packed without gaps: 3 pixels of 2 channels give 6 bytes a row.
// The rectangle points at the caller's buffer, which must outlive it. The init call comes first
// because it resets the fields set after it.
jovColor_ImageRect Interleaved(int width, int height, int channels, unsigned char* data)
{
    jovColor_ImageRect rect;
    jovColor_InitImageRect(&rect);
    rect.width = width;
    rect.height = height;
    rect.bitsPerSample = 8;
    rect.samplesPerPixel = static_cast<uint16_t>(channels);
    rect.bytesPerSample = 1;
    rect.bytesPerPixel = channels;
    rect.bytesPerRow = width * channels;
    rect.data = data;
    return rect;
}

} // namespace

TEST(ColorRenderTest, InkAmountsBecomeTheItemsColours)
{
    const std::string xml = TwoChannelColoration();
    NColoration* coloration = jovColor_CreateColoration("render", 0);
    ASSERT_EQ(jovColor_SetColorationXMLObject(coloration, "Coloration", xml.data(),
                                              static_cast<unsigned>(xml.size())),
              0);
    NColorationFilter* filter = jovColor_CreateFilter();
    ASSERT_EQ(jovColor_PrepareFilter(filter, coloration, nullptr, 1, 8, 0, 1), 0);

    // No ink, full first ink, full second ink; ink amounts are 255 for none.
    std::vector<unsigned char> inks = {255, 255, 0, 255, 255, 0};
    // Filled with 7, so a channel that is expected at 255 and never written fails the comparison.
    std::vector<unsigned char> rgb(9, 7);
    jovColor_ImageRect source = Interleaved(3, 1, 2, inks.data());
    jovColor_ImageRect destination = Interleaved(3, 1, 3, rgb.data());
    ASSERT_EQ(jovColor_DoFilter(filter, &source, &destination), 0);
    // Allows 24 steps either way, since the colours pass through a conversion: 231 still counts as
    // 255, and 24 as 0.
    auto near = [](int a, int b) { return a >= b - 24 && a <= b + 24; };
    const int expected[3][3] = {{255, 255, 255}, {255, 0, 0}, {0, 0, 255}};
    // The whole row goes into the failure message, because one wrong channel says little without
    // its neighbours.
    std::ostringstream shown;
    for (unsigned char v : rgb)
        shown << int(v) << ' ';
    for (int p = 0; p < 3; ++p)
        for (int k = 0; k < 3; ++k)
            EXPECT_TRUE(near(rgb[3 * p + k], expected[p][k])) << "pixel " << p << ": " << shown.str();

    NColorationFilter* copy = jovColor_CloneFilter(filter);
    std::vector<unsigned char> again(9, 0);
    jovColor_ImageRect second = Interleaved(3, 1, 3, again.data());
    EXPECT_EQ(jovColor_DoFilter(copy, &source, &second), 0);
    // The copy has to match byte for byte, without the tolerance used above.
    EXPECT_EQ(again, rgb);

    EXPECT_EQ(jovColor_DoFilter(filter, &source, nullptr), -5);
    jovColor_DeleteFilter(&copy);
    jovColor_DeleteFilter(&filter);
    jovColor_DeleteColoration(&coloration);
}

TEST(ColorRenderTest, SixInkOutputRunsEveryPhaseAndRenders)
{
    const std::string xml = TwoChannelColoration();
    NColoration* coloration = jovColor_CreateColoration("render", 0);
    ASSERT_EQ(jovColor_SetColorationXMLObject(coloration, "Coloration", xml.data(),
                                              static_cast<unsigned>(xml.size())),
              0);
    // The six ink names decide the number of output channels, which the filter must report as 6
    // below.
    const std::string schemeText = colorationtest::SchemeText(
        6, "Version=\"1\" BaseConfig=\"HUE_PARAM_CMYK\" ExtraParams=\"MAXINK=300;\"",
        {"C", "M", "Y", "K", "O", "G"});
    NInkScheme* scheme =
        jovColor_LoadInkSchemeFromStream(schemeText.data(), static_cast<unsigned>(schemeText.size()), 0);
    ASSERT_NE(scheme, nullptr);
    // A new filter is prepared for each depth, with the phases value 7 that sets the three lowest
    // bits.
    for (unsigned short bits : {8, 16}) {
        NColorationFilter* filter = jovColor_CreateFilter();
        ASSERT_EQ(jovColor_PrepareFilter(filter, coloration, scheme, 9, bits, 0, 7), 0) << bits;
        int channels = 0;
        EXPECT_EQ(jovColor_GetFilterInformation(filter, 2, &channels, 4), 0);
        EXPECT_EQ(channels, 6);
        const int bytes = bits / 8;
        // Every byte is 0x80, so a 16-bit sample reads 0x8080 in either byte order. For 4 pixels
        // of 2 channels this is 8 bytes at 8 bits and 16 at 16 bits.
        std::vector<unsigned char> inks(static_cast<size_t>(4 * 2 * bytes), 0x80);
        std::vector<unsigned char> out(static_cast<size_t>(4 * 6 * bytes), 0);
        jovColor_ImageRect source = Interleaved(4, 1, 2, inks.data());
        jovColor_ImageRect destination = Interleaved(4, 1, 6, out.data());
        // Interleaved assumes samples of one byte, so the sizes are set again for this depth. The
        // rows are worked out from the pixel sizes and must come last: at 16 bits the pixels take
        // 4 and 12 bytes, the rows 16 and 48.
        source.bitsPerSample = destination.bitsPerSample = bits;
        source.bytesPerSample = destination.bytesPerSample = bytes;
        source.bytesPerPixel = 2 * bytes;
        destination.bytesPerPixel = 6 * bytes;
        source.bytesPerRow = 4 * source.bytesPerPixel;
        destination.bytesPerRow = 4 * destination.bytesPerPixel;
        // Success is what counts here; the ink amounts written are not compared.
        EXPECT_EQ(jovColor_DoFilter(filter, &source, &destination), 0) << bits;
        jovColor_DeleteFilter(&filter);
    }
    jovColor_DeleteInkScheme(&scheme);
    jovColor_DeleteColoration(&coloration);
}
