/*
 * Turns text colour books, a header line of ";"-separated column names followed by one line per
 * colour, into records of a library table, and writes tables back as such books. For an import the
 * bytes come from a file or the caller, become UTF-8 and are split into lines; the header gives
 * the columns, and ImportRow then finds or adds a record for each row. ImportState carries the
 * fields, the spaces and an index of names from row to row, so RunImport has to fill it in order:
 * fields, header, colour space, then rows. An export lists the fields, walks the records by system
 * code and builds the book in memory before it writes anything. Both directions share the same
 * units and the same numbering of gradient steps, so a change to one needs the matching change in
 * the other.
 */
#include "plugins/colorations/library/TextColorBook.h"

#include "framework/cms/ColorConversion.h"
#include "framework/cms/ColorType.h"
#include "libs/color/InkSchemeTable.h"
#include "platform/base/AtomicFile.h"
#include "platform/base/ScopeGuard.h"
#include "platform/base/Utf.h"
#include "platform/base/WholeFile.h"
#include "plugins/colorations/library/ImportNotes.h"
#include "plugins/colorations/library/LibraryTransfer.h"
#include "plugins/colorations/library/VDBColors.h"
#include "plugins/colorations/library/VDBFieldTypes.h"
#include "plugins/colorations/library/VDBFields.h"
#include "plugins/colorations/library/VDBInkLevels.h"

#include <iconv.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <new>
#include <system_error>
#include <unordered_map>

using namespace colorlib;

namespace {

// Also the length of the caller's array in TextColorBookRowCells, whose declaration spells it 32;
// the two have to change together, or the cells run past the array.
constexpr int32_t kMaxColumns = 32;
// Counted in bytes, not characters.
constexpr size_t kMaxCell = 255;
// A book is read whole; anything larger is no colour book.
constexpr uint64_t kMaxBookBytes = 256ull << 20;
constexpr int kFlushEvery = 26;

// Text stands for a header cell that matches nothing else, so a misspelt "NAME" becomes an extra
// text field and not an error.
enum class ColumnKind { None, Code, Name, Percent, InkLevels, Color, Text };

struct Column
{
    ColumnKind kind = ColumnKind::None;
    int32_t component = 0; // colour columns: the component in the book's space
    std::string header;    // text columns: the field's name
    uint16_t field = 0;    // text and ink-level columns: the field
};

// Reads the whole file; false when it cannot be read (or is too large), with the code
// and the reason.
bool ReadFile(const std::string& path, std::string& bytes, int16_t& error, std::string& reason)
{
    const tvrk::base::WholeFileStatus status = tvrk::base::ReadWholeFile(path, kMaxBookBytes, bytes);
    // Saved before anything else can change errno; FileReadFailure turns it into words.
    const int cause = errno;
    if (status == tvrk::base::WholeFileStatus::kRead)
        return true;
    error = status == tvrk::base::WholeFileStatus::kCannotOpen ? -43
            : status == tvrk::base::WholeFileStatus::kTooLarge ? -108
                                                               : -36;
    reason = FileReadFailure(status, cause, kMaxBookBytes);
    return false;
}

// Pads with zeros to the given number of digits: 9 with two digits gives "0x09". A 32-bit value
// needs at most 11 bytes with its prefix and end, which fits the buffer.
std::string HexUnit(unsigned value, int digits)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%0*X", digits, value);
    return text;
}

// Where a unit of a text lies: "line L, byte B" (both from 1; a line ends at LF, at CR
// LF or at a CR alone), B counted in the text's units.
template <class Char> std::string PlaceOf(std::basic_string_view<Char> text, size_t offset, const char* unit)
{
    size_t line = 1, start = 0;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        const bool lineFeed = text[i] == Char('\n');
        const bool loneReturn = text[i] == Char('\r') && (i + 1 >= text.size() || text[i + 1] != Char('\n'));
        if (lineFeed || loneReturn) {
            ++line;
            start = i + 1;
        }
    }
    return "line " + std::to_string(line) + ", " + unit + " " + std::to_string(offset - start + 1);
}

// A marked UTF-16 book (the mark included) as UTF-8; false at a surrogate without its
// pair or an odd last byte.
bool Utf16BookToUtf8(std::string_view bytes, bool bigEndian, std::string& text, std::string& reason)
{
    std::u16string units;
    units.reserve(bytes.size() / 2);
    // Stops before an odd last byte, which is reported further down, after the surrogates have
    // been checked.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        const unsigned first = static_cast<unsigned char>(bytes[i]);
        const unsigned second = static_cast<unsigned char>(bytes[i + 1]);
        // Going through unsigned char keeps bytes from 0x80 up from being sign-extended. The
        // little-endian bytes FF FE give 0xFEFF.
        units.push_back(static_cast<char16_t>(bigEndian ? (first << 8 | second) : (second << 8 | first)));
    }
    const auto surrogate = [](char16_t u, char16_t low, char16_t high) { return u >= low && u <= high; };
    // Unit 0 is the byte order mark, which the conversion below cuts off as well. It still counts
    // in the reported position.
    for (size_t k = 1; k < units.size(); ++k) {
        // A high surrogate followed by a low one is stepped over as a pair. Whatever else falls in
        // D800 to DFFF is half a pair, including a high surrogate that ends the text.
        if (surrogate(units[k], 0xD800, 0xDBFF) && k + 1 < units.size() &&
            surrogate(units[k + 1], 0xDC00, 0xDFFF)) {
            ++k;
        } else if (surrogate(units[k], 0xD800, 0xDFFF)) {
            reason = PlaceOf(std::u16string_view(units), k, "unit") + " (" + HexUnit(units[k], 4) +
                     ") is half of a UTF-16 surrogate pair";
            return false;
        }
    }
    if (bytes.size() % 2 != 0) {
        reason = "the UTF-16 text ends in half a unit (an odd last byte)";
        return false;
    }
    text = tvrk::base::Utf::Utf16ToUtf8(std::u16string_view(units).substr(1));
    return true;
}

// An unmarked book through iconv into UTF-8; false at the first byte that is not text of
// the encoding.
bool ConvertBook(std::string_view bytes, const std::string& encoding, std::string& text, std::string& reason)
{
    const iconv_t cd = iconv_open("UTF-8", encoding.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) {
        reason = "no text encoding \"" + encoding + "\" is known";
        return false;
    }
    const tvrk::base::ScopeGuard close([cd] { iconv_close(cd); });
    std::string in(bytes);
    char* source = in.data();
    size_t left = in.size();
    // A first guess at the size. The extra 16 bytes give even a very short book room, and the loop
    // doubles the buffer when it proves too small.
    text.assign(in.size() * 2 + 16, '\0');
    size_t done = 0;
    while (left > 0) {
        // Worked out afresh on each turn, because a resize may move the buffer; done holds the
        // place as an offset for that reason.
        char* target = text.data() + done;
        size_t room = text.size() - done;
        const size_t converted = iconv(cd, &source, &left, &target, &room);
        const int cause = errno;
        done = text.size() - room;
        if (converted != static_cast<size_t>(-1))
            break;
        // iconv has already moved source and left past what it converted, so the next turn goes on
        // from there with more room.
        if (cause == E2BIG) {
            text.resize(text.size() * 2);
            continue;
        }
        // source now points at the first byte that was not converted, and that byte is named in
        // the reason. EINVAL means the input stops partway through a character. On this path text
        // still holds partial output, so it is of use only after a true result.
        const size_t at = static_cast<size_t>(source - in.data());
        reason = cause == EINVAL
                     ? "the text ends inside a character of " + encoding
                     : PlaceOf(bytes, at, "byte") + " (" + HexUnit(static_cast<unsigned char>(bytes[at]), 2) +
                           ") is not " + encoding + " text";
        return false;
    }
    text.resize(done);
    return true;
}

} // namespace

// The lines are views into text, which has to outlive them; RunImport also subtracts text.data()
// from them to get offsets. Runs of CR and LF count as one break, so blank lines vanish and an
// index in the result is not a line number in the book. LineCounter supplies that number.
std::vector<std::string_view> TextColorBookLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find_first_of("\r\n", at);
        const size_t stop = end == std::string_view::npos ? text.size() : end;
        if (stop > at)
            lines.push_back(text.substr(at, stop - at));
        at = stop == text.size() ? stop : text.find_first_not_of("\r\n", stop);
        if (at == std::string_view::npos)
            break;
    }
    return lines;
}

namespace {

std::string_view CutCell(std::string_view cell)
{
    return cell.substr(0, tvrk::base::Utf::Utf8Cut(cell, kMaxCell));
}

// Header cells: runs of ";" count as one separator. At most limit columns are kept.
std::vector<std::string_view> HeaderCells(std::string_view line, size_t limit = kMaxColumns)
{
    // Empty cells are dropped here but kept in TextColorBookRowCells, so a doubled ";" takes up no
    // column in the header while it does take one in a row.
    std::vector<std::string_view> cells;
    size_t at = 0;
    while (at < line.size() && cells.size() < limit) {
        const size_t end = std::min(line.find(';', at), line.size());
        if (end > at)
            cells.push_back(CutCell(line.substr(at, end - at)));
        at = end + 1;
    }
    return cells;
}

// Changes the ASCII letters alone, so the bytes of other UTF-8 characters pass through intact and
// the locale plays no part.
std::string Upper(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// Matches a colour letter against the book's space as found so far; fixes the space.
bool MatchColorLetter(const std::string& upper, int32_t& space, int32_t& component)
{
    struct Letters
    {
        int32_t space;
        const char* letters;
    };
    // The order decides letters that several spaces share while the space is still open: "B" alone
    // picks RGB, component 2, and "A" picks Lab. Once a letter has fixed the space, the others are
    // not tried, so after "R" a "C" is no colour letter and becomes a text column.
    static constexpr Letters kLetters[] = {{kColorRGB, "RGB"}, {kColorCMYK, "CMYK"}, {kColorLab, "LAB"}};
    if (upper.size() != 1)
        return false;
    for (const Letters& l : kLetters) {
        if (space != -1 && space != l.space)
            continue;
        if (const char* hit = std::strchr(l.letters, upper[0])) {
            space = l.space;
            component = static_cast<int32_t>(hit - l.letters);
            return true;
        }
    }
    return false;
}

// An integer part of a colour cell: blanks, one "-", digits, blanks.
bool ReadPart(std::string_view part, int64_t& value, bool& minus)
{
    size_t i = 0;
    while (i < part.size() && part[i] == ' ')
        ++i;
    if (i < part.size() && part[i] == '-') {
        // Set but not cleared anywhere in here. ReadBookNumber passes one flag for both parts, so
        // "-0.5" keeps its minus although its whole part is 0.
        minus = true;
        ++i;
    }
    int64_t v = 0;
    int digits = 0;
    while (i < part.size() && part[i] >= '0' && part[i] <= '9') {
        // Digits after the tenth are counted but no longer added, so v cannot overflow however
        // long the cell is.
        if (digits < 10)
            v = v * 10 + (part[i] - '0');
        ++digits;
        ++i;
    }
    while (i < part.size() && part[i] == ' ')
        ++i;
    if (i != part.size() || digits == 0)
        return false;
    value = digits > 9 ? 2147483647 : v;
    return true;
}

// "1,234" style integers of the CODE and PERCENT cells; 0 when there is no number.
int32_t ReadBookInteger(std::string_view text)
{
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool minus = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        minus = text[i++] == '-';
    int64_t v = 0;
    for (; i < text.size(); ++i) {
        // Commas are passed over as thousands marks, so "1,234" gives 1234. The first other
        // character that is no digit ends the number: "50%" gives 50 and "abc" gives 0.
        if (text[i] == ',')
            continue;
        if (text[i] < '0' || text[i] > '9')
            break;
        // Capped at each digit, which keeps the 64-bit product small and lets the result, negated
        // or not, fit in 32 bits.
        v = std::min<int64_t>(v * 10 + (text[i] - '0'), INT32_MAX);
    }
    return static_cast<int32_t>(minus ? -v : v);
}

// Takes doubles so that callers can mix a double value with integer bounds, which std::clamp would
// refuse to deduce.
double Clamp(double v, double lo, double hi)
{
    return std::clamp(v, lo, hi);
}

// One colour component of a row into the buffer of the library's depth.
void SetComponent(int32_t space, int32_t component, int32_t depth, double v, unsigned char* color,
                  float lab[3])
{
    // At depth 8 a Lab component goes straight into the buffer: L 50 becomes 128 and an a of -20
    // becomes 108. At the other depths it waits in lab, because LabToBuffer takes the three values
    // together; ImportRow makes that call after the row's last cell.
    if (space == kColorLab) {
        const double c = component == 0 ? Clamp(v, 0, 100) : Clamp(v, -128, 127);
        if (depth == 8)
            color[component] = component == 0
                                   ? static_cast<unsigned char>(std::round(std::round(c) * 255 / 100))
                                   : static_cast<unsigned char>(std::round(c) + 128);
        else
            lab[component] = static_cast<float>(c);
        return;
    }
    // Ink is stored inverted, with full scale for no ink. At depth 8, 25 percent is 63.75, rounded
    // to 64 and stored as 191; at depth 16 it is stored as 49151. RGB values are multiplied by 257
    // at depth 16, so 255 reaches 65535.
    const bool cmyk = space == kColorCMYK;
    const double c = cmyk ? Clamp(v, 0, 100) : Clamp(v, 0, 255);
    if (depth == 8) {
        color[component] = cmyk ? static_cast<unsigned char>(255 - std::round(std::round(c) * 255 / 100))
                                : static_cast<unsigned char>(std::round(c));
    } else if (depth == 16) {
        const uint16_t w = cmyk ? static_cast<uint16_t>(65535 - std::round(c * 655.35))
                                : static_cast<uint16_t>(std::round(c * 257));
        std::memcpy(color + 2 * component, &w, 2);
    } else {
        const float f = cmyk ? static_cast<float>(1 - c * 0.01) : static_cast<float>(c / 255);
        std::memcpy(color + 4 * component, &f, 4);
    }
}

// The components of a colour buffer in book units (RGB 0-255, ink percent, L*a*b*).
int32_t BookComponents(int32_t space, int32_t depth, const unsigned char* color, double out[4])
{
    if (space == kColorLab) {
        if (depth == 8) {
            // Depth 8 is rounded to whole units, which brings back a whole L from an imported
            // book: 50 was stored as 128, and 128 * 100 / 255 = 50.2 gives 50 again.
            out[0] = std::round(color[0] * 100.0 / 255);
            out[1] = color[1] - 128;
            out[2] = color[2] - 128;
        } else {
            float lab[3];
            LabFromBuffer(depth, color, lab);
            std::copy_n(lab, 3, out);
        }
        return 3;
    }
    const bool cmyk = space == kColorCMYK;
    // Every space but CMYK counts as three components here; ColorCells turns away those without a
    // text form before it calls.
    const int32_t n = cmyk ? 4 : 3;
    for (int32_t i = 0; i < n; ++i) {
        if (depth == 8) {
            // The reverse of SetComponent: 191 leaves 64, which is 25.1 percent and rounds to 25.
            // The deeper branches do not round, since FormatBookDecimal cuts their small errors
            // away.
            out[i] = cmyk ? std::round((255 - color[i]) * 100.0 / 255) : color[i];
        } else if (depth == 16) {
            uint16_t w;
            std::memcpy(&w, color + 2 * i, 2);
            out[i] = cmyk ? (65535 - w) * 100.0 / 65535 : w / 257.0;
        } else {
            float f;
            std::memcpy(&f, color + 4 * i, 4);
            out[i] = cmyk ? (1 - f) * 100.0 : f * 255.0;
        }
    }
    return n;
}

// Strips the sign that marks a gradient field, leaving the index that the table calls expect.
uint16_t Abs16(int32_t index)
{
    return static_cast<uint16_t>(index < 0 ? -index : index);
}

// The state of a single import, built by ImportBook and filled by RunImport before the first row.
// ImportRow takes the field indexes as they stand, so a step that drops or adds fields has to
// renew them first.
struct ImportState
{
    VDBTableRef table;
    int32_t depth = 32;
    int32_t colorField = 0; // negative: a gradient field
    uint16_t nameField = 0;
    uint16_t codeField = 0;
    uint16_t systemCode = 0;
    uint16_t systemStatus = 0;
    // -1 in either space means unknown: no colour field in the table, or no colour letter in the
    // header. ImportRow converts a colour when both are known and differ.
    int32_t librarySpace = -1;
    int32_t bookSpace = -1;
    bool hasColorColumns = false;
    std::vector<Column> columns;
    // The records by name folded to lower case, while every name in the table is ASCII
    // (folding then is the kit's own comparison); made at the first search, kept up to
    // date as rows add records, dropped (back to the kit's search) at the first other name.
    bool namesIndexed = false;
    bool onlyAsciiNames = true;
    std::unordered_map<std::string, fbl::REC_ID> names;
    ImportNotes* notes = nullptr; // the caller's, when it wants the reasons
};

// The lines of a text by the offsets of their starts, counted forward once.
class LineCounter
{
public:
    explicit LineCounter(std::string_view text) : m_text(text) {}
    // The line (from 1) holding the byte at offset; offsets asked for never go back.
    size_t LineAt(size_t offset)
    {
        for (; m_at < offset && m_at < m_text.size(); ++m_at) {
            const char c = m_text[m_at];
            if (c == '\n' || (c == '\r' && (m_at + 1 >= m_text.size() || m_text[m_at + 1] != '\n')))
                ++m_line;
        }
        return m_line;
    }

private:
    std::string_view m_text;
    size_t m_at = 0;
    size_t m_line = 1;
};

bool IsAscii(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

std::string Lower(std::string_view text)
{
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Among names that differ in case alone the lowest record id wins, which is the record
// FindRecordByName would choose. One name outside ASCII ends the use of the index for the rest of
// the import, because Lower folds ASCII letters only.
void NoteName(ImportState& s, const std::string& name, fbl::REC_ID id)
{
    if (!IsAscii(name)) {
        s.onlyAsciiNames = false;
        s.names.clear();
    } else if (s.onlyAsciiNames) {
        auto [it, added] = s.names.emplace(Lower(name), id);
        if (!added && id < it->second)
            it->second = id;
    }
}

uint16_t FieldByName(const VDBTableRef& table, const char* name)
{
    return VDBFindFieldByName(table, name, false);
}

// The first record whose name equals the given one, ignoring case; 0 when none does.
fbl::REC_ID FindRecordByName(const VDBTableRef& table, uint16_t nameField, const std::string& name)
{
    auto field = VDBGetFieldAt(table, nameField);
    if (!field || field->get_Type() != fbl::kTypeString)
        return 0;
    // The search value is a clone, so putting the name into it does not alter the field's own
    // value.
    auto probe = field->get_Value(fbl::forRead)->Clone();
    probe->put_String(fbl::String::FromUtf8(name));
    auto found = field->FindValue(*probe);
    const std::vector<fbl::REC_ID> ids = found->Ids();
    // Takes the smallest id without relying on the order of the result; 0 stands for no match.
    return ids.empty() ? 0 : *std::min_element(ids.begin(), ids.end());
}

// The record a row's name updates: the first whose name equals it, ignoring case.
fbl::REC_ID FindRecord(ImportState& s, const std::string& name)
{
    auto field = VDBGetFieldAt(s.table, s.nameField);
    if (!field || field->get_Type() != fbl::kTypeString)
        return 0;
    if (!s.namesIndexed) {
        s.namesIndexed = true;
        // Building the index moves the table from record to record, so the current one is
        // remembered and restored. ImportRow searches before it calls SetBlank, which keeps this
        // walk away from a half-filled new record.
        const fbl::REC_ID current = s.table->get_RecID();
        for (const fbl::REC_ID id : s.table->SelectAllRecords()->Ids()) {
            if (!s.onlyAsciiNames)
                break;
            if (s.table->put_RecID(id))
                NoteName(s, ReadTextField(s.table, s.nameField), id);
        }
        if (current != 0)
            s.table->put_RecID(current);
    }
    // A name outside ASCII goes to the kit's search even while the index is in use, since the
    // index could not fold its letters.
    if (!s.onlyAsciiNames || !IsAscii(name))
        return FindRecordByName(s.table, s.nameField, name);
    const auto hit = s.names.find(Lower(name));
    return hit != s.names.end() ? hit->second : 0;
}

// Fits the code to the field's own type, because an existing "Code" field need not be a 32-bit
// one. Narrow fields keep the low bits: 300 in a one-byte field becomes 44.
int32_t WriteCodeField(const VDBTableRef& table, uint16_t index, int32_t mode, int32_t code)
{
    const int32_t type = VDBGetFieldType(table, index);
    switch (type) {
    case 2:
    case 3: {
        const uint8_t v = static_cast<uint8_t>(code);
        return VDBWriteField(table, index, mode, &v, 0);
    }
    case 4:
    case 5: {
        const int16_t v = static_cast<int16_t>(code);
        return VDBWriteField(table, index, mode, &v, 0);
    }
    case 8:
    case 9:
        return VDBWriteField(table, index, mode, &code, 0);
    case 19:
        return WriteTextField(table, index, mode, std::to_string(code));
    default:
        // Answers success for a type that takes no code, so the row is imported without one.
        return 1;
    }
}

// The ink mix of a row's ink levels over white, as an 8-bit RGB colour.
void MixInks(const InkSchemeTable& inks, const TInkLevelBlock& levels, uint8_t rgb[4])
{
    int32_t c[3] = {255, 255, 255};
    // Bounded by the scheme's inks, the size of its array and the levels in use, so neither array
    // is read past its end.
    const int count = std::min<int>(std::min<int>(inks.count, InkSchemeTable::kMaxInks), levels.UsedCount());
    for (int i = 0; i < count; ++i) {
        const int32_t level = levels.levels[i];
        for (int k = 0; k < 3; ++k) {
            // The level moves the ink's component from white towards its full colour: for a
            // component of 0, level 0 gives 255, level 128 gives 127 and level 255 gives 0.
            const int32_t ink =
                255 + static_cast<int32_t>(std::lround((inks.colors[i][k] - 255) * level / 255.0));
            // Each ink multiplies what the earlier ones left. Adding 255 before the division lets
            // white stay white: (255 * 255 + 255) / 256 = 255.
            c[k] = (c[k] * ink + 255) / 256;
        }
    }
    for (int k = 0; k < 3; ++k)
        rgb[k] = static_cast<uint8_t>(c[k]);
    rgb[3] = 0;
}

// Writes a row's colour into a gradient field: entry k of the record's ramp.
int16_t WriteGradientStep(ImportState& s, bool isNew, int32_t mode, int32_t percent,
                          const unsigned char* color)
{
    const uint16_t field = Abs16(s.colorField);
    const int32_t type = VDBGetFieldType(s.table, field);
    const int32_t depth = ColorFieldTypeBitDepth(type);
    // For a new record this ramp made from the row's colour is the starting point. For an existing
    // one the read below replaces it with the stored ramp, so steps from earlier rows are kept.
    std::vector<unsigned char> table = NewRampTable(type, color);
    const long rounded = std::lround(percent * 255.0 / 100.0);
    // The ramp runs backwards: 100 percent is entry 0, 50 percent rounds to 128 and lands at entry
    // 127, and 0 percent is entry 255. A percentage outside the range is put at entry 255 too.
    const int32_t k = rounded < 0 || rounded > 255 ? 255 : 255 - static_cast<int32_t>(rounded);
    if (!isNew && VDBReadField(s.table, field, table.data(), static_cast<uint32_t>(table.size())) != 1)
        return -3108;
    unsigned char* marks = table.data() + RampMarksOffset(depth);
    PutRampEntry(table, depth, k, color);
    // Marks the entry as given by the book. BuildBook later writes a line for the marked entries
    // after the first, so an unmarked step would not be exported.
    marks[k] = 255;
    // The stored table is made again through a gradient record, which fills the ramp
    // between the marked entries.
    return VDBWriteField(s.table, field, mode, table.data(), static_cast<uint32_t>(table.size())) == 1
               ? 0
               : -3108;
}

// What the cells of a line yield before the table is touched. The texts are indexed by column
// number, like ImportState::columns.
struct Row
{
    unsigned char color[kColorBufferSize];
    float lab[3] = {0, 0, 0};
    bool labSet = false;
    std::string name;
    int32_t percent = 0;
    std::array<std::string, kMaxColumns> texts;
    bool inkMix = false;
    uint8_t mix[4] = {255, 255, 255, 0};
};

// Parses the cells, brings the colour into the library's space, then finds or starts the record
// and writes it. code is the running code: a CODE cell sets it, and it goes up by one after an
// added record but not after an update. A row without a code that follows a new record with code
// 10 thus gets 11.
int16_t ImportRow(ImportState& s, std::string_view line, int32_t& code, const InkSchemeTable* inks)
{
    Row row;
    // A component whose cell is empty or no number keeps this start value: 255 at depth 8, zero
    // bytes at the others. Lab at the deeper depths starts from the zeros in row.lab.
    std::memset(row.color, s.depth == 8 ? 255 : 0, sizeof row.color);
    std::array<std::string_view, kMaxColumns> cells;
    int32_t count = 0;
    count = TextColorBookRowCells(line, cells.data());
    // Keeps the index within the known columns. Columns past the end of a short row are not
    // visited, so their fields are not written.
    count = std::min<int32_t>(count, static_cast<int32_t>(s.columns.size()));
    for (int32_t i = 0; i < count; ++i) {
        const std::string_view cell = cells[static_cast<size_t>(i)];
        const Column& column = s.columns[static_cast<size_t>(i)];
        if (cell.empty())
            continue;
        switch (column.kind) {
        case ColumnKind::Color:
            if (s.colorField != 0)
                if (const auto v = ReadBookNumber(cell)) {
                    SetComponent(s.bookSpace, column.component, s.depth, *v, row.color, row.lab);
                    row.labSet = row.labSet || s.bookSpace == kColorLab;
                }
            break;
        case ColumnKind::Name:
            row.name = std::string(cell);
            break;
        case ColumnKind::Code:
            code = ReadBookInteger(cell);
            break;
        case ColumnKind::Percent:
            row.percent = ReadBookInteger(cell);
            break;
        case ColumnKind::InkLevels:
            row.texts[static_cast<size_t>(i)] = std::string(cell);
            if (inks != nullptr) {
                TInkLevelBlock levels{};
                ReadInkLevelText(levels, *inks, row.texts[static_cast<size_t>(i)].c_str(), '|');
                // The mix stands in for a missing colour, so it is left out when the header has
                // colour letters. Its arithmetic works on RGB inks, hence the test of the scheme's
                // kind.
                if (!s.hasColorColumns && inks->kind == InkSchemeTable::kKindRGB) {
                    MixInks(*inks, levels, row.mix);
                    row.inkMix = true;
                }
            }
            break;
        case ColumnKind::Text:
            row.texts[static_cast<size_t>(i)] = std::string(cell);
            break;
        case ColumnKind::None:
            break;
        }
    }
    // Has to wait for the last cell, since the Lab columns may come in any order, and has to
    // precede the conversion, which reads the packed buffer.
    if (row.labSet && s.depth != 8)
        LabToBuffer(s.depth, row.lab, row.color);
    if (s.librarySpace >= 0 && s.bookSpace >= 0 && s.librarySpace != s.bookSpace &&
        !ConvertBuffer(s.bookSpace, s.librarySpace, s.depth, row.color))
        return -108;

    if (s.colorField < 0) {
        // In a gradient book the name carries the step: "Red%40" gives the name "Red" and 40
        // percent, which overrides a PERCENT cell. With the suffix gone, the steps of one ink
        // share a name and so land in the same record.
        const size_t percentAt = row.name.find('%');
        if (percentAt != std::string::npos) {
            row.percent = ReadBookInteger(std::string_view(row.name).substr(percentAt + 1));
            row.name.resize(percentAt);
        }
    }
    auto nameRef = VDBGetFieldAt(s.table, s.nameField);
    // Cut before the search, so that the name compared is the name stored. Otherwise an overlong
    // name would miss its own record and be added again.
    if (nameRef && nameRef->get_Type() == fbl::kTypeString && nameRef->get_MaxLength() > 0)
        row.name = CutUtf8(row.name, nameRef->get_MaxLength() - 1);

    fbl::REC_ID id = 0;
    // A row without a name matches nothing and adds a record.
    if (s.nameField != 0 && !row.name.empty())
        id = FindRecord(s, row.name);
    const bool isNew = id == 0;
    const int32_t mode = isNew ? kVDBModeNewRecord : kVDBModeCurrentRecord;
    if (isNew)
        s.table->SetBlank(2);
    else if (!s.table->put_RecID(id))
        return -3108;

    const uint8_t status = 0;
    if (s.systemCode == 0 || s.systemStatus == 0 ||
        VDBWriteFieldValue(s.table, s.systemCode, mode, 9, &code, 0) != 1 ||
        VDBWriteFieldValue(s.table, s.systemStatus, mode, 2, &status, 0) != 1)
        return -3108;

    // Without colour letters in the header the colour is left alone, so a book of names and notes
    // can update records and keep their colours.
    if (s.hasColorColumns && s.colorField != 0) {
        if (s.colorField > 0) {
            if (VDBWriteField(s.table, Abs16(s.colorField), mode, row.color, 0) != 1)
                return -3108;
        } else if (const int16_t error = WriteGradientStep(s, isNew, mode, row.percent, row.color)) {
            return error;
        }
    }
    // A matched record keeps the spelling of its name and its "Code" value; these two are written
    // for new records alone.
    if (isNew) {
        if (s.nameField != 0 && WriteTextField(s.table, s.nameField, mode, row.name) != 1)
            return -3108;
        if (s.codeField != 0 && WriteCodeField(s.table, s.codeField, mode, code) != 1)
            return -3108;
    }
    // An empty cell is written as well, as empty text, so on an existing record it clears the
    // field. Cells the row does not reach leave their fields unchanged.
    for (size_t i = 0; i < static_cast<size_t>(count); ++i) {
        const Column& column = s.columns[i];
        if ((column.kind == ColumnKind::Text || column.kind == ColumnKind::InkLevels) && column.field != 0 &&
            WriteTextField(s.table, column.field, mode, row.texts[i]) != 1)
            return -3108;
    }
    // Written after the row's other fields, and into a plain colour field only, not a gradient.
    // The mix is 8-bit RGB, so it is converted at 8 bits first and then widened to the library's
    // depth.
    if (row.inkMix && s.librarySpace >= 0 && s.colorField > 0) {
        ConverterScope converter;
        uint8_t mixed[4] = {row.mix[0], row.mix[1], row.mix[2], 0};
        if (s.librarySpace != kColorRGB &&
            !StConvertColor8(mixed, ColorConversionArgs(kColorRGB, static_cast<int16_t>(s.librarySpace))))
            return -108;
        unsigned char buffer[kColorBufferSize];
        BufferFrom8(s.librarySpace, s.depth, mixed, buffer);
        if (VDBWriteField(s.table, Abs16(s.colorField), mode, buffer, 0) != 1)
            return -3108;
    }
    if (isNew) {
        const fbl::REC_ID added = s.table->AddRecord();
        // The id exists once the record has been added. Noting it lets a later row of the same
        // name update this record; before the first search there is no index to keep, and building
        // it will find the record.
        if (s.namesIndexed)
            NoteName(s, row.name, added);
        ++code;
    } else {
        s.table->UpdateRecord();
    }
    return 0;
}

// Header cells into columns, finding the book's space.
std::vector<Column> ReadHeader(std::string_view line, int32_t& space, bool& inkLevels, bool& colorLetters)
{
    // The fixed words are tested before the colour letters, and the rest become text columns that
    // keep their own spelling. MatchColorLetter remembers the space through the reference, so
    // cells have to be tried from left to right: "R;G;B;NAME;Remark" gives three colours, the name
    // and a text column.
    std::vector<Column> columns;
    space = -1;
    inkLevels = false;
    colorLetters = false;
    for (const std::string_view cell : HeaderCells(line)) {
        Column column;
        const std::string upper = Upper(cell);
        if (upper == "CODE") {
            column.kind = ColumnKind::Code;
        } else if (upper == "NAME") {
            column.kind = ColumnKind::Name;
        } else if (upper == "PERCENT") {
            column.kind = ColumnKind::Percent;
        } else if (upper == "INKLEVELS") {
            column.kind = ColumnKind::InkLevels;
            inkLevels = true;
        } else if (MatchColorLetter(upper, space, column.component)) {
            column.kind = ColumnKind::Color;
            colorLetters = true;
        } else {
            column.kind = ColumnKind::Text;
            column.header = std::string(cell);
        }
        columns.push_back(std::move(column));
    }
    return columns;
}

// The name cell of the first row the import takes, for the choice of a gradient field.
std::string FirstRowName(const std::vector<Column>& columns, const std::vector<std::string_view>& lines,
                         size_t headerCells)
{
    for (size_t l = 1; l < lines.size(); ++l) {
        // The same two tests by which RunImport skips a row. They have to stay alike, or the
        // gradient choice would rest on a row that is not imported.
        if (lines[l].size() < 5 || TextColorBookRowCellCount(lines[l]) > headerCells)
            continue;
        std::array<std::string_view, kMaxColumns> cells;
        int32_t count = 0;
        count = TextColorBookRowCells(lines[l], cells.data());
        for (int32_t i = 0; i < std::min<int32_t>(count, static_cast<int32_t>(columns.size())); ++i)
            if (columns[static_cast<size_t>(i)].kind == ColumnKind::Name)
                return std::string(cells[static_cast<size_t>(i)]);
        return {};
    }
    return {};
}

// Gives the book's text (UTF-8), or a refusal.
using BookSource = std::function<int16_t(ImportState& s, std::string& text)>;

// With fields null the import owns the layout: it makes the fields and may change the colour
// field's type. Otherwise it uses the caller's list of colour, name and code and leaves the colour
// field's type as it is.
int16_t RunImport(ImportState& s, const BookSource& source, bool append, const int32_t* fields,
                  int32_t fieldCount, const ProgressScope& progress, const InkSchemeTable* inks)
{
    VDBTableRef& table = s.table;
    const int32_t libraryDepth = VDBLibraryBitDepth(table);
    s.depth = libraryDepth > 0 ? libraryDepth : 32;
    int32_t code = StartRunningCode(table, append);
    const bool ownsLayout = fields == nullptr;
    if (ownsLayout) {
        int32_t indexes[3] = {};
        if (const int16_t error = EnsureTextBookFields(table.get(), indexes, s.depth))
            return error;
        s.colorField = indexes[0];
        s.nameField = static_cast<uint16_t>(indexes[1]);
        s.codeField = static_cast<uint16_t>(indexes[2]);
    } else {
        // Entries past fieldCount read as 0, no field. A negative index has a meaning for the
        // colour alone, so the other two are raised to 0.
        auto entry = [&](int32_t i) { return i < fieldCount ? fields[i] : 0; };
        s.colorField = entry(0);
        s.nameField = static_cast<uint16_t>(std::max(entry(1), 0));
        s.codeField = static_cast<uint16_t>(std::max(entry(2), 0));
    }

    std::string text;
    if (const int16_t refused = source(s, text))
        return refused;
    const std::vector<std::string_view> lines = TextColorBookLines(text);
    // A book with no lines is no error, though the fields made above remain.
    if (lines.empty())
        return 0;
    bool inkLevels = false;
    s.columns = ReadHeader(lines[0], s.bookSpace, inkLevels, s.hasColorColumns);
    // Every cell the header names, past the columns kept too: a row with more has a cell
    // too many somewhere, and each cell after it would land in the next column.
    const size_t headerCells = HeaderCells(lines[0], SIZE_MAX).size();

    // An import that owns the layout gives the colour field the book's space, and makes it
    // a gradient field for an ink ramp; only while the table holds no record, so that no
    // stored colour changes its meaning.
    if (ownsLayout && s.colorField > 0 && table->get_RecordCount() == 0) {
        const uint16_t color = Abs16(s.colorField);
        const int32_t space = s.bookSpace >= 0 ? s.bookSpace : kColorRGB;
        // The call below sets name and type together, so the present name is read first and handed
        // back unchanged.
        unsigned char base[256];
        if (!VDBGetFieldBaseName(table, color, base) ||
            !VDBSetFieldNameAndKind(table, color, base, ColorTypeCode(space, s.depth)))
            return -3108;
        if (FirstRowName(s.columns, lines, headerCells).find('%') != std::string::npos) {
            // The gradient field takes the place of "Color". Indexes taken before the drop may no
            // longer fit, so the name and code fields are looked up again by name.
            table->DropField(VDBGetFieldAt(table, color));
            const uint16_t gradient =
                VDBCreateField(table, "Gradient", GradientTypeCode(space, s.depth), 0, 0);
            if (gradient == 0)
                return -3108;
            s.colorField = -static_cast<int32_t>(gradient);
            s.nameField = FieldByName(table, "Name");
            s.codeField = FieldByName(table, "Code");
        }
    }
    // Read after the colour field may have been retyped or replaced; an earlier reading would give
    // the space the field had before.
    s.librarySpace = s.colorField != 0 ? VDBFieldSpaceIndex(VDBGetFieldType(table, Abs16(s.colorField))) : -1;
    s.systemCode = VDBGetCodeFieldIndex(table);
    s.systemStatus = VDBGetStatusFieldIndex(table);
    for (Column& column : s.columns) {
        if (column.kind == ColumnKind::InkLevels) {
            column.field = FieldByName(table, "InkLevels");
            if (column.field == 0 &&
                (column.field = VDBCreateField(table, "InkLevels", kFieldTypeInkLevels, 0, 256)) == 0)
                return -3108;
        } else if (column.kind == ColumnKind::Text) {
            // The search and the creation use the same name, byte order mark included. If they
            // differed, appending a second book could make a second field for the same column.
            column.field =
                VDBFindFieldByName(table, (std::string("\xEF\xBB\xBF") + column.header).c_str(), false);
            if (column.field == 0 &&
                (column.field = VDBCreateField(table, (std::string("\xEF\xBB\xBF") + column.header).c_str(),
                                               19, 0, 256)) == 0)
                return -3108;
        }
    }

    int written = 0;
    size_t consumed = 0;
    LineCounter counter(text);
    for (size_t l = 1; l < lines.size(); ++l) {
        // The line is a view into text, so the difference of the pointers is its offset, used both
        // for the progress and for the line number in a note.
        const size_t start = static_cast<size_t>(lines[l].data() - text.data());
        consumed = start + lines[l].size();
        // Five bytes is the length of the shortest full colour row, "1;2;3"; anything shorter is
        // passed over without a note.
        if (lines[l].size() < 5)
            continue;
        if (const size_t cells = TextColorBookRowCellCount(lines[l]); cells > headerCells) {
            if (s.notes != nullptr)
                s.notes->Skip("line " + std::to_string(counter.LineAt(start)) + " has " +
                              std::to_string(cells) + " cells, more than the header's " +
                              std::to_string(headerCells) + ": row skipped");
            continue;
        }
        if (const int16_t error = ImportRow(s, lines[l], code, inks))
            return error;
        // Counts updated records as well as added ones, but not skipped lines.
        if (++written % kFlushEvery == 0)
            table->Flush();
        progress.Set(static_cast<double>(consumed), static_cast<double>(text.size()));
    }
    return 0;
}

// The cells of one colour in the library's space, or false for a space without text form.
bool ColorCells(int32_t space, int32_t depth, const unsigned char* color, std::string& out)
{
    if (space != kColorRGB && space != kColorCMYK && space != kColorLab)
        return false;
    double values[4];
    const int32_t n = BookComponents(space, depth, color, values);
    for (int32_t i = 0; i < n; ++i) {
        // The separator depends on out being non-empty, so the caller hands in an empty string;
        // otherwise the first component would get a ";" in front.
        if (!out.empty())
            out += ';';
        out += FormatBookDecimal(values[i]);
    }
    return true;
}

void AppendCell(std::string& line, bool& first, std::string_view cell)
{
    // A flag and not a test for an empty line: when the first cell is itself empty, the next one
    // still needs its ";", or the row would shift by a column.
    if (!first)
        line += ';';
    first = false;
    line += cell;
}

std::string FurtherCell(const VDBTableRef& table, uint16_t index, int16_t& error)
{
    const int32_t type = VDBGetFieldType(table, index);
    unsigned char raw[8] = {};
    // The argument serves only to choose the type, and with it how many bytes of raw are taken. A
    // failed read sets error, which is not reset here, so BuildBook can test it once after the
    // row's last cell.
    auto number = [&](auto sample) -> std::string {
        if (VDBReadField(table, index, raw, 0) != 1) {
            error = -3108;
            return {};
        }
        decltype(sample) v;
        std::memcpy(&v, raw, sizeof v);
        return std::to_string(static_cast<int64_t>(v));
    };
    switch (type) {
    case 2:
    case 3:
        return number(int8_t{});
    case 4:
    case 5:
        return number(int16_t{});
    case 8:
    case 9:
        return number(int32_t{});
    case 19:
    case kFieldTypeInkLevels:
        return ReadTextField(table, index);
    // A type without a text form gives an empty cell, which keeps the later columns in place.
    default:
        return {};
    }
}

// Expects at least three entries in list: colour (negative for a gradient), name, code, then the
// further fields; both callers pad it. Answers -1 for a colour space that has no letters. On an
// error book may hold the rows built so far.
int16_t BuildBook(const VDBTableRef& table, const std::vector<int32_t>& list, const ProgressScope& progress,
                  std::string& book)
{
    const int32_t colorField = list[0];
    const uint16_t nameField = static_cast<uint16_t>(std::max(list[1], 0));
    const uint16_t codeField = static_cast<uint16_t>(std::max(list[2], 0));
    const int32_t colorType = colorField != 0 ? VDBGetFieldType(table, Abs16(colorField)) : 0;
    // Without a colour field the book still gets the R;G;B header, with blank colour cells in its
    // rows.
    const int32_t space = colorField != 0 ? VDBFieldSpaceIndex(colorType) : kColorRGB;
    const int32_t depth = colorField != 0 ? ColorFieldTypeBitDepth(colorType) : 8;
    const bool gradient = colorField < 0;
    std::vector<uint16_t> further;
    // Drops zero and negative entries; ListLibraryExportFields negates the BLOB fields, which have
    // no text form.
    for (size_t i = 3; i < list.size(); ++i)
        if (list[i] > 0)
            further.push_back(static_cast<uint16_t>(list[i]));

    std::string header;
    bool first = true;
    if (codeField != 0)
        AppendCell(header, first, "CODE");
    // Indexed by the space index, so the order has to follow those constants. The blank entry
    // fills the place of a space without letters, and the test below keeps that and higher indexes
    // out.
    static constexpr const char* kLetters[] = {"R;G;B", "", "C;M;Y;K", "L;A;B"};
    if (space != kColorRGB && space != kColorCMYK && space != kColorLab)
        return -1;
    AppendCell(header, first, kLetters[space]);
    if (nameField != 0)
        AppendCell(header, first, "NAME");
    for (const uint16_t index : further) {
        unsigned char name[256];
        VDBGetFieldBaseName(table, index, name);
        // The base name starts with a length byte, with its characters after it.
        AppendCell(header, first, std::string_view(reinterpret_cast<const char*>(name + 1), name[0]));
    }
    book = header + "\r\n";

    auto systemCode = VDBGetCodeField(table);
    // Without a system code field there is no order to walk the records in, so the book ends after
    // its header and counts as done.
    if (!systemCode)
        return 0;
    auto sorted = table->Sort(nullptr, systemCode, true);
    const std::vector<fbl::REC_ID> ids = sorted->Ids();
    std::vector<unsigned char> value(
        static_cast<size_t>(gradient ? GradientValueSize(colorType) : kColorBufferSize));
    for (size_t r = 0; r < ids.size(); ++r) {
        if (!table->put_RecID(ids[r]))
            return -3108;
        int16_t error = 0;
        std::string line;
        bool cellFirst = true;
        if (codeField != 0) {
            const std::string cell = FurtherCell(table, codeField, error);
            AppendCell(line, cellFirst, cell);
        }
        bool colorRead = true;
        if (colorField != 0) {
            // Cleared for each record, so nothing of the previous colour can show through a
            // shorter read.
            std::fill(value.begin(), value.end(), 0);
            colorRead = VDBReadField(table, Abs16(colorField), value.data(),
                                     static_cast<uint32_t>(value.size())) == 1;
        }
        std::string colorCells;
        if (colorField == 0)
            colorCells = space == kColorCMYK ? ";;;" : ";;";
        else if (colorRead)
            ColorCells(space, depth, value.data(), colorCells);
        else
            error = -3108;
        AppendCell(line, cellFirst, colorCells);
        std::string name;
        if (nameField != 0) {
            name = ReadTextField(table, nameField);
            // The record's own line stands for entry 0 of the ramp, which is 100 percent, as
            // WriteGradientStep counts them.
            AppendCell(line, cellFirst, gradient ? CutUtf8(name + "%100", 255) : name);
        }
        for (const uint16_t index : further) {
            const std::string cell = FurtherCell(table, index, error);
            AppendCell(line, cellFirst, cell);
        }
        // Tested before the line is appended, so a row with a failed cell does not enter the book.
        if (error != 0)
            return error;
        book += line + "\r\n";
        if (gradient && nameField != 0) {
            const unsigned char* marks = value.data() + RampMarksOffset(depth);
            // Starts at 1 because entry 0 went out with the record's own line.
            for (int32_t j = 1; j < 256; ++j) {
                if (marks[j] != 255)
                    continue;
                std::string step;
                bool stepFirst = true;
                // The code cell of a step stays empty, so that on import the running code is not
                // reset by it.
                if (codeField != 0)
                    AppendCell(step, stepFirst, "");
                std::string cells;
                ColorCells(space, depth, RampEntry(value, depth, j), cells);
                AppendCell(step, stepFirst, cells);
                // Turns an entry back into the percentage that leads to it: entry 127 gives 128 *
                // 100 / 255 = 50.2, written as 50, which the import places at entry 127 again.
                const long percent = std::lround((255 - j) * 100.0 / 255);
                AppendCell(step, stepFirst, CutUtf8(name + "%" + std::to_string(percent), 255));
                for (size_t f = 0; f < further.size(); ++f)
                    AppendCell(step, stepFirst, "");
                book += step + "\r\n";
            }
        }
        progress.Set(static_cast<double>(r + 1), static_cast<double>(ids.size()));
    }
    return 0;
}

} // namespace

// Keeps empty cells, since a cell's position says which column it belongs to: "1;;2" gives three
// and "1;" gives two. An empty line gives one empty cell. Cells past the limit are dropped, and
// entries of the array beyond the returned count are left untouched.
int32_t TextColorBookRowCells(std::string_view line, std::string_view cells[32])
{
    int32_t count = 0;
    size_t at = 0;
    while (count < kMaxColumns) {
        const size_t end = std::min(line.find(';', at), line.size());
        cells[count++] = CutCell(line.substr(at, end - at));
        if (end >= line.size())
            break;
        at = end + 1;
    }
    return count;
}

std::optional<double> ReadBookNumber(std::string_view cell)
{
    // The last comma or point is the decimal sign, so "12,5" and "12.5" read alike. Either side
    // may be missing: ".5" gives 0.5 and "7," gives 7.
    const size_t separator = cell.find_last_of(",.");
    const std::string_view whole = separator == std::string_view::npos ? cell : cell.substr(0, separator);
    const std::string_view fraction =
        separator == std::string_view::npos ? std::string_view() : cell.substr(separator + 1);
    int64_t integer = 0, decimals = 0;
    bool minus = false;
    const bool hasWhole = ReadPart(whole, integer, minus);
    const bool hasFraction = !fraction.empty() && ReadPart(fraction, decimals, minus);
    if (!hasWhole && !hasFraction)
        return std::nullopt;
    // Leading zeros of the fraction are lost in its integer value, so the digits are counted from
    // the text: "0.05" has the value 5 over two digits.
    size_t digits = 0;
    if (hasFraction)
        for (const char c : fraction)
            digits += c >= '0' && c <= '9' ? 1 : 0;
    const double part =
        hasFraction ? static_cast<double>(decimals) / std::pow(10.0, static_cast<double>(digits)) : 0;
    const double value = static_cast<double>(integer);
    // The sign is applied to the sum, so "-1.5" gives -1.5 and not -1 + 0.5.
    return minus ? -(value + part) : value + part;
}

std::string FormatBookDecimal(double value)
{
    if (!std::isfinite(value))
        return "0";
    const double scaled = std::round(value * 1000.0);
    // Keeps the cast to long long within range; such large values are written as "0", like
    // infinities and NaN.
    if (std::fabs(scaled) > 9.0e15)
        return "0";
    const long long thousandths = static_cast<long long>(scaled);
    const unsigned long long magnitude = thousandths < 0 ? 0ull - static_cast<unsigned long long>(thousandths)
                                                         : static_cast<unsigned long long>(thousandths);
    std::string out = thousandths < 0 ? "-" : "";
    out += std::to_string(magnitude / 1000);
    std::string fraction = std::to_string(magnitude % 1000);
    // Puts back the zeros an integer loses: for 7.05 the remainder 50 becomes "050", and cutting
    // the trailing zero leaves "05".
    fraction.insert(0, 3 - fraction.size(), '0');
    while (!fraction.empty() && fraction.back() == '0')
        fraction.pop_back();
    if (!fraction.empty())
        out += "." + fraction;
    return out;
}

bool BookBytesToUtf8(std::string_view bytes, const std::string& encoding, std::string& text,
                     std::string& reason)
{
    const auto starts = [&](std::string_view mark) { return bytes.substr(0, mark.size()) == mark; };
    // A byte order mark outranks the encoding the caller names; that encoding is used for books
    // without a mark.
    if (starts("\xFF\xFE") || starts("\xFE\xFF"))
        return Utf16BookToUtf8(bytes, starts("\xFE\xFF"), text, reason);
    const bool marked = starts("\xEF\xBB\xBF");
    if (!marked && !encoding.empty())
        return ConvertBook(bytes, encoding, text, reason);
    // Reached by a book with a UTF-8 mark, or by one with neither mark nor named encoding; both
    // have to be valid UTF-8 throughout.
    const size_t valid = tvrk::base::Utf::Utf8ValidLength(bytes);
    if (valid < bytes.size()) {
        reason = PlaceOf(bytes, valid, "byte") + " (" + HexUnit(static_cast<unsigned char>(bytes[valid]), 2) +
                 ") is not UTF-8";
        return false;
    }
    // The mark is removed, or it would stick to the first header cell and "CODE" would not be
    // recognised.
    text.assign(bytes.substr(marked ? 3 : 0));
    return true;
}

// Tries the same iconv_open call that ConvertBook makes, so a name accepted here is one it can
// open. An empty name stands for UTF-8 and needs no converter.
bool IsTextBookEncoding(const std::string& encoding)
{
    if (encoding.empty())
        return true;
    const iconv_t cd = iconv_open("UTF-8", encoding.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    iconv_close(cd);
    return true;
}

// Counts the cells up to the last one with content: "1;2;3;;" counts 3, and a line of separators
// alone counts 0. Empty cells in between do count, since they hold a position. RunImport compares
// the result with the header to find rows with a cell too many.
size_t TextColorBookRowCellCount(std::string_view line)
{
    size_t end = line.size();
    // Blank cells at the end hold nothing that could be shifted.
    while (end > 0) {
        const size_t cell = line.find_last_of(';', end - 1);
        const size_t from = cell == std::string_view::npos ? 0 : cell + 1;
        if (line.substr(from, end - from).find_first_not_of(" \t") != std::string_view::npos ||
            cell == std::string_view::npos)
            break;
        end = cell;
    }
    const std::string_view kept = line.substr(0, end);
    return kept.empty() ? 0 : static_cast<size_t>(std::count(kept.begin(), kept.end(), ';')) + 1;
}

int16_t DetectTextColorBookSpace(const NPath& path, const std::string& encoding)
{
    try {
        std::string bytes, reason;
        int16_t error = 0;
        if (!ReadFile(path.GetUtf8(), bytes, error, reason))
            return -1;
        std::string text;
        if (!BookBytesToUtf8(bytes, encoding, text, reason))
            return -1;
        const std::vector<std::string_view> lines = TextColorBookLines(text);
        if (lines.empty())
            return -1;
        int32_t space = -1;
        bool inkLevels = false, letters = false;
        ReadHeader(lines[0], space, inkLevels, letters);
        // Ink levels win over colour letters, with 1024 as their mark outside the space indexes. A
        // header with neither gives -1, the same answer as a book that cannot be read.
        return inkLevels ? 1024 : static_cast<int16_t>(space);
    } catch (const std::exception&) {
        return -1;
    }
}

namespace {

// A book's bytes (or the read's refusal and its reason), as text of its encoding, into the
// table; a book that is not text of its encoding is refused and noted as such.
int16_t ImportBook(fbl::I_Table* table, ImportNotes* notes, const char* progressTitle,
                   const std::function<int16_t(std::string& bytes, std::string& reason)>& read,
                   const std::string& encoding, bool append, const int32_t* fields, int32_t fieldCount,
                   const InkSchemeTable* inks)
{
    ImportState state;
    state.table = VDBTableRef(table);
    state.notes = notes;
    const ProgressScope progress(progressTitle);
    // Called from within RunImport and so under RunGuarded, after the fields have been resolved.
    // The lambda refers to locals of this function, which outlive the guarded run.
    const BookSource source = [&](ImportState& s, std::string& text) -> int16_t {
        std::string bytes, reason;
        if (const int16_t refused = read(bytes, reason))
            return RefuseImport(s.notes, refused, reason);
        if (!BookBytesToUtf8(bytes, encoding, text, reason)) {
            // Tells a wrong encoding apart from a file that could not be read, as both can end in
            // -36.
            if (s.notes != nullptr)
                s.notes->notText = true;
            return RefuseImport(s.notes, -36, reason);
        }
        return 0;
    };
    return RunGuarded(
        state.table, [&] { return RunImport(state, source, append, fields, fieldCount, progress, inks); },
        notes);
}

} // namespace

int16_t ImportTextColorBook(fbl::I_Table* table, const NPath& path, bool append, const int32_t* fields,
                            int32_t fieldCount, const char* progressTitle, const InkSchemeTable* inks,
                            const std::string& encoding, ImportNotes* notes)
{
    if (table == nullptr)
        return -109;
    const std::string file = path.GetUtf8();
    // Comes before the table is touched, so a missing file deletes no records and makes no fields.
    if (const int16_t missing = CheckImportFile(file, notes))
        return missing;
    return ImportBook(
        table, notes, progressTitle,
        [&](std::string& bytes, std::string& reason) -> int16_t {
            int16_t readError = 0;
            return ReadFile(file, bytes, readError, reason) ? 0 : readError;
        },
        encoding, append, fields, fieldCount, inks);
}

int16_t ImportTextColorBookText(fbl::I_Table* table, const std::string& text, bool append,
                                const int32_t* fields, int32_t fieldCount, const InkSchemeTable* inks,
                                ImportNotes* notes)
{
    if (table == nullptr)
        return -109;
    return ImportBook(
        table, notes, nullptr,
        [&](std::string& bytes, std::string&) -> int16_t {
            // The text goes through the same decoding as a file with no named encoding, so it has
            // to be valid UTF-8 or begin with a byte order mark.
            bytes = text;
            return 0;
        },
        {}, append, fields, fieldCount, inks);
}

int16_t ExportTextColorBook(fbl::I_Table* table, const NPath& path, const int32_t* fields, int32_t fieldCount,
                            const char* progressTitle)
{
    if (table == nullptr)
        return -109;
    const VDBTableRef ref(table);
    const ProgressScope progress(progressTitle);
    try {
        std::vector<int32_t> list;
        if (fields == nullptr)
            ListLibraryExportFields(table, list, nullptr);
        else
            list.assign(fields, fields + std::max(fieldCount, 0));
        // BuildBook reads the first three entries without checking the size; the padding with 0
        // stands for fields that are absent.
        list.resize(std::max<size_t>(list.size(), 3), 0);
        std::string book;
        if (const int16_t error = BuildBook(ref, list, progress, book))
            return error;
        // Only a complete book replaces the file at the path.
        tvrk::base::AtomicFile::Write(path.GetUtf8(), book);
        return 0;
    } catch (const fbl::xException& e) {
        return KitErrorCode(e.get_ErrorCode(), -3108);
    } catch (const std::system_error&) {
        return -43;
    } catch (const std::exception&) {
        return -108;
    }
}

int16_t BuildTextColorBook(fbl::I_Table* table, std::string& book)
{
    book.clear();
    if (table == nullptr)
        return -109;
    const VDBTableRef ref(table);
    const ProgressScope progress(nullptr);
    try {
        std::vector<int32_t> list;
        ListLibraryExportFields(table, list, nullptr);
        list.resize(std::max<size_t>(list.size(), 3), 0);
        const int16_t error = BuildBook(ref, list, progress, book);
        // The rows built before the failure are thrown away, so the caller gets a complete book or
        // an empty string.
        if (error != 0)
            book.clear();
        return error;
    } catch (const fbl::xException& e) {
        book.clear();
        return KitErrorCode(e.get_ErrorCode(), -3108);
    } catch (const std::exception&) {
        book.clear();
        return -108;
    }
}

int32_t ListLibraryExportFields(fbl::I_Table* table, std::vector<int32_t>& indexes,
                                std::vector<VDBExportField>* descriptors)
{
    // The first three places belong to colour, name and code even when the table lacks them, so a
    // place tells what a field is for. The descriptors, when wanted, run parallel to the indexes;
    // a missing field leaves its descriptor at the default.
    indexes.assign(3, 0);
    if (descriptors != nullptr)
        descriptors->assign(3, VDBExportField{});
    if (table == nullptr)
        return 3;
    const VDBTableRef ref(table);
    auto describe = [&](size_t slot, uint16_t index) {
        if (descriptors == nullptr || index == 0)
            return;
        VDBExportField& d = (*descriptors)[slot];
        d.type = static_cast<uint8_t>(VDBGetFieldType(ref, index));
        VDBGetFieldBaseName(ref, index, d.name);
        auto field = VDBGetFieldAt(ref, index);
        d.maxLength = field ? static_cast<int32_t>(field->get_MaxLength()) : 0;
    };
    const uint16_t color = FieldByName(ref, "Color");
    const uint16_t gradient = color == 0 ? FieldByName(ref, "Gradient") : 0;
    indexes[0] = color != 0 ? color : -static_cast<int32_t>(gradient);
    indexes[1] = FieldByName(ref, "Name");
    indexes[2] = FieldByName(ref, "Code");
    for (size_t i = 0; i < 3; ++i)
        describe(i, Abs16(indexes[i]));
    const uint16_t count = ref->get_FieldCount();
    for (uint16_t i = 1; i <= count; ++i) {
        // Field indexes start at 1, so a missing field's 0 in the first three places cannot match
        // here by accident.
        if (VDBIsSystemField(ref, i) || i == Abs16(indexes[0]) || i == indexes[1] || i == indexes[2])
            continue;
        auto field = VDBGetFieldAt(ref, i);
        // The minus sign marks a BLOB in this part of the list, and BuildBook leaves such fields
        // out of the book.
        indexes.push_back(field->get_Type() == fbl::kTypeBLOB ? -static_cast<int32_t>(i) : i);
        if (descriptors != nullptr)
            descriptors->push_back(VDBExportField{});
        describe(indexes.size() - 1, i);
    }
    return static_cast<int32_t>(indexes.size());
}

int16_t EnsureTextBookFields(fbl::I_Table* table, int32_t indexes[3], int32_t depth)
{
    const VDBTableRef ref(table);
    try {
        if (!VDBEnsureSystemFields(ref))
            return -3108;
        struct Want
        {
            const char* name;
            int32_t type;
            uint32_t length;
        };
        // The order fixes the meaning of indexes: colour, name, code. Colour starts as RGB;
        // RunImport changes it to the book's space once the header is known and if the table is
        // still empty.
        const Want wants[3] = {
            {"Color", ColorTypeCode(kColorRGB, depth), 0}, {"Name", 19, 64}, {"Code", 9, 0}};
        for (int i = 0; i < 3; ++i) {
            // An existing field is taken by its name alone, with whatever type it has.
            uint16_t index = FieldByName(ref, wants[i].name);
            if (index == 0)
                index = VDBCreateField(ref, wants[i].name, wants[i].type, 0, wants[i].length);
            if (index == 0)
                return -3108;
            indexes[i] = index;
        }
        return 0;
    } catch (const fbl::xException&) {
        return -3108;
    }
}
