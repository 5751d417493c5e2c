// The colour-space suite: colours of the seven colour-service spaces, converted through
// the colour library with the host's working profiles, and the host's colour picker.
//
// Four bytes hold a colour: CMYK in order (the host's stored form, 255 = no ink); grey
// in the last byte (255 = white); RGB, HSB, HSL, Lab (L × 255 / 100, a + 128, b + 128)
// and XYZ (each × 255 / 100, Y = 100 for white) in the last three.
#include "platform/cmm/jovCMM.h"
#include "platform/host/doc/SampleScale.h"
#include "platform/host/suites/ColorTransform.h"
#include "platform/host/suites/HostSuites.h"
#include "platform/host/suites/SuiteGuard.h"

#include <cstring>

// Keeps one colour as a space code plus four bytes and converts colours between spaces for
// plug-ins. A conversion runs in three stages: ToBase unpacks the bytes into the library's format
// of a base space, a ColorTransform crosses between the working profiles if the base spaces
// differ, and FromBase packs the result again. ExtractComponents, PickColor and Convert8 all go
// through ConvertOne for this, while Convert8to16 and Convert16to8 only rescale samples. A record
// comes from Make, is filled by StuffComponents or PickColor, and is freed by Delete.
struct PSColorRec
{
    int16_t space = kColorServicesRGB;
    uint8_t c[4] = {0, 0, 0, 0};
};

namespace tvrk::host::suites {

namespace {

// A range test, so it relies on the codes between RGB and XYZ being consecutive. Entry points that
// take a space from the caller test it here first, because the switches below treat an unknown
// code as RGB.
bool ValidSpace(int16_t s)
{
    return s >= kColorServicesRGB && s <= kColorServicesXYZ;
}

// The space a colour passes through the profiles in: HSB and HSL go through RGB.
int16_t BaseSpace(int16_t s)
{
    return s == kColorServicesHSB || s == kColorServicesHSL ? kColorServicesRGB : s;
}

// Expects a space already reduced by BaseSpace; RGB is the default case.
int WorkingCode(int16_t base)
{
    switch (base) {
    case kColorServicesCMYK:
        return ColorTransform::kCMYK;
    case kColorServicesLab:
        return ColorTransform::kLab;
    case kColorServicesGray:
        return ColorTransform::kGray;
    case kColorServicesXYZ:
        return ColorTransform::kXYZ;
    default:
        return ColorTransform::kRGB;
    }
}

// One colour in the library's format of its base space.
struct BaseColor
{
    uint8_t bytes[4] = {};
    float xyz[3] = {};
    int format = kJovCMMFormatRGB8;
    // The format decides which array is live, so it must be set before Data() is called: floats
    // for XYZ, bytes for the rest.
    const void* Data() const
    {
        return format == kJovCMMFormatXYZFloat ? static_cast<const void*>(xyz) : bytes;
    }
    void* Data() { return format == kJovCMMFormatXYZFloat ? static_cast<void*>(xyz) : bytes; }
};

int BaseFormat(int16_t base)
{
    switch (base) {
    case kColorServicesCMYK:
        return kJovCMMFormatHostCMYK8;
    case kColorServicesLab:
        return kJovCMMFormatLab8;
    case kColorServicesGray:
        return kJovCMMFormatGrey8;
    case kColorServicesXYZ:
        return kJovCMMFormatXYZFloat;
    default:
        return kJovCMMFormatRGB8;
    }
}

// Sets the output's format as well as its samples. Only HSB and HSL can fail, as they alone need a
// library call here.
bool ToBase(int16_t space, const PSColor8& in, BaseColor& out)
{
    out.format = BaseFormat(BaseSpace(space));
    switch (space) {
    case kColorServicesCMYK:
        std::memcpy(out.bytes, in.c, 4);
        return true;
    case kColorServicesGray:
        out.bytes[0] = in.c[3];
        return true;
    case kColorServicesXYZ:
        // Byte 0 is unused outside CMYK, so the components start at index 1. A byte of 255 becomes
        // 100.0 and 128 becomes about 50.2.
        for (int i = 0; i < 3; ++i)
            out.xyz[i] = float(in.c[i + 1]) * 100.0f / 255.0f;
        return true;
    case kColorServicesHSB:
    case kColorServicesHSL:
        return jovCMM_ConvertPS(in.c + 1, space == kColorServicesHSB ? kJovCMMFormatHSB8 : kJovCMMFormatHSL8,
                                out.bytes, kJovCMMFormatRGB8, 1) == 0;
    // RGB and Lab both land here: three bytes that need no change of encoding.
    default:
        std::memcpy(out.bytes, in.c + 1, 3);
        return true;
    }
}

// Inverse of the XYZ scaling in ToBase, rounded to nearest and clamped, since a converted value
// may fall outside 0 to 100. For example, 50.0 gives 127.5 + 0.5 = 128, and 110.0 gives 281, which
// is held at 255.
uint8_t Byte(float v)
{
    const float s = v * 255.0f / 100.0f + 0.5f;
    return s <= 0.0f ? 0 : s >= 255.0f ? 255 : uint8_t(s);
}

bool FromBase(int16_t space, const BaseColor& in, PSColor8& out)
{
    // Clears the bytes the target space doesn't use, so a grey result is 0, 0, 0, value.
    std::memset(out.c, 0, 4);
    switch (space) {
    case kColorServicesCMYK:
        std::memcpy(out.c, in.bytes, 4);
        return true;
    case kColorServicesGray:
        out.c[3] = in.bytes[0];
        return true;
    case kColorServicesXYZ:
        for (int i = 0; i < 3; ++i)
            out.c[i + 1] = Byte(in.xyz[i]);
        return true;
    case kColorServicesHSB:
    case kColorServicesHSL:
        return jovCMM_ConvertPS(in.bytes, kJovCMMFormatRGB8, out.c + 1,
                                space == kColorServicesHSB ? kJovCMMFormatHSB8 : kJovCMMFormatHSL8, 1) == 0;
    default:
        std::memcpy(out.c + 1, in.bytes, 3);
        return true;
    }
}

// Converts in place, and writes the colour only once every stage has succeeded, so a failure
// leaves it as it was.
SPErr ConvertOne(int16_t from, int16_t to, PSColor8& color)
{
    // Equal spaces skip the round trip, which keeps the bytes exact, unused ones included.
    if (from == to)
        return psapi::kNoErr;
    BaseColor a, b;
    if (!ToBase(from, color, a))
        return psapi::kPSCantErr;
    const int16_t fromBase = BaseSpace(from), toBase = BaseSpace(to);
    // Must come before b.Data() below, which picks its array by this format.
    b.format = BaseFormat(toBase);
    // HSB to HSL, or either to or from RGB, is arithmetic on the same RGB values and needs no
    // profiles.
    if (fromBase == toBase) {
        b = a;
    } else {
        ColorTransform t(WorkingCode(fromBase), WorkingCode(toBase));
        if (!t.Convert(a.Data(), a.format, b.Data(), b.format, 1))
            return psapi::kPSCantErr;
    }
    PSColor8 out;
    if (!FromBase(to, b, out))
        return psapi::kPSCantErr;
    color = out;
    return psapi::kNoErr;
}

SPErr Make(PSColorID* id)
{
    return Guarded([&]() -> SPErr {
        if (!id)
            return psapi::kErrParm;
        *id = new PSColorRec();
        return psapi::kNoErr;
    });
}

SPErr Delete(PSColorID* id)
{
    if (!id)
        return psapi::kErrParm;
    // Deleting a null record is harmless, and clearing the caller's handle makes a second Delete
    // through it do nothing.
    delete *id;
    *id = nullptr;
    return psapi::kNoErr;
}

SPErr StuffComponents(PSColorID id, int16_t space, uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3)
{
    if (!id)
        return psapi::kErrParm;
    if (!ValidSpace(space))
        return psapi::kPSParamErr;
    // The bytes are stored as given, in the layout of their space; for RGB, c0 is carried but
    // plays no part in a conversion.
    id->space = space;
    id->c[0] = c0, id->c[1] = c1, id->c[2] = c2, id->c[3] = c3;
    return psapi::kNoErr;
}

SPErr ExtractComponents(PSColorID id, int16_t space, uint8_t* c0, uint8_t* c1, uint8_t* c2, uint8_t* c3,
                        uint8_t* gamut)
{
    return Guarded([&]() -> SPErr {
        if (!id || !c0 || !c1 || !c2 || !c3)
            return psapi::kErrParm;
        if (!ValidSpace(space))
            return psapi::kPSParamErr;
        // Works on a copy, so reading a colour in another space never changes the record. The
        // outputs are written only after the conversion has succeeded.
        PSColor8 color;
        std::memcpy(color.c, id->c, 4);
        if (const SPErr err = ConvertOne(id->space, space, color))
            return err;
        *c0 = color.c[0], *c1 = color.c[1], *c2 = color.c[2], *c3 = color.c[3];
        if (gamut)
            *gamut = 0;
        return psapi::kNoErr;
    });
}

SPErr GetNativeSpace(PSColorID id, int16_t* space)
{
    if (!id || !space)
        return psapi::kErrParm;
    *space = id->space;
    return psapi::kNoErr;
}

SPErr PickColor(PSColorID id, const char* prompt)
{
    return Guarded([&]() -> SPErr {
        if (!id)
            return psapi::kErrParm;
        Host& host = CurrentHost();
        HostDialogs* dialogs = host.Dialogs();
        // The picker is a host dialog: without dialogs it answers as cancelled.
        if (!dialogs)
            return psapi::kPSUserCanceledErr;
        PSColor8 color;
        std::memcpy(color.c, id->c, 4);
        // The dialog works in RGB, so the record's colour is converted first to give it a starting
        // value.
        if (const SPErr err = ConvertOne(id->space, kColorServicesRGB, color))
            return err;
        uint8_t rgb[3] = {color.c[1], color.c[2], color.c[3]};
        if (!dialogs->PickColor(prompt ? prompt : "", rgb))
            return psapi::kPSUserCanceledErr;
        // Reached only when the user accepts: the record then becomes RGB whatever its space was
        // before. On cancel or a failed conversion it keeps its old space and bytes.
        id->space = kColorServicesRGB;
        id->c[0] = 0, id->c[1] = rgb[0], id->c[2] = rgb[1], id->c[3] = rgb[2];
        return psapi::kNoErr;
    });
}

SPErr Convert8to16(const PSColor8* in, PSColor16* out, int16_t count)
{
    // Null arrays are accepted when count is zero or negative, as the loop then doesn't run.
    if ((!in || !out) && count > 0)
        return psapi::kErrParm;
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < 4; ++k)
            out[i].c[k] = Scale8To16(in[i].c[k]);
    return psapi::kNoErr;
}

SPErr Convert16to8(const PSColor16* in, PSColor8* out, int16_t count)
{
    if ((!in || !out) && count > 0)
        return psapi::kErrParm;
    for (int i = 0; i < count; ++i)
        for (int k = 0; k < 4; ++k)
            out[i].c[k] = Scale16To8(in[i].c[k]);
    return psapi::kNoErr;
}

SPErr Convert8(int16_t inputSpace, int16_t outputSpace, PSColor8* colors, int16_t count)
{
    return Guarded([&]() -> SPErr {
        if (!ValidSpace(inputSpace) || !ValidSpace(outputSpace))
            return psapi::kPSParamErr;
        if (count > 0 && !colors)
            return psapi::kErrParm;
        // Each colour is stored as soon as it is converted. If the third of five fails, the first
        // two are already in the output space and the last three are still in the input space.
        for (int i = 0; i < count; ++i) {
            PSColor8 c = colors[i];
            if (const SPErr err = ConvertOne(inputSpace, outputSpace, c))
                return err;
            colors[i] = c;
        }
        return psapi::kNoErr;
    });
}

// Filled by position, so the order must match the members of PSColorSpaceSuite1.
const PSColorSpaceSuite1 kSuite = {Make,           Delete,    StuffComponents, ExtractComponents,
                                   GetNativeSpace, PickColor, Convert8to16,    Convert16to8,
                                   Convert8};

} // namespace

const PSColorSpaceSuite1* GetColorSpaceSuite()
{
    return &kSuite;
}

} // namespace tvrk::host::suites
