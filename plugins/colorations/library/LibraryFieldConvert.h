#pragma once
// Values that arrive with a type code of their own (an entry of a keyed record stream,
// a dropped colour, a colour or gradient as XML text) written into a colour-library
// field: a colour (codes 100-106, 114-120, 128-134) or a 256-level table (107-113,
// 121-127, 135-141) at the field's depth, converted through the source and target
// profiles when their names load, else into the target code's space.
//
// Source codes: 100-141 as the field codes (a colour routine reads the first entry of a
// level table), 142 NUL-terminated colour XML, 143 NUL-terminated gradient XML.
// Stored bytes are the library record's: little-endian 16-bit words and floats, written
// and read byte by byte, CMYK complemented (a colour's components 1 - x, a table's
// entries as GetTable8CMYKInverted writes them).
//
// Every routine answers true when it wrote the field and false, writing nothing, when no
// value could be built: a code without depth or space, an HSB code (the colour records
// have no HSB of their own here), XML that does not parse, a source shorter than its
// code's layout or a field smaller than the value. Every profile it opens is closed on
// every path.

#include "plugins/colorations/library/ColorationsCMM.h"

#include <cstddef>
#include <cstdint>

class NColor;
class NGradient;

inline constexpr uint8_t kFieldSourceColorXML = 142;
inline constexpr uint8_t kFieldSourceGradientXML = 143;

// The profile steps of the field conversions: the profiles come from ColorationsCMM's
// calls, and one conversion into a target profile runs on the engine given. Tests derive
// a recording fake.
class FieldConversionCMM
{
public:
    explicit FieldConversionCMM(ColorationsCMMCalls& calls = ColorationsCMMCalls::Library()) : m_calls(calls)
    {
    }
    virtual ~FieldConversionCMM() = default;

    ColorationsCMMCalls& Calls() const { return m_calls; }
    // Converts into the target profile; the result is the colour record's.
    virtual int ConvertColor(NColor& colour, jovCMMProfile target, int intent, int flags, int engine);
    virtual int ConvertGradient(NGradient& gradient, jovCMMProfile target, int intent, int flags, int engine);

    static FieldConversionCMM& Library();

private:
    ColorationsCMMCalls& m_calls;
};

struct FieldConversionLimits
{
    // Bytes readable at the source (XML text ends at its NUL or here).
    size_t sourceSize = SIZE_MAX;
    // The field's size: the value is zero-padded to it. 0: exactly the value's size.
    size_t outputSize = 0;
    // Null: the colour-management library.
    FieldConversionCMM* cmm = nullptr;
};

// The bytes a source of the code occupies (components or a level table), 0 for the XML
// codes and for codes without depth or space.
size_t FieldSourceSize(uint8_t code);

bool ConvertToColorField8(uint8_t* out, const void* source, uint8_t sourceCode, uint8_t targetCode,
                          const char* sourceProfile, const char* targetProfile,
                          const FieldConversionLimits& limits = {});
bool ConvertToColorField16(uint8_t* out, const void* source, uint8_t sourceCode, uint8_t targetCode,
                           const char* sourceProfile, const char* targetProfile,
                           const FieldConversionLimits& limits = {});
bool ConvertToColorField32(uint8_t* out, const void* source, uint8_t sourceCode, uint8_t targetCode,
                           const char* sourceProfile, const char* targetProfile,
                           const FieldConversionLimits& limits = {});
bool ConvertToGradientField8(uint8_t* out, const void* source, uint8_t sourceCode, uint8_t targetCode,
                             const char* sourceProfile, const char* targetProfile,
                             const FieldConversionLimits& limits = {});
bool ConvertToGradientField16(uint8_t* out, const void* source, uint8_t sourceCode, uint8_t targetCode,
                              const char* sourceProfile, const char* targetProfile,
                              const FieldConversionLimits& limits = {});
bool ConvertToGradientField32(uint8_t* out, const void* source, uint8_t sourceCode, uint8_t targetCode,
                              const char* sourceProfile, const char* targetProfile,
                              const FieldConversionLimits& limits = {});
