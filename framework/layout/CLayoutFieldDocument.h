#pragma once
// The document whose fields a layout shows: the plug-ins adapt the host document
// to it. Every query returns 0 or an error code; a field whose query fails is
// left as it is.

#include <cstdint>

class CLayoutFieldDocument
{
public:
    virtual ~CLayoutFieldDocument() = default;

    // A zero-terminated UTF-8 name into 256 bytes.
    virtual int16_t GetName(char name[256]) const = 0;
    virtual int16_t GetWidth(double& pixels) const = 0;
    virtual int16_t GetHeight(double& pixels) const = 0;
    // Pixels per inch.
    virtual int16_t GetResolution(double& ppi) const = 0;
    // The repeat: its direction, its offset (pixels, or the numerator of a
    // fraction when the denominator is not 0) and the denominator.
    virtual int16_t GetRepeat(uint8_t& direction, double& offset, int32_t& denominator) const = 0;
    // 0 when the document has the property; its value zero-terminated UTF-8.
    virtual int16_t GetProperty(const char* name, char value[256]) const = 0;
};
