#pragma once
// Typed access to the colorations plug-in's preference keys (ColorationsPrefKeys.h) over
// the process-wide preference file of the framework: every key with a fixed default has
// it in one table here, and a read of a missing key answers that default without
// writing it back. While no preference file is open every read answers the default and
// every write does nothing.
//
// Also here: the composite and indexed key builders, the unit names of the page set-up
// keys, the colour-library list, the custom paper sizes and the settings lock.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace ColorationsPrefs {

// How a key's value is stored and read.
enum class Form {
    kFlag,   // "Y" or "N"; true when the first character is 'Y'
    kInt,    // decimal, signed 32-bit (written by the unsigned 32-bit writer)
    kShort,  // decimal, signed 16-bit; a stored value outside that range reads as the default
    kFloat,  // single-precision number
    kDouble, // double-precision number
    kText,   // the text itself
    kUnit    // a unit name (UnitName); read as its code
};

struct KeyDefault
{
    std::string key; // the whole key
    Form form;
    std::string value; // the default as stored text ("Y", "8", "1.0", "mm", ...)
};

// Every key with a fixed default, composite keys composed.
std::span<const KeyDefault> Defaults();
// The row of a key (matched by content), or null for a key without a fixed default.
const KeyDefault* FindDefault(std::string_view key);

// Builders: prefix "." sub-key; "ColorLib.Library.<field>.ID<index>";
// "General.CustomPage.page<index>.<field>".
std::string Composite(std::string_view prefix, std::string_view subKey);
std::string LibraryEntryKey(std::string_view field, int32_t index);
std::string CustomPageKey(int32_t index, std::string_view field);

// Readers with the table's default (0, false, "" for a key the table lacks) and readers
// with the caller's default for keys whose default depends on the moment.
bool ReadFlag(const std::string& key);
bool ReadFlag(const std::string& key, bool fallback);
int32_t ReadInt(const std::string& key);
int32_t ReadInt(const std::string& key, int32_t fallback);
int16_t ReadShort(const std::string& key);
int16_t ReadShort(const std::string& key, int16_t fallback);
// The guide colour components, written by the unsigned 16-bit writer: 0 to 65535, else
// the fallback.
uint16_t ReadUShort(const std::string& key, uint16_t fallback);
// The guide colour "Interface.Guides.Color" + ".red", ".green" and ".blue" (each clamped
// to 0 to 65535); white when a component is missing (the reading stops at the first).
struct GuideRGB
{
    uint16_t red = 65535, green = 65535, blue = 65535;
    bool operator==(const GuideRGB&) const = default;
};
GuideRGB ReadGuideColor();
float ReadFloat(const std::string& key);
float ReadFloat(const std::string& key, float fallback);
double ReadDouble(const std::string& key);
double ReadDouble(const std::string& key, double fallback);
std::string ReadText(const std::string& key);
std::string ReadText(const std::string& key, const std::string& fallback);
int32_t ReadUnit(const std::string& key);
int32_t ReadUnit(const std::string& key, int32_t fallback);
// Whether the key is present, and its raw reads for callers that act only on presence.
std::optional<int32_t> FindInt(const std::string& key);
std::optional<int16_t> FindShort(const std::string& key);
std::optional<std::string> FindText(const std::string& key);

bool WriteFlag(const std::string& key, bool value);
bool WriteInt(const std::string& key, int32_t value);
// Keeps the low 16 bits.
bool WriteShort(const std::string& key, int32_t value);
bool WriteUShort(const std::string& key, uint16_t value);
bool WriteFloat(const std::string& key, float value);
bool WriteDouble(const std::string& key, double value);
bool WriteText(const std::string& key, const std::string& value);
bool WriteUnit(const std::string& key, int32_t code);
bool Remove(const std::string& key);

// Units of the page set-up keys: 0 pixels "pix", 1 "pt", 2 "inch", 3 "mm", 4 "cm",
// 5 "pica", 6 repeats "rep", 7 "m". A name is read without regard to ASCII case and with
// the other spellings of earlier versions; a name longer than 255 bytes or unknown is
// pixels. An unknown code is written as pixels.
int32_t UnitCodeFromName(std::string_view name);
const char* UnitName(int32_t code);
// Resolution units: "dpis" 0, "ppcm" 1 (read without regard to ASCII case); any other text is "dpis".
int32_t ResolutionUnitFromName(std::string_view name);
const char* ResolutionUnitName(int32_t code);

// The colour-library list.
inline constexpr int32_t kMaxLibraries = 20;
// Bound on the view cells read back ("Selected" entries), far above any grid a screen
// shows: a damaged file cannot make the reading run on.
inline constexpr int32_t kMaxViewCells = 1024;

struct LibraryEntry
{
    std::string filePath;
    std::string layoutPath; // empty when none, or when its file is gone
    bool shared = false;
};

struct LibraryList
{
    std::vector<LibraryEntry> libraries;             // the ones that opened, in list order
    std::vector<int32_t> selected;                   // per view cell, row by row: a library index or -1
    std::optional<std::pair<int32_t, int32_t>> grid; // rows and columns when both are stored
    bool searchAll = false;
};

// Reads the list: path entries 0 to 19 until the first missing one; open(path) tells
// whether a library could be opened (false skips the entry and goes on).
LibraryList ReadLibraryList(const std::function<bool(const std::string& path)>& open);
// Writes the grid, every view cell, the open libraries and "search all", replacing what
// was stored.
void WriteLibraryList(const LibraryList& list, int32_t rows, int32_t columns);
// One library's entry, as the shared-library synchronisation writes it.
void WriteLibraryEntry(int32_t index, const LibraryEntry& entry);

// Custom paper sizes.
inline constexpr int32_t kMaxCustomPages = 1000;

struct CustomPage
{
    std::string title;
    double widthSize = 0;
    double heightSize = 0;
    int32_t widthUnits = 0;
    int32_t heightUnits = 0;
};

std::vector<CustomPage> ReadCustomPages();
// Removes every page stored before, writes the pages in order, then the new count.
void WriteCustomPages(const std::vector<CustomPage>& pages);

// The lock of the coloration settings. The stored value is a salted one-way digest; a
// value stored in the clear by an earlier version is compared as it is and replaced by
// a digest at its first successful check. The password itself is never stored or logged.
bool IsSettingsLocked();
void LockSettings(std::string_view password);
bool CheckSettingsPassword(std::string_view typed);
void UnlockSettings();
// The stored form (the digest, or an earlier version's plain value), for an unlock
// dialog's accepted values; empty when the settings are not locked.
std::string StoredSettingsPassword();

} // namespace ColorationsPrefs
