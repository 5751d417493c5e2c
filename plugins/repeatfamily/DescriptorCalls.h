#pragma once
// The descriptor calls the repeat plug-ins make when they read and write their command
// parameters: the first failure is kept and every later call is skipped, so a reader can
// go on key by key and answer that one code.

#include "libs/utilities/MeasurementUnits.h"
#include "libs/utilities/NString.h"
#include "platform/psapi/PSSuites.h"
#include "plugins/repeatfamily/OndavelParameters.h"

#include <Poco/NumberFormatter.h>

#include <cstdint>
#include <string>
#include <vector>

class RepeatDescriptorCalls
{
public:
    RepeatDescriptorCalls(const PSActionDescriptorSuite5& suite, PIActionDescriptor descriptor)
        : s(suite), d(descriptor)
    {
    }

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

// A measurement text ("12.500 mm"): its unit code and its number.
inline void ReadDescriptorMeasurement(const std::string& text, double& value, int32_t& unit)
{
    unit = ParseMeasurementUnit(text);
    value = NString(ParseMeasurementNumber(text)).ToDouble();
}

// The recorded measurement text: three decimals, a blank and the short word; 9 is written
// "rep", -1 (and codes without a word) with no word.
inline std::string ClassicMeasurementText(double value, int32_t unit)
{
    const std::string number = Poco::NumberFormatter::format(value, 3);
    const std::string word = unit == kMeasurePercent ? "rep" : UnitAbbreviation(unit);
    return word.empty() ? number : number + " " + word;
}

// The recorded final size: 'MnRp', and only without the minimum rapport 'ROrH', 'ROrV',
// 'RWdt' and 'RHgt'; each present key marks the final size given. Texts up to limit bytes.
inline void ReadRecordedFinalSize(RepeatDescriptorCalls& c, OndavelParameters& p, uint32_t limit)
{
    bool flag = false;
    if (c.Has(FourCC("MnRp")) && c.Bool(FourCC("MnRp"), flag)) {
        p.minimumRapport = flag;
        p.finalSizeGiven = true;
    }
    if (p.minimumRapport)
        return;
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
    std::string text;
    for (const Length& l : lengths)
        if (c.Has(l.key) && c.Text(l.key, text, limit)) {
            ReadDescriptorMeasurement(text, l.value, l.unit);
            p.finalSizeGiven = true;
        }
}

// The recorded resolutions 'RaRp' and 'PrRp': the numbers of their texts, the unit ignored.
inline void ReadRecordedResolutions(RepeatDescriptorCalls& c, OndavelParameters& p, uint32_t limit)
{
    std::string text;
    if (c.Has(FourCC("RaRp")) && c.Text(FourCC("RaRp"), text, limit)) {
        p.repeatResolution = NString(ParseMeasurementNumber(text)).ToDouble();
        p.resolutionGiven = true;
    }
    if (c.Has(FourCC("PrRp")) && c.Text(FourCC("PrRp"), text, limit)) {
        p.previewResolution = NString(ParseMeasurementNumber(text)).ToDouble();
        p.resolutionGiven = true;
    }
}

// What the two readers above read, each group only when given.
inline void WriteRecordedFinalSizeAndResolutions(RepeatDescriptorCalls& c, const OndavelParameters& p)
{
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
}
