/*
 * Reads, writes, compares and copies a preset of coloration settings. Load gathers a file's bytes
 * and hands them to LoadText, which parses them for LoadXML; that picks the long form or passes
 * the document to LoadShortForm, which translates keys and number codes into the attribute names
 * and words of the long form. Plain settings live in the base record, while the profile, proofing
 * and ink set live in members of their own, so GetXML, the checksum, the comparison and the copy
 * each have to deal with both places.
 */
#include "plugins/colorations/core/NColorationSettings.h"

#include "libs/color/NColoration.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NChecksum.h"
#include "libs/utilities/NDataContainerArray.h"
#include "libs/utilities/NPath.h"
#include "platform/base/HexDigit.h"

#include <Poco/DOM/Element.h>

#include <array>
#include <charconv>
#include <fstream>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

N_IMPLEMENT_DYNCREATE(NColorationSettings, NColorBaseXML)

namespace {

constexpr const char* kTag = "ColorationSettings";
// These names are used for writing in GetXML and for reading in LoadXML, so changing one makes
// saved presets lose that part on loading.
constexpr const char* kProfileChild = "ProfileInfo";
constexpr const char* kProofingChild = "ProofingInfo";
constexpr const char* kInkChild = "InkSettings";

// The settings a preset shares with a coloration, in the order the checksum takes them.
constexpr std::array<const char*, 8> kChecksumKeys = {
    "Name",     "ForePredominance", "BackPredominance", "DarkPredominance",
    "DarkMode", "MaxInk",           "SupportDensity",   "SimulationType"};
// The order of the comparison with a coloration.
constexpr std::array<const char*, 7> kCompareKeys = {
    "BackPredominance", "ForePredominance", "DarkPredominance", "SupportDensity",
    "MaxInk",           "SimulationType",   "DarkMode"};
// "Name" is left out on purpose of the copy, while "Location", which neither list above has, is
// taken along.
constexpr std::array<const char*, 8> kCopyKeys = {"ForePredominance", "BackPredominance", "DarkPredominance",
                                                  "DarkMode",         "MaxInk",           "SupportDensity",
                                                  "SimulationType",   "Location"};

// The whole text has to be a number: "12" and "-1" parse, while "", "12a", " 5", "+5" and a value
// too large for int give nothing.
std::optional<int> ParseInt(std::string_view text)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// The word of a code in a short-form table, or null for a code the table lacks.
struct Word
{
    int code;
    const char* text;
};

// A missing number gives null just like an unknown code. With kSpaces, code 2 gives "CMYK" and
// code 1, which has no entry, gives null.
template <size_t N> const char* WordOf(const std::array<Word, N>& words, std::optional<int> code)
{
    if (code)
        for (const Word& word : words)
            if (word.code == *code)
                return word.text;
    return nullptr;
}

constexpr std::array<Word, 3> kSpaces = {{{0, "RGB"}, {2, "CMYK"}, {3, "LAB"}}};
// Codes are matched by value and not used as an index, so the negative ones can stand in the
// table.
constexpr std::array<Word, 7> kIntents = {{{0, "Perceptual"},
                                           {1, "Saturation"},
                                           {2, "Relative"},
                                           {3, "Absolute"},
                                           {4, "Matching"},
                                           {-2, "NoConversion"},
                                           {-1, "Default"}}};
constexpr std::array<Word, 3> kBlackPoints = {{{-1, "D"}, {0, "N"}, {1, "Y"}}};
constexpr std::array<Word, 2> kYesNo = {{{0, "N"}, {1, "Y"}}};
constexpr std::array<Word, 2> kSimulations = {{{0, "Methods"}, {1, "Production"}}};
constexpr std::array<Word, 2> kLocations = {{{0, "Embeded"}, {1, "Local"}}};

// GamutColorText takes a negative result to mean that the character is not a hexadecimal digit.
int HexDigit(char c)
{
    return tvrk::base::HexDigitValue(c);
}

// Six hexadecimal digits (red, green, blue) as "r,g,b" in decimal; nothing for fewer
// digits or a character that is not one.
std::optional<std::string> GamutColorText(std::string_view hex)
{
    // Characters after the sixth are ignored.
    if (hex.size() < 6)
        return std::nullopt;
    std::string out;
    for (int i = 0; i < 3; ++i) {
        const int high = HexDigit(hex[2 * i]);
        const int low = HexDigit(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        if (i > 0)
            out += ',';
        // "FF8000" becomes "255,128,0": the middle pair is 8 * 16 + 0 = 128.
        out += std::to_string(high * 16 + low);
    }
    return out;
}

// A null word leaves the record's present value alone, so an unknown code in a short-form file
// does not overwrite a default.
void SetWord(NColorBaseXML& record, const char* key, const char* word)
{
    if (word != nullptr)
        record.SetCString(key, word);
}

} // namespace

NColorationSettings::NColorationSettings(int32_t space, NBaseObject* owner)
    : m_space(space), m_profile(this), m_proofing(this), m_owner(owner)
{
    WriteDefaults(NColoration::SettingDefaults());
    m_record.CreateDocument(kTag);
}

NColorationSettings::~NColorationSettings() = default;

NBaseObject* NColorationSettings::CreateInstance()
{
    // The nothrow form gives null instead of throwing when there is no memory for the object.
    return new (std::nothrow) NColorationSettings(0, nullptr);
}

std::string NColorationSettings::GetTagName() const
{
    return kTag;
}

NXML NColorationSettings::GetXML() const
{
    NXML out;
    try {
        FillXML(out);
        // Without a name pool there is no document to put the children into, so the result goes
        // back as it is.
        if (out.GetNamePool() == nullptr)
            return out;
        const std::string tag = GetTagName();
        // CreateXML is not a const method, hence the cast. A child that cannot be put ends the
        // writing, and the caller gets the document as far as it was built.
        if (!m_profile.IsEmpty() &&
            !out.PutNode(tag + "." + kProfileChild, const_cast<NProfile&>(m_profile).CreateXML(0)))
            return out;
        if (!m_proofing.IsEmpty() &&
            !out.PutNode(tag + "." + kProofingChild, const_cast<NProofing&>(m_proofing).CreateXML(0)))
            return out;
        if (!m_inkSetting.IsEmpty())
            out.PutNode(tag + "." + kInkChild, m_inkSetting.GetXML());
    } catch (...) {
        tvrk::TellCurrentFailure("NColorationSettings::GetXML");
        // What was written so far stays.
    }
    return out;
}

// Accepts both forms, as LoadXML does, but without a resolver for profiles.
int NColorationSettings::SetXML(const NXML& xml)
{
    return LoadXML(xml, nullptr, nullptr, 0);
}

void NColorationSettings::UpdateChecksum(NChecksum& sum) const
{
    // The order of the keys, and of the parts after them, belongs to the checksum: changing it can
    // give the same preset a different sum.
    for (const char* key : kChecksumKeys)
        UpdateChecksumWithKey(sum, key);
    sum.Update(std::to_string(m_space));
    m_profile.UpdateChecksum(sum);
    m_proofing.UpdateChecksum(sum);
}

int NColorationSettings::LoadXML(const NXML& document, ProfileSearchProc resolver, void* userData, int option)
{
    try {
        NDataContainerArray settings;
        // A root named "Data" is not enough: it also needs at least one child to be read as the
        // short form. Anything else goes through the long form below.
        if (document.GetRootName() == "Data" && document.GetChildren("Data", &settings) &&
            settings.GetCount() > 0)
            return LoadShortForm(document);

        // The base takes the whole document into the record first, because GetChildXML then finds
        // the three children there.
        if (const int result = NColorBaseXML::SetXML(document))
            return result;
        NXML child;
        // A child that is absent is no error: its member keeps what it held before.
        if (GetChildXML(kProfileChild, child))
            if (const int result = m_profile.LoadXML(child, resolver, userData, option))
                return result;
        if (GetChildXML(kProofingChild, child))
            if (const int result = m_proofing.LoadXML(child, resolver, userData, option))
                return result;
        if (GetChildXML(kInkChild, child))
            if (const int result = m_inkSetting.SetXML(child))
                return result;
        // The three parts are now held by their members, from which GetXML writes them; taking
        // them out of the record leaves one copy of each. This has to come after the last
        // GetChildXML.
        m_record.RemoveChildren(m_record.GetRootName(), {kProfileChild, kProofingChild, kInkChild});
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure("NColorationSettings::LoadXML");
        return -1;
    }
}

// Applies the entries in document order on top of the present values, so a setting the file lacks
// stays as it was. An unknown key is skipped without an error.
int NColorationSettings::LoadShortForm(const NXML& document)
{
    NDataContainerArray settings;
    document.GetChildren("Data", &settings);
    for (const NDataContainer* entry : settings) {
        const auto* setting = dynamic_cast<const NXML*>(entry);
        // Only entries that are XML nodes can carry a setting.
        if (setting == nullptr)
            continue;
        const std::string key = setting->GetRootName();
        // The path starts at the entry's own name: for "mxIk" it is "mxIk.Content.value".
        const Poco::XML::Element* valueElement = setting->FindNode(key + ".Content.value");
        // A missing value reads as empty text. Then number is empty too and the numeric settings
        // are left alone, but a text setting such as "name" is set to empty.
        const std::string value = valueElement != nullptr ? NXML::ValueOf(valueElement) : std::string();
        const std::optional<int> number = ParseInt(value);

        if (key == "name") {
            SetCString("Name", value.c_str());
        } else if (key == "frPr" || key == "bkPr" || key == "mxIk" || key == "spDn" || key == "dkMd") {
            const char* target = key == "frPr"   ? "ForePredominance"
                                 : key == "bkPr" ? "BackPredominance"
                                 : key == "mxIk" ? "MaxInk"
                                 : key == "spDn" ? "SupportDensity"
                                                 : "DarkMode";
            // Text that is not a whole number leaves the setting unchanged rather than storing 0.
            if (number)
                SetInt(target, *number);
        } else if (key == "dkPr") {
            // Earlier versions stored "no dark predominance" as 255.
            if (number)
                SetInt("DarkPredominance", *number == 255 ? 102 : *number);
        } else if (key == "smMd") {
            // Code 1 is stored as "Production"; a code such as 5 has no word and changes nothing.
            SetWord(*this, "SimulationType", WordOf(kSimulations, number));
        } else if (key == "cloc") {
            SetWord(*this, "Location", WordOf(kLocations, number));
        } else if (key == "inkN") {
            m_inkSetting.SetCString("Name", value.c_str());
        } else if (key == "inkE") {
            // Only 0 has an effect: it empties the ink-set name, including one set by an earlier
            // "inkN" entry.
            if (number && *number == 0)
                m_inkSetting.SetCString("Name", "");
        } else if (key.size() == 4 && (key[0] == 'p' || key[0] == 's')) {
            // The first letter picks the record and the other three the field: "pRdI" sets the
            // profile's intent and "sRdI" the proofing record's. "spDn" and "smMd" also start with
            // 's', so their tests must stay ahead of this branch, which would swallow them.
            NProfile& profile = key[0] == 'p' ? static_cast<NProfile&>(m_profile) : m_proofing;
            const std::string_view field = std::string_view(key).substr(1);
            // The profile is loaded by its name, taken as UTF-8, with an empty path.
            if (field == "Nme")
                profile.Load(NString(value, NString::kEncodingUTF8), NPath());
            else if (field == "CSp")
                SetWord(profile, "Space", WordOf(kSpaces, number));
            else if (field == "RdI")
                SetWord(profile, "Intent", WordOf(kIntents, number));
            else if (field == "BPt")
                SetWord(profile, "BlackPoint", WordOf(kBlackPoints, number));
            else if (field == "Pre")
                SetWord(profile, "PreserveColors", WordOf(kYesNo, number));
            else if (key[0] == 's' && field == "BkI")
                SetWord(m_proofing, "BlackInk", WordOf(kYesNo, number));
            else if (key[0] == 's' && field == "WhP")
                SetWord(m_proofing, "WhitePaper", WordOf(kYesNo, number));
            else if (key[0] == 's' && field == "GAc")
                SetWord(m_proofing, "Active", WordOf(kYesNo, number));
            else if (key[0] == 's' && field == "GSw")
                SetWord(m_proofing, "ShowGammut", WordOf(kYesNo, number));
            else if (key[0] == 's' && field == "GSp")
                SetWord(m_proofing, "GammutSpace", WordOf(kSpaces, number));
            else if (key[0] == 's' && field == "GCl") {
                const std::optional<std::string> color = GamutColorText(value);
                // Unlike an unknown code, a bad colour stops the load; the entries before it stay
                // applied.
                if (!color)
                    return -1;
                m_proofing.SetCString("GammutColor", color->c_str());
            }
        }
    }
    return 0;
}

int NColorationSettings::LoadText(const void* text, uint32_t length, ProfileSearchProc resolver,
                                  void* userData, int option)
{
    // Checked before parsing, so an oversized text costs no parser work; callers with bytes in
    // memory get the same limit as files.
    if (length > kMaxFileBytes)
        return -2;
    NXML document;
    if (!ParseText(text, length, document))
        return -2;
    return LoadXML(document, resolver, userData, option);
}

int NColorationSettings::Load(const std::string& path, ProfileSearchProc resolver, void* userData, int option)
{
    try {
        std::ifstream stream(path, std::ios::binary);
        if (!stream)
            return -2;
        std::vector<char> bytes;
        bytes.reserve(4096);
        char buffer[4096];
        // The last read usually comes up short and fails, but gcount still tells what arrived: a
        // file of 5000 bytes gives 4096, then a failed read with 904, then one with 0 that ends
        // the loop.
        while (stream.read(buffer, sizeof buffer) || stream.gcount() > 0) {
            bytes.insert(bytes.end(), buffer, buffer + stream.gcount());
            // Testing after every block keeps memory near the limit however long the file is, and
            // makes sure that the size fits the 32-bit cast below.
            if (bytes.size() > kMaxFileBytes)
                return -2;
        }
        return LoadText(bytes.data(), static_cast<uint32_t>(bytes.size()), resolver, userData, option);
    } catch (...) {
        tvrk::TellCurrentFailure("NColorationSettings::Load");
        return -1;
    }
}

int NColorationSettings::Save(const std::string& path) const
{
    // Declared outside the two try blocks because the first fills it and the second writes it.
    // They are separate so that a failure to build the document gives -1 and a failure to write it
    // gives -2.
    NXML document;
    try {
        document = GetXML();
    } catch (...) {
        tvrk::TellCurrentFailure("NColorationSettings::Save");
        return -1;
    }
    try {
        return document.SaveFile(path) ? 0 : -2;
    } catch (...) {
        tvrk::TellCurrentFailure("NColorationSettings::Save");
        return -2; // a folder that is missing or cannot be written
    }
}

bool NColorationSettings::IsEqualToColoration(const NColoration& coloration) const
{
    // The first setting that differs decides, so the sub-records, which are copied out of the
    // coloration for the comparison, are reached only when all seven agree.
    for (const char* key : kCompareKeys)
        if (!SameString(key, coloration))
            return false;
    return m_profile.Equals(coloration.CopyProfile()) && m_proofing.IsEqual(coloration.CopyProofing()) &&
           m_inkSetting.IsEqual(coloration.CopyInkSetting());
}

void NColorationSettings::CopyFromColoration(const NColoration& coloration)
{
    for (const char* key : kCopyKeys) {
        NString value;
        // A setting the coloration does not give leaves the preset's own value in place.
        if (coloration.GetString(key, value))
            SetString(key, value);
    }
    // The profile is copied under the tag this record uses for it, "ProfileInfo", whereas the
    // proofing and ink-set records are assigned as they are.
    m_profile.CopyRetagged(coloration.CopyProfile(), kProfileChild);
    m_proofing = coloration.CopyProofing();
    m_inkSetting = coloration.CopyInkSetting();
    m_space = coloration.GetSpace();
}
