/*
 * Turns a host action descriptor into the command and parameters of a run, and writes the run's
 * answer or its parameters back into one. The presence of the command key decides between
 * parameter objects and single classic keys. Classic groups such as the drop and the gap raise a
 * flag when read, and the writer puts out a group by that flag. Host calls go through one
 * RepeatDescriptorCalls object, whose err becomes the return value once calls have been made.
 */
#include "plugins/ondavel/OndavelScriptParams.h"

#include "libs/utilities/NString.h"
#include "plugins/repeatfamily/DescriptorCalls.h"
#include "plugins/repeatfamily/RepeatParameterObject.h"

#include <Poco/NumberFormatter.h>

#include <cmath>
#include <strings.h>
#include <vector>

namespace {

constexpr DescriptorKeyID kCommandKey = FourCC("Cmd ");
constexpr DescriptorKeyID kResultKey = FourCC("Rslt");
constexpr DescriptorEnumTypeID kResultType = FourCC("TRsl");
constexpr DescriptorKeyID kResultObjectKey = FourCC("XFph");
constexpr uint32_t kClassicTextLimit = 255;

// A name's position is its distanceColorSpace code, and WriteOndavelDescriptor counts components
// by code 2 for CMYK and 4 for K, so the order must not change.
const char* const kSpaceNames[] = {"RGB", "HSB", "CMYK", "LAB", "K", "HSL", "XYZ"};

// The leading decimal integer of a part, after blanks and a sign; false when none.
bool LeadingInteger(const std::string& part, double& value)
{
    size_t i = part.find_first_not_of(" \t");
    if (i == std::string::npos)
        return false;
    const size_t start = i;
    if (part[i] == '+' || part[i] == '-')
        ++i;
    const size_t digits = i;
    while (i < part.size() && part[i] >= '0' && part[i] <= '9')
        ++i;
    if (i == digits)
        return false;
    // The cut ends at the first character that is no digit, so strtod meets neither a decimal
    // point nor an exponent: "3.7" gives 3 and " -2x" gives -2.
    value = std::strtod(part.substr(start, i - start).c_str(), nullptr);
    return true;
}

// A drop is either a fraction or a measurement: "1/3" sets dropValue 1 and dropDenominator 3, and
// text without a slash goes to the measurement reader.
void ReadClassicDrop(const std::string& text, OndavelParameters& p)
{
    const size_t slash = text.find('/');
    if (slash != std::string::npos) {
        double numerator = 0, denominator = 0;
        if (!LeadingInteger(text.substr(0, slash), numerator) ||
            !LeadingInteger(text.substr(slash + 1), denominator))
            return; // parts that are no integers leave the drop as it was
        // A zero denominator makes no fraction: "1/0" falls through and the whole text is read as
        // a measurement.
        if (denominator != 0) {
            p.dropValue = numerator;
            p.dropDenominator = denominator;
            return;
        }
    }
    // Zero marks the drop as a measurement, and WriteOndavelDescriptor tests it to choose the text
    // form.
    p.dropDenominator = 0;
    ReadDescriptorMeasurement(text, p.dropValue, p.dropUnit);
}

// A drop fraction part as the integer it truncates to.
std::string Truncated(double value)
{
    if (!std::isfinite(value))
        return "0";
    // The bounds keep the value inside the range of long long, about 9.22e18 either way, because
    // casting a larger double is undefined. Truncation goes towards zero: -2.7 gives "-2".
    return std::to_string(static_cast<long long>(std::trunc(std::fmax(std::fmin(value, 9.2e18), -9.2e18))));
}

// Each object present is parsed into the same parameters, in the order of the table. A text that
// cannot be fetched ends the loop, and the caller returns c.err.
void ReadCommandObjects(RepeatDescriptorCalls& c, OndavelRunState& state)
{
    struct Incoming
    {
        DescriptorKeyID key;
        RepeatObjectKind kind;
    };
    const Incoming incoming[] = {{FourCC("XRap"), RepeatObjectKind::kRapport},
                                 {FourCC("XFsz"), RepeatObjectKind::kFinalSize},
                                 {FourCC("XOff"), RepeatObjectKind::kOffset},
                                 {FourCC("XPsz"), RepeatObjectKind::kPreviewSize}};
    OndavelParameters& p = state.parameters;
    for (const Incoming& in : incoming) {
        if (!c.Has(in.key))
            continue;
        std::string text;
        // Objects longer than the reader takes are not read whole: it refuses them anyway.
        if (!c.Text(in.key, text, uint32_t(kMaxParameterObjectBytes) + 1))
            return;
        const bool read = !text.empty() && ReadRepeatParameterObject(text, in.kind, p);
        // The rapport and the preview size count as given only when their object was parsed; the
        // final size and the offset count as given once their key is present, even if the parser
        // refused the text.
        switch (in.kind) {
        case RepeatObjectKind::kRapport:
            p.dropGiven = p.dropGiven || read;
            break;
        case RepeatObjectKind::kFinalSize:
            p.finalSizeGiven = true;
            break;
        case RepeatObjectKind::kOffset:
            p.offsetGiven = true;
            break;
        case RepeatObjectKind::kPreviewSize:
            p.previewSizeGiven = p.previewSizeGiven || read;
            break;
        case RepeatObjectKind::kAutoRapport: // the rapport plug-in's; never in this list
            break;
        }
    }
}

// Keys are optional one by one: an absent one leaves the default in place, and a single key of the
// gap group is enough to set distanceGiven for the whole group.
void ReadClassic(RepeatDescriptorCalls& c, OndavelParameters& p)
{
    std::string text;
    uint32_t code = 0;
    bool flag = false;
    const auto text255 = [&](DescriptorKeyID key) {
        return c.Has(key) && c.Text(key, text, kClassicTextLimit);
    };

    if (text255(FourCC("Drop"))) {
        ReadClassicDrop(text, p);
        p.dropGiven = true;
    }
    if (c.Has(FourCC("Md  ")) && c.Enum(FourCC("Md  "), code)) {
        p.horizontal = code == FourCC("Hrzn");
        p.dropGiven = true;
    }
    ReadRecordedFinalSize(c, p, kClassicTextLimit);
    ReadRecordedResolutions(c, p, kClassicTextLimit);
    if (text255(FourCC("RDsH"))) {
        ReadDescriptorMeasurement(text, p.distanceHorizontal, p.distanceHorizontalUnit);
        p.distanceGiven = true;
    }
    if (text255(FourCC("RDsV"))) {
        ReadDescriptorMeasurement(text, p.distanceVertical, p.distanceVerticalUnit);
        p.distanceGiven = true;
    }
    if (c.Has(FourCC("RDMd")) && c.Enum(FourCC("RDMd"), code)) {
        p.distanceRelative = code == FourCC("Rltv");
        p.distanceGiven = true;
    }
    if (c.Has(FourCC("RDMt")) && c.Enum(FourCC("RDMt"), code)) {
        p.distanceMethod = code;
        p.distanceGiven = true;
    }
    if (c.Has(FourCC("RDDr")) && c.Enum(FourCC("RDDr"), code)) {
        p.distanceDirection = code;
        p.distanceGiven = true;
    }
    if (text255(FourCC("RDCv"))) {
        // Four bytes at most: further parts are ignored.
        NString(text).ToByteList(p.distanceColor.data(), uint32_t(p.distanceColor.size()));
        p.distanceGiven = true;
    }
    if (text255(FourCC("RDCs"))) {
        // The match ignores case, so "lab" gives 3; an unknown name leaves the space as it was,
        // though the group still counts as given.
        for (uint16_t i = 0; i < 7; ++i)
            if (strcasecmp(text.c_str(), kSpaceNames[i]) == 0)
                p.distanceColorSpace = i;
        p.distanceGiven = true;
    }
    if (c.Has(FourCC("MkRp")) && c.Bool(FourCC("MkRp"), flag))
        p.makeRepeat = flag;
}

} // namespace

std::string DistanceColorSpaceName(uint16_t space)
{
    return space < 7 ? kSpaceNames[space] : std::string();
}

int32_t ReadOndavelDescriptor(const PSActionDescriptorSuite5& suite, PIActionDescriptor descriptor,
                              OndavelRunState& state)
{
    // The reset comes before the null test, so a run without a descriptor starts from the defaults
    // and not from the values of the run before.
    state.command = kCommandClassic;
    state.parameters = OndavelParameters{};
    if (!descriptor)
        return 0;
    RepeatDescriptorCalls c(suite, descriptor);
    if (c.Has(kCommandKey)) {
        if (!c.Enum(kCommandKey, state.command))
            return c.err;
        // Another command is no read error: its code stays in state, the result becomes 'Unkn',
        // and the writer later takes its own unknown branch.
        if (state.command == kCommandApply || state.command == kCommandSave)
            ReadCommandObjects(c, state);
        else
            state.result = kResultUnknownCommand;
        return c.err;
    }
    ReadClassic(c, state.parameters);
    return c.err;
}

int32_t WriteOndavelDescriptor(const PSActionDescriptorSuite5& suite, PIActionDescriptor descriptor,
                               OndavelRunState& state)
{
    RepeatDescriptorCalls c(suite, descriptor);
    const OndavelParameters& p = state.parameters;
    if (state.command == kCommandApply || state.command == kCommandSave) {
        c.PutEnum(kResultKey, kResultType, uint32_t(state.result));
        if (state.result == kResultOK)
            c.PutText(kResultObjectKey, state.resultObject);
        return c.err;
    }
    if (state.command != kCommandClassic) {
        state.result = kResultUnknownCommand;
        return 0;
    }
    if (p.dropGiven) {
        if (p.dropDenominator != 0)
            c.PutText(FourCC("Drop"), Truncated(p.dropValue) + "/" + Truncated(p.dropDenominator));
        else
            c.PutText(FourCC("Drop"), ClassicMeasurementText(p.dropValue, p.dropUnit));
        // The direction shares the drop's flag, so both are recorded or neither.
        c.PutEnum(FourCC("Md  "), FourCC("RpMd"), p.horizontal ? FourCC("Hrzn") : FourCC("Vrtc"));
    }
    WriteRecordedFinalSizeAndResolutions(c, p);
    if (p.distanceGiven) {
        c.PutText(FourCC("RDsH"), ClassicMeasurementText(p.distanceHorizontal, p.distanceHorizontalUnit));
        c.PutText(FourCC("RDsV"), ClassicMeasurementText(p.distanceVertical, p.distanceVerticalUnit));
        c.PutEnum(FourCC("RDMd"), FourCC("RDMd"), p.distanceRelative ? FourCC("Rltv") : FourCC("Absl"));
        c.PutEnum(FourCC("RDMt"), FourCC("RDMt"), p.distanceMethod);
        c.PutEnum(FourCC("RDDr"), FourCC("RDDr"), p.distanceDirection);
        // CMYK takes four components, K one and the other spaces three, so a CMYK colour of 10,
        // 20, 30 and 40 becomes "10,20,30,40".
        const size_t count = p.distanceColorSpace == 2 ? 4 : p.distanceColorSpace == 4 ? 1 : 3;
        std::string color;
        for (size_t i = 0; i < count; ++i)
            color += (i ? "," : "") + std::to_string(p.distanceColor[i]);
        c.PutText(FourCC("RDCv"), color);
        // A space the reader never produces is written as RGB, whose three bytes went out.
        const std::string name = DistanceColorSpaceName(p.distanceColorSpace);
        c.PutText(FourCC("RDCs"), name.empty() ? "RGB" : name);
    }
    // A false value is left out, and the reader then keeps its default.
    if (p.makeRepeat)
        c.PutBool(FourCC("MkRp"), true);
    return c.err;
}
