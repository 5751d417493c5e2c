#pragma once
// The converter over the host's colour services (its colour-space suite), without
// profiles. The host's colour types are the framework's. One colour travels in the host's
// four-entry record: CMYK in entries 0 to 3, gray in entry 3, every other type in entries
// 1 to 3; types above 6 are not packed (a destination above 6 leaves the colour as it was).
//
// - Equal types answer true without asking the host; without a suite every conversion
//   answers false.
// - 16-bit colours: the host converts between types only at 8 bits, so the record goes to
//   8 bits, through the conversion, and back to 16 bits (the host's depth changes).
// - Floats go through bytes: 8-bit precision.
// - Rectangles: their channels are packed 4 bytes a pixel into one scratch buffer that only
//   grows, converted in runs of at most 30000 pixels, and copied back only when every run
//   succeeded. The buffer size is computed in 64 bits; a rectangle it cannot describe (or
//   whose pixel count does not fit the host's 32-bit counts) is refused. Rectangles from
//   several threads take turns over the buffer and the host's suite.

#include "framework/cms/CStConvertColor.h"

#include <cstddef>
#include <memory>
#include <mutex>

struct PSColorSpaceSuite1;
struct PSColor8;
struct PSColor16;

class CPSConvertColor : public CStConvertColor
{
public:
    // Pixels a host conversion takes at most at once.
    static constexpr int32_t kRunPixels = 30000;

    explicit CPSConvertColor(const PSColorSpaceSuite1* suite);
    ~CPSConvertColor() override;

    bool ConvertFloatColor(float color[4], const ColorConversionArgs& args) override;
    bool Convert16BitColor(uint16_t color[4], const ColorConversionArgs& args) override;
    bool Convert8BitColor(uint8_t color[4], const ColorConversionArgs& args) override;
    bool ConvertPixels(TImageRect* pixels, const ColorConversionArgs& args) override;

    // One record through the host's depth changes; always true.
    bool Host8To16(const PSColor8* input, PSColor16* output);
    bool Host16To8(const PSColor16* input, PSColor8* output);
    // Room for size bytes in the scratch buffer: 0, or -108 when it cannot be had.
    int16_t EnsureBuffer(size_t size);
    size_t GetBufferSize() const { return m_bufferSize; }

    const PSColorSpaceSuite1* GetSuite() const { return m_suite; }

private:
    const PSColorSpaceSuite1* m_suite;
    std::unique_ptr<uint8_t[]> m_buffer;
    size_t m_bufferSize = 0;
    std::mutex m_rectLock;
};
