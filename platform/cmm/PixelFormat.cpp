/*
 * Describes pixel formats by number and translates their samples to and from canonical floats. A
 * table built on first use maps each code to its layout, encoding and lcms type; Find hands out
 * entries, whose Unpack and Pack then run over tightly packed pixels. Canonical values are 0..1
 * for device channels, 0..100 for L and XYZ, plain units for a and b, and degrees for the LCh hue.
 * Unpack and Pack switch over the same encodings, so a change to one needs its mirror in the
 * other.
 */
#include "platform/cmm/PixelFormat.h"

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace jovcmm {

namespace {

// Has to exceed the highest code given to Add, carrier codes included, because Add indexes the
// array without a check.
constexpr int kTableSize = 1113;

uint32_t McsType(int channels, int bytes, bool isFloat)
{
    // Relies on lcms numbering its multichannel spaces consecutively from PT_MCH5, so channels
    // must be at least 5.
    return (isFloat ? FLOAT_SH(1) : 0) | COLORSPACE_SH(PT_MCH5 + channels - 5) | CHANNELS_SH(channels) |
           BYTES_SH(bytes == 4 ? 4 : bytes);
}

struct Table
{
    std::array<PixelFormat, kTableSize> formats{};

    // An lcmsType of 0 means that lcms is given no type for this layout. Such an entry either
    // names as carrier a format of the same space that has one, or, as with HSB, HSL and LCh, has
    // neither. The scale is the stored value that stands for canonical 1.
    void Add(int code, Space space, int sampleBytes, Encoding encoding, uint32_t lcmsType, int carrier,
             float scale = 1.0f)
    {
        PixelFormat& f = formats[code];
        f.code = code;
        f.space = space;
        f.sampleBytes = sampleBytes;
        // LabQ packs its three channels into four bytes, so the product of sample size and
        // channels would be one short.
        f.pixelBytes = encoding == Encoding::LabQ ? 4 : sampleBytes * space.channels;
        f.encoding = encoding;
        f.scale = scale;
        f.lcmsType = lcmsType;
        f.carrier = carrier;
    }

    Table()
    {
        const Space gray{SpaceKind::Gray, 1}, rgb{SpaceKind::RGB, 3}, cmyk{SpaceKind::CMYK, 4},
            lab{SpaceKind::Lab, 3}, lch{SpaceKind::LCh, 3}, hsb{SpaceKind::HSB, 3}, hsl{SpaceKind::HSL, 3},
            xyz{SpaceKind::XYZ, 3};
        Add(1, gray, 4, Encoding::Float, TYPE_GRAY_FLT, 0);
        Add(2, gray, 1, Encoding::Unit8, TYPE_GRAY_8, 0);
        Add(3, gray, 2, Encoding::Unit16, TYPE_GRAY_16, 0);
        Add(7, rgb, 4, Encoding::Float, TYPE_RGB_FLT, 0);
        Add(8, rgb, 1, Encoding::Unit8, TYPE_RGB_8, 0);
        Add(9, rgb, 2, Encoding::Unit16, TYPE_RGB_16, 0);
        Add(10, cmyk, 4, Encoding::Float, 0, kCarrierCMYKFloat);
        Add(11, cmyk, 1, Encoding::Unit8, TYPE_CMYK_8, 0);
        Add(12, cmyk, 2, Encoding::Unit16, TYPE_CMYK_16, 0);
        // Five to eight channels: 13..24; nine to twelve: 43..54 (float, 8, 16 each).
        for (int n = 5; n <= 12; ++n) {
            // Each channel count takes three codes in a row. Six channels start at 13 + 3 = 16 and
            // ten at 43 + 3 = 46.
            const int base = n <= 8 ? 13 + (n - 5) * 3 : 43 + (n - 9) * 3;
            const Space space{SpaceKind::NChannel, n};
            Add(base, space, 4, Encoding::Float, 0, kCarrierNChannelFloat + n);
            Add(base + 1, space, 1, Encoding::Unit8, McsType(n, 1, false), 0);
            Add(base + 2, space, 2, Encoding::Unit16, McsType(n, 2, false), 0);
            // The carrier differs from the plain float format only in scale: lcms takes ink floats
            // as 0..100, so canonical 0.5 is stored as 50. The CMYK carrier below does the same.
            Add(kCarrierNChannelFloat + n, space, 4, Encoding::Float, McsType(n, 4, true), 0, 100.0f);
        }
        Add(25, lab, 4, Encoding::Float, TYPE_Lab_FLT, 0);
        Add(26, lab, 1, Encoding::Lab8, TYPE_Lab_8, 0);
        Add(27, lab, 2, Encoding::Lab16, TYPE_Lab_16, 0);
        Add(28, lab, 1, Encoding::LabQ, 0, 25);
        Add(29, lab, 2, Encoding::LabHost16, 0, 27);
        Add(30, hsb, 4, Encoding::Float, 0, 0);
        Add(31, hsb, 1, Encoding::Unit8, 0, 0);
        Add(32, hsb, 2, Encoding::Unit16, 0, 0);
        Add(33, hsl, 4, Encoding::Float, 0, 0);
        Add(34, hsl, 1, Encoding::Unit8, 0, 0);
        Add(35, hsl, 2, Encoding::Unit16, 0, 0);
        Add(36, lch, 4, Encoding::Float, 0, 0);
        Add(37, lch, 1, Encoding::LCh8, 0, 0);
        Add(38, xyz, 4, Encoding::Float, 0, kCarrierXYZFloat);
        Add(39, rgb, 2, Encoding::Host16, 0, 9);
        Add(40, cmyk, 2, Encoding::HostInk16, 0, 12);
        Add(41, lab, 2, Encoding::LabHost16, 0, 27);
        Add(42, cmyk, 1, Encoding::Inverted8, TYPE_CMYK_8_REV, 0);
        Add(kCarrierCMYKFloat, cmyk, 4, Encoding::Float, TYPE_CMYK_FLT, 0, 100.0f);
        // lcms expects XYZ floats with white at Y = 1, so canonical 100 is stored as 1.
        Add(kCarrierXYZFloat, xyz, 4, Encoding::Float, TYPE_XYZ_FLT, 0, 0.01f);
        Add(kCarrierXYZ16, xyz, 2, Encoding::Xyz16, TYPE_XYZ_16, 0);
        // A second pass gives each entry the 16-bit format of its space. Slots that Add never
        // filled still have code 0 and are skipped; LCh, HSB and HSL keep the default.
        for (PixelFormat& f : formats) {
            if (f.code == 0)
                continue;
            switch (f.space.kind) {
            case SpaceKind::Gray:
                f.carrier16 = 3;
                break;
            case SpaceKind::RGB:
                f.carrier16 = 9;
                break;
            case SpaceKind::CMYK:
                f.carrier16 = 12;
                break;
            case SpaceKind::Lab:
                f.carrier16 = 27;
                break;
            case SpaceKind::XYZ:
                f.carrier16 = kCarrierXYZ16;
                break;
            case SpaceKind::NChannel:
                // Repeats the numbering of the loop above, plus 2 for the 16-bit member: six
                // channels give 13 + 3 + 2 = 18. Both formulas must change together.
                f.carrier16 = (f.space.channels <= 8 ? 13 + (f.space.channels - 5) * 3
                                                     : 43 + (f.space.channels - 9) * 3) +
                              2;
                break;
            default:
                break;
            }
        }
    }
};

inline int RoundClamp(double v, int hi)
{
    if (!(v > 0.0))
        return 0; // also NaN
    // Halves round up, so 127.5 becomes 128. The limit is compared as a double, before the cast,
    // because converting a value too large for int would be undefined.
    const double r = std::floor(v + 0.5);
    return r >= hi ? hi : static_cast<int>(r);
}

inline int RoundClampSigned(double v, int lo, int hi)
{
    if (std::isnan(v))
        return 0;
    // Halves round towards positive infinity here too, so -2.5 becomes -2.
    const double r = std::floor(v + 0.5);
    if (r <= lo)
        return lo;
    return r >= hi ? hi : static_cast<int>(r);
}

template <typename T> inline T Load(const unsigned char* p)
{
    // memcpy permits samples at unaligned addresses and reads them in the machine's own byte
    // order.
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

template <typename T> inline void Store(unsigned char* p, T v)
{
    std::memcpy(p, &v, sizeof v);
}

} // namespace

const PixelFormat* PixelFormat::Find(int code)
{
    static const Table table;
    // The range test must come before the lookup. Gaps in the numbering give null just as codes
    // outside the table do; a pointer that is returned stays valid, as the table is static and
    // constant.
    if (code <= 0 || code >= kTableSize || table.formats[code].code == 0)
        return nullptr;
    return &table.formats[code];
}

void PixelFormat::Unpack(const void* source, int count, float* out, bool hostStored) const
{
    const auto* p = static_cast<const unsigned char*>(source);
    const int n = space.channels;
    for (int i = 0; i < count; ++i, p += pixelBytes, out += n) {
        switch (encoding) {
        case Encoding::Float:
            for (int c = 0; c < n; ++c)
                out[c] = Load<float>(p + 4 * c) / scale;
            break;
        case Encoding::Unit8:
            for (int c = 0; c < n; ++c)
                out[c] = p[c] / 255.0f;
            break;
        case Encoding::Unit16:
            for (int c = 0; c < n; ++c)
                out[c] = Load<uint16_t>(p + 2 * c) / 65535.0f;
            break;
        case Encoding::Host16:
            // Full scale is 32768, not 65535, so larger stored words come out above 1; nothing is
            // clamped on reading.
            for (int c = 0; c < n; ++c)
                out[c] = Load<uint16_t>(p + 2 * c) / 32768.0f;
            break;
        case Encoding::HostInk16:
            for (int c = 0; c < n; ++c) {
                const float v = Load<uint16_t>(p + 2 * c) / 32768.0f;
                // hostStored matters to this encoding alone: the ink then counts backwards, with
                // 32768 for no ink and 0 for full ink.
                out[c] = hostStored ? 1.0f - v : v;
            }
            break;
        case Encoding::Inverted8:
            for (int c = 0; c < n; ++c)
                out[c] = (255 - p[c]) / 255.0f;
            break;
        case Encoding::Lab8:
            out[0] = p[0] * 100.0f / 255.0f;
            out[1] = p[1] - 128.0f;
            out[2] = p[2] - 128.0f;
            break;
        case Encoding::Lab16:
            out[0] = Load<uint16_t>(p) * 100.0f / 65535.0f;
            // 257 steps make one unit, since 65535 / 257 = 255; a stored 32896 is 128 * 257 and
            // reads as 0.
            out[1] = Load<uint16_t>(p + 2) / 257.0f - 128.0f;
            out[2] = Load<uint16_t>(p + 4) / 257.0f - 128.0f;
            break;
        case Encoding::LabQ: {
            const int lsbs = p[3];
            // L has 10 bits, eight in the first byte and two at the top of the fourth. The fourth
            // byte also holds the low three bits of a and then of b.
            const int l = (p[0] << 2) | (lsbs >> 6);
            // The signed byte times 8 leaves the low three bits clear, for negative values too, so
            // they can be OR-ed in. Bytes 0xFF and 4 give -8 | 4 = -4, which is -0.5 in steps of
            // an eighth.
            const int a = static_cast<int>(static_cast<signed char>(p[1])) * 8 | ((lsbs >> 3) & 7);
            const int b = static_cast<int>(static_cast<signed char>(p[2])) * 8 | (lsbs & 7);
            out[0] = l * (100.0f / 1023.0f);
            out[1] = a * 0.125f;
            out[2] = b * 0.125f;
            break;
        }
        case Encoding::LabHost16:
            out[0] = Load<uint16_t>(p) * 100.0f / 32768.0f;
            // Zero lies at 16384 with 128 steps per unit, so 0 reads as -128 and 32768 as 128.
            out[1] = (Load<uint16_t>(p + 2) - 16384) / 128.0f;
            out[2] = (Load<uint16_t>(p + 4) - 16384) / 128.0f;
            break;
        case Encoding::LCh8:
            out[0] = p[0] / 2.55f;
            out[1] = p[1] / 2.55f;
            // 255 stands for the full 360 degrees, so 0 and 255 name the same hue.
            out[2] = p[2] * 360.0f / 255.0f;
            break;
        case Encoding::Xyz16:
            // 32768 stands for 100, which leaves headroom up to almost 200 in the 16-bit word.
            for (int c = 0; c < 3; ++c)
                out[c] = Load<uint16_t>(p + 2 * c) * 100.0f / 32768.0f;
            break;
        }
    }
}

void PixelFormat::Pack(const float* in, int count, void* destination, bool hostStored) const
{
    auto* p = static_cast<unsigned char*>(destination);
    const int n = space.channels;
    for (int i = 0; i < count; ++i, p += pixelBytes, in += n) {
        switch (encoding) {
        case Encoding::Float:
            // Floats are written without clamping, so values out of range survive; the integer
            // encodings below clip them.
            for (int c = 0; c < n; ++c)
                Store<float>(p + 4 * c, in[c] * scale);
            break;
        case Encoding::Unit8:
            for (int c = 0; c < n; ++c)
                p[c] = static_cast<unsigned char>(RoundClamp(in[c] * 255.0, 255));
            break;
        case Encoding::Unit16:
            for (int c = 0; c < n; ++c)
                Store<uint16_t>(p + 2 * c, static_cast<uint16_t>(RoundClamp(in[c] * 65535.0, 65535)));
            break;
        case Encoding::Host16:
            for (int c = 0; c < n; ++c)
                Store<uint16_t>(p + 2 * c, static_cast<uint16_t>(RoundClamp(in[c] * 32768.0, 32768)));
            // Clipping at 32768 keeps 1.0 exact and stops brighter values there, although the word
            // could hold more.
            break;
        case Encoding::HostInk16:
            for (int c = 0; c < n; ++c) {
                const int v = RoundClamp(in[c] * 32768.0, 32768);
                // The value is clipped before it is reversed, so the difference cannot go below 0.
                Store<uint16_t>(p + 2 * c, static_cast<uint16_t>(hostStored ? 32768 - v : v));
            }
            break;
        case Encoding::Inverted8:
            for (int c = 0; c < n; ++c)
                p[c] = static_cast<unsigned char>(255 - RoundClamp(in[c] * 255.0, 255));
            break;
        case Encoding::Lab8:
            p[0] = static_cast<unsigned char>(RoundClamp(in[0] * 255.0 / 100.0, 255));
            p[1] = static_cast<unsigned char>(RoundClamp(in[1] + 128.0, 255));
            p[2] = static_cast<unsigned char>(RoundClamp(in[2] + 128.0, 255));
            break;
        case Encoding::Lab16:
            Store<uint16_t>(p, static_cast<uint16_t>(RoundClamp(in[0] * 655.35, 65535)));
            // The offset comes before the factor: a = 127 gives 255 * 257 = 65535, the largest
            // word.
            Store<uint16_t>(p + 2, static_cast<uint16_t>(RoundClamp((in[1] + 128.0) * 257.0, 65535)));
            Store<uint16_t>(p + 4, static_cast<uint16_t>(RoundClamp((in[2] + 128.0) * 257.0, 65535)));
            break;
        case Encoding::LabQ: {
            const int l = RoundClamp(in[0] * 1023.0 / 100.0, 1023);
            // Eleven signed bits in eighths cover -128 to 127.875. For a = -0.5 the value is -4:
            // the shift gives -1, stored as 0xFF, and the low bits are 4, which Unpack joins
            // again.
            const int a = RoundClampSigned(in[1] * 8.0, -1024, 1023);
            const int b = RoundClampSigned(in[2] * 8.0, -1024, 1023);
            p[0] = static_cast<unsigned char>(l >> 2);
            p[1] = static_cast<unsigned char>((a >> 3) & 0xFF);
            p[2] = static_cast<unsigned char>((b >> 3) & 0xFF);
            // The fourth byte collects the low bits: two of L, three of a, three of b, from the
            // top down.
            p[3] = static_cast<unsigned char>(((l & 3) << 6) | ((a & 7) << 3) | (b & 7));
            break;
        }
        case Encoding::LabHost16:
            Store<uint16_t>(p, static_cast<uint16_t>(RoundClamp(in[0] * 327.68, 32768)));
            Store<uint16_t>(p + 2, static_cast<uint16_t>(RoundClamp(in[1] * 128.0 + 16384.0, 32768)));
            Store<uint16_t>(p + 4, static_cast<uint16_t>(RoundClamp(in[2] * 128.0 + 16384.0, 32768)));
            break;
        case Encoding::LCh8: {
            p[0] = static_cast<unsigned char>(RoundClamp(in[0] * 2.55, 255));
            p[1] = static_cast<unsigned char>(RoundClamp(in[1] * 2.55, 255));
            // fmod keeps the sign of its argument, so a negative hue needs a full turn added: -90
            // becomes 270 and is stored as 191. Without it, RoundClamp would turn negative hues
            // into 0.
            double h = std::fmod(static_cast<double>(in[2]), 360.0);
            if (h < 0)
                h += 360.0;
            p[2] = static_cast<unsigned char>(RoundClamp(h * 255.0 / 360.0, 255));
            break;
        }
        case Encoding::Xyz16:
            for (int c = 0; c < 3; ++c)
                Store<uint16_t>(p + 2 * c, static_cast<uint16_t>(RoundClamp(in[c] * 327.68, 65535)));
            break;
        }
    }
}

} // namespace jovcmm
