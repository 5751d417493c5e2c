/*
 * Converts single colours by formula, with RGB bytes as the common middle step: a source type is
 * first brought to RGB and FromRGB then takes it to the destination. A few pairs, such as XYZ to
 * Lab and CMYK to gray, go directly. The float and 16-bit entry points reduce the colour to bytes,
 * call the virtual Convert8BitColor and widen the result, so an override of that one method serves
 * all three. The remaining methods change only the number format within one colour type.
 */
#include "framework/cms/CStConvertColor.h"

#include "framework/cms/ColorArithmetic.h"
#include "framework/cms/ColorType.h"
#include "libs/color/HueArithmetic.h"

#include <algorithm>
#include <cmath>

namespace {

// Not owned: whoever created the converter deletes it.
CStConvertColor* g_current = nullptr;

// An XYZ component (scale 100) with its half added, truncated into a byte; the corners
// of the Lab cube lie beyond both ends of it.
uint8_t XYZByte(double halfUp)
{
    // Clamping comes before the cast because converting an out-of-range double to a byte is
    // undefined in C++.
    return static_cast<uint8_t>(std::clamp(halfUp, 0.0, 255.0));
}

// From RGB bytes (in place) to the destination type.
void FromRGB(uint8_t c[4], int16_t destination)
{
    switch (destination) {
    case kColorHSB:
        RGBToHSB(c[0], c[1], c[2], c[0], c[1], c[2]);
        break;
    case kColorCMYK: {
        // The source is copied first because c is also the output, and four values are written
        // over the three that are read.
        const uint8_t rgb[3] = {c[0], c[1], c[2]};
        RGBToCMYK8(rgb, c);
        break;
    }
    case kColorLab: {
        double x = 0, y = 0, z = 0;
        RGBToXYZ(c[0], c[1], c[2], x, y, z);
        XYZToLab8(x, y, z, c[0], c[1], c[2]);
        break;
    }
    case kColorGray:
        c[0] = RGBToGray8(c[0], c[1], c[2]);
        break;
    case kColorHSL:
        RGBToHSL8(c[0], c[1], c[2], c[0], c[1], c[2]);
        break;
    case kColorXYZ: {
        double x = 0, y = 0, z = 0;
        RGBToXYZ(c[0], c[1], c[2], x, y, z);
        c[0] = XYZByte(x + 0.5);
        c[1] = XYZByte(y + 0.5);
        c[2] = XYZByte(z + 0.5);
        break;
    }
    // RGB as destination ends here too: the bytes are already the result.
    default:
        break;
    }
}

void LabToRGB(uint8_t c[4])
{
    float x = 0, y = 0, z = 0;
    LabToXYZ(c[0], c[1], c[2], x, y, z);
    XYZToRGB8(x, y, z, c[0], c[1], c[2]);
}

} // namespace

CStConvertColor::CStConvertColor()
{
    // The newest converter takes over at once, even if another one was current.
    g_current = this;
}

CStConvertColor::~CStConvertColor()
{
    // Only the current converter clears the pointer, so destroying an older one does not disturb
    // its successor. The converter that was current before is not brought back.
    if (g_current == this)
        g_current = nullptr;
}

CStConvertColor* CStConvertColor::GetCurrent()
{
    return g_current;
}

void CStConvertColor::SetCurrent(CStConvertColor* converter)
{
    g_current = converter;
}

bool CStConvertColor::ConvertFloatColor(float color[4], const ColorConversionArgs& args)
{
    // Going through bytes limits the result to 8-bit precision, whatever the float input held.
    uint8_t bytes[4] = {};
    ColorFloatToBytes(color, bytes, args.m_sourceType);
    const bool ok = Convert8BitColor(bytes, args);
    Color8ToComponents(bytes, color, args.m_destinationType);
    return ok;
}

bool CStConvertColor::Convert16BitColor(uint16_t color[4], const ColorConversionArgs& args)
{
    uint8_t bytes[4];
    // The low byte is dropped and the widening below repeats the byte: 0x1234 becomes 0x12, and an
    // unchanged 0x12 comes back as 0x1212. Multiplying by 257 makes 255 reach the full 65535.
    for (int i = 0; i < 4; ++i)
        bytes[i] = static_cast<uint8_t>(color[i] >> 8);
    const bool ok = Convert8BitColor(bytes, args);
    for (int i = 0; i < 4; ++i)
        color[i] = static_cast<uint16_t>(bytes[i] * 257);
    return ok;
}

bool CStConvertColor::Convert8BitColor(uint8_t c[4], const ColorConversionArgs& args)
{
    const int16_t from = args.m_sourceType, to = args.m_destinationType;
    // Equal types and types outside 0..kColorXYZ count as success and leave the colour as it was.
    if (from == to || from < 0 || to < 0 || from > kColorXYZ || to > kColorXYZ)
        return true;
    switch (from) {
    case kColorRGB:
        FromRGB(c, to);
        return true;
    case kColorHSB:
        HSVByteToRGB(c[0], c[1], c[2], c[0], c[1], c[2]);
        FromRGB(c, to);
        return true;
    case kColorHSL:
        HSLToRGB(c[0], c[1], c[2], c[0], c[1], c[2]);
        FromRGB(c, to);
        return true;
    case kColorXYZ:
        // Taken directly, so the colour is not first squeezed into RGB bytes.
        if (to == kColorLab) {
            XYZToLab8(c[0], c[1], c[2], c[0], c[1], c[2]);
            return true;
        }
        XYZToRGB8(c[0], c[1], c[2], c[0], c[1], c[2]);
        FromRGB(c, to);
        return true;
    case kColorCMYK:
        if (to == kColorGray) {
            c[0] = CMYKToGray8(c);
            return true;
        }
        {
            // A copy again, since c is read and written in the same call.
            const uint8_t cmyk[4] = {c[0], c[1], c[2], c[3]};
            CMYKToRGB8(cmyk, c);
        }
        FromRGB(c, to);
        return true;
    case kColorLab:
        // The bytes are left untouched on this refusal.
        if (to == kColorCMYK)
            return false;
        if (to == kColorXYZ) {
            float x = 0, y = 0, z = 0;
            LabToXYZ(c[0], c[1], c[2], x, y, z);
            c[0] = XYZByte(x + 0.5f);
            c[1] = XYZByte(y + 0.5f);
            c[2] = XYZByte(z + 0.5f);
            return true;
        }
        LabToRGB(c);
        FromRGB(c, to);
        return true;
    // Gray to gray has already returned true above, so only a real change of type gets here.
    default: // gray
        return false;
    }
}

bool CStConvertColor::ConvertPixels(TImageRect*, const ColorConversionArgs&)
{
    return false;
}

bool CStConvertColor::Color8To16(const uint8_t c[4], uint16_t out[4], int16_t type)
{
    switch (type) {
    case kColorRGB:
        // Only three values are written; out[3] keeps what the caller had there.
        for (int i = 0; i < 3; ++i)
            out[i] = static_cast<uint16_t>(c[i] * 257);
        break;
    case kColorHSB:
        // The byte holds the hue in degrees and 360 maps to the full range: 180 gives 32767.
        out[0] = static_cast<uint16_t>(c[0] * 65535 / 360);
        out[1] = static_cast<uint16_t>(c[1] * 257);
        out[2] = static_cast<uint16_t>(c[2] * 257);
        break;
    case kColorLab:
        out[0] = static_cast<uint16_t>(c[0] * 10000 / 255);
        // Byte 128 is the neutral point and gives 0. Byte 0 gives -12800, which is stored in the
        // unsigned value as 52736.
        out[1] = static_cast<uint16_t>(c[1] * 100 - 12800);
        out[2] = static_cast<uint16_t>(c[2] * 100 - 12800);
        break;
    case kColorGray:
        // The scale runs backwards: byte 0 gives 10000, byte 128 gives 4981 and byte 255 gives 0.
        out[0] = static_cast<uint16_t>(10000 - c[0] * 10000 / 255);
        break;
    default:
        for (int i = 0; i < 4; ++i)
            out[i] = static_cast<uint16_t>(c[i] * 257);
        break;
    }
    return true;
}

void Color16To8ByRule(const uint16_t c[4], uint8_t out[4], int16_t type)
{
    switch (type) {
    case kColorRGB:
        for (int i = 0; i < 3; ++i)
            out[i] = static_cast<uint8_t>(c[i] >> 8);
        break;
    case kColorHSB:
        // The division truncates, so a hue of 180 that became 32767 returns as 179. A full 65535
        // gives 360, whose low byte is 104.
        out[0] = static_cast<uint8_t>(c[0] * 360 / 65535);
        out[1] = static_cast<uint8_t>(c[1] >> 8);
        out[2] = static_cast<uint8_t>(c[2] >> 8);
        break;
    case kColorLab:
        out[0] = static_cast<uint8_t>(c[0] * 255 / 10000);
        // The cast to a signed value must come before the addition: 52736 is read as -12800 and
        // gives byte 0, while 12700 gives 255.
        out[1] = static_cast<uint8_t>((static_cast<int16_t>(c[1]) + 12800) / 100);
        out[2] = static_cast<uint8_t>((static_cast<int16_t>(c[2]) + 12800) / 100);
        break;
    case kColorGray:
        // Undoes the reversed scale: 4981 gives 255 - 127 = 128.
        out[0] = static_cast<uint8_t>(255 - c[0] * 255 / 10000);
        break;
    default:
        for (int i = 0; i < 4; ++i)
            out[i] = static_cast<uint8_t>(c[i] >> 8);
        break;
    }
}

bool CStConvertColor::Color16To8(const uint16_t c[4], uint8_t out[4], int16_t type)
{
    Color16To8ByRule(c, out, type);
    return true;
}

bool CStConvertColor::Color8ToFloat(const uint8_t c[4], float out[4], int16_t type)
{
    Color8ToComponents(c, out, type);
    return true;
}

bool CStConvertColor::ColorFloatTo8(const float c[4], uint8_t out[4], int16_t type)
{
    ColorFloatToBytes(c, out, type);
    return true;
}

bool CStConvertColor::Color16ToFloat(const uint16_t c[4], float out[4], int16_t type)
{
    Color16ToComponents(c, out, type);
    return true;
}

bool CStConvertColor::ColorFloatTo16(const float c[4], uint16_t out[4], int16_t type)
{
    ComponentsToColor16(c, out, type);
    return true;
}
