#pragma once
// The plug-in's image-file reader for the pictures of its layouts: any file the image
// library opens, turned into 8-bit sRGB when needed and copied into a 32-bit offscreen
// (blue, green, red, alpha) with the file's resolution in 16.16 pixels per inch.
// Constructing one makes it the process-wide reader; it must outlive every read.
//
// Results: 0; -43 no such regular file; -1 not three or four bands, a picture too large
// for an offscreen, or an unexpected failure; 30005 four bands that are not alpha-first;
// -29999 an unexpected failure of the copy; other codes of the called services as they
// come. A read that fails hands out no offscreen, so the caller draws nothing.

#include "framework/cms/CStRWGWorldPtr.h"

#include <cstddef>
#include <cstdint>
#include <span>

class JovVImage;
class NOffscreen;

class CVipsRWNOffscreenPtr : public CStRWGWorldPtr
{
public:
    CVipsRWNOffscreenPtr() = default;
    ~CVipsRWNOffscreenPtr() override;

    int16_t Read(NPath path, NOffscreen** offscreens, int32_t* horizontal, int32_t* vertical) override;
    virtual int16_t Convert(const JovVImage& image, NOffscreen*& offscreen, int32_t& horizontal,
                            int32_t& vertical);
    virtual int16_t OpenImage(const NPath& path, JovVImage*& image, const char* mode);
    virtual int16_t CloseImage(JovVImage*& image);
    // offscreen belongs to the caller as soon as it is set, also when a later step fails.
    virtual int16_t ImageToOffscreen(const JovVImage& image, NOffscreen*& offscreen, int32_t& horizontal,
                                     int32_t& vertical);
    // channelMap: the image's "photoshop-channel-map" bytes, or empty.
    virtual int16_t CopyPixels(NOffscreen& offscreen, const JovVImage& image,
                               std::span<const uint8_t> channelMap);

    // Pixels per millimetre to 16.16 pixels per inch (25.4 in single precision, truncated).
    static int32_t ResolutionOf(double pixelsPerMillimetre);
    // Alpha-first: four bands and a channel map whose 64-bit value at offset 16 is not 0
    // (a map of fewer than 24 bytes counts as none).
    static bool IsAlphaFirst(int32_t bands, std::span<const uint8_t> channelMap);
    // Rows per strip of the copy.
    static constexpr int32_t kStripRows = 128;
};
