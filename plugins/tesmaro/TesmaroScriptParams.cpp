/*
 * Moves script parameters between a host action descriptor and the run state, in one of two forms.
 * A descriptor holding the command key is read as the command form, whose parameters arrive as
 * text objects; without that key it is the host form, with separate keys for the values. The
 * command kept in the state also decides what is written back: a result code with an object text,
 * or the host values again. The two Apply functions then turn parsed parameters into resolutions
 * and pixel edges on the caller's repeat.
 */
#include "plugins/tesmaro/TesmaroScriptParams.h"

#include "plugins/tesmaro/TesmaroScriptUnits.h"

#include "plugins/repeatfamily/DescriptorCalls.h"
#include "plugins/repeatfamily/RatioText.h"

#include "libs/rapport/Repeat.h"

#include <Poco/NumberFormatter.h>

#include <algorithm>
#include <cmath>

namespace {

constexpr DescriptorKeyID kCommandKey = FourCC("Cmd ");
constexpr DescriptorKeyID kResultKey = FourCC("Rslt");
constexpr DescriptorEnumTypeID kResultType = FourCC("TRsl");
// Used in both directions: it brings the rapport object in and carries the result object out after
// a successful command.
constexpr DescriptorKeyID kRapportKey = FourCC("XRap");
constexpr uint32_t kHostTextLimit = 256;

// One parameter object: false when the key is missing. A present object counts as given
// even when it is empty or does not read.
bool ReadObject(RepeatDescriptorCalls& c, DescriptorKeyID key, RepeatObjectKind kind, OndavelParameters& p)
{
    if (!c.Has(key))
        return false;
    std::string text;
    // Objects longer than the reader takes are refused by it anyway.
    if (!c.Text(key, text, uint32_t(kMaxParameterObjectBytes) + 1))
        return false;
    if (!text.empty())
        ReadRepeatParameterObject(text, kind, p);
    return true;
}

// For a read command each object is optional and its given flag records whether it was there. A
// command other than the read and the two moves gets kTesmaroUnknown and no parameters.
void ReadCommandForm(RepeatDescriptorCalls& c, TesmaroRunState& state)
{
    OndavelParameters& p = state.parameters;
    if (state.command == kTesmaroRead) {
        p.dropGiven = ReadObject(c, kRapportKey, RepeatObjectKind::kRapport, p);
        p.finalSizeGiven = ReadObject(c, FourCC("XFsz"), RepeatObjectKind::kFinalSize, p);
        p.offsetGiven = ReadObject(c, FourCC("XOff"), RepeatObjectKind::kOffset, p);
        return;
    }
    if (state.command != kTesmaroMoveNoOutside && state.command != kTesmaroMoveOutside) {
        state.result = kTesmaroUnknown;
        return;
    }
    // Both objects are required: without them the run moves nothing and opens no dialog.
    if (!(p.dropGiven = ReadObject(c, kRapportKey, RepeatObjectKind::kRapport, p)) ||
        !(p.offsetGiven = ReadObject(c, FourCC("XOff"), RepeatObjectKind::kOffset, p))) {
        // ReadObject also returns false when the host call fails. In that case err is set and goes
        // back to the caller, so kTesmaroNoRapport is kept for objects that are simply absent.
        if (c.err == 0)
            state.result = kTesmaroNoRapport;
        return;
    }
    // This object is optional for a move, so the return value is ignored.
    ReadObject(c, FourCC("XARp"), RepeatObjectKind::kAutoRapport, p);
}

// A nonzero dropDenominator marks the drop as a ratio: "1/3" gives value 1 and denominator 3. Text
// without a slash, or with a zero denominator, is read as a measurement with a unit, and the
// denominator is set to 0 to say so.
void ReadHostDrop(const std::string& text, OndavelParameters& p)
{
    if (text.find('/') != std::string::npos) {
        int32_t numerator = 0, denominator = 0;
        ParseRatioText(text.c_str(), &numerator, &denominator);
        if (denominator != 0) {
            p.dropValue = numerator;
            p.dropDenominator = denominator;
            return;
        }
    }
    ReadDescriptorMeasurement(text, p.dropValue, p.dropUnit);
    p.dropDenominator = 0;
}

void ReadHostForm(RepeatDescriptorCalls& c, OndavelParameters& p)
{
    std::string text;
    uint32_t code = 0;
    bool flag = false;
    // Every call fills the same text variable, so a value must be parsed before the next key is
    // fetched.
    const auto text256 = [&](DescriptorKeyID key) { return c.Has(key) && c.Text(key, text, kHostTextLimit); };
    if (text256(FourCC("Drop"))) {
        ReadHostDrop(text, p);
        p.dropGiven = true;
    }
    // The direction alone is enough to mark the drop as given. Any code other than Hrzn means
    // vertical.
    if (c.Has(FourCC("Md  ")) && c.Enum(FourCC("Md  "), code)) {
        p.horizontal = code == FourCC("Hrzn");
        p.dropGiven = true;
    }
    if (text256(FourCC("OfsH"))) {
        ReadDescriptorMeasurement(text, p.offsetHorizontal, p.offsetHorizontalUnit);
        p.offsetGiven = true;
    }
    if (text256(FourCC("OfsV"))) {
        ReadDescriptorMeasurement(text, p.offsetVertical, p.offsetVerticalUnit);
        p.offsetGiven = true;
    }
    if (c.Has(FourCC("StOr")) && c.Bool(FourCC("StOr"), flag))
        p.setOrigin = flag;
    ReadRecordedFinalSize(c, p, kHostTextLimit);
    ReadRecordedResolutions(c, p, kHostTextLimit);
}

// A ratio part as the 32-bit integer it truncates to.
int32_t Whole(double value)
{
    return TruncateToInt32(value);
}

} // namespace

bool IsTesmaroCommandForm(uint32_t command)
{
    return command == kTesmaroRead || command == kTesmaroAuto || command == kTesmaroMoveNoOutside ||
           command == kTesmaroMoveOutside;
}

int32_t ReadTesmaroDescriptor(const PSActionDescriptorSuite5& suite, PIActionDescriptor descriptor,
                              TesmaroRunState& state)
{
    // Everything is reset first so that values from an earlier run cannot leak in. With no
    // descriptor the state stays at host form with default parameters, and that is not an error.
    state.command = kTesmaroHostForm;
    state.parameters = OndavelParameters{};
    state.resultObject.clear();
    if (!descriptor)
        return 0;
    RepeatDescriptorCalls c(suite, descriptor);
    // The presence of the key picks the form. If its value cannot be read, the host keys are still
    // not tried.
    if (c.Has(kCommandKey)) {
        if (c.Enum(kCommandKey, state.command))
            ReadCommandForm(c, state);
        return c.err;
    }
    ReadHostForm(c, state.parameters);
    return c.err;
}

int32_t WriteTesmaroDescriptor(const PSActionDescriptorSuite5& suite, PIActionDescriptor descriptor,
                               const TesmaroRunState& state)
{
    RepeatDescriptorCalls c(suite, descriptor);
    const OndavelParameters& p = state.parameters;
    if (IsTesmaroCommandForm(state.command)) {
        c.PutEnum(kResultKey, kResultType, uint32_t(state.result));
        if (state.result == kTesmaroOK)
            c.PutText(kRapportKey, state.resultObject);
        return c.err;
    }
    // A command that is neither a known one nor the host form leaves the descriptor untouched,
    // without even a result code.
    if (state.command != kTesmaroHostForm)
        return 0;
    if (p.dropGiven) {
        // Mirrors ReadHostDrop: the denominator tells whether the value is a ratio or a
        // measurement.
        if (p.dropDenominator != 0)
            c.PutText(FourCC("Drop"), FormatRatioText(Whole(p.dropValue), Whole(p.dropDenominator)));
        else
            c.PutText(FourCC("Drop"), ClassicMeasurementText(p.dropValue, p.dropUnit));
        c.PutEnum(FourCC("Md  "), FourCC("RpMd"), p.horizontal ? FourCC("Hrzn") : FourCC("Vrtc"));
    }
    if (p.offsetGiven) {
        c.PutText(FourCC("OfsH"), ClassicMeasurementText(p.offsetHorizontal, p.offsetHorizontalUnit));
        c.PutText(FourCC("OfsV"), ClassicMeasurementText(p.offsetVertical, p.offsetVerticalUnit));
    }
    if (p.setOrigin)
        c.PutBool(FourCC("StOr"), true);
    WriteRecordedFinalSizeAndResolutions(c, p);
    return c.err;
}

std::string BuildTesmaroResultObject(const TesmaroObjectSource& source, const TesmaroRunState& state)
{
    RepeatObjectSource s;
    s.rapport = source.repeat;
    s.autoRapport = source.autoRapport;
    // Only a pointer is stored, so the state must outlive s; the text is built before this
    // function returns.
    s.parameters = &state.parameters;
    s.width = source.width;
    s.height = source.height;
    s.resolution = source.resolution;
    s.autoRapportEnabled = source.autoRapportEnabled;
    s.result = state.result;
    s.withoutPreview = true;
    return WriteRepeatParameterObject(s);
}

// Both script values are percentages of the document resolution: 50 percent of 300 stores 150.
void ApplyScriptResolutions(const OndavelParameters& p, double documentResolution, Repeat& display)
{
    display.length1 = documentResolution * p.repeatResolution / 100.0;
    display.length2 = documentResolution * p.previewResolution / 100.0;
}

namespace {

// A final-size value in pixels, or false when its unit leaves the edge alone.
bool FinalPixels(double value, int32_t unit, double reference, double resolution, int32_t& out)
{
    double pixels = 0;
    if (!ScriptLengthToPixels(value, unit, reference, resolution, pixels))
        return false;
    out = Whole(pixels);
    return true;
}

// Saturates instead of wrapping: INT32_MAX plus 10 stays INT32_MAX.
int32_t Sum(int64_t a, int64_t b)
{
    return static_cast<int32_t>(std::clamp<int64_t>(a + b, INT32_MIN, INT32_MAX));
}

} // namespace

void ApplyScriptFinalSize(const OndavelParameters& p, bool minimumRapport, double width, double height,
                          double resolution, VRapport& repeat)
{
    // The final area: left secondRight, top secondBottom, right extentH, bottom extentV.
    if (minimumRapport && repeat.offsetDen != 0) {
        // The area starts at 0,0 and grows by k along one axis only. With offsetNum 1, offsetDen 3
        // and a 100 by 80 tile, it is 300 by 80 when tileType is zero and 100 by 240 otherwise.
        const double k = double(repeat.offsetNum) * double(repeat.offsetDen);
        repeat.secondRight = repeat.secondBottom = 0;
        repeat.extentH = Whole((repeat.tileType ? 1.0 : k) * width);
        repeat.extentV = Whole((repeat.tileType ? k : 1.0) * height);
        return;
    }
    // The old size must be taken before the edges are overwritten below. It is computed in 64 bits
    // because the difference of two 32-bit edges may not fit in 32.
    const int64_t oldWidth = int64_t(repeat.extentH) - repeat.secondRight;
    const int64_t oldHeight = int64_t(repeat.extentV) - repeat.secondBottom;
    int32_t left = repeat.secondRight, top = repeat.secondBottom;
    FinalPixels(p.finalOriginHorizontal, p.finalOriginHorizontalUnit, width, resolution, left);
    FinalPixels(p.finalOriginVertical, p.finalOriginVerticalUnit, height, resolution, top);
    int32_t w = 0, h = 0;
    const bool hasWidth = FinalPixels(p.finalSizeHorizontal, p.finalSizeHorizontalUnit, width, resolution, w);
    const bool hasHeight = FinalPixels(p.finalSizeVertical, p.finalSizeVerticalUnit, height, resolution, h);
    repeat.secondRight = left;
    repeat.secondBottom = top;
    // A size the script leaves alone moves with the origin: edges 10 and 110 with a new left of 25
    // give a right edge of 125.
    repeat.extentH = Sum(left, hasWidth ? w : oldWidth);
    repeat.extentV = Sum(top, hasHeight ? h : oldHeight);
}
