/*
 * Keeps the soft-proof settings as text attributes on top of a profile record and converts them to
 * flags, choice codes and gamut components on access, so no decoded copy has to be kept in step.
 * The constructors pass this class's tag to NProfile and then write the defaults into m_defaults.
 * The checksum and the comparison both take the base record first and then the proofing keys, so a
 * new key has to be added to both as well as to the defaults.
 */
#include "libs/color/NProofing.h"

#include <Poco/String.h>

#include <sstream>

N_IMPLEMENT_DYNCREATE(NProofing, NProfile)

namespace {
// Serves both as the tag given to NProfile and as the element name of the defaults, so the two
// cannot drift apart.
constexpr const char* kTag = "ProofingInfo";
// The checksum is fed in this order. The spelling is part of the stored format: the getters and
// setters use the same strings, and a changed one would no longer match existing records.
const char* const kProofingKeys[] = {"Active",      "BlackInk",    "WhitePaper",
                                     "GammutColor", "GammutSpace", "ShowGammut"};
} // namespace

void NProofing::ProofingDefaults()
{
    // The first element spells out its pair type because the type of the braced list is deduced
    // from it; the remaining elements convert to that type.
    for (const auto& [name, value] : {std::pair<const char*, const char*>{"Active", "N"},
                                      {"BlackInk", "Y"},
                                      {"WhitePaper", "Y"},
                                      {"GammutColor", "255,0,0"},
                                      {"GammutSpace", "RGB"},
                                      {"ShowGammut", "N"}})
        m_defaults.SetAttribute(kTag, name, value);
}

NProofing::NProofing(NColorBaseXML* owner) : NProfile(0, kTag, owner)
{
    ProofingDefaults();
}

NProofing::NProofing(int options, NColorBaseXML* owner) : NProfile(options, kTag, owner)
{
    ProofingDefaults();
}

NProofing::NProofing(const NXML& xml, int options, NColorBaseXML* owner) : NProfile(xml, options, kTag, owner)
{
    ProofingDefaults();
}

NProofing::NProofing(const char* text, int length, int options, NColorBaseXML* owner)
    : NProfile(text, length, options, kTag, owner)
{
    ProofingDefaults();
}

NProofing::NProofing(const NProofing& other, NColorBaseXML* owner) : NProfile(other, kTag, owner)
{
    ProofingDefaults();
    Assign(other);
}

// A plain copy shares the source's owner; the two-argument form is for a copy under another one.
NProofing::NProofing(const NProofing& other) : NProofing(other, other.GetOwner()) {}

NProofing& NProofing::operator=(const NProofing& other)
{
    Assign(other);
    return *this;
}

NProofing::~NProofing() = default;

void NProofing::UpdateChecksum(NChecksum& sum) const
{
    NProfile::UpdateChecksum(sum);
    for (const char* key : kProofingKeys)
        UpdateChecksumWithKey(sum, key);
}

bool NProofing::IsActive() const
{
    NString value;
    // A missing key and any text other than "Y" or "y" both count as off.
    return GetString("Active", value) && value.CompareNoCase("Y") == 0;
}

void NProofing::SetActive(bool active)
{
    SetCString("Active", active ? "Y" : "N");
}

// The "D" that SetChoice writes for -1 reads back as 255, the same as a missing key. Handing that
// 255 to a setter writes nothing, so a read followed by a write does not restore "D".
uint8_t NProofing::GetChoice(const std::string& key) const
{
    NString value;
    if (!GetString(key, value))
        return 255;
    if (value.CompareNoCase("N") == 0)
        return 0;
    if (value.CompareNoCase("Y") == 0)
        return 1;
    return 255;
}

void NProofing::SetChoice(const std::string& key, int value)
{
    if (value == -1)
        SetCString(key, "D");
    else if (value == 0)
        SetCString(key, "N");
    else if (value == 1)
        SetCString(key, "Y");
}

uint8_t NProofing::GetBlackInk() const
{
    return GetChoice("BlackInk");
}

void NProofing::SetBlackInk(int value)
{
    SetChoice("BlackInk", value);
}

uint8_t NProofing::GetWhitePaper() const
{
    return GetChoice("WhitePaper");
}

void NProofing::SetWhitePaper(int value)
{
    SetChoice("WhitePaper", value);
}

bool NProofing::GetShowGamut() const
{
    NString value;
    return GetString("ShowGammut", value) && value.CompareNoCase("Y") == 0;
}

void NProofing::SetShowGamut(bool show)
{
    SetCString("ShowGammut", show ? "Y" : "N");
}

bool NProofing::GetGamutColor(uint8_t components[4], int16_t& mode) const
{
    NString color;
    NString space;
    // Both texts are fetched before any output is written, so a missing key leaves components and
    // mode as they were. An unknown space is noticed only after components has been filled, so the
    // caller must go by the result.
    if (!GetString("GammutColor", color) || !GetString("GammutSpace", space))
        return false;
    // The buffer holds four components: further values are not read.
    std::istringstream values(color.GetStdString(NString::kEncodingUTF8));
    std::string item;
    // The index is tested before the next item is read. "255,0,0" fills three entries and then
    // runs out, so components[3] keeps the caller's value. The cast keeps the low eight bits: a
    // stored 300 becomes 44.
    for (int i = 0; i < 4 && std::getline(values, item, ','); ++i)
        components[i] = static_cast<uint8_t>(NString::StringToInt(item));
    const std::string word = space.GetStdString(NString::kEncodingUTF8);
    if (Poco::icompare(word, "RGB") == 0)
        mode = kGamutRGB;
    else if (Poco::icompare(word, "CMYK") == 0)
        mode = kGamutCMYK;
    else if (Poco::icompare(word, "LAB") == 0)
        mode = kGamutLab;
    else
        return false;
    return true;
}

void NProofing::SetGamutColor(const uint8_t components[4], int16_t mode)
{
    // The mode decides how many components are written: {255, 128, 0, 9} as RGB gives "255,128,0"
    // and the fourth is ignored. An unknown mode returns before either key is touched, so colour
    // and space stay a matching pair.
    int count = 0;
    const char* space = nullptr;
    if (mode == kGamutRGB) {
        count = 3;
        space = "RGB";
    } else if (mode == kGamutCMYK) {
        count = 4;
        space = "CMYK";
    } else if (mode == kGamutLab) {
        count = 3;
        space = "LAB";
    } else {
        return;
    }
    std::string text;
    for (int i = 0; i < count; ++i)
        text += (i > 0 ? "," : "") + std::to_string(components[i]);
    SetString("GammutColor", NString(text));
    SetCString("GammutSpace", space);
}

bool NProofing::IsEqual(const NProofing& other) const
{
    // The ink and paper choices ignore letter case, as GetChoice does. The gamut texts are
    // compared exactly, so "rgb" and "RGB" make two records unequal although GetGamutColor reads
    // the same mode from both.
    return Equals(other) && SameBool("Active", other) && SameStringNoCase("BlackInk", other) &&
           SameStringNoCase("WhitePaper", other) && SameString("GammutColor", other) &&
           SameString("GammutSpace", other) && SameBool("ShowGammut", other);
}
