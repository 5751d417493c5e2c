#pragma once
// Where a colour item takes its proofing from when a colour is set: an object of the
// colour-library plug-in. The framework's own callers pass none, and the item then
// keeps proofing off.

#include <cstdint>

class CLayoutProofingSource
{
public:
    virtual ~CLayoutProofingSource() = default;
    virtual uint8_t IsEnabled() const = 0;
    // The proof profile's name into 256 bytes, zero-terminated.
    virtual void GetProfileName(char name[256]) const = 0;
    // The proofing intent.
    virtual int32_t GetValue() const = 0;
    // Gamut warning as a tri-state byte.
    virtual uint8_t GetByte() const = 0;
    // Paper white, black ink and a third option.
    virtual uint8_t GetFlagA() const = 0;
    virtual uint8_t GetFlagB() const = 0;
    virtual uint8_t GetFlagC() const = 0;
    // The gamut warning colour (RGB).
    virtual void FillBytes(uint8_t bytes[3]) const = 0;
};
