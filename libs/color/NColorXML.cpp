// The "Color" element: the space word (carrying the precision) and the profile as
// attributes, the components as the element's text.
#include <algorithm>

#include <Poco/String.h>

#include "libs/color/NColor.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NXML.h"
#include "libs/utilities/StatusCheck.h"

namespace {

// ToXML and SetXML share this name, so the one finds what the other wrote.
constexpr char kTag[] = "Color";

// The word of a space at a precision; empty when the pair has none.
std::string SpaceWord(int32_t space, int32_t precision)
{
    // The suffix carries the precision: MULTICHANNEL means 8 bits, MULTICHANNEL16 and
    // MULTICHANNEL32 the wider forms. Any other precision has no word.
    const char* suffix = precision == 8 ? "" : precision == 16 ? "16" : precision == 32 ? "32" : nullptr;
    if (suffix == nullptr)
        return std::string();
    switch (space) {
    case kSpaceRGB:
    case kSpaceLab:
    case kSpaceCMYK:
        return SpaceName(space) + suffix;
    case kSpaceMultichannel:
        return std::string("MULTICHANNEL") + suffix;
    default:
        // These spaces have a word at 16 bits alone, and it goes without a suffix; ParseSpaceWord
        // puts the 16 back.
        if (space >= kSpaceNCHA5 && space <= kSpaceNCHA12 && precision == 16)
            return SpaceName(space);
        return std::string();
    }
}

// Space and precision of a word (already upper-cased), or false.
bool ParseSpaceWord(const std::string& word, int32_t& space, int32_t& precision)
{
    // Words are compared with what SpaceWord builds, so reading and writing cannot drift apart.
    // "MULTICHANNEL16" fails against the 8-bit word and matches at 16.
    for (int32_t candidate :
         {int32_t(kSpaceRGB), int32_t(kSpaceLab), int32_t(kSpaceCMYK), int32_t(kSpaceMultichannel)})
        for (int32_t bits : {8, 16, 32})
            if (word == SpaceWord(candidate, bits)) {
                space = candidate;
                precision = bits;
                return true;
            }
    for (int32_t candidate = kSpaceNCHA5; candidate <= kSpaceNCHA12; ++candidate)
        if (word == SpaceWord(candidate, 16)) {
            space = candidate;
            precision = 16;
            return true;
        }
    // Space and precision are left untouched when no word matches.
    return false;
}

std::string ProfileText(ProfileHandle profile, int item)
{
    char buffer[512] = {};
    // A failed query looks the same as an empty text, and ToXML then leaves the attribute out.
    if (colorcmm::GetProfileInformation(profile, item, buffer, sizeof buffer) != 0)
        return std::string();
    // The text is cut at 511 characters if the library filled the whole buffer.
    buffer[sizeof buffer - 1] = '\0';
    return buffer;
}

} // namespace

NColor::NColor(const void* text, uint32_t length, ProfileSearchProc callback, void* userData,
               int32_t precision)
{
    NXML parsed;
    // Text that does not parse leaves the colour as default-constructed; an element that parses
    // but cannot be read leaves the default RGB colour set by SetXML.
    if (NColorBaseXML::ParseText(text, length, parsed))
        SetXML(parsed, nullptr, callback, userData, precision);
}

NXML NColor::ToXML() const
{
    NXML out;
    try {
        if (out.CreateDocument(kTag) != 0)
            return out;
        std::string text;
        // A colour with no components still writes one value, because SetXML rejects an element
        // with empty text.
        const uint32_t written = std::max<uint32_t>(m_count, 1);
        if (m_precision == 8 || m_precision == 16 || m_precision == 32) {
            for (uint32_t i = 0; i < written; ++i) {
                if (i > 0)
                    text += ',';
                // The numbers are written in the scale of the precision, so they can be read back
                // only together with the space word, which carries it.
                if (m_precision == 8)
                    text += IntToString(GetByte(i));
                else if (m_precision == 16)
                    text += IntToString(GetWord(i));
                else
                    text += DoubleToString(static_cast<double>(static_cast<float>(GetValue(i))));
            }
        }
        out.SetValue(kTag, text);
        if (m_precision == 8 || m_precision == 16 || m_precision == 32) {
            const std::string word = SpaceWord(m_space, m_precision);
            // Without a word the element ends here, with its values but without space or profile
            // attributes.
            if (word.empty())
                return out;
            out.SetAttribute(kTag, "Space", word);
        }
        if (m_profile != nullptr) {
            const std::string description = ProfileText(m_profile, colorcmm::kInfoDescription);
            if (!description.empty())
                out.SetAttribute(kTag, "ProfileName", description);
            // Just the file name is written, not the folder, so a reader has to look the profile
            // up again by "Alias" or "ProfileName".
            const std::string path = ProfileText(m_profile, colorcmm::kInfoPath);
            const NString fileName = path.empty() ? NString() : NPath(path).GetFileName();
            if (!fileName.IsEmpty())
                out.SetAttribute(kTag, "Alias", fileName.GetUtf8());
        }
    } catch (...) {
        // The caller gets the element as far as it was built.
        tvrk::TellCurrentFailure(__func__);
    }
    return out;
}

int NColor::SetXML(const NXML& source, ProfileHandle profile, ProfileSearchProc callback, void* userData,
                   int32_t precision)
{
    try {
        NXML element;
        // A missing element is not an error: the colour is reset to the default and 0 returned.
        if (!source.GetNode(kTag, &element, -1)) {
            *this = NColor();
            return 0;
        }
        // Everything is read into this copy and assigned at the end, so a half-read colour never
        // shows. On failure the old colour is not kept either; the default RGB colour replaces it.
        NColor work;
        int32_t space = 0;
        std::string word;
        if (element.GetRootAttribute("Space", &word)) {
            // The word overrides the precision passed in. Without a "Space" attribute the caller's
            // precision holds and the space stays 0.
            if (!ParseSpaceWord(Poco::toUpper(word), space, precision))
                tvrk::ThrowStatus(-1, "the colour space \"" + word + "\" is not known");
        }
        if (space == kSpaceMultichannel) {
            // The space does not tell the number of channels, so it starts at 0 and the component
            // list below supplies it.
            work.Init(kSpaceMultichannel, 0, nullptr);
        } else {
            // Declared out here so that a handle found by the lookup stays open until work has
            // been initialised; chosen merely borrows it.
            colorcmm::OwnedProfile looked;
            ProfileHandle chosen = nullptr;
            int32_t profileClass = 0;
            // The caller's profile is used only when its class fits the space of the element;
            // otherwise the element's own names are looked up.
            if (profile != nullptr && colorcmm::GetProfileClass(profile, profileClass) &&
                SpaceFromProfileClass(profileClass) == space) {
                chosen = profile;
            } else {
                std::string name;
                std::string alias;
                element.GetRootAttribute("ProfileName", &name);
                element.GetRootAttribute("Alias", &alias);
                if (!name.empty() || !alias.empty()) {
                    looked.Reset(LoadProfileByPathOrName(NString(alias, NString::kEncodingUTF8),
                                                         NString(name, NString::kEncodingUTF8), callback,
                                                         userData, precision, false));
                    if (!looked) {
                        // The lookup has told the missing profile already.
                        *this = InitDefault(kSpaceRGB);
                        return -1;
                    }
                    chosen = looked.Get();
                }
            }
            if (chosen != nullptr) {
                // The profile decides the space, even over the word in "Space", so that the
                // channel count fits the profile.
                const int32_t profileSpace = SpaceOfProfile(chosen);
                work.Init(profileSpace, static_cast<uint32_t>(ChannelCountOfSpace(profileSpace)), chosen);
            } else {
                work.Init(space, static_cast<uint32_t>(ChannelCountOfSpace(space)), nullptr);
            }
        }
        const NString text(element.GetRootValue(), NString::kEncodingUTF8);
        // With another precision the text is ignored and the components stay as Init left them.
        if (precision == 8 || precision == 16 || precision == 32) {
            // Counted first: a colour holds at most 16 components.
            const size_t items = std::count(text.GetStdString().begin(), text.GetStdString().end(), ',') + 1;
            // "10,20,30" has two commas and so three items. Empty text or a 17th item throws,
            // which ends in the handler below with -1.
            if (text.IsEmpty() || items > kMaxComponents)
                tvrk::ThrowStatus(-1, "the colour has " + std::to_string(text.IsEmpty() ? 0 : items) +
                                          " components, not 1 to " + std::to_string(kMaxComponents));
            if (precision == 8) {
                uint8_t values[kMaxComponents] = {};
                const uint32_t n = text.ToByteList(values, kMaxComponents);
                work.SetBytes(n, values);
            } else if (precision == 16) {
                int16_t values[kMaxComponents] = {};
                const uint32_t n = text.ToShortList(values, kMaxComponents);
                uint16_t words[kMaxComponents] = {};
                for (uint32_t i = 0; i < n; ++i)
                    words[i] = static_cast<uint16_t>(values[i]);
                work.SetWords(n, words);
            } else {
                float values[kMaxComponents] = {};
                const uint32_t n = text.ToFloatList(values, kMaxComponents);
                work.SetValues(n, values);
            }
        }
        *this = work;
        return 0;
    } catch (...) {
        // The exception stops here, and callers see -1 and a usable default colour.
        tvrk::TellCurrentFailure(__func__);
        *this = InitDefault(kSpaceRGB);
        return -1;
    }
}
