#include "plugins/ondavel/OndavelScriptParams.h"

#include "libs/utilities/NString.h"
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

const char* const kSpaceNames[] = {"RGB", "HSB", "CMYK", "LAB", "K", "HSL", "XYZ"};

// The descriptor calls of one read or write: the first failure is kept and every later
// call is skipped.
class Calls
{
public:
    Calls(const PSActionDescriptorSuite5& suite, PIActionDescriptor descriptor) : s(suite), d(descriptor) {}

    bool Has(DescriptorKeyID key)
    {
        uint8_t has = 0;
        return Ok(s.HasKey(d, key, &has)) && has;
    }
    bool Enum(DescriptorKeyID key, uint32_t& value)
    {
        DescriptorEnumTypeID type = 0;
        DescriptorEnumID v = 0;
        if (!Ok(s.GetEnumerated(d, key, &type, &v)))
            return false;
        value = v;
        return true;
    }
    bool Bool(DescriptorKeyID key, bool& value)
    {
        uint8_t v = 0;
        if (!Ok(s.GetBoolean(d, key, &v)))
            return false;
        value = v != 0;
        return true;
    }
    // The text, at most limit bytes of it (0: the whole text as its length says).
    bool Text(DescriptorKeyID key, std::string& text, uint32_t limit)
    {
        uint32_t length = 0;
        if (!Ok(s.GetStringLength(d, key, &length)))
            return false;
        if (limit != 0 && length > limit)
            length = limit;
        std::vector<char> buffer(size_t(length) + 1, '\0');
        if (!Ok(s.GetString(d, key, buffer.data(), length + 1)))
            return false;
        text.assign(buffer.data());
        return true;
    }
    void PutEnum(DescriptorKeyID key, DescriptorEnumTypeID type, uint32_t value)
    {
        if (err == 0)
            Ok(s.PutEnumerated(d, key, type, value));
    }
    void PutText(DescriptorKeyID key, const std::string& text)
    {
        if (err == 0)
            Ok(s.PutString(d, key, text.c_str()));
    }
    void PutBool(DescriptorKeyID key, bool value)
    {
        if (err == 0)
            Ok(s.PutBoolean(d, key, value ? 1 : 0));
    }
    int32_t err = 0;

private:
    bool Ok(SPErr e)
    {
        if (err == 0)
            err = e;
        return e == 0 && err == 0;
    }
    const PSActionDescriptorSuite5& s;
    PIActionDescriptor d;
};

void ReadMeasurement(const std::string& text, double& value, int32_t& unit)
{
    unit = ParseMeasurementUnit(text);
    value = NString(ParseMeasurementNumber(text)).ToDouble();
}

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
    value = std::strtod(part.substr(start, i - start).c_str(), nullptr);
    return true;
}

void ReadClassicDrop(const std::string& text, OndavelParameters& p)
{
    const size_t slash = text.find('/');
    if (slash != std::string::npos) {
        double numerator = 0, denominator = 0;
        if (!LeadingInteger(text.substr(0, slash), numerator) ||
            !LeadingInteger(text.substr(slash + 1), denominator))
            return; // parts that are no integers leave the drop as it was
        if (denominator != 0) {
            p.dropValue = numerator;
            p.dropDenominator = denominator;
            return;
        }
    }
    p.dropDenominator = 0;
    ReadMeasurement(text, p.dropValue, p.dropUnit);
}

// A drop fraction part as the integer it truncates to.
std::string Truncated(double value)
{
    if (!std::isfinite(value))
        return "0";
    return std::to_string(static_cast<long long>(std::trunc(std::fmax(std::fmin(value, 9.2e18), -9.2e18))));
}

void ReadCommandObjects(Calls& c, OndavelRunState& state)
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
        }
    }
}

void ReadClassic(Calls& c, OndavelParameters& p)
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
    if (c.Has(FourCC("MnRp")) && c.Bool(FourCC("MnRp"), flag)) {
        p.minimumRapport = flag;
        p.finalSizeGiven = true;
    }
    if (!p.minimumRapport) {
        struct Length
        {
            DescriptorKeyID key;
            double& value;
            int32_t& unit;
        };
        const Length lengths[] = {{FourCC("ROrH"), p.finalOriginHorizontal, p.finalOriginHorizontalUnit},
                                  {FourCC("ROrV"), p.finalOriginVertical, p.finalOriginVerticalUnit},
                                  {FourCC("RWdt"), p.finalSizeHorizontal, p.finalSizeHorizontalUnit},
                                  {FourCC("RHgt"), p.finalSizeVertical, p.finalSizeVerticalUnit}};
        for (const Length& l : lengths)
            if (text255(l.key)) {
                ReadMeasurement(text, l.value, l.unit);
                p.finalSizeGiven = true;
            }
    }
    if (text255(FourCC("RaRp"))) {
        p.repeatResolution = NString(ParseMeasurementNumber(text)).ToDouble();
        p.resolutionGiven = true;
    }
    if (text255(FourCC("PrRp"))) {
        p.previewResolution = NString(ParseMeasurementNumber(text)).ToDouble();
        p.resolutionGiven = true;
    }
    if (text255(FourCC("RDsH"))) {
        ReadMeasurement(text, p.distanceHorizontal, p.distanceHorizontalUnit);
        p.distanceGiven = true;
    }
    if (text255(FourCC("RDsV"))) {
        ReadMeasurement(text, p.distanceVertical, p.distanceVerticalUnit);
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
        for (uint16_t i = 0; i < 7; ++i)
            if (strcasecmp(text.c_str(), kSpaceNames[i]) == 0)
                p.distanceColorSpace = i;
        p.distanceGiven = true;
    }
    if (c.Has(FourCC("MkRp")) && c.Bool(FourCC("MkRp"), flag))
        p.makeRepeat = flag;
}

} // namespace

std::string ClassicMeasurementText(double value, int32_t unit)
{
    const std::string number = Poco::NumberFormatter::format(value, 3);
    const std::string word = unit == kMeasurePercent ? "rep" : UnitAbbreviation(unit);
    return word.empty() ? number : number + " " + word;
}

std::string DistanceColorSpaceName(uint16_t space)
{
    return space < 7 ? kSpaceNames[space] : std::string();
}

int32_t ReadOndavelDescriptor(const PSActionDescriptorSuite5& suite, PIActionDescriptor descriptor,
                              OndavelRunState& state)
{
    state.command = kCommandClassic;
    state.parameters = OndavelParameters{};
    if (!descriptor)
        return 0;
    Calls c(suite, descriptor);
    if (c.Has(kCommandKey)) {
        if (!c.Enum(kCommandKey, state.command))
            return c.err;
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
    Calls c(suite, descriptor);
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
        c.PutEnum(FourCC("Md  "), FourCC("RpMd"), p.horizontal ? FourCC("Hrzn") : FourCC("Vrtc"));
    }
    if (p.finalSizeGiven) {
        if (p.minimumRapport)
            c.PutBool(FourCC("MnRp"), true);
        else {
            c.PutText(FourCC("ROrH"),
                      ClassicMeasurementText(p.finalOriginHorizontal, p.finalOriginHorizontalUnit));
            c.PutText(FourCC("ROrV"),
                      ClassicMeasurementText(p.finalOriginVertical, p.finalOriginVerticalUnit));
            c.PutText(FourCC("RWdt"),
                      ClassicMeasurementText(p.finalSizeHorizontal, p.finalSizeHorizontalUnit));
            c.PutText(FourCC("RHgt"), ClassicMeasurementText(p.finalSizeVertical, p.finalSizeVerticalUnit));
        }
    }
    if (p.resolutionGiven) {
        c.PutText(FourCC("RaRp"), Poco::NumberFormatter::format(p.repeatResolution, 2) + " %");
        c.PutText(FourCC("PrRp"), Poco::NumberFormatter::format(p.previewResolution, 2) + " %");
    }
    if (p.distanceGiven) {
        c.PutText(FourCC("RDsH"), ClassicMeasurementText(p.distanceHorizontal, p.distanceHorizontalUnit));
        c.PutText(FourCC("RDsV"), ClassicMeasurementText(p.distanceVertical, p.distanceVerticalUnit));
        c.PutEnum(FourCC("RDMd"), FourCC("RDMd"), p.distanceRelative ? FourCC("Rltv") : FourCC("Absl"));
        c.PutEnum(FourCC("RDMt"), FourCC("RDMt"), p.distanceMethod);
        c.PutEnum(FourCC("RDDr"), FourCC("RDDr"), p.distanceDirection);
        const size_t count = p.distanceColorSpace == 2 ? 4 : p.distanceColorSpace == 4 ? 1 : 3;
        std::string color;
        for (size_t i = 0; i < count; ++i)
            color += (i ? "," : "") + std::to_string(p.distanceColor[i]);
        c.PutText(FourCC("RDCv"), color);
        // A space the reader never produces is written as RGB, whose three bytes went out.
        const std::string name = DistanceColorSpaceName(p.distanceColorSpace);
        c.PutText(FourCC("RDCs"), name.empty() ? "RGB" : name);
    }
    if (p.makeRepeat)
        c.PutBool(FourCC("MkRp"), true);
    return c.err;
}
