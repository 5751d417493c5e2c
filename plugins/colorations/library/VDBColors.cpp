/*
 * Turns the stored bytes of colour and gradient fields into NColor and NGradient objects and back,
 * and fills the default values of new records. A field's type code gives its space index and bit
 * depth, and these choose the byte layout. ProfilesOf supplies the profile paths, kept in a cache
 * per thread. Reading sets up the colour's profile or space first and then decodes the entry;
 * writing converts to the library's profile first and then encodes. CMYK is inverted on its way
 * into a record and inverted back on its way out, so both directions must change together. The
 * gradients mode and the default profile names are shared by the whole process, the first as an
 * atomic, the second under a lock.
 */
#include "plugins/colorations/library/VDBColors.h"

#include "libs/color/ColorSpaces.h"
#include "libs/color/NColor.h"
#include "libs/color/NGradient.h"
#include "plugins/colorations/library/VDBFieldTypes.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace {

std::atomic<int32_t> g_gradientsMode{0};
std::mutex g_namesLock;
// Slots run RGB, CMYK, Lab and are not space indexes: space 2 is in slot 1 and space 3 in slot 2.
// Read and write them only with g_namesLock held.
std::string g_defaultNames[3] = {"Generic RGB Profile", "Generic CMYK Profile", "Generic Lab Profile"};

int32_t ModelSpace(int32_t spaceIndex)
{
    return LibraryModelSpace(spaceIndex);
}

uint32_t ComponentCount(int32_t spaceIndex)
{
    return LibraryComponentCount(spaceIndex);
}

// A gradient of 256 levels that is one colour throughout.
NGradient FlatGradient(const NColor& colour)
{
    // Two stops of the same colour, at the first and last level, leave nothing to vary between
    // them.
    NGradient flat(256, colour.GetSpace(), false, nullptr);
    flat.SetColorAt(0, colour, 0);
    flat.SetColorAt(255, colour, 0);
    return flat;
}

} // namespace

int32_t LibraryModelSpace(int32_t spaceIndex)
{
    // The position in this array is the space index (2 is CMYK, 4 is Gray), so the order must not
    // change. An index outside 0 to 6 gives kSpaceNone.
    static constexpr int32_t kSpaces[7] = {kSpaceRGB,  kSpaceHSB, kSpaceCMYK, kSpaceLab,
                                           kSpaceGray, kSpaceHSL, kSpaceXYZ};
    return spaceIndex >= 0 && spaceIndex <= 6 ? kSpaces[spaceIndex] : kSpaceNone;
}

uint32_t LibraryComponentCount(int32_t spaceIndex)
{
    // Anything but CMYK and Gray answers 3, even an index out of range, so callers that take an
    // index from outside check it first.
    return spaceIndex == 2 ? 4 : spaceIndex == 4 ? 1 : 3;
}

void SetLibraryGradientsMode(int32_t mode)
{
    g_gradientsMode = mode;
}

int32_t GetLibraryGradientsMode()
{
    return g_gradientsMode;
}

void SetLibraryDefaultProfileNames(const std::string& rgb, const std::string& cmyk, const std::string& lab)
{
    std::lock_guard<std::mutex> lock(g_namesLock);
    g_defaultNames[0] = rgb;
    g_defaultNames[1] = cmyk;
    g_defaultNames[2] = lab;
}

std::string GetLibraryDefaultProfileName(int32_t spaceIndex)
{
    // The lock is held while the name is copied into the result, so a caller never sees a name
    // half replaced. Spaces without a default profile give an empty string.
    std::lock_guard<std::mutex> lock(g_namesLock);
    return spaceIndex == 0   ? g_defaultNames[0]
           : spaceIndex == 2 ? g_defaultNames[1]
           : spaceIndex == 3 ? g_defaultNames[2]
                             : "";
}

int16_t VDBTableSpaceIndex(const VDBTableRef& table)
{
    // The loop does not stop at the first hit: with several colour or gradient fields the last one
    // decides. A null table counts as having no fields and gives -1. Field indexes start at 1.
    int16_t space = -1;
    const uint16_t count = table ? table->get_FieldCount() : 0;
    for (uint16_t i = 1; i <= count; ++i) {
        const int32_t s = VDBFieldSpaceIndex(VDBGetFieldType(table, i));
        if (s >= 0)
            space = static_cast<int16_t>(s);
    }
    return space;
}

int32_t VDBLibraryBitDepth(const VDBTableRef& table)
{
    // "Color" is looked up before "Gradient", so the colour field's depth is the answer when a
    // library has both.
    for (const char* name : {"Color", "Gradient"}) {
        const uint16_t index = VDBFindFieldByName(table, name, false);
        if (index != 0)
            return ColorFieldTypeBitDepth(VDBGetFieldType(table, index));
    }
    return -1;
}

void VDBSetRecordDefaults(const VDBTableRef& table)
{
    // Blanking comes before the loop, which then replaces the values of colour and gradient
    // fields; fields of other types keep what this call left.
    table->SetBlank(2);
    const uint16_t count = table->get_FieldCount();
    for (uint16_t i = 1; i <= count; ++i) {
        const int32_t type = VDBGetFieldType(table, i);
        const int32_t space = VDBFieldSpaceIndex(type);
        const int32_t depth = ColorFieldTypeBitDepth(type);
        if (space < 0)
            continue;
        // A type that has a space but is no colour type is a gradient type and goes on to the code
        // below. The 16 bytes hold the largest colour value, four 32-bit floats.
        if (ColorTypeSpaceIndex(type) >= 0) {
            unsigned char white[16] = {};
            SpaceWhite(space, depth, white);
            VDBWriteFieldValue(table, i, kVDBModeNewRecord, type, white, 0);
            continue;
        }
        const uint32_t components = ComponentCount(space);
        NGradient flat = FlatGradient(NColor::MakeDefault(ModelSpace(space), components));
        std::vector<unsigned char> bytes(static_cast<size_t>(GradientValueSize(type)), 0);
        const int made = depth == 8    ? flat.GetTable8CMYKInverted(bytes.data())
                         : depth == 16 ? flat.GetTable16CMYKInverted(bytes.data())
                                       : flat.GetTableFloatCMYKInverted(bytes.data());
        // When the table cannot be made nothing is written, and the gradient field stays blank.
        if (made == 0)
            VDBWriteFieldValue(table, i, kVDBModeNewRecord, type, bytes.data(), 0);
    }
}

// ---- colours and gradients in records -------------------------------------------------

#include "framework/cms/CStPrefColorSettings.h"
#include "framework/cms/CStProfileList.h"
#include "libs/utilities/NString.h"
#include "plugins/colorations/library/CVDBColorManagementInfo.h"
#include "plugins/colorations/library/VDBLibrary.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kLabProfile = "@CIELAB";
// Lab encodings of the colour-management library: floats, and 16 bits on the host's scale.
constexpr int kLabFloat = 25;
constexpr int kLab16Host = 29;

// The framework colour type of a space index for working profiles (RGB, CMYK, Lab, Gray).
int16_t ColorTypeOf(int32_t spaceIndex)
{
    // HSB, HSL and XYZ have no working profile here and give -1, which WorkingProfilePath turns
    // into an empty path.
    return spaceIndex == 0 ? 0 : spaceIndex == 2 ? 2 : spaceIndex == 3 ? 3 : spaceIndex == 4 ? 4 : -1;
}

// The file path of a listed profile, or empty.
std::string ListedPath(const std::string& name)
{
    // A name that is not in the profile list gives the same empty path as no name at all; callers
    // then work without a profile.
    TProfileEntry entry;
    if (name.empty() ||
        !FindProfileInfo(NString(name, NString::kEncodingUTF8), entry, false, kProfileListAll))
        return {};
    return entry.m_path;
}

std::string WorkingProfilePath(int32_t spaceIndex)
{
    const int16_t type = ColorTypeOf(spaceIndex);
    if (type < 0)
        return {};
    NString name;
    GetWorkingProfileName(type, name);
    return ListedPath(name.GetUtf8());
}

std::string WithoutMark(const char* text)
{
    std::string value = text;
    // rfind with position 0 tests only the start of the text. A mark left in place would become
    // part of the name that is looked up in the profile list. The text must not be null.
    if (value.rfind("\xEF\xBB\xBF", 0) == 0)
        value.erase(0, 3);
    return value;
}

// The profile colours of the library are read in: a path, or empty for none.
std::string ReadingProfilePath(const VDBDatabaseRef& database, int32_t spaceIndex)
{
    // Lab needs no lookup. For other spaces a profile named by the library wins, and the working
    // profile is used only when the library names none: a named profile that is not listed gives
    // an empty path, not the working profile.
    if (spaceIndex == 3)
        return kLabProfile;
    char name[256];
    if (VDBGetProfileName(database, name, nullptr))
        return ListedPath(WithoutMark(name));
    return WorkingProfilePath(spaceIndex);
}

std::string WritingProfilePath(const VDBDatabaseRef& database, int32_t spaceIndex)
{
    if (spaceIndex == 3)
        return kLabProfile;
    char name[256];
    if (VDBGetProfileName(database, name, nullptr))
        return ListedPath(WithoutMark(name));
    // The one step that reading does not have: for RGB and CMYK, a working profile name obtained
    // through the database is tried before the framework's own.
    const int16_t type = ColorTypeOf(spaceIndex);
    if ((type == 0 || type == 2) && VDBGetWorkingProfileName(database, type, name, nullptr))
        return ListedPath(WithoutMark(name));
    return WorkingProfilePath(spaceIndex);
}

// What colour reads and writes derive from a library: its space and profile files. It
// is kept while the database's change stamp stays the same (no record, field or table
// changed since), so a walk over the records looks the profiles up once.
struct LibraryProfiles
{
    // 0 means the cache is not filled.
    uint64_t stamp = 0;
    fbl::String table;
    int16_t space = -1;
    // An empty path means no profile: reads then use the plain space, writes skip the conversion,
    // and gradients are built in the field's space alone.
    std::string reading, writing, gradients;
};

// The table must not be null. The result refers to this thread's single cache entry, and the next
// call for another table or after a change overwrites it, so copy what has to outlive such a call.
const LibraryProfiles& ProfilesOf(const VDBTableRef& table)
{
    thread_local LibraryProfiles cache;
    const VDBDatabaseRef database = table->get_Database();
    const fbl::String name = table->get_Name();
    if (cache.stamp != 0 && cache.stamp == database->get_ChangeStamp() && cache.table == name)
        return cache;
    // The stamp is cleared first and set last. If a lookup in between throws, the half-filled
    // entry is not taken for a valid one on the next call.
    cache.stamp = 0;
    cache.space = VDBTableSpaceIndex(table);
    cache.reading = ReadingProfilePath(database, cache.space);
    cache.writing = WritingProfilePath(database, cache.space);
    cache.gradients = cache.space == 3 ? std::string() : VDBLibraryProfilePath(database);
    cache.table = name;
    cache.stamp = database->get_ChangeStamp();
    return cache;
}

// The element type selects the setter, so each depth reaches the colour in its own number format.
// Only count elements are used, though a table entry has room for four.
template <class T> void ColourFromEntry(NColor& colour, const T* entry, uint32_t count)
{
    if constexpr (std::is_same_v<T, float>)
        colour.SetValues(count, entry);
    else if constexpr (std::is_same_v<T, uint16_t>)
        colour.SetWords(count, entry);
    else
        colour.SetBytes(count, entry);
}

// Reads a table of 256 entries with four elements each, followed by 256 mask bytes in which 255
// marks a stop. That makes 1280 bytes at 8 bits, 2304 at 16 and 4352 for floats, and the caller
// must supply all of them. The gradient is assigned only at the end, so it is unchanged when the
// answer is false.
template <class T>
bool GradientFromTable(const VDBTableRef& table, const void* bytes, int32_t spaceIndex, NGradient& gradient)
{
    if (bytes == nullptr || spaceIndex < 0 || spaceIndex > 6)
        return false;
    // Declared outside the try block so that a database error while finding the path leaves it
    // null: the gradient is then built without a profile instead of failing.
    ProfileHandle loaded = nullptr;
    if (spaceIndex != 3) {
        try {
            const std::string& path = ProfilesOf(table).gradients;
            loaded = path.empty() ? nullptr : jovCMM_LoadProfileFromFile(path.c_str());
        } catch (const fbl::xException&) {
        }
    }
    const colorcmm::OwnedProfile profile(loaded);
    const int32_t space = ModelSpace(spaceIndex);
    const uint32_t count = ComponentCount(spaceIndex);
    // A profile of another colour space than the field's cannot carry its values.
    const bool useProfile = profile.Get() != nullptr && SpaceOfProfile(profile.Get()) == space;
    NGradient built =
        useProfile ? NGradient(256, profile.Get(), true, nullptr) : NGradient(256, space, false, nullptr);
    const auto* entries = static_cast<const T*>(bytes);
    const auto* mask = static_cast<const uint8_t*>(bytes) + 1024 * sizeof(T);
    // A gradient needs two stops: with fewer marks, the ends are stops too.
    const bool ends = std::count(mask, mask + 256, uint8_t{255}) < 2;
    // Example: with only level 100 marked, the stops are 0, 100 and 255; with levels 50 and 200
    // marked, the stops are just those two and the ends are passed over.
    for (uint32_t level = 0; level < 256; ++level) {
        if (mask[level] != 255 && !(ends && (level == 0 || level == 255)))
            continue;
        NColor colour(space, count);
        if (useProfile)
            colour.SetProfile(profile.Get());
        // The step is four elements whatever the space, so level 10 starts at element 40 even for
        // Gray, which uses only the first of its four.
        ColourFromEntry(colour, entries + level * 4, count);
        if (spaceIndex == 2)
            colour.Invert();
        built.SetColorAt(level, colour, 0);
    }
    gradient = built;
    return true;
}

} // namespace

bool GradientFromTable8(const VDBTableRef& table, const void* bytes, int32_t spaceIndex, NGradient& gradient)
{
    return GradientFromTable<uint8_t>(table, bytes, spaceIndex, gradient);
}

bool GradientFromTable16(const VDBTableRef& table, const void* bytes, int32_t spaceIndex, NGradient& gradient)
{
    return GradientFromTable<uint16_t>(table, bytes, spaceIndex, gradient);
}

bool GradientFromTable32(const VDBTableRef& table, const void* bytes, int32_t spaceIndex, NGradient& gradient)
{
    return GradientFromTable<float>(table, bytes, spaceIndex, gradient);
}

namespace {

// Clearing first gives a defined value to any byte the table call does not fill. Those calls
// answer 0 for success. Any depth but 8 and 16 is written as floats, so size must fit the field
// type.
bool MakeTable(NGradient& gradient, int32_t depth, void* out, size_t size)
{
    std::memset(out, 0, size);
    const int made = depth == 8    ? gradient.GetTable8CMYKInverted(out)
                     : depth == 16 ? gradient.GetTable16CMYKInverted(out)
                                   : gradient.GetTableFloatCMYKInverted(out);
    return made == 0;
}

} // namespace

// Decodes the table to a gradient and encodes it again at the same depth, so the stops are set
// anew by the rules of GradientFromTable. out must hold GradientValueSize(type) bytes. A type that
// is no gradient type is refused before out is touched.
bool RebuildGradientTable(const VDBTableRef& table, int32_t type, const void* in, void* out)
{
    const int32_t space = GradientTypeSpaceIndex(type);
    const int32_t depth = ColorFieldTypeBitDepth(type);
    if (space < 0)
        return false;
    NGradient gradient(256, kSpaceRGB, false, nullptr);
    const bool built = depth == 8    ? GradientFromTable8(table, in, space, gradient)
                       : depth == 16 ? GradientFromTable16(table, in, space, gradient)
                                     : GradientFromTable32(table, in, space, gradient);
    return built && MakeTable(gradient, depth, out, static_cast<size_t>(GradientValueSize(type)));
}

// The colour must already have its space, because its space and component count decide how the
// bytes are read. The entry must hold 8 bytes at 16 bits and 16 bytes for floats.
void SetColorFromStoredEntry(NColor& colour, int32_t depth, const unsigned char* entry)
{
    const uint32_t count = std::min<uint32_t>(colour.GetCount(), 4);
    if (depth == 8) {
        colour.SetBytes(count, entry);
    } else if (depth == 16 && colour.GetSpace() == kSpaceLab) {
        // 16-bit Lab is kept on the host's scale (L x 32768 / 100, a x 128 + 16384).
        float lab[4] = {};
        // Example: L 50 is kept as 16384, and a 10 as 10 x 128 + 16384 = 17664. Plain word values
        // would not fit this scale, hence the separate branch.
        jovCMM_ConvertLab2Lab(entry, kLab16Host, lab, kLabFloat, 1);
        colour.SetValues(3, lab);
    } else if (depth == 16) {
        uint16_t words[4];
        // Copied rather than cast, since a byte pointer need not be aligned for words or floats.
        std::memcpy(words, entry, 8);
        colour.SetWords(count, words);
    } else {
        float values[4];
        std::memcpy(values, entry, 16);
        colour.SetValues(count, values);
    }
    // Has to follow the branches above, because it works on the values they have just set.
    if (colour.GetSpace() == kSpaceCMYK)
        colour.Invert();
}

// The colour is taken by value, so the inversion does not reach the caller's object. Writes 4, 8
// or 16 bytes by depth, with unused components as zero: an RGB colour at 8 bits ends in a 0 byte.
void StoredEntryFromColor(NColor colour, int32_t depth, unsigned char* entry)
{
    if (colour.GetSpace() == kSpaceCMYK)
        colour.Invert();
    const uint32_t count = std::min<uint32_t>(colour.GetCount(), 4);
    if (depth == 8) {
        for (uint32_t i = 0; i < 4; ++i)
            entry[i] = i < count ? colour.GetByte(i) : 0;
    } else if (depth == 16 && colour.GetSpace() == kSpaceLab) {
        float lab[4] = {};
        for (uint32_t i = 0; i < 3 && i < count; ++i)
            lab[i] = colour.GetFloatValue(i);
        // Lab has three components; clearing all 8 bytes first keeps the fourth word from holding
        // leftover data.
        std::memset(entry, 0, 8);
        jovCMM_ConvertLab2Lab(lab, kLabFloat, entry, kLab16Host, 1);
    } else if (depth == 16) {
        uint16_t words[4] = {};
        for (uint32_t i = 0; i < count; ++i)
            words[i] = colour.GetWord(i);
        std::memcpy(entry, words, 8);
    } else {
        float values[4] = {};
        for (uint32_t i = 0; i < count; ++i)
            values[i] = colour.GetFloatValue(i);
        std::memcpy(entry, values, 16);
    }
}

// The space comes from the table as a whole, through ProfilesOf, not from this field's type. On
// failure the colour may already have a new profile or space, so its value counts only when the
// answer is true.
bool VDBReadColor(const VDBTableRef& table, uint16_t index, NColor& colour)
{
    try {
        const int32_t type = VDBGetFieldType(table, index);
        const int32_t depth = ColorFieldTypeBitDepth(type);
        const LibraryProfiles& profiles = ProfilesOf(table);
        const int32_t space = profiles.space;
        const std::string& path = profiles.reading;
        // If there is no path, or the profile cannot be set or yields no handle, the colour gets
        // the plain model space, so that the entry can still be decoded.
        if (path.empty() || colour.SetProfileByPath(NString(path, NString::kEncodingUTF8)) != 0 ||
            colour.GetProfileHandle(false) == nullptr)
            colour.SetSpace(ModelSpace(space));
        unsigned char raw[16] = {};
        if (depth < 0 || VDBReadField(table, index, raw, 0) != 1)
            return false;
        SetColorFromStoredEntry(colour, depth, raw);
        colour.SetPrecision(depth);
        return true;
    } catch (const fbl::xException&) {
        return false;
    }
}

// Answers false when the library has no writing profile or the conversion fails. Database errors
// are caught here and also give false.
bool VDBConvertToLibraryProfile(const VDBTableRef& table, NColor& colour)
{
    try {
        const std::string path = ProfilesOf(table).writing;
        return !path.empty() &&
               colour.ConvertToProfileFile(NString(path, NString::kEncodingUTF8), -1, 0, 0) == 0;
    } catch (const fbl::xException&) {
        return false;
    }
}

bool VDBWriteColor(const VDBTableRef& table, uint16_t index, int32_t mode, NColor colour)
{
    const int32_t depth = ColorFieldTypeBitDepth(VDBGetFieldType(table, index));
    if (depth != 8 && depth != 16 && depth != 32)
        return false;
    // The result is not checked: without a usable profile the colour is stored with the values it
    // has. The caller should therefore pass a colour already in the field's space, as
    // VDBStoreColorAndGradient does.
    VDBConvertToLibraryProfile(table, colour);
    unsigned char raw[16] = {};
    StoredEntryFromColor(colour, depth, raw);
    return VDBWriteField(table, index, mode, raw, 0) == 1;
}

bool VDBReadGradient(const VDBTableRef& table, uint16_t index, NGradient& gradient)
{
    try {
        const int32_t type = VDBGetFieldType(table, index);
        const int32_t space = GradientTypeSpaceIndex(type);
        const int32_t depth = ColorFieldTypeBitDepth(type);
        if (space < 0)
            return false;
        std::vector<unsigned char> raw(static_cast<size_t>(GradientValueSize(type)));
        if (VDBReadField(table, index, raw.data(), 0) != 1)
            return false;
        // Only a starting object; GradientFromTable replaces it with one in the field's own space.
        // The caller's gradient is assigned after every check has passed and so keeps its value on
        // failure.
        NGradient built(256, kSpaceRGB, false, nullptr);
        const bool ok = depth == 8    ? GradientFromTable8(table, raw.data(), space, built)
                        : depth == 16 ? GradientFromTable16(table, raw.data(), space, built)
                                      : GradientFromTable32(table, raw.data(), space, built);
        if (!ok)
            return false;
        gradient = built;
        gradient.SetBits(depth);
        return true;
    } catch (const fbl::xException&) {
        return false;
    }
}

// Unlike VDBWriteColor this does not convert to the library's profile; the gradient's colours must
// already be in it.
bool VDBWriteGradient(const VDBTableRef& table, uint16_t index, int32_t mode, NGradient& gradient)
{
    const int32_t type = VDBGetFieldType(table, index);
    const int32_t depth = ColorFieldTypeBitDepth(type);
    if (GradientTypeSpaceIndex(type) < 0 || (depth != 8 && depth != 16 && depth != 32))
        return false;
    std::vector<unsigned char> bytes(static_cast<size_t>(GradientValueSize(type)));
    return MakeTable(gradient, depth, bytes.data(), bytes.size()) &&
           VDBWriteField(table, index, mode, bytes.data(), 0) == 1;
}

void VDBGetLibraryProfileName(const VDBTableRef& table, char* out, uint32_t size)
{
    if (out == nullptr || size == 0)
        return;
    out[0] = 0;
    CVDBColorManagementInfo* info = table ? VDBGetForeignPluginObject(table->get_Database()) : nullptr;
    if (info == nullptr)
        return;
    NString name;
    info->GetProfileInfo()->GetName(name);
    const std::string utf8 = name.GetUtf8();
    // A name that does not fit together with its ending zero is left out, not cut: 256 bytes take
    // a name of up to 255 bytes, and a longer one gives an empty string.
    if (utf8.size() < size)
        std::memcpy(out, utf8.c_str(), utf8.size() + 1);
}

bool VDBGetLibraryRipSettingsName(const VDBTableRef& table, char* out, uint32_t size)
{
    CVDBColorManagementInfo* info = table ? VDBGetForeignPluginObject(table->get_Database()) : nullptr;
    if (info == nullptr || info->GetRipSettingsEnable() == 0)
        return false;
    const char* name = info->GetRipSettingsName();
    // A name that does not fit leaves out as it was, and the answer is still true: it tells that
    // the settings are enabled, not that out was filled.
    if (out != nullptr && std::strlen(name) < size)
        std::memcpy(out, name, std::strlen(name) + 1);
    return true;
}

// Takes a colour of 8-bit components, as many as its space has: 4 bytes for CMYK, 1 for Gray, 3
// for the others. Answers false when the table has neither a "Color" nor a "Gradient" field.
bool VDBStoreColorAndGradient(const VDBTableRef& table, int32_t mode, const uint8_t* colour,
                              int32_t spaceIndex, const char* profileName)
{
    if (colour == nullptr || spaceIndex < 0 || spaceIndex > 6)
        return false;
    char libraryProfile[257] = {};
    VDBGetLibraryProfileName(table, libraryProfile, sizeof libraryProfile);
    const std::string given = profileName ? profileName : "";
    // The colour in a field's space and the library's profile.
    auto convert = [&](int32_t fieldSpace) {
        NColor c(ModelSpace(spaceIndex), ComponentCount(spaceIndex), colour);
        if (!given.empty())
            c.SetProfileByName(NString(given, NString::kEncodingUTF8));
        // With the same space and the same profile name, or no name on either side, the values go
        // on unconverted and pick up no rounding from a conversion.
        if (fieldSpace == spaceIndex && given == libraryProfile)
            return c;
        // The profile conversion comes first since it may already lead to the field's space. An
        // RGB colour for a CMYK library with a CMYK profile is done after this step; without a
        // library profile only the space conversion below runs.
        if (libraryProfile[0] != 0)
            c.ConvertToProfileName(NString(std::string(libraryProfile), NString::kEncodingUTF8), -1, 0, 0);
        if (c.GetSpace() != ModelSpace(fieldSpace))
            c.ConvertToSpace(ModelSpace(fieldSpace));
        return c;
    };
    bool result = false;
    if (const uint16_t index = VDBFindFieldByName(table, "Color", false); index != 0) {
        const int32_t fieldSpace = VDBFieldSpaceIndex(VDBGetFieldType(table, index));
        result = fieldSpace >= 0 && VDBWriteColor(table, index, mode, convert(fieldSpace));
    }
    if (const uint16_t index = VDBFindFieldByName(table, "Gradient", false); index != 0) {
        const int32_t fieldSpace = VDBFieldSpaceIndex(VDBGetFieldType(table, index));
        // From here the answer is that of the gradient alone; a colour written above stays in the
        // record's field whatever happens next.
        result = false;
        if (fieldSpace >= 0) {
            NGradient flat = FlatGradient(convert(fieldSpace));
            result = VDBWriteGradient(table, index, mode, flat);
        }
    }
    return result;
}
