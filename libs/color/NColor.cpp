/*
 * Holds one colour as an array of doubles with a space code, a component count, an optional
 * retained profile handle and a precision mark of 8, 16 or 32. Constructors given a space or
 * profile go through Init and then, if values come along, through a setter. Bytes and words are
 * scaled by the space, so the space must be set before them; the getters scale back the same way,
 * with Lab going through the colour library's own encodings. The free functions at the end look a
 * profile up by path, file name, callback and name in turn.
 */
#include "libs/color/NColor.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <type_traits>
#include <vector>

#include "libs/utilities/Boundary.h"
#include "libs/utilities/NChecksum.h"
#include "libs/utilities/NErrorHandler.h"
#include "libs/utilities/NException.h"

N_IMPLEMENT_DYNCREATE(NColor, NBaseObject)

namespace {

// Rounds half away from zero without leaving the range of the result type: NaN
// gives 0, anything beyond +-2^52 is held there.
int64_t RoundScaled(double x)
{
    // NaN has to go before the clamp, which would pass it on to the integer cast, where its result
    // is undefined.
    if (std::isnan(x))
        return 0;
    // Holding the value here keeps the cast defined for huge and infinite input. Halves then move
    // outwards: 2.5 gives 3 and -2.5 gives -3.
    x = std::clamp(x, -4503599627370496.0, 4503599627370496.0);
    return x < 0 ? static_cast<int64_t>(std::ceil(x - 0.5)) : static_cast<int64_t>(std::floor(x + 0.5));
}

// Scale of a component's 8-bit (or 16-bit) form, for the spaces without a Lab encoding.
double ScaleOf(int32_t space, uint32_t index, bool words)
{
    // Lightness and chroma run to 100 and hue to 360, the rest to 1. As a byte, hue 180 is 180 *
    // 255 / 360 = 127.5, which RoundScaled makes 128; reading 128 back gives about 180.7, so the
    // trip is not exact.
    const double full = words ? 65535.0 : 255.0;
    if (space == kSpaceLCH && index < 2)
        return full / 100.0;
    if (space == kSpaceLCH && index == 2)
        return full / 360.0;
    return full;
}

template <typename T> int JoinIntoBuffer(const T* values, uint32_t count, char* buffer, uint32_t size)
{
    std::string text;
    for (uint32_t i = 0; i < count; ++i) {
        if (i > 0)
            text += ',';
        if constexpr (std::is_floating_point_v<T>)
            text += DoubleToString(static_cast<double>(values[i]));
        else
            text += IntToString(static_cast<int32_t>(values[i]));
    }
    // The size must leave room for the terminator: "1,2,3" has five characters and needs a buffer
    // of six. On failure the buffer is left untouched, and a count of 0 yields an empty string
    // that still needs one byte.
    if (buffer == nullptr || text.size() >= size)
        return -1;
    std::copy(text.begin(), text.end(), buffer);
    buffer[text.size()] = '\0';
    return 0;
}

ProfileHandle OpenByPath(const NString& path)
{
    // An empty path is answered without asking the library. The handle returned belongs to the
    // caller, which is why the callers here wrap it in an OwnedProfile.
    if (path.IsEmpty())
        return nullptr;
    return colorcmm::LoadProfileFromFile(path.GetBytesWithBOM(NString::kEncodingUTF8).c_str());
}

ProfileHandle OpenByName(const NString& name)
{
    if (name.IsEmpty())
        return nullptr;
    return colorcmm::LoadProfileFromName(name.GetBytesWithBOM(NString::kEncodingUTF8).c_str(), 0);
}

} // namespace

int32_t SpaceOfProfile(ProfileHandle profile)
{
    int32_t profileClass = 0;
    if (!colorcmm::GetProfileClass(profile, profileClass))
        return kSpaceNone;
    return SpaceFromProfileClass(profileClass);
}

// ---- construction -------------------------------------------------------------

NColor::NColor() = default;

NColor::NColor(const NColor& other) : NBaseObject(other)
{
    Assign(other);
}

NColor::NColor(int32_t space)
{
    Init(space, static_cast<uint32_t>(ChannelCountOfSpace(space)), nullptr);
}

NColor::NColor(int32_t space, uint32_t count)
{
    // The count is cut to the array's capacity; the values start at zero because Init clears them.
    Init(space, std::min(count, kMaxComponents), nullptr);
}

NColor::NColor(int32_t space, uint32_t count, const uint8_t* bytes)
{
    InitWith(space, nullptr, count, bytes);
}

NColor::NColor(int32_t space, uint32_t count, const uint16_t* words)
{
    InitWith(space, nullptr, count, words);
}

NColor::NColor(int32_t space, uint32_t count, const float* values)
{
    InitWith(space, nullptr, count, values);
}

NColor::NColor(int32_t space, uint32_t count, const double* values)
{
    InitWith(space, nullptr, count, values);
}

NColor::NColor(int32_t space, int32_t precision, const NString& text)
{
    // The space goes in first with no components, because the byte and word setters below scale by
    // it. With precision 8 in RGB, "255,128,0" becomes 1.0, about 0.502 and 0.0.
    Init(space, 0, nullptr);
    std::vector<std::string> parts;
    const std::string& bytes = text.GetStdString();
    size_t start = 0;
    for (;;) {
        const size_t comma = bytes.find(',', start);
        // The piece after the last comma is kept too, so n commas give n + 1 parts and empty text
        // gives one empty part. Parts beyond kMaxComponents are dropped below.
        parts.push_back(bytes.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    const uint32_t count = std::min(static_cast<uint32_t>(parts.size()), kMaxComponents);
    if (precision == 8) {
        uint8_t values[kMaxComponents] = {};
        for (uint32_t i = 0; i < count; ++i)
            values[i] = static_cast<uint8_t>(NString(parts[i]).ToInt());
        SetBytes(count, values);
    } else if (precision == 16) {
        uint16_t values[kMaxComponents] = {};
        for (uint32_t i = 0; i < count; ++i)
            values[i] = static_cast<uint16_t>(NString(parts[i]).ToInt());
        SetWords(count, values);
    } else if (precision == 32) {
        double values[kMaxComponents] = {};
        for (uint32_t i = 0; i < count; ++i)
            values[i] = NString(parts[i]).ToDouble();
        SetValues(count, values);
    } else {
        // A precision other than 8, 16 or 32 keeps only the number of parts; the values stay at
        // the zeros Init left.
        m_count = count;
        m_precision = 32;
    }
}

NColor::NColor(ProfileHandle profile)
{
    const int32_t space = SpaceOfProfile(profile);
    Init(space, static_cast<uint32_t>(ChannelCountOfSpace(space)), profile);
}

NColor::NColor(ProfileHandle profile, uint32_t count, const uint8_t* bytes)
{
    InitWith(SpaceOfProfile(profile), profile, count, bytes);
}

NColor::NColor(ProfileHandle profile, uint32_t count, const uint16_t* words)
{
    InitWith(SpaceOfProfile(profile), profile, count, words);
}

NColor::NColor(ProfileHandle profile, uint32_t count, const float* values)
{
    InitWith(SpaceOfProfile(profile), profile, count, values);
}

NColor::NColor(ProfileHandle profile, uint32_t count, const double* values)
{
    InitWith(SpaceOfProfile(profile), profile, count, values);
}

NColor::NColor(const NPath& profileFile)
{
    // The wrapper owns the opened handle for this scope only. Init retains a reference of its own,
    // so the colour keeps its profile after the wrapper closes. A profile that did not open leaves
    // the colour with kSpaceNone and a null handle.
    colorcmm::OwnedProfile opened(OpenByPath(profileFile));
    const int32_t space = opened ? SpaceOfProfile(opened.Get()) : kSpaceNone;
    Init(space, static_cast<uint32_t>(ChannelCountOfSpace(space)), opened.Get());
}

NColor::NColor(const NPath& profileFile, uint32_t count, const double* values)
{
    colorcmm::OwnedProfile opened(OpenByPath(profileFile));
    InitWith(opened ? SpaceOfProfile(opened.Get()) : kSpaceNone, opened.Get(), count, values);
}

NColor::NColor(const NString& profileName)
{
    colorcmm::OwnedProfile opened(OpenByName(profileName));
    const int32_t space = opened ? SpaceOfProfile(opened.Get()) : kSpaceNone;
    Init(space, static_cast<uint32_t>(ChannelCountOfSpace(space)), opened.Get());
}

NColor::NColor(const NString& profileName, uint32_t count, const double* values)
{
    colorcmm::OwnedProfile opened(OpenByName(profileName));
    InitWith(opened ? SpaceOfProfile(opened.Get()) : kSpaceNone, opened.Get(), count, values);
}

template <typename T>
void NColor::InitWith(int32_t space, ProfileHandle profile, uint32_t count, const T* values)
{
    // Starts with a count of 0, since the setter chosen by the value type sets the real count.
    // That setter also marks the precision: 8 for bytes, 16 for words, 32 for float and double.
    Init(space, 0, profile);
    if constexpr (std::is_same_v<T, uint8_t>)
        SetBytes(count, values);
    else if constexpr (std::is_same_v<T, uint16_t>)
        SetWords(count, values);
    else
        SetValues(count, values);
}

NColor::NColor(const NXML& xml, ProfileSearchProc callback, void* userData, int32_t precision)
{
    SetXML(xml, nullptr, callback, userData, precision);
}

NColor::~NColor()
{
    Reset();
}

NColor& NColor::operator=(const NColor& other)
{
    if (this != &other)
        Assign(other);
    return *this;
}

NBaseObject* NColor::CreateInstance()
{
    return new (std::nothrow) NColor();
}

std::string NColor::GetTagName() const
{
    return "Color";
}

// ---- space and profile ----------------------------------------------------------

void NColor::Reset()
{
    // Drops profile, space and count but leaves the numbers in the array and the precision mark;
    // with a count of 0, GetValue answers 0 for each index.
    colorcmm::CloseProfile(&m_profile);
    m_space = kSpaceNone;
    m_count = 0;
}

// Takes over the caller's reference without retaining it, so a handle that is only borrowed must
// be retained before it is passed in.
void NColor::TakeProfile(ProfileHandle adopted)
{
    colorcmm::CloseProfile(&m_profile);
    m_profile = adopted;
}

void NColor::SetSpace(int32_t space)
{
    // The held profile belongs to the old space and goes with it. The stored values are neither
    // converted nor cleared, so they are read in the new space from here on.
    colorcmm::CloseProfile(&m_profile);
    m_space = space;
    m_count = static_cast<uint32_t>(ChannelCountOfSpace(space));
}

void NColor::SetSpaceAndProfile(int32_t space, uint32_t count, ProfileHandle profile)
{
    // Retain first: the new handle may be the one held now.
    TakeProfile(colorcmm::RetainProfile(profile));
    // Only space and count change here; the values stay as they were, and callers such as Assign
    // and Init write them afterwards.
    m_count = std::min(count, kMaxComponents);
    m_space = space;
}

// Brings the colour to a known state: precision 32 and zeros throughout. The old profile is closed
// before the new one is retained, so the handle passed in must be kept alive by something other
// than this colour.
void NColor::Init(int32_t space, uint32_t count, ProfileHandle profile)
{
    colorcmm::CloseProfile(&m_profile);
    m_space = kSpaceNone;
    m_precision = 32;
    m_count = 0;
    SetSpaceAndProfile(space, count, profile);
    ClearValues();
}

int NColor::Clear()
{
    Reset();
    return 0;
}

void NColor::ClearValues()
{
    // Clears the whole array and not just the first m_count entries, because AddValue can raise
    // the count later and GetValues can read past it.
    std::fill(std::begin(m_values), std::end(m_values), 0.0);
}

// With retain set, the caller receives a reference of its own and must close it. Without it the
// handle is borrowed and lasts no longer than this colour's hold on it.
ProfileHandle NColor::GetProfileHandle(bool retain) const
{
    return retain ? colorcmm::RetainProfile(m_profile) : m_profile;
}

int NColor::SetProfile(ProfileHandle profile)
{
    // Null drops the profile but keeps space, count and values. A real profile replaces space and
    // count with its own, and the values are again left alone.
    if (profile == nullptr) {
        colorcmm::CloseProfile(&m_profile);
        return 0;
    }
    const int32_t space = SpaceOfProfile(profile);
    SetSpaceAndProfile(space, static_cast<uint32_t>(ChannelCountOfSpace(space)), profile);
    return 0;
}

int NColor::SetProfileByPath(const NString& path)
{
    try {
        // An empty path opens nothing, so the call then removes the current profile and returns 0.
        // The -1 stands for an exception, which is reported here and not passed on.
        colorcmm::OwnedProfile opened(OpenByPath(path));
        return SetProfile(opened.Get());
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return -1;
    }
}

int NColor::SetProfileByName(const NString& name)
{
    try {
        colorcmm::OwnedProfile opened(OpenByName(name));
        return SetProfile(opened.Get());
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return -1;
    }
}

void NColor::Assign(const NColor& other)
{
    // Assigning to itself would make the copy below run with the same source and target range,
    // which std::copy does not allow.
    if (this == &other)
        return;
    // The profile is shared by retaining its handle. Only the other's first m_count values are
    // copied, so entries past that keep their former content.
    SetSpaceAndProfile(other.m_space, other.m_count, other.m_profile);
    m_precision = other.m_precision;
    std::copy(other.m_values, other.m_values + other.m_count, m_values);
}

// ---- components -------------------------------------------------------------------

double NColor::GetValue(uint32_t index) const
{
    return index < m_count ? m_values[index] : 0.0;
}

float NColor::GetFloatValue(uint32_t index) const
{
    return static_cast<float>(GetValue(index));
}

void NColor::SetValue(uint32_t index, double value)
{
    if (index < m_count)
        m_values[index] = value;
    // Marks the colour as 32 whether or not the index was in range.
    m_precision = 32;
}

void NColor::SetFloatValue(uint32_t index, float value)
{
    SetValue(index, value);
}

void NColor::AddValue(double value)
{
    // A full array ignores the value without a sign to the caller; the precision mark is not
    // touched.
    if (m_count < kMaxComponents)
        m_values[m_count++] = value;
}

void NColor::SetValues(uint32_t count, const float* values)
{
    // A null pointer empties the colour, whatever count says.
    m_count = values != nullptr ? std::min(count, kMaxComponents) : 0;
    for (uint32_t i = 0; i < m_count; ++i)
        m_values[i] = values[i];
    m_precision = 32;
}

void NColor::SetValues(uint32_t count, const double* values)
{
    m_count = values != nullptr ? std::min(count, kMaxComponents) : 0;
    std::copy(values, values + m_count, m_values);
    m_precision = 32;
}

void NColor::GetFloatValues(uint32_t count, float* values) const
{
    // Reads the array directly, so asking for more than m_count entries gives what is stored
    // there, where GetValue would give 0.
    for (uint32_t i = 0; values != nullptr && i < std::min(count, kMaxComponents); ++i)
        values[i] = static_cast<float>(m_values[i]);
}

void NColor::GetValues(uint32_t count, double* values) const
{
    if (values != nullptr)
        std::copy(m_values, m_values + std::min(count, kMaxComponents), values);
}

void NColor::LabToEncoded(int format, uint32_t out[3]) const
{
    // Takes the first three array entries whatever m_count is, and narrows them to float because
    // that is the layout the converter is given. Any format but Lab8 produces 16-bit codes.
    const float lab[3] = {static_cast<float>(m_values[0]), static_cast<float>(m_values[1]),
                          static_cast<float>(m_values[2])};
    if (format == kJovCMMFormatLab8) {
        uint8_t encoded[3] = {};
        colorcmm::ConvertLab2Lab(lab, kJovCMMFormatLabFloat, encoded, kJovCMMFormatLab8, 1);
        std::copy(encoded, encoded + 3, out);
    } else {
        uint16_t encoded[3] = {};
        colorcmm::ConvertLab2Lab(lab, kJovCMMFormatLabFloat, encoded, kJovCMMFormatLab16, 1);
        std::copy(encoded, encoded + 3, out);
    }
}

// The result is not limited to the byte or word range, which leaves the choice to the callers. RGB
// 1.2 as a byte is 306: GetByte keeps the low eight bits, 50, while GetBytes clamps to 255.
int64_t NColor::ScaledComponent(uint32_t index, bool words) const
{
    if (index >= m_count)
        return 0;
    // Lab needs the library's encoding because a and b can be negative. All three channels are
    // converted even when one is wanted; components after the third use the plain scale.
    if (m_space == kSpaceLab && index < 3) {
        uint32_t encoded[3] = {};
        LabToEncoded(words ? kJovCMMFormatLab16 : kJovCMMFormatLab8, encoded);
        return encoded[index];
    }
    return RoundScaled(m_values[index] * ScaleOf(m_space, index, words));
}

uint8_t NColor::GetByte(uint32_t index) const
{
    return static_cast<uint8_t>(ScaledComponent(index, false) & 0xFF);
}

uint16_t NColor::GetWord(uint32_t index) const
{
    // Keeps the low sixteen bits, as does GetWords, which calls this; GetClampedWords is the one
    // that holds values within 0 to 65535.
    return static_cast<uint16_t>(ScaledComponent(index, true) & 0xFFFF);
}

void NColor::GetBytes(uint32_t count, uint8_t* bytes) const
{
    // Null is tested in the loop condition, so a null buffer makes the call do nothing. Entries
    // past m_count are written as 0, since ScaledComponent answers 0 there.
    for (uint32_t i = 0; bytes != nullptr && i < std::min(count, kMaxComponents); ++i)
        bytes[i] = static_cast<uint8_t>(std::clamp<int64_t>(ScaledComponent(i, false), 0, 255));
}

void NColor::GetClampedWords(uint32_t count, uint16_t* words) const
{
    for (uint32_t i = 0; words != nullptr && i < std::min(count, kMaxComponents); ++i)
        words[i] = static_cast<uint16_t>(std::clamp<int64_t>(ScaledComponent(i, true), 0, 65535));
}

void NColor::GetWords(uint32_t count, uint16_t* words) const
{
    for (uint32_t i = 0; words != nullptr && i < std::min(count, kMaxComponents); ++i)
        words[i] = GetWord(i);
}

double NColor::ComponentFromScaled(uint32_t index, uint32_t scaled, bool words) const
{
    return scaled / ScaleOf(m_space, index, words);
}

// Writes count values but does not set m_count, and expects count to be within the array; SetBytes
// and SetWords cut it before calling.
void NColor::SetScaled(uint32_t count, const uint32_t* scaled, bool words)
{
    uint32_t first = 0;
    if (m_space == kSpaceLab) {
        // The three Lab channels convert together; the encodings treat them independently.
        float lab[3] = {};
        if (words) {
            // The converter wants three channels even if fewer were given, so a missing a or b is
            // filled with its neutral code. The fillers are not stored, because only the first
            // count results are copied below.
            const uint16_t encoded[3] = {static_cast<uint16_t>(count > 0 ? scaled[0] : 0),
                                         static_cast<uint16_t>(count > 1 ? scaled[1] : 32896),
                                         static_cast<uint16_t>(count > 2 ? scaled[2] : 32896)};
            colorcmm::ConvertLab2Lab(encoded, kJovCMMFormatLab16, lab, kJovCMMFormatLabFloat, 1);
        } else {
            const uint8_t encoded[3] = {static_cast<uint8_t>(count > 0 ? scaled[0] : 0),
                                        static_cast<uint8_t>(count > 1 ? scaled[1] : 128),
                                        static_cast<uint8_t>(count > 2 ? scaled[2] : 128)};
            colorcmm::ConvertLab2Lab(encoded, kJovCMMFormatLab8, lab, kJovCMMFormatLabFloat, 1);
        }
        first = std::min<uint32_t>(count, 3);
        for (uint32_t i = 0; i < first; ++i)
            m_values[i] = lab[i];
    }
    // Starts after the Lab channels already written, or at 0 for the other spaces.
    for (uint32_t i = first; i < count; ++i)
        m_values[i] = ComponentFromScaled(i, scaled[i], words);
}

void NColor::SetScaledOne(uint32_t index, uint32_t value, bool words)
{
    if (index >= m_count || index >= kMaxComponents)
        return;
    if (m_space == kSpaceLab && index < 3) {
        // One Lab channel alone: the others converted as 0 and not kept.
        uint32_t lone[3] = {0, 0, 0};
        lone[index] = value;
        // SetScaled overwrites all three Lab values. Saving the doubles lets the two other
        // channels come back exactly, without the loss of a trip through the encoding.
        const double others[3] = {m_values[0], m_values[1], m_values[2]};
        const uint32_t count = m_count;
        SetScaled(3, lone, words);
        m_count = count;
        for (uint32_t i = 0; i < 3; ++i)
            if (i != index)
                m_values[i] = others[i];
        return;
    }
    m_values[index] = ComponentFromScaled(index, value, words);
}

void NColor::SetByte(uint32_t index, uint8_t value)
{
    SetScaledOne(index, value, false);
    m_precision = 8;
}

void NColor::SetWord(uint32_t index, uint16_t value)
{
    SetScaledOne(index, value, true);
    m_precision = 16;
}

void NColor::SetBytes(uint32_t count, const uint8_t* bytes)
{
    // Null counts as no components. The bytes are widened to 32 bits so that bytes and words can
    // share SetScaled.
    const uint32_t n = bytes != nullptr ? std::min(count, kMaxComponents) : 0;
    uint32_t scaled[kMaxComponents] = {};
    std::copy(bytes, bytes + n, scaled);
    m_count = n;
    SetScaled(n, scaled, false);
    m_precision = 8;
}

void NColor::SetWords(uint32_t count, const uint16_t* words)
{
    const uint32_t n = words != nullptr ? std::min(count, kMaxComponents) : 0;
    uint32_t scaled[kMaxComponents] = {};
    std::copy(words, words + n, scaled);
    m_count = n;
    SetScaled(n, scaled, true);
    m_precision = 16;
}

int NColor::GetBytesText(char* buffer, uint32_t size) const
{
    uint8_t values[kMaxComponents] = {};
    // Goes through GetWords, so values out of range wrap in this text, while the byte text is
    // clamped by GetBytes.
    GetBytes(m_count, values);
    return JoinIntoBuffer(values, m_count, buffer, size);
}

int NColor::GetWordsText(char* buffer, uint32_t size) const
{
    uint16_t values[kMaxComponents] = {};
    GetWords(m_count, values);
    return JoinIntoBuffer(values, m_count, buffer, size);
}

int NColor::GetFloatsText(char* buffer, uint32_t size) const
{
    float values[kMaxComponents] = {};
    GetFloatValues(m_count, values);
    return JoinIntoBuffer(values, m_count, buffer, size);
}

void NColor::Invert()
{
    for (uint32_t i = 0; i < m_count; ++i)
        m_values[i] = 1.0 - m_values[i];
}

float NColor::DistanceSquared(const NColor& other) const
{
    double sum = 0;
    // Runs over this colour's components only. Those the other lacks count as 0, and any extra
    // ones it has are ignored: (0.5, 0.5) against (0.2) gives 0.09 + 0.25 = 0.34.
    for (uint32_t i = 0; i < m_count; ++i) {
        const double d = m_values[i] - other.GetValue(i);
        sum += d * d;
    }
    return static_cast<float>(sum);
}

void NColor::Multiply(const NColor& other)
{
    if (m_space == kSpaceLab) {
        uint32_t mine[3] = {};
        uint32_t theirs[3] = {};
        LabToEncoded(27, mine);
        other.LabToEncoded(27, theirs);
        uint16_t result[3] = {};
        // Adding 65535 before the shift makes full lightness neutral: 65535 times x gives x back.
        // The largest sum, 65535 * 65536, still fits in 32 bits.
        result[0] = static_cast<uint16_t>((mine[0] * theirs[0] + 65535u) >> 16);
        for (int i = 1; i < 3; ++i) {
            const int64_t a1 = mine[i];
            const int64_t a2 = theirs[i];
            // 32896 is the neutral code of a and b. A neutral a2 leaves a1 as it is, and a neutral
            // a1 takes a2 whole. In between, the other's offset is weakened as a1 moves from
            // neutral: with a1 = 49280 the factor is 32768, one half, so a2 = 33896 adds 500 and
            // gives 49780.
            const int64_t mixed = a1 + (((65536 - 2 * std::llabs(a1 - 32896)) * (a2 - 32896)) >> 16);
            result[i] = static_cast<uint16_t>(mixed & 0xFFFF);
        }
        float lab[3] = {};
        colorcmm::ConvertLab2Lab(result, kJovCMMFormatLab16, lab, kJovCMMFormatLabFloat, 1);
        for (int i = 0; i < 3; ++i)
            m_values[i] = lab[i];
        return;
    }
    const uint32_t count = std::max(m_count, other.m_count);
    for (uint32_t i = 0; i < count; ++i)
        m_values[i] = GetValue(i) * other.GetValue(i);
    // The count is raised last because GetValue checks it. Until then, components that this colour
    // lacks read as 0 and not as leftovers in the array; their product is therefore 0.
    m_count = count;
}

void NColor::LinearBurn(const NColor& other)
{
    const uint32_t count = std::max(m_count, other.m_count);
    for (uint32_t i = 0; i < count; ++i) {
        // Adds the two distances from 1, which equals a + b - 1 held at 0. For 0.8 and 0.7 the sum
        // is 0.5 and the result 0.5; for 0.3 and 0.4 the sum is 1.3 and the result 0. A component
        // missing on either side gives 0 unless the other exceeds 1.
        const double sum = (1.0 - other.GetValue(i)) + (1.0 - GetValue(i));
        m_values[i] = sum < 1.0 ? 1.0 - sum : 0.0;
    }
    m_count = count;
}

bool NColor::operator==(const NColor& other) const
{
    if (m_space != other.m_space || m_count != other.m_count)
        return false;
    // The profiles are compared as soon as either colour has one; with none on both sides the
    // library is not asked.
    if ((m_profile != nullptr || other.m_profile != nullptr) &&
        colorcmm::CompareProfiles(m_profile, other.m_profile) != 0)
        return false;
    // Values must match exactly, and a NaN makes the colours unequal, even a colour compared with
    // itself. Precision is not compared.
    for (uint32_t i = 0; i < m_count; ++i)
        if (!(m_values[i] == other.m_values[i]))
            return false;
    return true;
}

// ---- defaults and checksum ----------------------------------------------------------

NColor NColor::MakeDefault(int32_t space, uint32_t count)
{
    // The constructor has already zeroed the values and cut the count, so each case sets only what
    // differs from zero and checks n before writing. A space without a case keeps all zeros.
    NColor color(space, count);
    double* v = color.m_values;
    const uint32_t n = color.m_count;
    switch (space) {
    case kSpaceRGB:
    case kSpaceGray:
    case kSpaceMultichannel:
        std::fill(v, v + n, 1.0);
        break;
    case kSpaceLab:
    case kSpaceLCH:
        if (n > 0)
            v[0] = 100.0;
        break;
    case kSpaceHSB:
        if (n > 2)
            v[2] = 1.0;
        break;
    case kSpaceXYZ: {
        // The white point comes from the working XYZ profile; if there is none, the components
        // stay 0.
        colorcmm::OwnedProfile working(colorcmm::GetWorkingProfile(SpaceToProfileClass(kSpaceXYZ)));
        float white[3] = {};
        if (working)
            colorcmm::GetProfileInformation(working.Get(), colorcmm::kInfoXYZWhite, white, sizeof white);
        for (uint32_t i = 0; i < std::min<uint32_t>(n, 3); ++i)
            v[i] = white[i];
        break;
    }
    default:
        break;
    }
    return color;
}

NColor NColor::InitDefault(int32_t space)
{
    return MakeDefault(space, static_cast<uint32_t>(ChannelCountOfSpace(space)));
}

// Precision goes into the sum although operator== ignores it, so two colours that compare equal
// can have different checksums. A profile adds its own checksum only when present.
void NColor::UpdateChecksum(NChecksum& sum) const
{
    sum.Update(IntToString(m_space));
    sum.Update(IntToString(m_precision));
    sum.Update(IntToString(static_cast<int32_t>(m_count)));
    if (m_profile != nullptr)
        sum.Update(UIntToString(colorcmm::ChecksumProfile(m_profile)));
    for (uint32_t i = 0; i < m_count; ++i)
        sum.Update(DoubleToString(m_values[i]));
}

// ---- profile lookup -------------------------------------------------------------------

ProfileHandle LoadProfileByPathOrName(const NString& path, const NString& name, ProfileSearchProc callback,
                                      void* userData, int32_t /*options*/, bool quiet)
{
    try {
        ProfileHandle found = nullptr;
        // Made before the empty test because the callback further down receives the path even when
        // it is empty.
        const std::string pathBytes = path.GetBytesWithBOM();
        if (!path.IsEmpty()) {
            found = colorcmm::LoadProfileFromFile(pathBytes.c_str());
            if (found == nullptr) {
                // The path as given did not open, so the file name is tried alone, without its
                // directories.
                const NString fileName = NPath(path).GetFileName();
                if (!fileName.IsEmpty())
                    found = colorcmm::LoadProfileFromFileName(fileName.GetBytesWithBOM().c_str(),
                                                              colorcmm::kSearchAnyProfile);
            }
        }
        if (found == nullptr && callback != nullptr) {
            char* foundPath = nullptr;
            const int answer = callback(pathBytes.c_str(), pathBytes.c_str(), &foundPath, userData);
            // The callback's path is used only when the answer is above 0.
            if (answer > 0 && foundPath != nullptr)
                found = colorcmm::LoadProfileFromFile(foundPath);
            // Freed whatever the answer was, so the callback must allocate the path with malloc or
            // leave it null.
            std::free(foundPath);
        }
        if (found == nullptr && !name.IsEmpty())
            found =
                colorcmm::LoadProfileFromName(name.GetBytesWithBOM().c_str(), colorcmm::kSearchAnyProfile);
        if (found == nullptr && !quiet) {
            // The report names the path if there is one, and the profile name otherwise.
            const NString& shown = path.IsEmpty() ? name : path;
            NErrorHandler::Handle(JovRuntimeException("Profile '" + shown.GetUtf8() + "' not found"));
        }
        return found;
    } catch (...) {
        // An exception ends in a null result, the same as a profile not found; quiet silences both
        // reports.
        if (!quiet)
            tvrk::TellCurrentFailure(__func__);
        return nullptr;
    }
}

ProfileHandle LoadProfileByPathOrName(const NString& path, const NString& name, ProfileSearchProc callback,
                                      void* userData, int32_t options)
{
    // This form is never quiet, so a failed search is reported.
    return LoadProfileByPathOrName(path, name, callback, userData, options, false);
}
