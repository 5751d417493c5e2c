/*
 * Turns a coloration's profile and proofing records into the information objects and source
 * interfaces that layout chips ask for their display settings. The records are copied once, with
 * texts translated into codes; the source classes then hold only a reference and read the
 * information anew on each call. ColorationChipSettings ties both steps together for one fill.
 */
#include "framework/extensions/ColorationProfileInfo.h"

#include "framework/cms/ColorConversion.h"
#include "framework/filters/BoundedText.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColoration.h"
#include "libs/color/NProfile.h"
#include "libs/color/NProofing.h"
#include "libs/utilities/NString.h"

#include <cstring>

namespace {

// The text is left untouched when the key is missing. TextOf relies on this to answer an empty
// string, and CopyProofingInfo uses the result to skip values the record lacks.
bool Read(const NColorBaseXML& record, const char* key, std::string& text)
{
    NString value;
    if (!record.GetString(key, value))
        return false;
    text = value.GetUtf8();
    return true;
}

std::string TextOf(const NColorBaseXML& record, const char* key)
{
    std::string text;
    Read(record, key, text);
    return text;
}

int16_t ModeOfSpaceName(const std::string& name)
{
    return static_cast<int16_t>(SpaceToColorMode(SpaceFromName(name)));
}

int8_t TriState(const std::string& text)
{
    return static_cast<int8_t>(NProfile::BlackPointFromString(text));
}

void CopyName(const NString& name, char out[256])
{
    const std::string text = name.GetUtf8();
    // At most 255 bytes of name, which leaves the last of the 256 for the terminator.
    const size_t n = Utf8PrefixLength(text, 255);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

} // namespace

void CopyProfileInfo(const NProfile& profile, CProfileInfo& info)
{
    info.SetName(TextOf(profile, "ProfileName").c_str());
    info.SetColorSpace(ModeOfSpaceName(TextOf(profile, "Space")));
    info.SetBlackPointCompensation(TriState(TextOf(profile, "BlackPoint")));
    info.SetRenderingIntent(NProfile::IntentFromString(TextOf(profile, "Intent")));
    // Stays false when the record has no such value, so a missing entry is set as 0 rather than
    // left alone.
    bool preserve = false;
    profile.GetBool("PreserveColors", preserve);
    info.SetPreserveColors(preserve ? 1 : 0);
}

void CopyProofingInfo(const NProofing& proofing, CProofingInfo& info)
{
    std::string text;
    if (Read(proofing, "ProfileName", text))
        info.SetName(text.c_str());
    if (Read(proofing, "Space", text))
        info.SetColorSpace(ModeOfSpaceName(text));
    if (Read(proofing, "BlackPoint", text))
        info.SetBlackPointCompensation(TriState(text));
    if (Read(proofing, "Intent", text))
        info.SetRenderingIntent(NProfile::IntentFromString(text));
    if (Read(proofing, "WhitePaper", text))
        info.SetWhitePaper(TriState(text));
    if (Read(proofing, "BlackInk", text))
        info.SetBlackInk(TriState(text));
    // Shared by the three reads below; it is used only after a read that succeeded, so a value
    // cannot carry over from one key to the next.
    bool flag = false;
    if (proofing.GetBool("PreserveColors", flag))
        info.SetPreserveColors(flag ? 1 : 0);
    if (proofing.GetBool("ShowGammut", flag))
        info.SetShowGamut(flag ? 1 : 0);
    if (proofing.GetBool("Active", flag))
        info.SetActive(flag ? 1 : 0);
    uint8_t color[4] = {0, 0, 0, 0};
    int16_t mode = 0;
    // An unknown gamut space leaves the warning colour as it was.
    if (proofing.GetGamutColor(color, mode)) {
        // The colour is converted in place, so from here on its first three bytes are RGB
        // whichever space the record named.
        if (mode != NProofing::kGamutRGB) {
            ColorConversionArgs args(mode, NProofing::kGamutRGB);
            StConvertColor8(color, args);
        }
        info.SetGamutColor(color);
    }
}

uint8_t ProfileInfoConversion::GetTargetSpace() const
{
    const int16_t mode = m_info.GetColorSpace();
    // Anything outside 0 to 6 is reported as 255, including the -1 that stands for no colour
    // space.
    return mode >= 0 && mode <= 6 ? static_cast<uint8_t>(mode) : 255;
}

void ProfileInfoConversion::GetProfileName(char name[256]) const
{
    NString text;
    m_info.GetName(text);
    CopyName(text, name);
}

uint8_t ProfileInfoConversion::GetFlag() const
{
    return m_info.GetPreserveColors();
}

int32_t ProfileInfoConversion::GetIntent() const
{
    return m_info.GetRenderingIntent();
}

uint8_t ProfileInfoConversion::GetByte() const
{
    // The setting is signed, so the tri-state -1 leaves here as 255, while 0 and 1 pass unchanged.
    return static_cast<uint8_t>(m_info.GetBlackPointCompensation());
}

uint8_t ProofingInfoSource::IsEnabled() const
{
    return m_info.GetActive();
}

void ProofingInfoSource::GetProfileName(char name[256]) const
{
    NString text;
    m_info.GetName(text);
    CopyName(text, name);
}

int32_t ProofingInfoSource::GetValue() const
{
    return m_info.GetRenderingIntent();
}

uint8_t ProofingInfoSource::GetByte() const
{
    return m_info.GetShowGamut();
}

uint8_t ProofingInfoSource::GetFlagA() const
{
    // As with the black point, a tri-state of -1 becomes 255 in the unsigned result; GetFlagB does
    // the same.
    return static_cast<uint8_t>(m_info.GetWhitePaper());
}

uint8_t ProofingInfoSource::GetFlagB() const
{
    return static_cast<uint8_t>(m_info.GetBlackInk());
}

uint8_t ProofingInfoSource::GetFlagC() const
{
    return m_info.GetPreserveColors();
}

void ProofingInfoSource::FillBytes(uint8_t bytes[3]) const
{
    m_info.GetGamutColor(bytes);
}

// The two sources are bound to the information members before this body runs, which works because
// they read them only when asked. The information members must stay declared ahead of the sources,
// and a copied object would hold sources that refer to the original's members, hence no copying.
ColorationChipSettings::ColorationChipSettings(NColoration& coloration)
{
    CopyProfileInfo(coloration.GetProfile(), profile);
    CopyProofingInfo(coloration.GetProofing(), proofing);
}
