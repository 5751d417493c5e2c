/*
 * Builds a library field value in three stages: the source bytes or XML become an NColor or
 * NGradient, that record is converted through the target profile or to the target code's space,
 * and the result is written out in little-endian order. One Run object carries the profile calls,
 * the engine choice and the size limits through the stages of a conversion. A stage that cannot go
 * on returns an empty optional or false, which ends the conversion before Store touches the
 * output. CMYK is held complemented in the bytes and plain in the records, so it is inverted on
 * the way in and again on the way out.
 */
#include "plugins/colorations/library/LibraryFieldConvert.h"

#include "framework/cms/CCMMWorld.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColor.h"
#include "libs/color/NGradient.h"
#include "libs/utilities/Boundary.h"
#include "plugins/colorations/library/VDBColors.h"
#include "plugins/colorations/library/VDBFieldTypes.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <type_traits>
#include <vector>

namespace {

// A level table has 256 entries of four slots whatever its colour space, so its size depends on
// the depth alone. One flag byte per level follows the entries.
constexpr size_t kLevels = 256;
constexpr size_t kSlots = 4;

// The colour-record space of a space index; HSB (1) has none here.
int32_t RecordSpace(int32_t spaceIndex)
{
    // Index 1 is answered here and not passed to LibraryModelSpace. Callers compare the result
    // with kSpaceNone or test its channel count before they build a record.
    return spaceIndex == 1 ? static_cast<int32_t>(kSpaceNone) : LibraryModelSpace(spaceIndex);
}

template <class T> constexpr int32_t DepthOf()
{
    // A type that is neither of the two unsigned ones counts as 32-bit; the templates here use
    // float for it.
    return std::is_same_v<T, uint8_t> ? 8 : std::is_same_v<T, uint16_t> ? 16 : 32;
}

// Little-endian, byte by byte, whatever the machine's order.
template <class T> T ReadValue(const uint8_t* in)
{
    // Reading single bytes also means that the source needs no alignment for T.
    if constexpr (std::is_same_v<T, uint8_t>) {
        return in[0];
    } else if constexpr (std::is_same_v<T, uint16_t>) {
        // The low byte comes first: bytes 34 12 (hex) give 0x1234.
        return static_cast<uint16_t>(in[0] | (in[1] << 8));
    } else {
        // The bytes are widened to uint32_t before the shift, because a byte of 0x80 or more
        // shifted by 24 would not fit a signed int.
        const uint32_t bits = static_cast<uint32_t>(in[0]) | (static_cast<uint32_t>(in[1]) << 8) |
                              (static_cast<uint32_t>(in[2]) << 16) | (static_cast<uint32_t>(in[3]) << 24);
        float value;
        // The bit pattern is copied, not converted, so the float comes out exactly as stored.
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
}

template <class T> void WriteValue(uint8_t* out, T value)
{
    // The mirror of ReadValue: 0x1234 is written as 34 12. A float hands over its bit pattern,
    // since a plain assignment to bits would turn 0.5 into 0.
    uint32_t bits = 0;
    if constexpr (std::is_same_v<T, float>)
        std::memcpy(&bits, &value, sizeof bits);
    else
        bits = value;
    for (size_t i = 0; i < sizeof(T); ++i)
        out[i] = static_cast<uint8_t>(bits >> (8 * i));
}

template <class T> std::vector<T> ReadValues(const uint8_t* in, size_t count)
{
    // The count is in values, not bytes. The caller must have checked that the source holds count
    // * sizeof(T) bytes.
    std::vector<T> values(count);
    for (size_t i = 0; i < count; ++i)
        values[i] = ReadValue<T>(in + i * sizeof(T));
    return values;
}

size_t TableSize(int32_t depth)
{
    // 1024 slots at the depth plus 256 flag bytes: 1280 bytes at 8 bits, 2304 at 16 and 4352 at
    // 32. A negative depth would wrap in the cast, so it has to be ruled out first.
    return kLevels * kSlots * static_cast<size_t>(depth / 8) + kLevels;
}

// The state of one conversion. The order of the members matters: profiles is built from
// hooks.Calls(), and members are initialised in the order of declaration. The limits are held by
// reference, so they must outlive the Run; here both belong to the same call.
struct Run
{
    FieldConversionCMM& hooks;
    ColorationsCMM profiles;
    int engine;
    const FieldConversionLimits& limits;

    // The engine option is read once, so one conversion keeps to one engine. Option 2 is passed on
    // and other values become 0.
    explicit Run(const FieldConversionLimits& given)
        : hooks(given.cmm != nullptr ? *given.cmm : FieldConversionCMM::Library()), profiles(hooks.Calls()),
          engine(GetCMMEngineOption() == 2 ? 2 : 0), limits(given)
    {
    }

    // A null or empty name gives an empty profile without a call to OpenName. Callers test the
    // result and then fall back on the space of the type code.
    CMMProfile Named(const char* name)
    {
        if (name == nullptr || name[0] == '\0')
            return {};
        return profiles.OpenName(name);
    }
};

// The XML text of a source: up to its NUL, never past the source's size.
std::optional<uint32_t> TextLength(const void* source, size_t size)
{
    const auto* text = static_cast<const char*>(source);
    // With the default sourceSize of SIZE_MAX the NUL is the only end, so such text must be
    // terminated. Empty text and a length that does not fit 32 bits are both refused.
    const size_t length = strnlen(text, size);
    if (length == 0 || length > UINT32_MAX)
        return std::nullopt;
    return static_cast<uint32_t>(length);
}

std::optional<NColor> ColourFromText(const void* source, size_t size)
{
    const auto length = TextLength(source, size);
    if (!length)
        return std::nullopt;
    // The constructor returns no status, so a failed parse is recognised by the colour itself: it
    // has no space, or a space without channels.
    NColor colour(source, *length, nullptr, nullptr, 32);
    if (colour.GetSpace() == kSpaceNone || ChannelCountOfSpace(colour.GetSpace()) <= 0)
        return std::nullopt;
    return colour;
}

std::optional<NGradient> GradientFromText(const void* source, size_t size)
{
    const auto length = TextLength(source, size);
    if (!length)
        return std::nullopt;
    NGradient gradient(static_cast<const char*>(source), *length, nullptr, nullptr, 0, nullptr);
    // A gradient without stops is refused as well, since there would be nothing to sample for a
    // table or a first colour.
    if (gradient.GetSpace() == kSpaceNone || gradient.GetStops().empty())
        return std::nullopt;
    return gradient;
}

template <class T> void SetComponents(NColor& colour, uint32_t count, const uint8_t* in)
{
    // The values go through a vector because the setters take typed arrays in the machine's order,
    // while the source may be unaligned and is little-endian.
    const std::vector<T> values = ReadValues<T>(in, count);
    if constexpr (std::is_same_v<T, uint8_t>)
        colour.SetBytes(count, values.data());
    else if constexpr (std::is_same_v<T, uint16_t>)
        colour.SetWords(count, values.data());
    else
        colour.SetValues(count, values.data());
}

// Sets count components of the depth from the source, when the source holds them.
bool ReadComponents(NColor& colour, uint32_t count, int32_t depth, const void* source, size_t size)
{
    // The check comes before the first read. Four 16-bit components need 8 bytes, so a source of 7
    // is refused and the colour is left alone.
    if (static_cast<size_t>(count) * static_cast<size_t>(depth / 8) > size)
        return false;
    const auto* in = static_cast<const uint8_t*>(source);
    if (depth == 8)
        SetComponents<uint8_t>(colour, count, in);
    else if (depth == 16)
        SetComponents<uint16_t>(colour, count, in);
    else
        SetComponents<float>(colour, count, in);
    return true;
}

// A colour from the components of a code (the first entry of a level table for a
// gradient code), in the source profile when its name loads.
std::optional<NColor> ColourFromComponents(Run& run, const void* source, uint8_t code,
                                           const char* sourceProfile)
{
    const int32_t depth = ColorFieldTypeBitDepth(code);
    const size_t size = run.limits.sourceSize;
    std::optional<NColor> colour;
    // With a profile, the space and the number of components come from the profile, and the code
    // supplies just the depth. A four-channel profile therefore reads four components even if the
    // code names a three-channel space.
    if (CMMProfile profile = run.Named(sourceProfile)) {
        colour.emplace(profile.Get());
        const int32_t count = ChannelCountOfSpace(colour->GetSpace());
        if (depth > 0 && count > 0 &&
            !ReadComponents(*colour, static_cast<uint32_t>(count), depth, source, size))
            return std::nullopt;
    } else {
        // Without a profile the code has to supply the space too, so an HSB code ends here.
        const int32_t space = RecordSpace(VDBFieldSpaceIndex(code));
        const int32_t count = ChannelCountOfSpace(space);
        if (depth < 0 || space == kSpaceNone || count <= 0)
            return std::nullopt;
        colour.emplace(space, static_cast<uint32_t>(count));
        if (!ReadComponents(*colour, static_cast<uint32_t>(count), depth, source, size))
            return std::nullopt;
    }
    // Stored CMYK is complemented, so a stored 0.25 becomes 0.75 here. ConvertToColorField inverts
    // once more before it writes; dropping one of the two would store negatives.
    if (colour->GetSpace() == kSpaceCMYK)
        colour->Invert();
    return colour;
}

std::optional<NColor> SourceColour(Run& run, const void* source, uint8_t code, const char* sourceProfile)
{
    if (source == nullptr)
        return std::nullopt;
    // The two XML codes are tested first because their source is text and has no component layout
    // to read.
    if (code == kFieldSourceColorXML)
        return ColourFromText(source, run.limits.sourceSize);
    if (code == kFieldSourceGradientXML) {
        std::optional<NGradient> gradient = GradientFromText(source, run.limits.sourceSize);
        if (!gradient)
            return std::nullopt;
        // Position 0 is the start of the gradient, which matches taking the first entry of a level
        // table.
        return gradient->GetColorAt(0);
    }
    return ColourFromComponents(run, source, code, sourceProfile);
}

template <class T>
std::optional<NGradient> GradientFromTable(Run& run, const void* source, uint8_t code,
                                           const char* sourceProfile)
{
    // The whole table must be there, flags included, before a byte of it is read.
    if (run.limits.sourceSize < TableSize(DepthOf<T>()))
        return std::nullopt;
    // An aligned copy of the table in the machine's order, its flags after the entries.
    const auto* in = static_cast<const uint8_t*>(source);
    const size_t entries = kLevels * kSlots;
    // The vector is counted in T, so the byte size is rounded up to whole elements. For float that
    // is (4096 + 256 + 3) / 4 = 1088 elements, or 4352 bytes.
    std::vector<T> table((entries * sizeof(T) + kLevels + sizeof(T) - 1) / sizeof(T));
    for (size_t i = 0; i < entries; ++i)
        table[i] = ReadValue<T>(in + i * sizeof(T));
    // The flags are single bytes at every depth, so they are copied as they are, with no byte
    // order to change.
    std::memcpy(reinterpret_cast<uint8_t*>(table.data()) + entries * sizeof(T), in + entries * sizeof(T),
                kLevels);
    // As for a colour, a loaded profile decides the space and the code's space counts only without
    // one.
    if (CMMProfile profile = run.Named(sourceProfile))
        return NGradient(static_cast<int>(kLevels), profile.Get(), table.data(), 0);
    const int32_t space = RecordSpace(VDBFieldSpaceIndex(code));
    if (space == kSpaceNone)
        return std::nullopt;
    return NGradient(static_cast<int>(kLevels), space, table.data(), 0);
}

std::optional<NGradient> SourceGradient(Run& run, const void* source, uint8_t code, const char* sourceProfile)
{
    if (source == nullptr)
        return std::nullopt;
    if (code == kFieldSourceGradientXML)
        return GradientFromText(source, run.limits.sourceSize);
    // A single colour (as XML or components) becomes the ramp from it to its space's
    // default; a colour's components are never read as a table.
    if (code == kFieldSourceColorXML || ColorTypeSpaceIndex(code) >= 0) {
        std::optional<NColor> colour = SourceColour(run, source, code, sourceProfile);
        if (!colour)
            return std::nullopt;
        return NGradient(static_cast<uint32_t>(kLevels), *colour, false, nullptr);
    }
    // The depth of the code picks the element type the table is read with. A code with another
    // depth has no table layout and gives no gradient.
    switch (ColorFieldTypeBitDepth(code)) {
    case 8:
        return GradientFromTable<uint8_t>(run, source, code, sourceProfile);
    case 16:
        return GradientFromTable<uint16_t>(run, source, code, sourceProfile);
    case 32:
        return GradientFromTable<float>(run, source, code, sourceProfile);
    default:
        return std::nullopt;
    }
}

// The two overloads let ConvertToTarget be one template for colours and gradients, and both lead
// to the virtual hooks, so a replacement in the limits sees either kind.
int ConvertInto(Run& run, NColor& colour, jovCMMProfile target, int intent, int flags)
{
    return run.hooks.ConvertColor(colour, target, intent, flags, run.engine);
}

int ConvertInto(Run& run, NGradient& gradient, jovCMMProfile target, int intent, int flags)
{
    return run.hooks.ConvertGradient(gradient, target, intent, flags, run.engine);
}

// Into the target profile when its name loads, else into the target code's space.
// False for an HSB target code without a target profile. Conversion results are not
// looked at: a failed conversion leaves the record as it was.
template <class Record>
bool ConvertToTarget(Run& run, Record& record, uint8_t targetCode, const char* targetProfile)
{
    if (CMMProfile target = run.Named(targetProfile)) {
        // The source profile is the record's own, or the working profile for its space when it has
        // none. It serves to look up the intent and flags for the pair; the conversion itself is
        // given the target alone, so the source can be closed first.
        CMMProfile source(record.GetProfileHandle(true), run.hooks.Calls());
        if (!source)
            source = run.profiles.WorkingProfile(SpaceToProfileClass(record.GetSpace()));
        ColorationsCMM::PairSettings pair;
        run.profiles.DefaultColorSettings(source, target, pair);
        source.Close();
        ConvertInto(run, record, target.Get(), pair.intent, pair.flags);
        return true;
    }
    const int32_t index = VDBFieldSpaceIndex(targetCode);
    if (index < 0)
        return true;
    const int32_t space = RecordSpace(index);
    if (space == kSpaceNone)
        return false;
    // A record already in the target space is left alone, which spares its values a needless round
    // of conversion.
    if (space != record.GetSpace())
        record.ConvertToSpace(space);
    return true;
}

// Writes size bytes of value and zeros up to the field's size; false when it is smaller.
bool Store(uint8_t* out, const std::vector<uint8_t>& value, const FieldConversionLimits& limits)
{
    // The size is checked before the copy, so a refusal leaves the field as it was. An outputSize
    // of 0 switches the check off, and the caller must then provide room for the whole value.
    if (out == nullptr || (limits.outputSize != 0 && limits.outputSize < value.size()))
        return false;
    std::memcpy(out, value.data(), value.size());
    // A 6-byte value in an 8-byte field gets two zero bytes, so no old content remains behind it.
    // With an outputSize of 0 nothing is padded.
    if (limits.outputSize > value.size())
        std::memset(out + value.size(), 0, limits.outputSize - value.size());
    return true;
}

// T sets the depth written and the target code sets the space. The value is completed in local
// buffers and Store comes last, so a failure or exception before it leaves the field unchanged.
template <class T>
bool ConvertToColorField(uint8_t* out, const void* source, uint8_t sourceCode, uint8_t targetCode,
                         const char* sourceProfile, const char* targetProfile,
                         const FieldConversionLimits& limits)
{
    try {
        Run run(limits);
        std::optional<NColor> colour = SourceColour(run, source, sourceCode, sourceProfile);
        if (!colour || !ConvertToTarget(run, *colour, targetCode, targetProfile))
            return false;
        // The count is taken after the conversion, because the target may have another number of
        // channels: RGB turned into CMYK goes from three values to four.
        const int32_t count = ChannelCountOfSpace(colour->GetSpace());
        if (count <= 0)
            return false;
        if (colour->GetSpace() == kSpaceCMYK)
            colour->Invert();
        const auto n = static_cast<uint32_t>(count);
        std::vector<T> values(n);
        if constexpr (std::is_same_v<T, uint8_t>)
            colour->GetBytes(n, values.data());
        else if constexpr (std::is_same_v<T, uint16_t>)
            colour->GetWords(n, values.data());
        else
            colour->GetFloatValues(n, values.data());
        // The size is that of the components alone, so three 16-bit values make 6 bytes. Store
        // adds the padding if the field is larger.
        std::vector<uint8_t> bytes(n * sizeof(T));
        for (uint32_t i = 0; i < n; ++i)
            WriteValue<T>(bytes.data() + i * sizeof(T), values[i]);
        return Store(out, bytes, limits);
    } catch (...) {
        // The failure is reported from inside the handler, where the exception is still current,
        // and is then turned into false, so callers see no exception.
        tvrk::TellCurrentFailure(__func__);
        return false;
    }
}

// The same stages as for a colour, with a full level table as the result. There is no Invert call
// here because the table getters already write CMYK complemented.
template <class T>
bool ConvertToGradientField(uint8_t* out, const void* source, uint8_t sourceCode, uint8_t targetCode,
                            const char* sourceProfile, const char* targetProfile,
                            const FieldConversionLimits& limits)
{
    try {
        Run run(limits);
        std::optional<NGradient> gradient = SourceGradient(run, source, sourceCode, sourceProfile);
        if (!gradient || !ConvertToTarget(run, *gradient, targetCode, targetProfile))
            return false;
        // This setting has to be in place before the table is made, since the table is computed
        // from the gradient below.
        gradient->SetHSB2LCH(GetLibraryGradientsMode() != 0);
        const size_t entries = kLevels * kSlots;
        // The getters fill the entries and, right behind them, the 256 flag bytes, so the buffer
        // needs room for both.
        std::vector<T> table((entries * sizeof(T) + kLevels + sizeof(T) - 1) / sizeof(T));
        const int made = DepthOf<T>() == 8    ? gradient->GetTable8CMYKInverted(table.data())
                         : DepthOf<T>() == 16 ? gradient->GetTable16CMYKInverted(table.data())
                                              : gradient->GetTableFloatCMYKInverted(table.data());
        if (made != 0)
            return false;
        std::vector<uint8_t> bytes(TableSize(DepthOf<T>()));
        // The entries are rewritten in little-endian order, while the flags behind them are plain
        // bytes and are copied in one piece.
        for (size_t i = 0; i < entries; ++i)
            WriteValue<T>(bytes.data() + i * sizeof(T), table[i]);
        std::memcpy(bytes.data() + entries * sizeof(T),
                    reinterpret_cast<const uint8_t*>(table.data()) + entries * sizeof(T), kLevels);
        return Store(out, bytes, limits);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return false;
    }
}

} // namespace

int FieldConversionCMM::ConvertColor(NColor& colour, jovCMMProfile target, int intent, int flags, int engine)
{
    // The call takes arrays of targets and intents; a single conversion passes one of each, with a
    // count of 1.
    return colour.ConvertThroughProfiles(&target, &intent, 1, flags, engine, nullptr);
}

int FieldConversionCMM::ConvertGradient(NGradient& gradient, jovCMMProfile target, int intent, int flags,
                                        int engine)
{
    return gradient.ConvertThroughHandles(&target, &intent, 1, flags, engine, nullptr);
}

FieldConversionCMM& FieldConversionCMM::Library()
{
    // Built on first use and then shared by the conversions whose limits name no hooks of their
    // own.
    static FieldConversionCMM library;
    return library;
}

size_t FieldSourceSize(uint8_t code)
{
    const int32_t depth = ColorFieldTypeBitDepth(code);
    if (depth < 0)
        return 0;
    // Table codes are tested first because their size does not depend on the space. A 16-bit table
    // is 2304 bytes, while a 16-bit colour of three channels is 6.
    if (GradientTypeSpaceIndex(code) >= 0)
        return TableSize(depth);
    const int32_t count = ChannelCountOfSpace(RecordSpace(ColorTypeSpaceIndex(code)));
    return count > 0 ? static_cast<size_t>(count) * static_cast<size_t>(depth / 8) : 0;
}

// This function and the five after it just fix T, and with it the depth written. The depth of the
// target code is not compared with T, so the caller must pick the function that matches the field.
bool ConvertToColorField8(uint8_t* out, const void* source, uint8_t sourceCode, uint8_t targetCode,
                          const char* sourceProfile, const char* targetProfile,
                          const FieldConversionLimits& limits)
{
    return ConvertToColorField<uint8_t>(out, source, sourceCode, targetCode, sourceProfile, targetProfile,
                                        limits);
}

bool ConvertToColorField16(uint8_t* out, const void* source, uint8_t sourceCode, uint8_t targetCode,
                           const char* sourceProfile, const char* targetProfile,
                           const FieldConversionLimits& limits)
{
    return ConvertToColorField<uint16_t>(out, source, sourceCode, targetCode, sourceProfile, targetProfile,
                                         limits);
}

bool ConvertToColorField32(uint8_t* out, const void* source, uint8_t sourceCode, uint8_t targetCode,
                           const char* sourceProfile, const char* targetProfile,
                           const FieldConversionLimits& limits)
{
    return ConvertToColorField<float>(out, source, sourceCode, targetCode, sourceProfile, targetProfile,
                                      limits);
}

// The gradient functions write 1280, 2304 and 4352 bytes for 8, 16 and 32 bits, and a field with a
// stated size must hold that much.
bool ConvertToGradientField8(uint8_t* out, const void* source, uint8_t sourceCode, uint8_t targetCode,
                             const char* sourceProfile, const char* targetProfile,
                             const FieldConversionLimits& limits)
{
    return ConvertToGradientField<uint8_t>(out, source, sourceCode, targetCode, sourceProfile, targetProfile,
                                           limits);
}

bool ConvertToGradientField16(uint8_t* out, const void* source, uint8_t sourceCode, uint8_t targetCode,
                              const char* sourceProfile, const char* targetProfile,
                              const FieldConversionLimits& limits)
{
    return ConvertToGradientField<uint16_t>(out, source, sourceCode, targetCode, sourceProfile, targetProfile,
                                            limits);
}

bool ConvertToGradientField32(uint8_t* out, const void* source, uint8_t sourceCode, uint8_t targetCode,
                              const char* sourceProfile, const char* targetProfile,
                              const FieldConversionLimits& limits)
{
    return ConvertToGradientField<float>(out, source, sourceCode, targetCode, sourceProfile, targetProfile,
                                         limits);
}
