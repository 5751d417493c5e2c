#pragma once
// What the separation face runs on: something that turns 16-bit RGB pixels into a fixed
// number of 16-bit ink values per pixel (65535 = no ink). The face only holds one and
// forwards to it, so that another engine can stand behind it without touching the face.

#include <cstddef>
#include <cstdint>

namespace tvrk::colorengine {

class SeparationEngine
{
public:
    virtual ~SeparationEngine() = default;
    virtual int Channels() const = 0;
    // count pixels: 3 x count values in, Channels() x count values out.
    virtual void Separate(const uint16_t* rgb, uint16_t* out, size_t count) const = 0;
};

} // namespace tvrk::colorengine
