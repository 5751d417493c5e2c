// The "Gradient" element: its attributes and the stop list as its text, each stop the
// components separated by "," then "@" and the level, stops separated by ";".
#include <algorithm>
#include <cmath>

#include <Poco/String.h>

#include "libs/color/NGradient.h"
#include "libs/utilities/Boundary.h"

namespace {

// What a "Space" word stands for: the colour space, the depth in which the stop components are
// written, and the number of levels of the ramp. The 32-bit words pair with 65536 levels because
// their components are floats, which give no level count of their own.
struct SpaceEntry
{
    int32_t space;
    int32_t bits;
    uint32_t levels;
};

// The "Space" word read: space, bits and levels.
SpaceEntry ReadSpaceWord(const std::string& word)
{
    // Upper-casing makes the match independent of case, so "rgb16" and "RGB16" give the same
    // entry.
    const std::string upper = Poco::toUpper(word);
    for (int32_t space : {int32_t(kSpaceRGB), int32_t(kSpaceCMYK), int32_t(kSpaceLab)}) {
        const std::string base = SpaceName(space);
        if (upper == base)
            return {space, 8, 256};
        if (upper == base + "16")
            return {space, 16, 65536};
        if (upper == base + "32")
            return {space, 32, 65536};
    }
    if (upper == "MULTICHANNEL")
        return {kSpaceMultichannel, 8, 256};
    if (upper == "MULTICHANNEL16")
        return {kSpaceMultichannel, 16, 65536};
    if (upper == "MULTICHANNEL32")
        return {kSpaceMultichannel, 32, 65536};
    // The n-channel words take no depth suffix and stand for 16 bits. The loop relies on the
    // constants from kSpaceNCHA5 to kSpaceNCHA12 being consecutive.
    for (int32_t space = kSpaceNCHA5; space <= kSpaceNCHA12; ++space)
        if (upper == SpaceName(space))
            return {space, 16, 65536};
    // An unknown word still gets 8 bits and 256 levels, unlike a missing attribute, for which
    // SetXML uses zeros throughout.
    return {kSpaceNone, 8, 256};
}

// The "Space" word written; empty for a space without one. n-channel ramps are always
// written as 16-bit words, so their word is the plain "NCHAn".
std::string WriteSpaceWord(int32_t space, int32_t bits)
{
    // A null suffix marks a depth that has no word. It is tested only after the n-channel case,
    // which ignores the depth.
    const char* suffix = bits == 8 ? "" : bits == 16 ? "16" : bits == 32 ? "32" : nullptr;
    if (space >= kSpaceNCHA5 && space <= kSpaceNCHA12)
        return SpaceName(space);
    if (suffix == nullptr)
        return std::string();
    if (space == kSpaceRGB || space == kSpaceLab || space == kSpaceCMYK)
        return SpaceName(space) + suffix;
    if (space == kSpaceMultichannel)
        return std::string("MULTICHANNEL") + suffix;
    return std::string();
}

// Rounds a level to the nearest integer, halves away from zero: 127.5 gives 128 and -0.5 gives -1.
// ReadStops skips a stop whose level comes out negative.
int32_t RoundLevel(double x)
{
    // NaN would pass through the clamp unchanged, and converting it to an integer is undefined.
    if (!std::isfinite(x))
        return -1;
    x = std::clamp(x, -1.0, 4294967295.0);
    // The cap at 2147483647 comes before the cast, because a double beyond the int32_t range can't
    // be converted.
    return static_cast<int32_t>(std::min(x < 0 ? std::ceil(x - 0.5) : std::floor(x + 0.5), 2147483647.0));
}

// Tells whether the text converts to floats, by trying it and taking an exception as "no". Empty
// text is refused first, which is how ReadStops comes to stop at the empty item after a trailing
// ";".
bool IsNumberList(const std::string& text)
{
    if (text.empty())
        return false;
    try {
        float probe[NColor::kMaxComponents];
        NString(text).ToFloatList(probe, NColor::kMaxComponents);
        return true;
    } catch (...) { // a probe: text that is no number list is the answer
        return false;
    }
}

} // namespace

// Builds the ramp in a local gradient and copies it over this one at the end, so an exception on
// the way leaves the old stops in place. The steps depend on each other: the profile is chosen
// first, Init sets the space and levels from it, ReadStops fills in the stops, and the ends of the
// ramp are completed last. The result is 0 even after an exception, which is only passed to
// TellCurrentFailure.
int NGradient::SetXML(const NXML& element, ProfileHandle defaultProfile, ProfileSearchProc resolver,
                      void* userData, int32_t space)
{
    NColorBaseXML::SetXML(element);
    try {
        NGradient read(static_cast<NColorBaseXML*>(nullptr));
        const std::string tag = GetTagName();
        NXML node;
        std::string root;
        // An element with another root name resets this gradient to a freshly constructed one. The
        // name is compared without regard to case.
        if (!element.GetRootName(&root) || Poco::icompare(root, tag) != 0 ||
            !element.GetNode(tag, &node, -1)) {
            CopyFrom(read);
            return 0;
        }
        auto attribute = [&](const char* name, std::string& value) {
            return node.GetRootAttribute(name, &value);
        };
        std::string word;
        // Without a "Space" attribute the depth is 0, and ReadStops then stores no stop.
        const SpaceEntry entry = attribute("Space", word) ? ReadSpaceWord(word) : SpaceEntry{0, 0, 0};
        std::string text;
        // Gamma and HSB2LCH go straight into this object, so a missing attribute keeps the present
        // value. HSB2LCH accepts only an exact "Y" or "N"; other text changes nothing.
        if (attribute("Gamma", text))
            m_gamma = NString(text).ToDouble();
        if (attribute("HSB2LCH", text)) {
            if (text == "Y")
                m_hsb2lch = true;
            else if (text == "N")
                m_hsb2lch = false;
        }

        colorcmm::OwnedProfile profile;
        bool useProfile = false;
        bool searched = false;
        std::string name;
        std::string alias;
        // A multichannel ramp skips the profile choice altogether and is set up from its "Space"
        // word alone.
        if (entry.space != kSpaceMultichannel) {
            // The element's own profile is used when it asks for it, or when the default profile
            // belongs to another space. With an RGB default and a "CMYK" element, the element's
            // profile is looked up even if UseProfile is "N".
            bool fromElement = attribute("UseProfile", text) && Poco::icompare(text, std::string("Y")) == 0;
            if (!fromElement && defaultProfile != nullptr) {
                int32_t profileClass = 0;
                if (colorcmm::GetProfileClass(defaultProfile, profileClass)) {
                    if (SpaceFromProfileClass(profileClass) == entry.space)
                        profile.Reset(colorcmm::RetainProfile(defaultProfile));
                    else
                        fromElement = true;
                }
            }
            if (fromElement) {
                useProfile = true;
                // Separates a profile that was looked for and not found from one that was never
                // wanted. Only the first leaves its details in m_profile below.
                searched = true;
                // The checksum is tried first and needs an owner. Name and alias follow, and the
                // owner's working profile serves only when the element gives neither of them.
                if (attribute("Checksum", text) && m_owner != nullptr)
                    profile.Reset(m_owner->GetProfileHandleByChecksum(NString(text).ToUInt()));
                if (!profile) {
                    attribute("ProfileName", name);
                    attribute("Alias", alias);
                    if (name.empty() && alias.empty()) {
                        if (m_owner != nullptr)
                            profile.Reset(m_owner->GetWorkingProfileHandle(entry.space));
                    } else {
                        profile.Reset(LoadProfileByPathOrName(NString(alias, NString::kEncodingUTF8),
                                                              NString(name, NString::kEncodingUTF8), resolver,
                                                              userData, space, true));
                    }
                }
            }
        }
        if (profile) {
            // The profile found decides the space and channel count, even where the "Space" word
            // says otherwise. The word still sets the levels and the depth.
            const int32_t profileSpace = SpaceOfProfile(profile.Get());
            read.Init(entry.levels, profileSpace, ChannelCountOfSpace(profileSpace), profile.Get(),
                      useProfile, nullptr);
        } else {
            read.Init(entry.levels, entry.space, ChannelCountOfSpace(entry.space), nullptr, useProfile,
                      nullptr);
            if (searched && (!name.empty() || !alias.empty())) {
                // Kept for a later resolution, which reports the profile if it is still missing.
                read.m_profile.SetNameAndPath(NString(name, NString::kEncodingUTF8),
                                              NPath(std::string(alias), NString::kEncodingUTF8));
                read.m_profile.SetSpace(entry.space);
            } else if (searched) {
                // With neither name nor alias there is only the space to record.
                read.m_profile.SetSpace(entry.space);
            }
        }
        // The depth must be set before ReadStops, which picks its number format by it.
        read.m_bits = entry.bits;
        read.m_owner = m_owner;
        read.ReadStops(node, space);
        // A multichannel ramp has no count of its own space: its stops give it.
        if (ChannelCountOfSpace(read.m_space) == 0 && !read.m_stops.empty())
            read.m_componentCount = static_cast<int32_t>(read.m_stops.front().GetCount());
        // A ramp without stops gets a default colour at level 0, with as many components as
        // GetColorAt reports there.
        if (read.m_stops.empty()) {
            const NColor first = read.GetColorAt(0);
            read.m_componentCount = static_cast<int32_t>(first.GetCount());
            read.SetColorAt(0, NColor::MakeDefault(entry.space, first.GetCount()), space);
        }
        // The ramp has to end in a stop at its last level. With 256 levels and a last stop at 200,
        // a default colour is added at 255. The test for m_levels above 0 keeps m_levels - 1 from
        // wrapping round.
        if (read.m_levels > 0 &&
            (read.m_stops.empty() ||
             static_cast<uint32_t>(read.m_stops.back().GetIndex()) != read.m_levels - 1)) {
            const NColor first = read.GetColorAt(0);
            read.m_componentCount = static_cast<int32_t>(first.GetCount());
            read.SetColorAt(read.m_levels - 1, NColor::MakeDefault(entry.space, first.GetCount()), space);
        }
        // These were read into this object, so they must be handed to the local gradient before
        // CopyFrom brings its contents back.
        read.m_gamma = m_gamma;
        read.m_hsb2lch = m_hsb2lch;
        CopyFrom(read);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
    return 0;
}

// Splits the element text at ";" and sets one colour for each item through SetColorAt. The space,
// depth, component count and profile must already be set, since they decide how the numbers are
// read.
void NGradient::ReadStops(const NXML& element, int32_t space)
{
    // The pattern that each stop colour is copied from. A negative count is raised to 0, as it
    // would turn into a huge number when made unsigned.
    NColor working(m_space, static_cast<uint32_t>(std::max(m_componentCount, 0)));
    if (!m_profile.IsUnresolved())
        working = NColor(m_profile.GetHandle(false));
    std::string value;
    // 0 stands for a missing MaxIndex; the levels in the text are then taken on a scale of 0 to
    // 255.
    const double maxIndex = element.GetRootAttribute("MaxIndex", &value) ? NString(value).ToDouble() : 0.0;
    std::string list = element.GetRootValue();
    // One stop alone fills the whole ramp; the level it names is not used.
    const size_t semicolon = list.find(';');
    const size_t at = list.find('@');
    // A trailing ";" still counts as a single stop. At 8 bits "255,0,0@128" becomes
    // "255,0,0@0;255,0,0@255".
    if (at != std::string::npos && (semicolon == std::string::npos || semicolon + 1 == list.size())) {
        const std::string colour = list.substr(0, at);
        list = colour + "@0;" + colour + (m_bits == 8 ? "@255" : "@65535");
    }
    if (m_bits != 8 && m_bits != 16 && m_bits != 32)
        return;
    size_t start = 0;
    while (start <= list.size()) {
        // When no further ";" is found, the minimum turns npos into the end of the text.
        const size_t end = std::min(list.find(';', start), list.size());
        const std::string item = list.substr(start, end - start);
        start = end + 1;
        const size_t mark = item.find('@');
        const std::string components = item.substr(0, mark);
        // A stop that is no list of numbers ends the list; the stops read so far stay.
        if (!IsNumberList(components))
            return;
        // A stop without "@" lies at level 0.
        const double offset = mark == std::string::npos ? 0.0 : NString(item.substr(mark + 1)).ToDouble();
        const NString numbers(components);
        NColor colour(working);
        double level = 0;
        try {
            if (m_bits == 8) {
                uint8_t bytes[NColor::kMaxComponents] = {};
                // The count is capped at the array size, so the loop and SetBytes stay inside the
                // array.
                const uint32_t n =
                    std::min(numbers.ToByteList(bytes, NColor::kMaxComponents), NColor::kMaxComponents);
                // CMYK components are stored inverted in the text: a written 0 becomes 255 in the
                // colour. WriteXML applies the same inversion, so the two must change together.
                if (m_space == kSpaceCMYK)
                    for (uint32_t i = 0; i < n; ++i)
                        bytes[i] = static_cast<uint8_t>(255 - bytes[i]);
                colour.SetBytes(n, bytes);
                // With MaxIndex 100, a stop at 50 gives 127.5, which RoundLevel makes 128.
                level = maxIndex != 0 ? offset * 255 / maxIndex : offset;
            } else if (m_bits == 16) {
                int16_t shorts[NColor::kMaxComponents] = {};
                const uint32_t n =
                    std::min(numbers.ToShortList(shorts, NColor::kMaxComponents), NColor::kMaxComponents);
                uint16_t words[NColor::kMaxComponents] = {};
                // The list conversion delivers signed shorts. The cast to uint16_t brings back the
                // upper half of the range, so that -1 counts as 65535.
                for (uint32_t i = 0; i < n; ++i)
                    words[i] =
                        static_cast<uint16_t>(m_space == kSpaceCMYK ? 65535 - static_cast<uint16_t>(shorts[i])
                                                                    : static_cast<uint16_t>(shorts[i]));
                colour.SetWords(n, words);
                // The factor 257 stretches 0 to 255 over the 65536 levels: 255 * 257 is 65535.
                level = maxIndex != 0 ? offset * 65535 / maxIndex : offset * 257;
            } else {
                float floats[NColor::kMaxComponents] = {};
                const uint32_t n =
                    std::min(numbers.ToFloatList(floats, NColor::kMaxComponents), NColor::kMaxComponents);
                if (m_space == kSpaceCMYK)
                    for (uint32_t i = 0; i < n; ++i)
                        floats[i] = 1.0f - floats[i];
                colour.SetValues(n, floats);
                level = maxIndex != 0 ? offset * 65535 / maxIndex : offset * 257;
            }
        } catch (...) { // a number out of range for the depth ends the list: the stops read so far stand
            return;
        }
        const int32_t rounded = RoundLevel(level);
        // A negative or non-finite level drops this stop only; the ones after it are still read.
        if (rounded >= 0)
            SetColorAt(static_cast<uint32_t>(rounded), colour, space);
        if (end == list.size())
            break;
    }
}

NXML NGradient::GetXML() const
{
    NXML out;
    WriteXML(out);
    return out;
}

// Starts from the stored record and changes only its own value and attributes. An attribute that
// no longer applies must therefore be removed explicitly, or the record's old one would stay.
void NGradient::WriteXML(NXML& out) const
{
    try {
        const std::string tag = GetTagName();
        out.Assign(m_record);
        std::string root;
        if (!out.GetRootName(&root) && out.CreateDocument(tag) != 0)
            return;
        // A record with a different root is replaced by a new document, since the values below are
        // set under this tag.
        if (!out.GetRootName(&root) || Poco::icompare(root, tag) != 0)
            out.CreateDocument(tag);
        // n-channel components are written as words whatever m_bits says, matching the 16 bits
        // that ReadSpaceWord gives for "NCHAn".
        const bool ncha = m_space >= kSpaceNCHA5 && m_space <= kSpaceNCHA12;
        const int32_t bits = ncha ? 16 : m_bits;
        std::string list;
        for (const NColorIndexed& stop : m_stops) {
            if (!list.empty())
                list += ';';
            uint32_t count = stop.GetCount();
            if (m_space == kSpaceRGB || m_space == kSpaceLab)
                count = 3;
            else if (m_space == kSpaceCMYK)
                count = 4;
            const bool inverted = m_space == kSpaceCMYK;
            for (uint32_t j = 0; j < count && (bits == 8 || bits == 16 || bits == 32); ++j) {
                if (j > 0)
                    list += ',';
                if (bits == 8)
                    list += IntToString(inverted ? 255 - stop.GetByte(j) : stop.GetByte(j));
                else if (bits == 16)
                    list += IntToString(inverted ? 65535 - stop.GetWord(j) : stop.GetWord(j));
                else
                    list += DoubleToString(static_cast<double>(
                        static_cast<float>(inverted ? 1.0 - stop.GetValue(j) : stop.GetValue(j))));
            }
            list += '@' + DoubleToString(static_cast<double>(stop.GetIndex()), 2);
        }
        out.SetValue(tag, list);
        // Tells ReadStops that the levels are already on the ramp's own scale. Without "65535" a
        // 16-bit reader would multiply each level by 257.
        if (m_levels == 256 || m_levels == 65536)
            out.SetAttribute(tag, "MaxIndex", m_levels == 256 ? "255" : "65535");
        const std::string word = WriteSpaceWord(m_space, bits);
        // A space or depth without a word ends the writing here: the stops are in place, and the
        // remaining attributes stay as the record had them.
        if (word.empty())
            return;
        out.SetAttribute(tag, "Space", word);
        if (m_gamma != 1.0)
            out.SetAttribute(tag, "Gamma", DoubleToString(m_gamma));
        else
            out.RemoveAttribute(tag, "Gamma");
        if (m_hsb2lch)
            out.RemoveAttribute(tag, "HSB2LCH");
        else
            out.SetAttribute(tag, "HSB2LCH", "N");
        if (ProfileHandle handle = m_profile.GetHandle(false)) {
            char text[512] = {};
            colorcmm::GetProfileInformation(handle, colorcmm::kInfoDescription, text, sizeof text);
            // The zeroed buffer and the forced last byte keep the text terminated, whether the
            // call fills the buffer or writes nothing.
            text[sizeof text - 1] = '\0';
            if (text[0] != 0)
                out.SetAttribute(tag, "ProfileName", text);
            else
                out.RemoveAttribute(tag, "ProfileName");
            char path[512] = {};
            colorcmm::GetProfileInformation(handle, colorcmm::kInfoPath, path, sizeof path);
            path[sizeof path - 1] = '\0';
            // Only the file name goes into "Alias", not the folder.
            const NString fileName = path[0] != 0 ? NPath(std::string(path)).GetFileName() : NString();
            if (!fileName.IsEmpty())
                out.SetAttribute(tag, "Alias", fileName.GetUtf8());
            else
                out.RemoveAttribute(tag, "Alias");
            out.SetAttribute(tag, "Checksum", UIntToString(colorcmm::ChecksumProfile(handle)));
            // A handle at hand is always written as "Y", whatever m_useProfile holds, so that
            // reading looks the profile up by the checksum just written.
            out.SetAttribute(tag, "UseProfile", "Y");
        } else {
            // Old entries are cleared first, so that the record's values don't outlive an empty
            // name or path.
            for (const char* key : {"ProfileName", "Alias", "Checksum"})
                out.RemoveAttribute(tag, key);
            // A profile that is not installed here keeps the name and file it was read
            // with, so that writing the gradient back loses neither.
            NString name, path;
            m_profile.GetName(name);
            m_profile.GetPath(path);
            if (!name.IsEmpty())
                out.SetAttribute(tag, "ProfileName", name.GetUtf8());
            if (!path.IsEmpty())
                out.SetAttribute(tag, "Alias", path.GetUtf8());
            out.SetAttribute(tag, "UseProfile", m_useProfile ? "Y" : "N");
        }
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
}
