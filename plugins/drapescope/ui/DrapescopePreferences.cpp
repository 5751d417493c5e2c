/*
 * Moves the test-square and grid settings between the preferences store and plain values, with a
 * reader and a writer for each setting. The file pointer only tells whether a store is open; the
 * calls that fetch and store take just a key. A reader fills its outputs as one group, from the
 * stored values or from fixed defaults, and its result says which. Units and colour spaces are
 * stored as words, which the lookup tables translate to codes and back.
 */
#include "plugins/drapescope/ui/DrapescopePreferences.h"

#include "framework/cms/CStPrefFileXML.h"

#include <array>
#include <cstring>

namespace {

constexpr const char* kSizeValue = "Simulation.Square.Size.Value";
constexpr const char* kSizeUnits = "Simulation.Square.Size.Units";
constexpr const char* kColor1 = "Simulation.Square.Color1.FilterColor";
constexpr const char* kColor2 = "Simulation.Square.Color2.FilterColor";
constexpr const char* kGridColor = "Simulation.Grid.Color";

// Indexed by unit code, so the order is fixed. Each word here is also in kAliases with the same
// code, which lets a written unit read back unchanged.
constexpr const char* kUnitWords[8] = {"pix", "pt", "inch", "mm", "cm", "pica", "rep", "m"};

// The aliases a stored unit word is read by, in order; the second and third carry the
// byte 0x92 for the accented letter, as the older files wrote it.
struct Alias
{
    // Room for the longest entry, the 12 letters of "repeticiones", and its terminator.
    char text[15];
    int32_t unit;
};
// Entries must be in lower case: SquareUnitFromWord folds the stored word before it compares.
constexpr Alias kAliases[20] = {
    {"pix", 0},      {"p\x92xel", 0}, {"p\x92xels", 0}, {"mm", 3},           {"cm", 4},
    {"m", 7},        {"metros", 7},   {"pc", 5},        {"pica", 5},         {"picas", 5},
    {"pt", 1},       {"punto", 1},    {"puntos", 1},    {"pul", 2},          {"pulgada", 2},
    {"pulgadas", 2}, {"r", 6},        {"rep", 6},       {"repeticiones", 6}, {"inch", 2},
};

constexpr const char* kSpaceNames[7] = {"RGB", "HSB", "CMYK", "LAB", "GRAY", "HSL", "XYZ"};

// ASCII letters of the text in one case.
std::string Folded(const std::string& text, bool upper)
{
    std::string out = text;
    // Only the 26 ASCII letters change, whatever the locale, so a byte such as 0x92 passes through
    // and can still match its alias.
    for (char& c : out)
        if (upper && c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        else if (!upper && c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

std::string Key(const char* key, const char* sub)
{
    return std::string(key) + "." + sub;
}

bool ReadColor(CStPrefFileXML* file, const char* key, const std::array<uint8_t, 4>& fallback,
               uint8_t components[4], int16_t& space)
{
    uint8_t read[4] = {};
    std::string name;
    bool ok = file != nullptr;
    // Stops at the first missing component; the results stay in locals until all five sub-keys
    // have been read.
    for (int k = 0; k < 4 && ok; ++k) {
        int32_t value = 0;
        ok = PrefGetLong(Key(key, ("Comp" + std::to_string(k)).c_str()).c_str(), &value);
        read[k] = uint8_t(value);
    }
    ok = ok && PrefGetString(Key(key, "Space").c_str(), &name);
    if (!ok) {
        // One sub-key missing: the default for all five.
        std::memcpy(components, fallback.data(), 4);
        space = 0;
        return false;
    }
    std::memcpy(components, read, 4);
    // An unknown space name is not a failure: it gives code 0 and the stored components are kept.
    space = ColorSpaceCodeFromName(name);
    return true;
}

void WriteColor(CStPrefFileXML* file, const char* key, const uint8_t components[4], int16_t space)
{
    if (!file)
        return;
    for (int k = 0; k < 4; ++k)
        PrefSetUChar(Key(key, ("Comp" + std::to_string(k)).c_str()).c_str(), components[k]);
    // A code outside 0 to 6 is stored as "RGB", the fallback of ColorSpaceName.
    PrefSetString(Key(key, "Space").c_str(), ColorSpaceName(space));
}

} // namespace

std::string SquareUnitWord(int32_t unit)
{
    return unit >= 0 && unit < 8 ? kUnitWords[unit] : kUnitWords[0];
}

int32_t SquareUnitFromWord(const std::string& word)
{
    if (word.size() >= 256)
        return 0;
    const std::string lower = Folded(word, false);
    // The whole word must match: "CM" folds to "cm" and gives 4, while "cms" matches nothing and
    // gives 0.
    for (const Alias& alias : kAliases)
        if (lower == alias.text)
            return alias.unit;
    return 0;
}

std::string ColorSpaceName(int32_t space)
{
    return space >= 0 && space < 7 ? kSpaceNames[space] : kSpaceNames[0];
}

int16_t ColorSpaceCodeFromName(const std::string& name)
{
    if (name.size() >= 256)
        return 0;
    // The names in the table are upper case, so "Lab" becomes "LAB" and gives 3.
    const std::string upper = Folded(name, true);
    for (int16_t i = 0; i < 7; ++i)
        if (upper == kSpaceNames[i])
            return i;
    return 0;
}

bool ReadSquareSize(CStPrefFileXML* file, double& value, int32_t& unit)
{
    double read = 0;
    std::string word;
    // The null test comes first, so without a file no preference is asked for.
    if (!file || !PrefGetDouble(kSizeValue, &read) || !PrefGetString(kSizeUnits, &word)) {
        // Either missing: both defaults together.
        value = 10;
        unit = 4;
        return false;
    }
    value = read;
    // A word that is present but unknown still counts as read: the stored number is kept and taken
    // as pixels.
    unit = SquareUnitFromWord(word);
    return true;
}

void WriteSquareSize(CStPrefFileXML* file, double value, int32_t unit)
{
    if (!file)
        return;
    PrefSetDouble(kSizeValue, value);
    PrefSetString(kSizeUnits, SquareUnitWord(unit));
}

bool ReadSquareColor1(CStPrefFileXML* file, uint8_t components[4], int16_t& space)
{
    return ReadColor(file, kColor1, {255, 255, 0, 255}, components, space);
}

bool ReadSquareColor2(CStPrefFileXML* file, uint8_t components[4], int16_t& space)
{
    return ReadColor(file, kColor2, {255, 255, 255, 255}, components, space);
}

void WriteSquareColor1(CStPrefFileXML* file, const uint8_t components[4], int16_t space)
{
    WriteColor(file, kColor1, components, space);
}

void WriteSquareColor2(CStPrefFileXML* file, const uint8_t components[4], int16_t space)
{
    WriteColor(file, kColor2, components, space);
}

bool ReadSelectionColor(CStPrefFileXML* file, uint16_t rgb[3])
{
    uint16_t read[3] = {};
    const char* names[3] = {"red", "green", "blue"};
    bool ok = file != nullptr;
    for (int k = 0; k < 3 && ok; ++k)
        ok = PrefGetUShort(Key(kGridColor, names[k]).c_str(), &read[k]);
    if (!ok) {
        // A fixed mid blue when any is missing.
        rgb[0] = 0x0000;
        rgb[1] = 0x8000;
        rgb[2] = 0xFFFF;
        return false;
    }
    // The size comes from the local array, 6 bytes; rgb is a pointer here and its sizeof would be
    // a pointer's.
    std::memcpy(rgb, read, sizeof read);
    return true;
}

void WriteSelectionColor(CStPrefFileXML* file, const uint16_t rgb[3])
{
    if (!file)
        return;
    const char* names[3] = {"red", "green", "blue"};
    for (int k = 0; k < 3; ++k)
        PrefSetULong(Key(kGridColor, names[k]).c_str(), rgb[k]);
}
