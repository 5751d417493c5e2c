/*
 * Turns typed reads and writes of preference keys into calls on the framework's PrefGet and
 * PrefSet functions. A reader called without a fallback takes the default from a table built on
 * first use, then hands it to the overload that answers it when the key is missing. The library
 * list, the paper sizes and the settings lock are built on these readers and writers, and the
 * shared key builders keep the names used for reading and writing the same. Nothing read from the
 * preferences is cached here, and the list writers remove old entries before they write new ones.
 */
#include "plugins/colorations/core/ColorationsPrefs.h"

#include "framework/cms/CStPrefFileXML.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/library/LibraryPassword.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <limits>
#include <system_error>

namespace ColorationsPrefs {

namespace K = ColorationsKeys;

namespace {

// Defaults are held as text so that one table can serve every form. The readers in this namespace
// do not consult the form column: the function the caller picks decides the conversion. A numeric
// row must therefore hold text that std::stol, std::stoi, std::stof or std::stod can parse, or the
// read throws.
std::vector<KeyDefault> BuildDefaults()
{
    const auto in = [](const char* prefix, const char* subKey) { return Composite(prefix, subKey); };
    std::vector<KeyDefault> rows = {
        // Working defaults and preferences.
        {K::kColorDelta, Form::kInt, "0"},
        {K::kColorGamma, Form::kFloat, "1.0"},
        {K::kGradientsMode, Form::kInt, "0"},
        {K::kCMM, Form::kInt, "0"},
        {K::kUsePhotoshop, Form::kFlag, "N"},
        {K::kOutputDepth, Form::kInt, "8"},
        {K::kUseCompositeChannels, Form::kFlag, "Y"},
        {K::kHideBackground, Form::kFlag, "N"},
        {K::kSaveFormat, Form::kInt, "1"},
        {K::kAutoSave, Form::kFlag, "N"},
        {K::kEmbeddedProfiles, Form::kFlag, "N"},
        {K::kAutoInstallProfiles, Form::kFlag, "N"},
        {K::kAutoUpdateData, Form::kFlag, "N"},
        {in(K::kMainDialog, K::kRepeatPreview), Form::kInt, "0"},
        {in(K::kMainDialog, K::kMainScreen), Form::kInt, "0"},
        {K::kPickerType, Form::kInt, "0"},
        // Colour measurement.
        {K::kSpectroType, Form::kInt, "1"},
        {K::kSpectroMode, Form::kInt, "2"},
        {K::kSpectroReadCount, Form::kInt, "1"},
        {K::kI1Luminace, Form::kInt, "3"},
        {K::kI1Observer, Form::kInt, "0"},
        {K::kI1FilerUV, Form::kFlag, "N"},
        {K::kSpectroPadLuminace, Form::kInt, "3"},
        {K::kSpectroPadObserver, Form::kInt, "0"},
        {K::kSpectroPadFilerUV, Form::kFlag, "N"},
        {K::kXRitePort, Form::kInt, "0"},
        {K::kXRiteSpeed, Form::kInt, "9600"},
        {K::kStripeCount, Form::kInt, "16"},
        {K::kPatchWidthMM, Form::kFloat, "15.0"},
        // Main window and display.
        {in(K::kMainDialog, K::kCollapsed), Form::kFlag, "Y"},
        {in(K::kMainDialog, K::kLibraryShow), Form::kFlag, "Y"},
        {in(K::kMainDialog, K::kLibraryWidth), Form::kShort, "0"},
        {K::kDrawTileEnable, Form::kFlag, "N"},
        {K::kGuidesVisible, Form::kFlag, "Y"},
        {K::kSearchAll, Form::kFlag, "N"},
        // Sample export of the colour library.
        {in(K::kExportSamples, K::kScale), Form::kDouble, "1.0"},
        {in(K::kExportSamples, K::kDocResolution), Form::kDouble, "300"},
        {in(K::kExportSamples, K::kDocResUnits), Form::kInt, "0"},
        {in(K::kExportSamples, K::kDocWidthSize), Form::kDouble, "297"},
        {in(K::kExportSamples, K::kDocWidthUnits), Form::kInt, "3"},
        {in(K::kExportSamples, K::kDocHeightSize), Form::kDouble, "420"},
        {in(K::kExportSamples, K::kDocHeightUnits), Form::kInt, "3"},
        {in(K::kExportSamples, K::kDocHorizontal), Form::kFlag, "N"},
        {in(K::kExportSamples, K::kDocNum), Form::kInt, "0"},
        {in(K::kExportSamples, K::kDocStart), Form::kInt, "0"},
        {in(K::kExportSamples, K::kDocEnd), Form::kInt, "0"},
        {in(K::kExportSamples, K::kDocAll), Form::kFlag, "Y"},
        {in(K::kExportSamples, K::kBodyDirecction), Form::kFlag, "N"},
        {in(K::kExportSamples, K::kScaleAuto), Form::kFlag, "N"},
        {in(K::kExportSamples, K::kSaveToDisk), Form::kFlag, "N"},
        // Multicoloration page set-up.
        {in(K::kDocumentConfig, K::kAdjustMode), Form::kFlag, "N"},
        {in(K::kDocumentConfig, K::kWidthUnits), Form::kUnit, "mm"},
        {in(K::kDocumentConfig, K::kHeightUnits), Form::kUnit, "mm"},
        {in(K::kDocumentConfig, K::kResUnits), Form::kText, "dpis"},
        {in(K::kColorationsConfig, K::kMulticoloration), Form::kFlag, "N"},
        {in(K::kColorationsConfig, K::kSamplesH), Form::kInt, "1"},
        {in(K::kColorationsConfig, K::kSamplesV), Form::kInt, "1"},
        {in(K::kColorationsConfig, K::kSampleScale), Form::kDouble, "1.0"},
        {in(K::kColorationsConfig, K::kSeparationHUnits), Form::kUnit, "mm"},
        {in(K::kColorationsConfig, K::kSeparationVUnits), Form::kUnit, "mm"},
        {in(K::kColorationsConfig, K::kSampleOriginHUnits), Form::kUnit, "mm"},
        {in(K::kColorationsConfig, K::kSampleOriginVUnits), Form::kUnit, "mm"},
        {in(K::kColorationsConfig, K::kSampleWidthUnits), Form::kUnit, "mm"},
        {in(K::kColorationsConfig, K::kSampleHeightUnits), Form::kUnit, "mm"},
        {in(K::kColorationsConfig, K::kSeparationHSize), Form::kDouble, "0"},
        {in(K::kColorationsConfig, K::kSeparationVSize), Form::kDouble, "0"},
        {in(K::kColorationsConfig, K::kSampleOriginHPos), Form::kDouble, "0"},
        {in(K::kColorationsConfig, K::kSampleOriginVPos), Form::kDouble, "0"},
        {in(K::kColorationsConfig, K::kSampleSizeMode), Form::kInt, "1"},
        {in(K::kColorationsConfig, K::kSampleFilled), Form::kFlag, "N"},
        {in(K::kColorSamplesConfig, K::kExportSamplesFlag), Form::kFlag, "N"},
        {in(K::kColorSamplesConfig, K::kScale), Form::kDouble, "1.0"},
        {in(K::kColorSamplesConfig, K::kPosition), Form::kShort, "3"},
        {in(K::kColorSamplesConfig, K::kJustification), Form::kShort, "1"},
        {in(K::kColorSamplesConfig, K::kCompactSamples), Form::kShort, "0"},
        {in(K::kColorSamplesConfig, K::kBackOutOfSamples), Form::kShort, "0"},
        // Folders, templates and export.
        {K::kLayoutPathKey, Form::kText, ""},
        {K::kColorationFolderPath, Form::kText, ""},
        {K::kExportMode, Form::kText, K::kExportGenerate},
        {K::kIDataLayoutPath, Form::kText, ""},
        {K::kIDataAutoFill, Form::kFlag, "Y"},
        // The edit guards of old binary and of remote colorations.
        {K::kOldColorationPassword, Form::kText, "k3.6"},
        {K::kRemoteLockPassword, Form::kText, "RuTe"},
        // The framework's pickers.
        {K::kPickerComponent, Form::kInt, "0"},
        {K::kInkPickerUnits, Form::kFlag, "Y"},
    };
    return rows;
}

// The table is built at the first call, so a lookup made while other globals are still being
// initialised finds it complete. It is not changed afterwards, which keeps the row pointers from
// FindDefault and the span from Defaults valid.
const std::vector<KeyDefault>& Table()
{
    static const std::vector<KeyDefault> table = BuildDefaults();
    return table;
}

// A key without a row yields the fallback as given; a key with a row has its text converted, so
// "9600" through IntOf gives 9600. The readers call this before they look at the stored value, so
// the conversion runs even when the key is present.
template <class T> T DefaultOr(const std::string& key, T fallback, T (*convert)(const std::string&))
{
    const KeyDefault* row = FindDefault(key);
    return row != nullptr ? convert(row->value) : fallback;
}

int32_t IntOf(const std::string& text)
{
    // The cast narrows where long has 64 bits, so a default in the table has to fit in 32 bits to
    // survive unchanged.
    return static_cast<int32_t>(std::stol(text));
}
int16_t ShortOf(const std::string& text)
{
    return static_cast<int16_t>(std::stoi(text));
}
float FloatOf(const std::string& text)
{
    return std::stof(text);
}
double DoubleOf(const std::string& text)
{
    return std::stod(text);
}
bool FlagOf(const std::string& text)
{
    // Only the first byte counts and its case matters: "Yes" is true, while "y", "N" and an empty
    // text are false.
    return !text.empty() && text[0] == 'Y';
}
// Returns the text unchanged; it exists so that DefaultOr can treat text keys through the same
// converter signature as the numeric ones.
std::string TextOf(const std::string& text)
{
    return text;
}
int32_t UnitOf(const std::string& text)
{
    return UnitCodeFromName(text);
}

// Only A to Z are changed, whatever the locale. Bytes above 127, such as the 0x92 in two of the
// unit words, pass through untouched and can still match.
char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool FileExists(const std::string& path)
{
    // The overload with an error code reports a missing or unreadable file as false instead of
    // throwing. A directory also gives false, since only regular files count.
    std::error_code ignored;
    return !path.empty() && std::filesystem::is_regular_file(path, ignored);
}

} // namespace

std::span<const KeyDefault> Defaults()
{
    return Table();
}

// Searches the rows in order and compares the whole key, case included, so with duplicate keys the
// first row wins.
const KeyDefault* FindDefault(std::string_view key)
{
    for (const KeyDefault& row : Table())
        if (row.key == key)
            return &row;
    return nullptr;
}

std::string Composite(std::string_view prefix, std::string_view subKey)
{
    std::string key(prefix);
    key += '.';
    key += subKey;
    return key;
}

// The index follows the ID part without a dot, so index 2 ends in "ID2". All entries of one field
// share the parent key made of the library prefix and the field, which is the key WriteLibraryList
// removes.
std::string LibraryEntryKey(std::string_view field, int32_t index)
{
    return Composite(Composite(K::kLibrary, field), K::kID) + std::to_string(index);
}

// The page number belongs to the middle part of the key: index 2 gives "page2", then a dot and the
// field. All fields of a page thus lie below one key, which WriteCustomPages removes as a whole.
std::string CustomPageKey(int32_t index, std::string_view field)
{
    return Composite(Composite(K::kCustomPage, K::kPage) + std::to_string(index), field);
}

// ---- readers and writers ----------------------------------------------------

std::optional<int32_t> FindInt(const std::string& key)
{
    int32_t value = 0;
    // The result of the getter, not the number, tells whether the key was found, so a stored 0
    // stays distinct from a missing key.
    if (!PrefGetLong(key.c_str(), &value))
        return std::nullopt;
    return value;
}

// Reads through the 32-bit getter so that the range can be checked before narrowing. A stored
// 40000 counts as absent here, and ReadShort then answers its fallback.
std::optional<int16_t> FindShort(const std::string& key)
{
    const std::optional<int32_t> wide = FindInt(key);
    // A value the 16-bit writer cannot have stored is not wrapped into one that it could.
    if (!wide || *wide < std::numeric_limits<int16_t>::min() || *wide > std::numeric_limits<int16_t>::max())
        return std::nullopt;
    return static_cast<int16_t>(*wide);
}

std::optional<std::string> FindText(const std::string& key)
{
    std::string value;
    if (!PrefGetString(key.c_str(), &value))
        return std::nullopt;
    return value;
}

bool ReadFlag(const std::string& key)
{
    // The type is spelled out and the cast-free call goes to the two-argument overload; a key
    // without a row ends up as false.
    return ReadFlag(key, DefaultOr<bool>(key, false, FlagOf));
}

bool ReadFlag(const std::string& key, bool fallback)
{
    bool value = false;
    // The local value is used only when the getter succeeds, so whatever a failed read leaves in
    // it does not reach the caller.
    return PrefGetBool(key.c_str(), &value) ? value : fallback;
}

int32_t ReadInt(const std::string& key)
{
    return ReadInt(key, DefaultOr<int32_t>(key, 0, IntOf));
}

int32_t ReadInt(const std::string& key, int32_t fallback)
{
    return FindInt(key).value_or(fallback);
}

int16_t ReadShort(const std::string& key)
{
    return ReadShort(key, DefaultOr<int16_t>(key, 0, ShortOf));
}

int16_t ReadShort(const std::string& key, int16_t fallback)
{
    return FindShort(key).value_or(fallback);
}

// Uses the 32-bit read because FindShort would reject the upper half of the unsigned range. For
// example 40000 is returned as it is, while 70000 and -1 give the fallback.
uint16_t ReadUShort(const std::string& key, uint16_t fallback)
{
    const std::optional<int32_t> wide = FindInt(key);
    if (!wide || *wide < 0 || *wide > std::numeric_limits<uint16_t>::max())
        return fallback;
    return static_cast<uint16_t>(*wide);
}

// The pointer and name arrays run in parallel, so their order must stay the same. Unlike
// ReadUShort, an out-of-range component is pulled to the nearest bound: 70000 becomes 65535 and -5
// becomes 0.
GuideRGB ReadGuideColor()
{
    GuideRGB color;
    uint16_t* slots[] = {&color.red, &color.green, &color.blue};
    const char* names[] = {ColorationsKeys::kRed, ColorationsKeys::kGreen, ColorationsKeys::kBlue};
    for (size_t i = 0; i < 3; ++i) {
        const std::optional<int32_t> value = FindInt(Composite(ColorationsKeys::kGuidesColor, names[i]));
        // Returns a fresh object rather than the local one, which may already hold some stored
        // components; mixing those with white would give a colour nobody chose.
        if (!value)
            return GuideRGB{};
        *slots[i] =
            static_cast<uint16_t>(std::clamp<int32_t>(*value, 0, std::numeric_limits<uint16_t>::max()));
    }
    return color;
}

float ReadFloat(const std::string& key)
{
    return ReadFloat(key, DefaultOr<float>(key, 0.0f, FloatOf));
}

float ReadFloat(const std::string& key, float fallback)
{
    float value = 0;
    return PrefGetFloat(key.c_str(), &value) ? value : fallback;
}

double ReadDouble(const std::string& key)
{
    return ReadDouble(key, DefaultOr<double>(key, 0.0, DoubleOf));
}

double ReadDouble(const std::string& key, double fallback)
{
    double value = 0;
    return PrefGetDouble(key.c_str(), &value) ? value : fallback;
}

std::string ReadText(const std::string& key)
{
    return ReadText(key, DefaultOr<std::string>(key, std::string(), TextOf));
}

std::string ReadText(const std::string& key, const std::string& fallback)
{
    return FindText(key).value_or(fallback);
}

// The table holds unit defaults as names, so UnitOf turns "mm" into 3 before the other overload
// sees it. A key without a row defaults to 0, pixels.
int32_t ReadUnit(const std::string& key)
{
    return ReadUnit(key, DefaultOr<int32_t>(key, 0, UnitOf));
}

int32_t ReadUnit(const std::string& key, int32_t fallback)
{
    const std::optional<std::string> text = FindText(key);
    // The fallback covers only a missing key. A stored but unknown name goes through
    // UnitCodeFromName and reads as 0, even when the fallback is another unit.
    return text ? UnitCodeFromName(*text) : fallback;
}

bool WriteFlag(const std::string& key, bool value)
{
    return PrefSetBool(key.c_str(), value);
}

bool WriteInt(const std::string& key, int32_t value)
{
    // The cast keeps the 32 bits of a negative number, so -1 is handed to the unsigned writer as
    // 4294967295.
    return PrefSetULong(key.c_str(), static_cast<uint32_t>(value));
}

bool WriteShort(const std::string& key, int32_t value)
{
    // The cast wraps values outside the signed 16-bit range: 65537 is stored as 1 and 40000 as
    // -25536. Callers that need the exact number must check the range first.
    return PrefSetShort(key.c_str(), static_cast<int16_t>(value));
}

bool WriteUShort(const std::string& key, uint16_t value)
{
    return PrefSetUShort(key.c_str(), value);
}

bool WriteFloat(const std::string& key, float value)
{
    return PrefSetFloat(key.c_str(), value);
}

bool WriteDouble(const std::string& key, double value)
{
    return PrefSetDouble(key.c_str(), value);
}

bool WriteText(const std::string& key, const std::string& value)
{
    return PrefSetString(key.c_str(), value);
}

bool WriteUnit(const std::string& key, int32_t code)
{
    // Stores the name, not the number: code 3 is written as "mm", and ReadUnit turns it back into
    // 3.
    return WriteText(key, UnitName(code));
}

bool Remove(const std::string& key)
{
    return PrefRemoveKey(key.c_str());
}

// ---- unit names -------------------------------------------------------------

namespace {

// Pairs a spelling with its code. Words must be in lower case, because UnitCodeFromName lowers the
// name it is given before comparing. The first eight entries of the table must also stay in code
// order, because UnitName uses the code as an index.
struct UnitWord
{
    const char* word;
    int32_t code;
};

// The written names first, then what earlier versions and other languages wrote. The
// two Spanish words for pixel are stored in the Mac Roman character set, where the
// accented i is the byte 0x92.
constexpr std::array<UnitWord, 20> kUnitWords = {{
    {"pix", 0},      {"pt", 1},         {"inch", 2},     {"mm", 3},     {"cm", 4},    {"pica", 5},
    {"rep", 6},      {"m", 7},          {"pc", 5},       {"picas", 5},  {"punto", 1}, {"puntos", 1},
    {"pul", 2},      {"pulgada", 2},    {"pulgadas", 2}, {"metros", 7}, {"r", 6},     {"repeticiones", 6},
    {"p\x92xel", 0}, {"p\x92xeles", 0},
}};

} // namespace

int32_t UnitCodeFromName(std::string_view name)
{
    // The length is tested before the copy, so an oversized text is neither copied nor searched.
    if (name.size() > 255)
        return 0;
    std::string lowered(name);
    for (char& c : lowered)
        c = LowerAscii(c);
    // Several spellings may share a code: "PULGADAS" is lowered to "pulgadas" and gives 2, the
    // same as "inch". Writing the code back yields the standard name, not the spelling that was
    // read.
    for (const UnitWord& unit : kUnitWords)
        if (lowered == unit.word)
            return unit.code;
    return 0;
}

const char* UnitName(int32_t code)
{
    // The range check guards the array index. It covers just the first eight entries, whose
    // position equals their code; the later ones are alternative spellings that are read but not
    // written.
    return code >= 0 && code <= 7 ? kUnitWords[static_cast<size_t>(code)].word : kUnitWords[0].word;
}

int32_t ResolutionUnitFromName(std::string_view name)
{
    std::string lowered(name);
    for (char& c : lowered)
        c = LowerAscii(c);
    // Only an exact match after lowering counts, so "PPCM" gives 1, while text with extra spaces
    // gives 0.
    return lowered == "ppcm" ? 1 : 0;
}

const char* ResolutionUnitName(int32_t code)
{
    return code == 1 ? "ppcm" : "dpis";
}

// ---- the colour-library list ------------------------------------------------

LibraryList ReadLibraryList(const std::function<bool(const std::string& path)>& open)
{
    LibraryList list;
    for (int32_t n = 0; n < kMaxLibraries; ++n) {
        // Entries must be numbered without gaps, since the first missing path ends the list and
        // anything stored after it is not read.
        const std::optional<std::string> path = FindText(LibraryEntryKey(K::kFilePath, n));
        if (!path)
            break;
        // A library that fails to open is left out, but the loop goes on, so one unavailable file
        // does not hide the libraries after it.
        if (!open(*path))
            continue;
        LibraryEntry entry;
        entry.filePath = *path;
        const std::string layout = ReadText(LibraryEntryKey(K::kLayoutPath, n), std::string());
        // A layout whose file is missing is dropped while its library stays in the list, so a
        // non-empty layoutPath named an existing file at the time of reading.
        if (FileExists(layout))
            entry.layoutPath = layout;
        entry.shared = ReadFlag(LibraryEntryKey(K::kSharedFlag, n), false);
        list.libraries.push_back(std::move(entry));
    }
    // Taken after the loop because the check below needs the number of libraries that opened, not
    // the number stored.
    const auto count = static_cast<int32_t>(list.libraries.size());
    for (int32_t n = 0; n < kMaxViewCells; ++n) {
        const std::optional<int32_t> index = FindInt(LibraryEntryKey(K::kSelected, n));
        if (!index)
            break;
        // An index out of range is replaced by -1 instead of being skipped, so the cells after it
        // keep their positions. With two open libraries 0 and 1 are kept and 2 becomes -1.
        list.selected.push_back(*index >= 0 && *index < count ? *index : -1);
    }
    // The grid is set only when both numbers are present; otherwise it stays empty and the caller
    // can tell that no size was stored.
    const std::optional<int32_t> rows = FindInt(Composite(K::kOrganize, K::kRows));
    if (rows) {
        const std::optional<int32_t> columns = FindInt(Composite(K::kOrganize, K::kColumns));
        if (columns)
            list.grid = std::make_pair(*rows, *columns);
    }
    list.searchAll = ReadFlag(K::kSearchAll);
    return list;
}

void WriteLibraryEntry(int32_t index, const LibraryEntry& entry)
{
    WriteText(LibraryEntryKey(K::kFilePath, index), entry.filePath);
    // An empty layout writes nothing and leaves any layout already stored under this index in
    // place. WriteLibraryList removes the old layout entries before it calls here.
    if (!entry.layoutPath.empty())
        WriteText(LibraryEntryKey(K::kLayoutPath, index), entry.layoutPath);
    WriteFlag(LibraryEntryKey(K::kSharedFlag, index), entry.shared);
}

void WriteLibraryList(const LibraryList& list, int32_t rows, int32_t columns)
{
    WriteInt(Composite(K::kOrganize, K::kRows), rows);
    WriteInt(Composite(K::kOrganize, K::kColumns), columns);
    // The old entries go first because reading stops at the first gap: going from five cells to
    // three would otherwise leave ID3 and ID4 to be read as current. This relies on the removal of
    // a parent key taking the keys below it.
    Remove(Composite(K::kLibrary, K::kSelected));
    for (size_t n = 0; n < list.selected.size(); ++n)
        WriteInt(LibraryEntryKey(K::kSelected, static_cast<int32_t>(n)), list.selected[n]);
    // The three fields are cleared together before any library is written, so a new entry cannot
    // pick up a layout or shared flag left by an earlier library with the same index.
    Remove(Composite(K::kLibrary, K::kFilePath));
    Remove(Composite(K::kLibrary, K::kLayoutPath));
    Remove(Composite(K::kLibrary, K::kSharedFlag));
    for (size_t n = 0; n < list.libraries.size(); ++n)
        WriteLibraryEntry(static_cast<int32_t>(n), list.libraries[n]);
    WriteFlag(K::kSearchAll, list.searchAll);
}

// ---- custom paper sizes -----------------------------------------------------

std::vector<CustomPage> ReadCustomPages()
{
    std::vector<CustomPage> pages;
    // The cap bounds the loop when the stored count is too large: 5000 is read as 1000. A missing,
    // zero or negative count gives an empty list.
    const int32_t count = std::min(ReadInt(Composite(K::kCustomPage, K::kCount), 0), kMaxCustomPages);
    for (int32_t i = 0; i < count; ++i) {
        CustomPage page;
        // A missing field takes its own default and does not end the loop, so the result has as
        // many pages as the capped count.
        page.title = ReadText(CustomPageKey(i, K::kTitle), std::string());
        page.widthSize = ReadDouble(CustomPageKey(i, K::kWidthSize), 0.0);
        page.heightSize = ReadDouble(CustomPageKey(i, K::kHeightSize), 0.0);
        page.widthUnits = ReadInt(CustomPageKey(i, K::kWidthUnits), 0);
        page.heightUnits = ReadInt(CustomPageKey(i, K::kHeightUnits), 0);
        pages.push_back(std::move(page));
    }
    return pages;
}

void WriteCustomPages(const std::vector<CustomPage>& pages)
{
    // The old count has to be read before the new one replaces it at the end, as it tells which
    // page keys to remove. Without that removal, a shorter list would leave the fields of the
    // surplus pages behind.
    const int32_t old = std::min(ReadInt(Composite(K::kCustomPage, K::kCount), 0), kMaxCustomPages);
    for (int32_t i = 0; i < old; ++i)
        Remove(Composite(K::kCustomPage, K::kPage) + std::to_string(i));
    for (size_t n = 0; n < pages.size(); ++n) {
        const auto i = static_cast<int32_t>(n);
        WriteText(CustomPageKey(i, K::kTitle), pages[n].title);
        WriteDouble(CustomPageKey(i, K::kWidthSize), pages[n].widthSize);
        WriteDouble(CustomPageKey(i, K::kHeightSize), pages[n].heightSize);
        WriteInt(CustomPageKey(i, K::kWidthUnits), pages[n].widthUnits);
        WriteInt(CustomPageKey(i, K::kHeightUnits), pages[n].heightUnits);
    }
    // Written for an empty list too, where the 0 makes the next read return no pages.
    WriteInt(Composite(K::kCustomPage, K::kCount), static_cast<int32_t>(pages.size()));
}

// ---- the settings lock ------------------------------------------------------

namespace {

// The text every digest of HashLibraryPassword starts with.
constexpr std::string_view kDigestPrefix = "pbkdf2-sha256$";

} // namespace

bool IsSettingsLocked()
{
    const std::optional<std::string> stored = FindText(K::kSettingsPassword);
    // An empty stored text counts as unlocked, the same as a missing key.
    return stored && !stored->empty();
}

void LockSettings(std::string_view password)
{
    WriteText(K::kSettingsPassword, HashLibraryPassword(password));
}

bool CheckSettingsPassword(std::string_view typed)
{
    // A missing key reads as empty text, and VerifyLibraryPassword decides the answer for that
    // case as well.
    const std::string stored = ReadText(K::kSettingsPassword, std::string());
    if (!VerifyLibraryPassword(typed, stored))
        return false;
    // The replacement happens only after a successful check, when the typed text is known to be
    // accepted. The test for empty text matters: without it, a check that succeeded with no
    // password stored would lock the settings with whatever was typed.
    if (!stored.empty() && !stored.starts_with(kDigestPrefix))
        LockSettings(typed);
    return true;
}

void UnlockSettings()
{
    // Removes the key itself, after which IsSettingsLocked finds nothing and answers false.
    Remove(K::kSettingsPassword);
}

std::string StoredSettingsPassword()
{
    return ReadText(K::kSettingsPassword, std::string());
}

} // namespace ColorationsPrefs
