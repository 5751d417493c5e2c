/*
 * Converts colours and image rectangles to the monitor's profile and hands them to the base class
 * for display. The monitor profile name is read once, at construction, and serves as the
 * destination of each conversion to RGB. Single colours pass through DrawOnMonitor and
 * ColorToMonitor on a copy, rectangles through ImageRectToMonitor in place, and a pair is first
 * brought to a common footing in DrawColorPair. The options value returned by the two monitor
 * steps tells the display call whether a conversion took place. FillPolygon stands apart and draws
 * straight on a cairo context without colour conversion.
 */
#include "framework/cms/CPSCMMDraw.h"

#include "framework/cms/CMMLibrary.h"
#include "framework/cms/ColorConversion.h"
#include "framework/cms/ColorType.h"
#include "libs/geometric/TImageRect.h"
#include "libs/utilities/gui/NDrawer.h"
#include "platform/base/Utf.h"

#include <array>
#include <cstring>

namespace {

constexpr const char* kFallbackMonitorProfile = "Generic sRGB Profile";
constexpr size_t kProfileNameBytes = 255;

// Descriptions longer than a name field are read whole and cut here, at a character
// boundary, rather than by the library.
constexpr uint32_t kDescriptionBuffer = 4096;

// A null name and an empty one mean the same throughout: no profile.
bool HasName(const char* name)
{
    return name && *name;
}

// An RGB colour as the bytes a drawing converts: red, green and blue high bytes, 255.
std::array<uint8_t, 4> RGBBytes(const NRGBColor& color)
{
    return {NRGBColor::HighByte(color.red), NRGBColor::HighByte(color.green), NRGBColor::HighByte(color.blue),
            255};
}

// The conversion every drawing makes: relative colorimetric with black-point compensation,
// no proofing, the other flags from the colour settings.
ColorConversionArgs DrawingArgs(int16_t source, const char* sourceProfile, int16_t destination,
                                const char* destinationProfile)
{
    // The names are kept as pointers, so they must stay valid until the conversion has run.
    ColorConversionArgs args(source, destination);
    args.m_sourceProfile = sourceProfile;
    args.m_destinationProfile = destinationProfile;
    args.m_intent = kIntentRelative;
    args.m_blackPoint = 1;
    return args;
}

std::string MonitorProfileName()
{
    // The fallback name is returned in three cases: no monitor profile, a description that cannot
    // be read, and an empty description.
    CMMLibrary& cmm = CMMLibrary::Calls();
    jovCMMProfile monitor = cmm.m_loadMonitorProfile();
    if (!monitor)
        return kFallbackMonitorProfile;
    std::string text(kDescriptionBuffer, '\0');
    const int status =
        cmm.m_getProfileInformation(monitor, kJovCMMInfoDescription, text.data(), kDescriptionBuffer);
    // Closed before the status is looked at, so the handle is released on the failure path too.
    cmm.m_closeProfile(&monitor);
    if (status != kJovCMMNoErr)
        return kFallbackMonitorProfile;
    // The string still has its full 4096 bytes here; this drops everything from the first zero
    // byte on, without which the padding would count as part of the name.
    text.resize(strnlen(text.data(), text.size()));
    if (text.empty())
        return kFallbackMonitorProfile;
    // Utf8Cut gives the length to keep: if a two-byte character occupies bytes 255 and 256, the
    // name ends after 254 bytes.
    text.resize(tvrk::base::Utf::Utf8Cut(text, kProfileNameBytes));
    return text;
}

} // namespace

CPSCMMDraw::CPSCMMDraw(DisplayPixelsProc display, CMemoryController* controller, cairo_t* defaultContext,
                       bool makeCurrent)
    : CPSDraw(display, controller, defaultContext, makeCurrent), m_monitorProfile(MonitorProfileName())
{
}

CPSCMMDraw::~CPSCMMDraw() = default;

uint32_t CPSCMMDraw::GetDrawerType() const
{
    return FourCC("dCmm");
}

uint32_t CPSCMMDraw::ColorToMonitor(uint8_t color[4], int16_t* type, const char* profile)
{
    // The pointers are tested first, since *type is read in the last condition.
    if (!color || !type || !HasName(profile) || *type == kColorLab)
        return 0;
    if (!StConvertColor8(color, DrawingArgs(*type, profile, kColorRGB, m_monitorProfile.c_str())))
        return 0;
    *type = kColorRGB;
    return kMonitorOptions;
}

uint32_t CPSCMMDraw::ImageRectToMonitor(TImageRect& pixels, int16_t* imageMode, const char* profile)
{
    if (!imageMode || !HasName(profile))
        return 0;
    // Modes are mapped through the virtual pair below, so an override changes which rectangles are
    // converted. A mode that maps to a negative type is left as it is.
    const int16_t type = ImageModeToColorType(*imageMode);
    if (type < 0 || type == kColorLab)
        return 0;
    if (!StConvertPixels(&pixels, DrawingArgs(type, profile, kColorRGB, m_monitorProfile.c_str())))
        return 0;
    *imageMode = ColorTypeToImageMode(kColorRGB);
    return kMonitorOptions;
}

int16_t CPSCMMDraw::ColorTypeToImageMode(int16_t type) const
{
    return ImageModeOfColorType(type);
}

int16_t CPSCMMDraw::ImageModeToColorType(int16_t mode) const
{
    return ColorTypeOfImageMode(mode);
}

void CPSCMMDraw::DrawOnMonitor(const uint8_t color[4], int16_t type, const Rect16& rect, cairo_t* context,
                               const char* profile, DisplayFunction display)
{
    if (!color)
        return;
    // ColorToMonitor writes into its argument, so the caller's const colour is copied first. type
    // is a by-value parameter and can be updated in place.
    uint8_t copy[4];
    std::memcpy(copy, color, 4);
    const uint32_t options = ColorToMonitor(copy, &type, profile);
    (this->*display)(copy, type, rect, options, context);
}

void CPSCMMDraw::DrawColor(const uint8_t color[4], int16_t type, const Rect16& rect, cairo_t* context,
                           const char* profile)
{
    DrawOnMonitor(color, type, rect, context, profile, &CPSCMMDraw::DisplayColor);
}

void CPSCMMDraw::DrawColorMasked(const uint8_t color[4], int16_t type, const Rect16& rect, cairo_t* context,
                                 const char* profile)
{
    DrawOnMonitor(color, type, rect, context, profile, &CPSCMMDraw::DisplayColorMasked);
}

void CPSCMMDraw::DrawRGBColor(const NRGBColor& color, const Rect16& rect, cairo_t* context,
                              const char* profile)
{
    // The temporary array lives until the end of this statement, so its data stays valid for the
    // whole call.
    DrawColor(RGBBytes(color).data(), kColorRGB, rect, context, profile);
}

void CPSCMMDraw::DrawRGBColorMasked(const NRGBColor& color, const Rect16& rect, cairo_t* context,
                                    const char* profile)
{
    DrawColorMasked(RGBBytes(color).data(), kColorRGB, rect, context, profile);
}

void CPSCMMDraw::DrawColorPair(const uint8_t color1[4], int16_t type1, const uint8_t color2[4], int16_t type2,
                               const Rect16& rect, int32_t unused, cairo_t* context, const char* profile1,
                               const char* profile2)
{
    if (!color1 || !color2)
        return;
    // Longer names come from no profile list; taken as absent they resolve to the
    // working profiles instead of being copied anywhere.
    auto usable = [](const char* name) {
        // strnlen stops at 257 bytes, so an overlong name is never scanned to its end: 256 bytes
        // pass, 257 count as no name.
        return HasName(name) && strnlen(name, 257) <= 256 ? name : nullptr;
    };
    profile1 = usable(profile1);
    profile2 = usable(profile2);
    uint8_t c1[4], c2[4];
    std::memcpy(c1, color1, 4);
    std::memcpy(c2, color2, 4);
    const char* monitor = m_monitorProfile.c_str();

    if (profile1 || profile2) {
        // Lab goes first because ColorToMonitor leaves Lab alone; the other colour has to join it
        // in Lab for the pair to share a type. A pair that is Lab already skips both conversions.
        if (type1 == kColorLab || type2 == kColorLab) {
            if (type1 != kColorLab && !StConvertColor8(c1, DrawingArgs(type1, profile1, kColorLab, nullptr)))
                return;
            if (type2 != kColorLab && !StConvertColor8(c2, DrawingArgs(type2, profile2, kColorLab, nullptr)))
                return;
            type1 = type2 = kColorLab;
            profile1 = profile2 = nullptr;
        } else if (!profile1 || !profile2) {
            // This branch has exactly one name. With two names and no Lab it is skipped, and each
            // colour is converted from its own profile by the ColorToMonitor calls at the end.
            if (!StConvertColor8(c1, DrawingArgs(type1, profile1, kColorRGB, monitor)) ||
                !StConvertColor8(c2, DrawingArgs(type2, profile2, kColorRGB, monitor)))
                return;
            type1 = type2 = kColorRGB;
            // Both are in the monitor profile now: their names would convert them again.
            profile1 = profile2 = nullptr;
        }
    } else if (type1 != type2) {
        // Lab is converted here as well: a gray and a Lab colour without names both become monitor
        // RGB. Two nameless colours of one type skip this and are displayed as they are.
        if (!StConvertColor8(c1, DrawingArgs(type1, nullptr, kColorRGB, monitor)) ||
            !StConvertColor8(c2, DrawingArgs(type2, nullptr, kColorRGB, monitor)))
            return;
        type1 = type2 = kColorRGB;
    }
    // When the names are null both calls return 0 and change nothing, so a pair converted above is
    // displayed with options 0. Only two named colours are converted here.
    ColorToMonitor(c1, &type1, profile1);
    const uint32_t options = ColorToMonitor(c2, &type2, profile2);
    DisplayColorPair(c1, c2, type1, rect, unused, options, context);
}

void CPSCMMDraw::DrawImageRect(TImageRect* pixels, int16_t imageMode, int32_t column, int32_t row,
                               cairo_t* context, const char* profile)
{
    if (!pixels)
        return;
    // The pixels change in the caller's buffer but imageMode only in this local copy, so after a
    // conversion the rectangle no longer matches the mode the caller passed.
    const uint32_t options = ImageRectToMonitor(*pixels, &imageMode, profile);
    DisplayImageRect(*pixels, imageMode, column, row, options, context);
}

bool CPSCMMDraw::GetFirstOption() const
{
    return m_firstOption;
}

void CPSCMMDraw::SetFirstOption(bool on)
{
    m_firstOption = on;
}

bool CPSCMMDraw::GetSecondOption() const
{
    return m_secondOption;
}

void CPSCMMDraw::SetSecondOption(bool on)
{
    m_secondOption = on;
}

void CPSCMMDraw::FillPolygon(const NDrawerPoint* points, int32_t count, const NRGBColor& color,
                             cairo_t* context)
{
    // A null context draws nothing; no default context is used in its place.
    if (!context || !points || count <= 0)
        return;
    // A drawer on the caller's context saves its state and restores it when it ends.
    NDrawer drawer(context, INT16_MAX, INT16_MAX);
    drawer.SetForeColor(color);
    drawer.FillPolygon(points, count);
}
