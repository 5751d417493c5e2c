#pragma once
// Where a colour item takes its display conversion from when a colour is set: an
// object of the colour-library plug-in. The framework's own callers pass none, and the
// item then keeps no conversion.

#include <cstdint>

class CLayoutConversionSource
{
public:
    virtual ~CLayoutConversionSource() = default;
    // The target colour space, 255 for none.
    virtual uint8_t GetTargetSpace() const = 0;
    // The target profile's name into 256 bytes, zero-terminated.
    virtual void GetProfileName(char name[256]) const = 0;
    // Non-zero: the colour is in the target space already.
    virtual uint8_t GetFlag() const = 0;
    virtual int32_t GetIntent() const = 0;
    // Black-point compensation as a tri-state byte (255: the colour settings' value).
    virtual uint8_t GetByte() const = 0;
};
