/*
 * Keeps one shared set of colour settings: working profile names, rendering intents, proof and
 * gamut options. The plain getters and setters work on that set directly, while saving and loading
 * both run over the Entries table, which ties a record code to a field and its stored form.
 * CStPrefColorSettings objects hold no settings themselves; they count users, and the first one
 * puts the defaults in place. The later functions turn a profile name into an alias, a replacement
 * name or an opened profile, and work out a default intent for a pair of profiles.
 */
#include "framework/cms/CStPrefColorSettings.h"

#include "framework/cms/CMMLibrary.h"
#include "framework/cms/CStProfileList.h"
#include "framework/cms/ColorType.h"
#include "framework/cms/FourCharCode.h"
#include "framework/cms/ProfileNameField.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/NChecksum.h"

#include <cstring>
#include <map>
#include <vector>

namespace {

struct Settings
{
    NString m_rgb, m_cmyk, m_lab, m_gray, m_proof;
    bool m_preserveColorNumbers = false;
    bool m_blackPointCompensation = true;
    uint8_t m_rgbPrinterIntents[4] = {};
    uint8_t m_labIntents[4] = {};
    uint8_t m_rgbMonitorIntents[4] = {};
    uint8_t m_cmykIntents[4] = {};
    int8_t m_proofIntent = 0;
    bool m_proofWhitePaper = true;
    bool m_proofBlackInk = true;
    bool m_gamutMonitorShow = false;
    bool m_gamutPrinterShow = false;
    uint8_t m_gamutColor[4] = {255, 0, 0, 0};
};

// The set is built on first use, so it is ready even when called while other static objects are
// still being constructed.
Settings& S()
{
    static Settings settings;
    return settings;
}

// Number of living CStPrefColorSettings objects.
int32_t g_users = 0;

// Maps the checksum of a source and destination pair to the intent found for it. Entries are added
// by GetDefaultRenderingIntent and never removed, so an answer stands for the rest of the run.
std::map<uint32_t, int32_t>& IntentCache()
{
    static std::map<uint32_t, int32_t> cache;
    return cache;
}

// How a field is stored: a profile name, the letter Y or N, four bytes as eight hex digits, or one
// byte as two.
enum class Form { kText, kFlag, kHex4, kHex1 };

// One stored setting. Saving and loading both depend on this row, so a new setting needs only a
// new row as long as one of the forms fits.
struct Entry
{
    uint32_t m_code;
    const char* m_name;
    Form m_form;
    // Returns the field's address without its type, and the readers cast it back by m_form. The
    // two must agree: NString for kText, bool for kFlag, four bytes for kHex4 and one byte for
    // kHex1.
    void* (*m_field)();
};

// The settings in their stored order.
const std::vector<Entry>& Entries()
{
    // Saving adds the records in this order, and loading finds them by code. Changing a code means
    // that records stored under the old one are no longer found.
    static const std::vector<Entry> entries{
        {FourCharCode("rgbP"), "RGBProfile", Form::kText, [] { return static_cast<void*>(&S().m_rgb); }},
        {FourCharCode("cmyP"), "CMYKProfile", Form::kText, [] { return static_cast<void*>(&S().m_cmyk); }},
        {FourCharCode("labP"), "LabProfile", Form::kText, [] { return static_cast<void*>(&S().m_lab); }},
        {FourCharCode("gryP"), "GrayProfile", Form::kText, [] { return static_cast<void*>(&S().m_gray); }},
        {FourCharCode("pCNm"), "PreserveColorNumbers", Form::kFlag,
         [] { return static_cast<void*>(&S().m_preserveColorNumbers); }},
        {FourCharCode("bPtC"), "BlackPtCompensation", Form::kFlag,
         [] { return static_cast<void*>(&S().m_blackPointCompensation); }},
        {FourCharCode("rgPR"), "RGBPrinterRenderingIntents", Form::kHex4,
         [] { return static_cast<void*>(S().m_rgbPrinterIntents); }},
        {FourCharCode("labR"), "LabRenderingIntents", Form::kHex4,
         [] { return static_cast<void*>(S().m_labIntents); }},
        {FourCharCode("rgMR"), "RGBMonitorRenderingIntents", Form::kHex4,
         [] { return static_cast<void*>(S().m_rgbMonitorIntents); }},
        {FourCharCode("cmyR"), "CMYKRenderingIntents", Form::kHex4,
         [] { return static_cast<void*>(S().m_cmykIntents); }},
        {FourCharCode("prfP"), "ProofProfile", Form::kText, [] { return static_cast<void*>(&S().m_proof); }},
        {FourCharCode("prfR"), "ProofRenderingIntent", Form::kHex1,
         [] { return static_cast<void*>(&S().m_proofIntent); }},
        {FourCharCode("prWP"), "ProofWhitePaper", Form::kFlag,
         [] { return static_cast<void*>(&S().m_proofWhitePaper); }},
        {FourCharCode("prBI"), "ProofBlackInk", Form::kFlag,
         [] { return static_cast<void*>(&S().m_proofBlackInk); }},
        {FourCharCode("gMSw"), "GamutMonitorShow", Form::kFlag,
         [] { return static_cast<void*>(&S().m_gamutMonitorShow); }},
        {FourCharCode("gPSw"), "GamutPrinterShow", Form::kFlag,
         [] { return static_cast<void*>(&S().m_gamutPrinterShow); }},
        {FourCharCode("gClr"), "GamutFilterColor", Form::kHex4,
         [] { return static_cast<void*>(S().m_gamutColor); }},
    };
    return entries;
}

// Finds the four bytes of an intent setting, or null for any other code. The gamut colour has the
// same stored form but is no intent table, so it is excluded by its code.
uint8_t* IntentTable(uint32_t code)
{
    for (const Entry& e : Entries())
        if (e.m_code == code && e.m_form == Form::kHex4 && code != FourCharCode("gClr"))
            return static_cast<uint8_t*>(e.m_field());
    return nullptr;
}

void Set4(uint8_t* target, uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    target[0] = a;
    target[1] = b;
    target[2] = c;
    target[3] = d;
}

} // namespace

CStPrefColorSettings::CStPrefColorSettings()
{
    // Defaults are set whenever the count starts from zero, not just once per run. When the last
    // object has gone, the settings stay as they are until the next one is created, which then
    // resets them.
    if (g_users == 0)
        InitColorSettingsDefaults();
    ++g_users;
}

CStPrefColorSettings::~CStPrefColorSettings()
{
    --g_users;
}

int32_t CStPrefColorSettings::GetUserCount()
{
    return g_users;
}

void InitColorSettingsDefaults()
{
    Settings& s = S();
    s.m_rgb = "Generic sRGB Profile";
    s.m_cmyk = "Generic CMYK Profile";
    s.m_lab = "Generic Lab Profile";
    s.m_gray = "Generic Gray Profile";
    s.m_preserveColorNumbers = false;
    s.m_blackPointCompensation = true;
    Set4(s.m_rgbPrinterIntents, 3, 3, 2, 3);
    Set4(s.m_labIntents, 2, 2, 2, 2);
    Set4(s.m_rgbMonitorIntents, 3, 3, 2, 3);
    Set4(s.m_cmykIntents, 3, 3, 2, 3);
    s.m_proof = "";
    s.m_proofWhitePaper = true;
    s.m_proofBlackInk = true;
    s.m_gamutMonitorShow = false;
    s.m_gamutPrinterShow = false;
    Set4(s.m_gamutColor, 255, 0, 0, 0);
}

void SaveColorSettings(CDataContainer& container)
{
    for (const Entry& e : Entries()) {
        switch (e.m_form) {
        case Form::kText: {
            ProfileNameField<256> field(*static_cast<NString*>(e.m_field()));
            container.AddRecord(e.m_code, 0, e.m_name, field.Data(), field.Size());
            break;
        }
        case Form::kFlag: {
            // The record is two bytes long, the letter and its terminating NUL.
            const char text[2] = {*static_cast<bool*>(e.m_field()) ? 'Y' : 'N', '\0'};
            container.AddRecord(e.m_code, 0, e.m_name, text, 2);
            break;
        }
        case Form::kHex4:
        case Form::kHex1: {
            const uint32_t count = e.m_form == Form::kHex4 ? 4 : 1;
            unsigned char pascal[256];
            BytesToHexText(static_cast<const uint8_t*>(e.m_field()), count, pascal);
            // The field is always 8 bytes. Four bytes fill it completely, leaving no room for a
            // NUL: the default gamut colour is stored as "FF000000". A single byte takes two
            // digits and leaves six zero bytes.
            char field[8] = {};
            // The first byte of the text is its length, so the digits start one further on.
            std::memcpy(field, pascal + 1, pascal[0]);
            container.AddRecord(e.m_code, 0, e.m_name, field, 8);
            break;
        }
        }
    }
}

void LoadColorSettings(CDataContainer& container)
{
    for (const Entry& e : Entries()) {
        unsigned char bytes[256] = {};
        uint32_t length = sizeof bytes;
        // A setting whose record cannot be read keeps its present value, so a container with only
        // some of the records changes only those.
        if (container.GetRecordData(e.m_code, 0, 1, bytes, &length) != 0)
            continue;
        switch (e.m_form) {
        case Form::kText:
            *static_cast<NString*>(e.m_field()) = ProfileNameField<256>::Read(bytes, length);
            break;
        // Anything but a leading Y or y, an empty record included, switches the flag off.
        case Form::kFlag:
            *static_cast<bool*>(e.m_field()) = length > 0 && (bytes[0] == 'Y' || bytes[0] == 'y');
            break;
        case Form::kHex4:
        case Form::kHex1: {
            const uint32_t count = e.m_form == Form::kHex4 ? 4 : 1;
            unsigned char pascal[9];
            // Capping at two digits per byte keeps the text within the 9-byte buffer (1 length
            // byte and at most 8 digits). It also drops the zero padding after a one-byte value.
            pascal[0] = static_cast<unsigned char>(std::min<uint32_t>(length, 2 * count));
            std::memcpy(pascal + 1, bytes, pascal[0]);
            // A record that is too short still sets the whole field, with zeros for the digits it
            // lacks: "FF" loads as 255, 0, 0, 0.
            HexTextToBytes(pascal, static_cast<uint8_t*>(e.m_field()), count);
            break;
        }
        }
    }
}

void GetRGBProfileName(NString& name)
{
    name = S().m_rgb;
}
void GetCMYKProfileName(NString& name)
{
    name = S().m_cmyk;
}
void GetLabProfileName(NString& name)
{
    name = S().m_lab;
}
void GetGrayProfileName(NString& name)
{
    name = S().m_gray;
}
void GetProofProfileName(NString& name)
{
    name = S().m_proof;
}
void SetRGBProfileName(const NString& name)
{
    S().m_rgb = name;
}
void SetCMYKProfileName(const NString& name)
{
    S().m_cmyk = name;
}
void SetLabProfileName(const NString& name)
{
    S().m_lab = name;
}
void SetGrayProfileName(const NString& name)
{
    S().m_gray = name;
}
void SetProofProfileName(const NString& name)
{
    S().m_proof = name;
}
// The C-string setters take null as an empty name.
void SetRGBProfileName(const char* name)
{
    SetRGBProfileName(NString(name ? name : ""));
}
void SetCMYKProfileName(const char* name)
{
    SetCMYKProfileName(NString(name ? name : ""));
}
void SetLabProfileName(const char* name)
{
    SetLabProfileName(NString(name ? name : ""));
}
void SetGrayProfileName(const char* name)
{
    SetGrayProfileName(NString(name ? name : ""));
}
void SetProofProfileName(const char* name)
{
    SetProofProfileName(NString(name ? name : ""));
}

bool GetBlackPointCompensation()
{
    return S().m_blackPointCompensation;
}
void SetBlackPointCompensation(bool on)
{
    S().m_blackPointCompensation = on;
}
bool GetPreserveColorNumbers()
{
    return S().m_preserveColorNumbers;
}
void SetPreserveColorNumbers(bool on)
{
    S().m_preserveColorNumbers = on;
}
int32_t GetProofRenderingIntent()
{
    return S().m_proofIntent;
}
void SetProofRenderingIntent(int8_t intent)
{
    S().m_proofIntent = intent;
}
bool GetProofWhitePaper()
{
    return S().m_proofWhitePaper;
}
void SetProofWhitePaper(bool on)
{
    S().m_proofWhitePaper = on;
}
bool GetProofBlackInk()
{
    return S().m_proofBlackInk;
}
void SetProofBlackInk(bool on)
{
    S().m_proofBlackInk = on;
}
bool GetGamutMonitorShow()
{
    return S().m_gamutMonitorShow;
}
void SetGamutMonitorShow(bool on)
{
    S().m_gamutMonitorShow = on;
}
bool GetGamutPrinterShow()
{
    return S().m_gamutPrinterShow;
}
void SetGamutPrinterShow(bool on)
{
    S().m_gamutPrinterShow = on;
}
void GetGamutFilterColor(uint8_t color[4])
{
    std::memcpy(color, S().m_gamutColor, 4);
}
void SetGamutFilterColor(const uint8_t color[4])
{
    std::memcpy(S().m_gamutColor, color, 4);
}

bool GetRenderingIntents(uint32_t code, uint8_t intents[4])
{
    const uint8_t* table = IntentTable(code);
    // For a code that is no intent table the caller's array is left unwritten.
    if (!table)
        return false;
    std::memcpy(intents, table, 4);
    return true;
}

bool SetRenderingIntents(uint32_t code, const uint8_t intents[4])
{
    uint8_t* table = IntentTable(code);
    if (!table)
        return false;
    std::memcpy(table, intents, 4);
    return true;
}

// A colour type other than these four leaves the name as it came in, so the caller must give it a
// starting value.
void GetWorkingProfileName(int16_t colorType, NString& name)
{
    switch (colorType) {
    case kColorRGB:
        name = S().m_rgb;
        break;
    case kColorCMYK:
        name = S().m_cmyk;
        break;
    case kColorLab:
        name = S().m_lab;
        break;
    case kColorGray:
        name = S().m_gray;
        break;
    default:
        break;
    }
}

// A given name wins; an empty one stands for the working profile of the colour type.
void ResolveProfileName(const NString& name, int16_t colorType, NString& resolved)
{
    if (!name.IsEmpty()) {
        resolved = name;
        return;
    }
    // Cleared first because GetWorkingProfileName may write nothing: for a type without a working
    // profile the result is then empty, not an old value.
    resolved.Clear();
    GetWorkingProfileName(colorType, resolved);
}

void ResolveProfileNameC(const char* name, int16_t colorType, NString& resolved)
{
    ResolveProfileName(NString(name ? name : ""), colorType, resolved);
}

namespace {

struct NamePair
{
    const char* m_from;
    const char* m_to;
};

// Replaces the name by the partner of the first entry it equals without regard to case, and leaves
// it alone if there is none. It stops after one replacement, so the new name is not looked up
// again.
void MapName(NString& name, const NamePair* pairs, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        if (name.CompareNoCase(pairs[i].m_from) == 0) {
            name = pairs[i].m_to;
            return;
        }
}

// Two names lead to "@sRGB", so an alias cannot be turned back into the name it came from.
const NamePair kAliases[] = {
    {"sRGB IEC61966-2.1", "@sRGB"},     {"Generic sRGB Profile", "@sRGB"},
    {"ProPhoto RGB", "@ProPhotoRGB"},   {"Generic Gray Profile", "@GRAY"},
    {"Generic Lab Profile", "@CIELAB"}, {"Generic CMYK Profile", "@EuroscaleCoated"}};

// The generic Lab name has no entry and passes through unchanged.
const NamePair kGenericNames[] = {{"Generic sRGB Profile", "sRGB IEC61966-2.1"},
                                  {"Generic Gray Profile", "Black Ink - ISO Coated"},
                                  {"Generic CMYK Profile", "Euroscale Coated v2"}};

} // namespace

void ProfileNameToAlias(NString& name)
{
    MapName(name, kAliases, std::size(kAliases));
}

void ProfileNameToAliasInPlace(char* name)
{
    if (!name)
        return;
    NString text(name);
    ProfileNameToAlias(text);
    // An alias is never longer than the name it replaces.
    const std::string& bytes = text.GetStdString();
    // Equal length is allowed since the buffer already has room for it: "ProPhoto RGB" and
    // "@ProPhotoRGB" both have 12 characters. The extra byte copied is the terminating NUL.
    if (bytes.size() <= std::strlen(name))
        std::memcpy(name, bytes.c_str(), bytes.size() + 1);
}

void MapGenericProfileName(NString& name)
{
    MapName(name, kGenericNames, std::size(kGenericNames));
}

// Returns an opened profile, or null when the name is not found or an empty name comes with a type
// not handled here. The caller closes it, as GetDefaultRenderingIntent does.
jovCMMProfile OpenProfileByName(const NString& name, int16_t colorType)
{
    CMMLibrary& cmm = CMMLibrary::Calls();
    // An empty name asks the colour library for its own profile and does not look at the names in
    // the settings. To use those, pass the name through ResolveProfileName first.
    if (name.IsEmpty()) {
        switch (colorType) {
        case kColorRGB:
            return cmm.m_getWorkingProfile(0);
        case kColorCMYK:
            return cmm.m_getWorkingProfile(4);
        case kColorLab:
            return cmm.m_getWorkingProfile(2);
        case kColorGray:
            return cmm.m_loadStandardProfile(3);
        default:
            return nullptr;
        }
    }
    TProfileEntry entry;
    if (!FindProfileInfo(name, entry, true, -1))
        return nullptr;
    // A profile that carries its data is opened from memory; only the others are read from their
    // path.
    if (entry.CarriesData())
        return cmm.m_loadProfileFromBuffer(entry.Data(), entry.Size());
    return cmm.m_loadProfileFromFile(entry.m_path.c_str());
}

int32_t GetDefaultRenderingIntent(const NString& sourceName, int16_t sourceType,
                                  const NString& destinationName, int16_t destinationType)
{
    // The key covers both names and both types, source before destination, so the two directions
    // of a conversion are normally stored apart.
    NChecksum crc(NChecksum::kCRC32);
    crc.Update(sourceName.GetStdString());
    crc.Update(std::to_string(sourceType));
    crc.Update(destinationName.GetStdString());
    crc.Update(std::to_string(destinationType));
    const uint32_t key = crc.GetValue();
    auto& cache = IntentCache();
    if (const auto it = cache.find(key); it != cache.end())
        return it->second;

    CMMLibrary& cmm = CMMLibrary::Calls();
    jovCMMProfile source = OpenProfileByName(sourceName, sourceType);
    jovCMMProfile destination = OpenProfileByName(destinationName, destinationType);
    // Preset to the relative intent, so the result is relative if the call leaves the value alone.
    int suggested = kIntentRelative, flags = 0;
    cmm.m_defaultColorSettings(source, destination, &suggested, &flags);
    cmm.m_closeProfile(&source);
    cmm.m_closeProfile(&destination);
    int32_t intent = kIntentRelative;
    // Suggestions 0 and 1 are kept, 3 and 4 both become the absolute intent, and any other value,
    // 2 included, stays relative.
    if (suggested == 0 || suggested == 1)
        intent = suggested;
    else if (suggested == 3 || suggested == 4)
        intent = kIntentAbsolute;
    cache[key] = intent;
    return intent;
}

// Writes a length byte followed by upper-case digits, two per byte: 3, 3, 2, 3 gives length 8 and
// "03030203". The buffer must hold 1 + 2 x count bytes, at most 256.
void BytesToHexText(const uint8_t* bytes, uint32_t count, unsigned char* pascal)
{
    static const char kDigits[] = "0123456789ABCDEF";
    uint32_t n = 0;
    for (uint32_t i = 0; i < count && n < 255; ++i) {
        pascal[1 + n++] = static_cast<unsigned char>(kDigits[bytes[i] >> 4]);
        // The length byte can count no more than 255 digits. After 127 bytes there are 254, so the
        // 128th byte contributes only its high digit.
        if (n < 255)
            pascal[1 + n++] = static_cast<unsigned char>(kDigits[bytes[i] & 0xF]);
    }
    pascal[0] = static_cast<unsigned char>(n);
}

// Fills exactly count bytes whatever the text holds. Digits past the end and characters that are
// not hex count as 0, so a text of "F" gives 0xF0 first and zeros after it.
void HexTextToBytes(const unsigned char* pascal, uint8_t* bytes, uint32_t count)
{
    const uint32_t length = pascal[0];
    auto digit = [&](uint32_t position) -> uint8_t {
        if (position >= length)
            return 0;
        const unsigned char c = pascal[1 + position];
        if (c >= '0' && c <= '9')
            return static_cast<uint8_t>(c - '0');
        if (c >= 'A' && c <= 'F')
            return static_cast<uint8_t>(c - 'A' + 10);
        if (c >= 'a' && c <= 'f')
            return static_cast<uint8_t>(c - 'a' + 10);
        return 0;
    };
    // The first digit of a pair is the high half: "3A" gives 3 x 16 + 10 = 58.
    for (uint32_t i = 0; i < count; ++i)
        bytes[i] = static_cast<uint8_t>(digit(2 * i) << 4 | digit(2 * i + 1));
}
