#pragma once
// Colour conversions of the host through the colour library: between the working
// profiles of two colour spaces, or from a working space to sRGB for the screen.

#include "platform/cmm/jovCMM.h"

#include <cstdint>

namespace tvrk::host::suites {

class ColorTransform
{
public:
    // Working-space codes of the colour library.
    static constexpr int kRGB = 0;
    static constexpr int kGray = 1;
    static constexpr int kLab = 2;
    static constexpr int kCMYK = 4;
    static constexpr int kXYZ = 11;
    // The screen: the built-in sRGB profile.
    static constexpr int kScreen = -1;

    // How the pixels of a host image mode (its 8- or 16-bit code) are shown: the
    // components gathered as 8-bit samples, the library's format for them, the working
    // space they are in and whether the mode's samples are 16-bit. False for the modes
    // that have no such form (bitmap, indexed, multichannel).
    struct ScreenSource
    {
        int components = 0;
        int format = kJovCMMFormatRGB8;
        int space = kRGB;
        bool sixteen = false;
    };
    static bool ScreenSourceOf(int32_t mode, ScreenSource& source);

    ColorTransform(int sourceSpace, int destinationSpace);
    ~ColorTransform();
    ColorTransform(const ColorTransform&) = delete;
    ColorTransform& operator=(const ColorTransform&) = delete;

    bool IsValid() const { return m_transform != nullptr; }
    // count pixels in the library's pixel formats; false when the library refuses.
    bool Convert(const void* source, int sourceFormat, void* destination, int destinationFormat,
                 int count) const;

private:
    void* m_transform = nullptr;
};

} // namespace tvrk::host::suites
