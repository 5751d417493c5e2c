// Colour substitution: the caller sees the coloration's profile once and every stop of
// every item's ramp, and may answer each with a colour (or a profile file) of its own.
#include <Poco/String.h>
#include <algorithm>
#include <cstring>
#include <string>

#include "libs/color/ColorCMM.h"
#include "libs/color/ColorErrors.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "libs/color/NGradient.h"
#include "libs/utilities/Boundary.h"

namespace {

constexpr size_t kProfileTextSize = 512;
constexpr size_t kColorNameSize = 256;

// The colour type the callback is told for a space: the 8-bit pixel format of the
// spaces up to eight channels; 0 (none) for the rest.
int32_t SubstitutionColorType(int32_t space)
{
    return space >= kSpaceRGB && space <= 13 ? FormatOfSpace(space, 8) : 0;
}

// The profile's text (information item 10), always terminated; the library's code.
int ReadProfileText(ProfileHandle profile, char (&text)[kProfileTextSize])
{
    std::memset(text, 0, sizeof text);
    const int status = colorcmm::GetProfileInformation(profile, colorcmm::kInfoPath, text, sizeof text);
    text[sizeof text - 1] = '\0';
    return status;
}

// Copies UTF-8 text into a terminated field, cut before a character that does not fit.
void CopyCut(const std::string& bytes, char* field, size_t size)
{
    size_t length = std::min(bytes.size(), size - 1);
    while (length > 0 && length < bytes.size() && (static_cast<unsigned char>(bytes[length]) & 0xC0) == 0x80)
        --length;
    std::memset(field, 0, size);
    std::memcpy(field, bytes.data(), length);
}

bool SameText(const char* a, const char* b)
{
    return Poco::icompare(std::string(a), std::string(b)) == 0;
}

} // namespace

int NGradient::ColorSubstitution(ColorSubstitutionProc callback, uint64_t userValue, const NString& colorName,
                                 int& flags, int32_t option)
{
    try {
        if (callback == nullptr)
            return kColorErrNoHostCallback;
        const int32_t type = SubstitutionColorType(m_space);
        const int32_t count = ChannelCountOfSpace(m_space);
        if (type == 0 || count <= 0)
            return kColorErrFormat;
        char description[kProfileTextSize];
        std::memset(description, 0, sizeof description);
        {
            colorcmm::OwnedProfile profile(ResolvedProfile());
            if (profile)
                ReadProfileText(profile.Get(), description);
        }
        const std::string nameBytes = colorName.GetUtf8();

        // Works on a copy: a stopped run leaves the gradient as it was.
        NGradient asked(*this);
        if (asked.m_levels != 256)
            asked.SetLevels(256);
        const Stops stops = asked.m_stops;
        bool changed = false;
        for (const NColorIndexed& stop : stops) {
            float components[64] = {};
            stop.GetFloatValues(static_cast<uint32_t>(std::min(count, 64)), components);
            int colorType = type;
            char text[kProfileTextSize];
            std::memcpy(text, description, sizeof text);
            char name[kColorNameSize];
            CopyCut(nameBytes, name, sizeof name);
            const uint32_t level = static_cast<uint32_t>(stop.GetIndex());
            const int answer = callback(components, level, &colorType, text, static_cast<int>(sizeof text),
                                        name, static_cast<int>(sizeof name), &flags, userValue);
            if (answer < 0)
                return answer;
            if (answer > 0)
                continue;
            text[sizeof text - 1] = '\0';
            if (colorType == type && SameText(text, description)) {
                // The answer in the ramp's own space and profile: the stop takes the values.
                NColorIndexed replaced(stop);
                replaced.SetValues(static_cast<uint32_t>(count), components);
                asked.SetColorAt(level, replaced, option);
            } else {
                // Another type or profile: the colour is converted into the ramp's profile.
                const int32_t space = SpaceOfFormat(colorType);
                const int32_t answerCount = std::min(ChannelCountOfSpace(space), 16);
                if (space == kSpaceNone || answerCount <= 0)
                    return kColorErrFormat;
                NColor color(space, static_cast<uint32_t>(answerCount), components);
                if (!SameText(text, description) && text[0] != '\0')
                    color.SetProfileByPath(NString(text, NString::kEncodingUTF8));
                if (!asked.SetColorAt(level, color, option))
                    return kColorErrFormat;
            }
            changed = true;
        }
        if (changed) {
            CopyXML(asked);
            CopyFrom(asked);
        }
        return 0;
    } catch (...) {
        return tvrk::StatusOfFailure(std::current_exception(), __func__, -1);
    }
}

int NColoration::ColorSubstitution(ColorSubstitutionProc callback, uint64_t userValue)
{
    if (callback == nullptr)
        return kColorErrNoHostCallback;
    try {
        const int32_t space = m_profile.GetSpace();
        colorcmm::OwnedProfile handle(m_profile.GetHandle(true));
        if (!handle && m_owner != nullptr)
            handle.Reset(m_owner->GetWorkingProfileHandle(space));
        if (!handle)
            return kColorErrNoProfile;
        char description[kProfileTextSize];
        if (int status = ReadProfileText(handle.Get(), description))
            return status;
        handle.Reset(nullptr);
        int32_t type = SubstitutionColorType(space);
        if (type == 0)
            return kColorErrFormat;

        int flags = 0;
        char text[kProfileTextSize];
        std::memcpy(text, description, sizeof text);
        const int answer =
            callback(nullptr, 0, &type, text, static_cast<int>(sizeof text), nullptr, 0, &flags, userValue);
        if (answer < 0)
            return answer;
        text[sizeof text - 1] = '\0';
        if (answer == 0 && !SameText(text, description))
            TakeProfile(NProfile(NPath(NString(text, NString::kEncodingUTF8)), m_space, nullptr));

        for (const auto& item : m_items) {
            NString name;
            item->GetColorLibData().GetInfo(NString("Name"), name, nullptr);
            NGradient substituted = item->CopyGradient();
            substituted.SetOwner(item.get());
            if (int status = substituted.ColorSubstitution(callback, userValue, name, flags, m_space))
                return status;
            item->SetGradient(substituted);
        }
        return 0;
    } catch (...) {
        return tvrk::StatusOfFailure(std::current_exception(), __func__, -1);
    }
}
