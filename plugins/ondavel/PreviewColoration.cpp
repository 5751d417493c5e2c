/*
 * Builds a coloration with one item per document channel, plus the filter that renders pixels
 * through it. CreatePreviewColoration opens a colour transform, counts the visible channels, then
 * adds the background and the channel items in order, taking each colour from PreviewChannelRGB;
 * the filter is prepared last, from the finished coloration. The two visible counts steer colour,
 * opacity, method and visibility alike. Failures inside the build are thrown by Check and NotMade
 * and caught in one place, which deletes both handles, so the caller gets either a complete pair
 * or two nulls.
 */
#include "plugins/ondavel/PreviewColoration.h"

#include "libs/utilities/NXML.h"
#include "libs/utilities/StatusCheck.h"
#include "platform/cmm/jovCMM.h"
#include "platform/psapi/PSCodes.h"
#include "platform/psapi/PSTypes.h"
#include "plugins/ondavel/OndavelApply.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

// Kept apart from the memory error, so that a caller can tell a missing transform from a build
// that failed later.
constexpr int32_t kNoTransform = -104;
constexpr int kRGB8 = 8;

// A failed call of the colour library ends the build, named with its status.
void Check(int status, const char* function = __builtin_FUNCTION(), int line = __builtin_LINE())
{
    // Function and line are default arguments, evaluated where Check is called, so the report
    // names the calling helper and not Check itself.
    tvrk::CheckStatus(int32_t(status), function, line, __builtin_FILE());
}

// A colour-library call that made nothing ends the build.
[[noreturn]] void NotMade(const std::string& what, int line = __builtin_LINE())
{
    tvrk::ThrowStatus(psapi::kPSMemFullErr, what + " could not be made", "CreatePreviewColoration", line,
                      __builtin_FILE());
}

// Halves move away from zero on both sides: 127.5 gives 128 and -2.5 gives -3.
int RoundHalfAway(double v)
{
    return static_cast<int>(v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5));
}

// The profile name goes into an XML attribute: the characters XML reserves are escaped.
std::string Escaped(const std::string& text)
{
    // Needed wherever the name stands inside a quoted attribute; a raw quote or ampersand would
    // break the XML handed to the colour library.
    std::string out;
    EscapeXMLText(text, out);
    return out;
}

void SetText(void* record, const char* key, const std::string& value)
{
    Check(jovColor_SetAttribute(record, key, value.data(), static_cast<unsigned>(value.size())));
}

void SetItemXML(NColorationItem* item, const char* key, const std::string& xml)
{
    Check(jovColor_SetColorationItemXMLObject(item, key, xml.data(), static_cast<unsigned>(xml.size())));
}

// The item under construction, deleted unless it was appended.
struct ItemHolder
{
    NColorationItem* item = nullptr;
    ~ItemHolder() { jovColor_DeleteColorationItem(&item); }
};

void Append(NColoration* coloration, ItemHolder& holder)
{
    // If the append fails, Check throws and the holder's destructor releases the item.
    Check(jovColor_AppendColorationItem(coloration, &holder.item));
    jovColor_DeleteColorationItem(&holder.item);
}

bool IsRGBMode(uint32_t mode)
{
    return mode == psapi::kModeRGB || mode == psapi::kModeRGB16;
}

} // namespace

// Grey, RGB and unknown kinds are answered directly. The others are packed into the layout named
// by a format code and converted through the transform, which must be open; rgb holds a usable
// colour only when the result is true.
bool PreviewChannelRGB(void* transform, const PSChannelInfo& channel, uint8_t rgb[3])
{
    const int16_t* c = channel.color;
    // Keeps the low byte of a signed 16-bit component, so -1 becomes 255.
    const auto low = [](int16_t v) { return static_cast<uint8_t>(v & 0xFF); };
    uint8_t bytes[4] = {0, 0, 0, 0};
    int format = 0;
    switch (channel.colorKind) {
    case 0:
        rgb[0] = low(c[0]);
        rgb[1] = low(c[1]);
        rgb[2] = low(c[2]);
        return true;
    case 1:
    case 5:
        // Hue runs from 0 to 359 and the other two components from 0 to 100, each stretched to a
        // full byte: a hue of 180 becomes 127.86, stored as 128. HSB and HSL share this packing,
        // and only the format code tells them apart.
        bytes[0] = static_cast<uint8_t>(RoundHalfAway(c[0] * 255.0 / 359.0));
        bytes[1] = static_cast<uint8_t>(RoundHalfAway(c[1] * 255.0 / 100.0));
        bytes[2] = static_cast<uint8_t>(RoundHalfAway(c[2] * 255.0 / 100.0));
        format = channel.colorKind == 1 ? 31 : 34;
        break;
    case 2:
        // A component channel's record holds its inks as bytes where 255 is none; an
        // extra (spot or alpha) channel's holds the percentages of its colour as the
        // host gives them.
        for (int k = 0; k < 4; ++k)
            bytes[k] = channel.isAlpha
                           ? static_cast<uint8_t>(RoundHalfAway(std::clamp<int>(c[k], 0, 100) * 2.55))
                           : static_cast<uint8_t>(255 - low(c[k]));
        format = 11;
        break;
    case 3:
        // Lightness is stretched from 0..100 to a byte. The two signed axes are moved up by 128
        // and wrap in the byte: 0 gives 128, -1 gives 255 + 128 = 383, stored as 127, and -128
        // gives 0.
        bytes[0] = static_cast<uint8_t>(RoundHalfAway(c[0] * 255.0 / 100.0));
        bytes[1] = static_cast<uint8_t>(low(c[1]) + 128);
        bytes[2] = static_cast<uint8_t>(low(c[2]) + 128);
        format = 26;
        break;
    case 4:
        rgb[0] = rgb[1] = rgb[2] = low(c[0]);
        return true;
    case 6: {
        // This kind is passed as floats, 255 becoming 1.0, so it bypasses the byte buffer and
        // makes its own conversion call.
        const float xyz[3] = {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f};
        return jovCMM_ConvertColors(static_cast<jovCMMTransform>(transform), xyz, 38, rgb, kRGB8, 1,
                                    nullptr) == 0;
    }
    default:
        // A colour kind the records do not know shows black.
        rgb[0] = rgb[1] = rgb[2] = 0;
        return true;
    }
    return jovCMM_ConvertColors(static_cast<jovCMMTransform>(transform), bytes, format, rgb, kRGB8, 1,
                                nullptr) == 0;
}

int32_t CreatePreviewColoration(const std::vector<PSChannelInfo>& channels, const std::string& rgbProfileName,
                                uint32_t mode, bool copySource, bool alphaShift, NColoration** coloration,
                                NColorationFilter** filter)
{
    if (coloration == nullptr || filter == nullptr)
        return psapi::kPSMemFullErr;
    *coloration = nullptr;
    *filter = nullptr;
    jovCMMTransform transform = jovCMM_CreateDirectColorTrans(nullptr);
    if (transform == nullptr)
        return kNoTransform;
    // The holder keeps the address of the local handle, not a copy. It is declared after the
    // handle and so destroyed before it, which closes the transform on every later return, the
    // failure path included.
    const std::unique_ptr<jovCMMTransform, void (*)(jovCMMTransform*)> closer(
        &transform, [](jovCMMTransform* t) { jovCMM_CloseTransform(t, nullptr); });
    // Declared outside the try block so that the handler can delete whatever had been made when a
    // step failed.
    NColoration* built = nullptr;
    NColorationFilter* prepared = nullptr;
    try {
        const int32_t visible = CountVisibleChannels(channels);
        const int32_t visibleColor = CountVisibleColorChannels(channels);
        const std::string profile = Escaped(rgbProfileName);
        built = jovColor_CreateColoration("PreviewPS", 0);
        if (built == nullptr)
            NotMade("the coloration");
        // With a single visible channel the source is not copied, even when the caller asks for
        // it.
        if (copySource && visible >= 2)
            SetText(built, "CopySource", "Y");
        const std::string profileInfo =
            "<ProfileInfo BlackPoint=\"D\" Intent=\"Default\" PreserveColors=\"Y\" "
            "ProfileName=\"" +
            profile + "\" Space=\"RGB\"/>";
        Check(jovColor_SetColorationXMLObject(built, "ProfileInfo", profileInfo.data(),
                                              static_cast<unsigned>(profileInfo.size())));
        ItemHolder background;
        background.item = jovColor_CreateColorationItem("Fondo", -2, 0);
        if (background.item == nullptr)
            NotMade("the background item");
        SetItemXML(background.item, "Gradient",
                   "<Gradient Space=\"RGB\" UseProfile=\"N\">255,255,255@0.00;255,255,255@255.00</Gradient>");
        SetText(background.item, "Method", "Disable");
        Append(built, background);

        // Counts every channel, hidden ones too, because it is the band number an item reads.
        // Skipping a hidden channel without counting it would shift all later items to the wrong
        // band.
        int index = 0;
        for (const PSChannelInfo& channel : channels) {
            const bool alpha = channel.isAlpha != 0;
            // The name may fill its whole array without a terminating zero, so the length is
            // bounded by the array.
            const std::string name(channel.name, strnlen(channel.name, sizeof channel.name));
            ItemHolder holder;
            // With an alpha band between colour and extra bands, extra channels read one band
            // further on: in an RGB document the first one has index 3 but reads band 4.
            holder.item =
                jovColor_CreateColorationItem(name.c_str(), alpha && alphaShift ? index + 1 : index, 0);
            if (holder.item == nullptr)
                NotMade("the item of channel \"" + name + "\"");
            uint8_t rgb[3] = {0, 0, 0};
            // A channel shown alone appears as a black-to-white picture instead of in its own
            // colour. A lone visible colour channel does so even beside visible extra channels,
            // which keep their colours.
            const bool black = visible == 1 || (!alpha && visibleColor == 1);
            if (!black && !PreviewChannelRGB(transform, channel, rgb))
                NotMade("the colour of channel \"" + name + "\"");
            // The colour library reads a gradient as its stops: the channel's colour is the
            // ramp from it at the first value to white at the last, its form of a colour.
            const std::string color =
                std::to_string(rgb[0]) + "," + std::to_string(rgb[1]) + "," + std::to_string(rgb[2]);
            SetItemXML(holder.item, "Gradient",
                       "<Gradient Space=\"RGB\" ProfileName=\"" + profile + "\" UseProfile=\"Y\">" + color +
                           "@0.00;255,255,255@255.00</Gradient>");
            if (alpha && visible >= 2) {
                int opacity = 0;
                // A spot channel's opacity is squeezed into the upper half: 0 gives 50 percent,
                // stored as 128, and 100 gives 255. With at most one visible colour channel it is
                // fully opaque. Other extra channels use their percentage directly, so 50 gives
                // 128.
                if (static_cast<uint32_t>(channel.colorIndicates) == FourCC("Spot"))
                    opacity =
                        visibleColor <= 1 ? 255 : RoundHalfAway((channel.opacity / 2 + 50) * 255.0 / 100.0);
                else
                    opacity = RoundHalfAway(channel.opacity * 255.0 / 100.0);
                SetText(holder.item, "Opacity", std::to_string(opacity));
                // Extra channels multiply over a picture with fewer than two visible colour
                // channels, and mix as pigments otherwise.
                SetText(holder.item, "Method", visibleColor < 2 ? "Multiply" : "Pigment");
            }
            if (channel.visible) {
                // The copied source already shows the colour bands, so drawing their items as well
                // would apply those colours twice.
                if (!alpha && copySource)
                    SetText(holder.item, "Visible", "N");
            } else if (!alpha && IsRGBMode(mode) && !copySource && visible >= 2 && visibleColor >= 2) {
                // Kept visible but mapped to nothing, so that it adds nothing to the composite.
                SetItemXML(holder.item, "Curve", "<Curve Active=\"Y\">0,0;255,0</Curve>");
            } else {
                SetText(holder.item, "Visible", "N");
            }
            Append(built, holder);
            ++index;
        }
        prepared = jovColor_CreateFilter();
        if (prepared == nullptr)
            NotMade("the filter");
        // Must follow the last append, since the filter is prepared from the coloration as it
        // stands at this call.
        Check(jovColor_PrepareFilter(prepared, built, nullptr, 1, 8, 0, 1));
    } catch (...) {
        // Reports the exception being handled, so it has to run inside the handler.
        tvrk::TellCurrentFailure("CreatePreviewColoration");
        jovColor_DeleteFilter(&prepared);
        jovColor_DeleteColoration(&built);
        return psapi::kPSMemFullErr;
    }
    *coloration = built;
    *filter = prepared;
    return 0;
}
