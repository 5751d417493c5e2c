/*
 * Fills a VRapport from the "textile:" properties of an XMP packet, and rescales such a record to
 * a new tile size. Reading resets the record first, then looks for the offset and the tile type in
 * one parsed packet, each as an integer under "PatternProp" and, failing that, as text under
 * "PatternPropRIP". Fraction texts go through ParseFraction, whose NException is caught in
 * ReadRepeatInfoFromXMP, so what was stored before the throw stays in the record. Scaling does not
 * touch the toolkit; it works on the record alone.
 */
#include "framework/host/helpers/RepeatInfo.h"

#include "libs/rapport/RepeatRecords.h"
#include "libs/utilities/NException.h"

#include <exempi/xmp.h>

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <strings.h>

namespace {

// Halves move away from zero on both sides: 2.5 gives 3 and -2.5 gives -3. Results beyond 32 bits
// are clamped to the nearest limit.
int32_t RoundHalfAway(double value)
{
    const double rounded = value < 0 ? std::ceil(value - 0.5) : std::floor(value + 0.5);
    // The first test is written negated so that NaN, which fails every comparison, lands here too;
    // not being below 0, it becomes the maximum. The cast below is defined just for values inside
    // the range.
    if (!(rounded >= double(std::numeric_limits<int32_t>::min())) ||
        rounded > double(std::numeric_limits<int32_t>::max()))
        return rounded < 0 ? std::numeric_limits<int32_t>::min() : std::numeric_limits<int32_t>::max();
    return int32_t(rounded);
}

// Reads the number at the start of [begin, end) and ignores what follows it, so "3x" gives 3.
// Having no digits at all, as in the empty part before the slash of "/2", raises NException.
int32_t LeadingInteger(const char* begin, const char* end)
{
    const std::string part(begin, end);
    // strtoll sets errno on overflow but does not clear it on success; a stale ERANGE would reject
    // a good number.
    errno = 0;
    char* stop = nullptr;
    const long long value = std::strtoll(part.c_str(), &stop, 10);
    if (stop == part.c_str())
        throw NException("the fraction \"" + part + "\" does not start with a number", -50);
    if (errno == ERANGE || value < std::numeric_limits<int32_t>::min() ||
        value > std::numeric_limits<int32_t>::max())
        throw NException("the number \"" + part + "\" is out of range", -50);
    return int32_t(value);
}

struct XmpDeleter
{
    void operator()(_Xmp* xmp) const { xmp_free(xmp); }
};
struct XmpStringDeleter
{
    void operator()(_XmpString* s) const { xmp_string_free(s); }
};
using Xmp = std::unique_ptr<_Xmp, XmpDeleter>;
using XmpString = std::unique_ptr<_XmpString, XmpStringDeleter>;

// The namespace URI of "textile:", from the toolkit or else from the packet's own
// declaration (text between the first double quote after "xmlns:textile=" and the next).
std::string TextileNamespace(std::string_view packet)
{
    XmpString uri(xmp_string_new());
    if (xmp_prefix_namespace_uri("textile", uri.get()))
        return xmp_string_cstr(uri.get());
    // Reached when the toolkit has no URI registered for the prefix.
    const size_t declaration = packet.find("xmlns:textile=");
    if (declaration == std::string_view::npos)
        return {};
    const size_t open = packet.find('"', declaration);
    if (open == std::string_view::npos)
        return {};
    const size_t close = packet.find('"', open + 1);
    // Without a closing quote the count is npos, which substr takes as "to the end of the packet".
    return std::string(packet.substr(open + 1, close == std::string_view::npos ? close : close - open - 1));
}

// The offset codes of "PatternProp" / "BrickOffset".
bool OffsetOfCode(int64_t code, int32_t* numerator, int32_t* denominator)
{
    // Indexed by code - 1: code 1 is 1/4, code 4 is 2/3 and code 9 is 4/5.
    static const int32_t kFractions[9][2] = {{1, 4}, {1, 3}, {1, 2}, {2, 3}, {3, 4},
                                             {1, 5}, {2, 5}, {3, 5}, {4, 5}};
    // The outputs stay untouched here, which lets the caller ignore the result and keep the
    // fraction the reset left.
    if (code < 1 || code > 9)
        return false;
    *numerator = kFractions[code - 1][0];
    *denominator = kFractions[code - 1][1];
    return true;
}

bool SameTextNoCase(const char* a, const char* b)
{
    return strcasecmp(a, b) == 0;
}

// Steps 3 to 7 over an initialised toolkit: false for a packet that does not parse.
bool ReadTextile(const char* packet, size_t length, VRapport* record)
{
    Xmp xmp(xmp_new_empty());
    // The toolkit parses with expat and resolves no external entity or DTD.
    if (!xmp || !xmp_parse(xmp.get(), packet, length))
        return false;
    const std::string uri = TextileNamespace(std::string_view(packet, length));
    if (uri.empty())
        return false;
    // Struct fields are named with the prefix the toolkit keeps for the URI, as the
    // toolkit's own path composition does (normally "textile:").
    XmpString prefixText(xmp_string_new());
    // The prefix carries its own colon, so the paths below come out like
    // "PatternProp/textile:BrickOffset".
    const std::string prefix =
        xmp_namespace_prefix(uri.c_str(), prefixText.get()) ? xmp_string_cstr(prefixText.get()) : "textile:";
    auto path = [&](const char* structName, const char* field) {
        return std::string(structName) + "/" + prefix + field;
    };

    bool offsetFound = false;
    int64_t code = 0;
    XmpString text(xmp_string_new());
    if (xmp_get_property_int64(xmp.get(), uri.c_str(), path("PatternProp", "BrickOffset").c_str(), &code,
                               nullptr)) {
        OffsetOfCode(code, &record->offsetNum, &record->offsetDen);
        // Having the integer property is enough to count as found, whether or not its code is in
        // the table.
        offsetFound = true;
    } else if (xmp_get_property(xmp.get(), uri.c_str(), path("PatternPropRIP", "BrickOffset").c_str(),
                                text.get(), nullptr)) {
        // Started from the record's own values because ParseFraction writes nothing for a text
        // without a slash, while both locals are stored back regardless.
        int32_t numerator = record->offsetNum;
        int32_t denominator = record->offsetDen;
        offsetFound = ParseFraction(xmp_string_cstr(text.get()), &numerator, &denominator);
        // The record keeps the fraction in 16 bits, as the older records do.
        record->offsetNum = int16_t(numerator);
        record->offsetDen = int16_t(denominator);
    }

    bool typeFound = false;
    int64_t type = 0;
    // An integer other than 1 or 2 is treated like a missing one and falls through to the text
    // form.
    if (xmp_get_property_int64(xmp.get(), uri.c_str(), path("PatternProp", "TileType").c_str(), &type,
                               nullptr) &&
        (type == 1 || type == 2)) {
        // The stored numbering differs from the record's: 1 stays 1, but 2 becomes 0.
        record->tileType = type == 1 ? 1 : 0;
        typeFound = true;
    } else if (xmp_get_property(xmp.get(), uri.c_str(), path("PatternPropRIP", "TileType").c_str(),
                                text.get(), nullptr)) {
        const char* value = xmp_string_cstr(text.get());
        if (SameTextNoCase(value, "BrickByRow"))
            record->tileType = 1;
        else if (SameTextNoCase(value, "DropByColumn"))
            record->tileType = 0;
    }
    return offsetFound && typeFound;
}

} // namespace

// Example: a tile 100 wide scaled to 150 gives a ratio of 1.5, so an originH of 5 becomes 7.5 and
// is stored as 8.
void ScaleRepeatInfo(VRapport* record, int32_t width, int32_t height)
{
    // Converted before subtracting, so edges far apart cannot overflow 32 bits.
    const double oldWidth = double(record->tileRight) - double(record->tileLeft);
    const double oldHeight = double(record->tileBottom) - double(record->tileTop);
    // An empty tile gives no ratio; dividing by it would make nonsense of every field.
    if (!(oldWidth > 0) || !(oldHeight > 0))
        return;
    const double sx = width / oldWidth;
    const double sy = height / oldHeight;
    // A zero denominator marks offsetNum as a length in pixels, which must grow with the tile. A
    // true fraction is relative to the tile and stays valid as it is.
    if (record->offsetDen == 0)
        record->offsetNum = RoundHalfAway(record->offsetNum * (record->tileType == 1 ? sx : sy));
    record->originH = RoundHalfAway(record->originH * sx);
    record->secondRight = RoundHalfAway(record->secondRight * sx);
    record->extentH = RoundHalfAway(record->extentH * sx);
    record->originV = RoundHalfAway(record->originV * sy);
    record->secondBottom = RoundHalfAway(record->secondBottom * sy);
    record->extentV = RoundHalfAway(record->extentV * sy);
    // The old edges may be replaced once both ratios have been taken from them.
    record->tileTop = 0;
    record->tileLeft = 0;
    record->tileBottom = height;
    record->tileRight = width;
}

bool ParseFraction(const char* text, int32_t* numerator, int32_t* denominator)
{
    const char* slash = text ? std::strchr(text, '/') : nullptr;
    if (!slash)
        return false;
    // Both parts are parsed before either output is written, so an exception from the second
    // leaves the outputs unchanged.
    const int32_t n = LeadingInteger(text, slash);
    // This part runs to the end of the text, so "1/2/3" reads as 1 and 2.
    const int32_t d = LeadingInteger(slash + 1, slash + std::strlen(slash));
    *numerator = n;
    *denominator = d;
    // "0/4" therefore writes 0 and 4 and still returns false.
    return n != 0 && d != 0;
}

bool ReadRepeatInfoFromXMP(const char* packet, size_t length, VRapport* record, int32_t width, int32_t height,
                           int32_t maximum, bool terminate)
{
    // Tested before the reset: when the toolkit does not start, the record keeps its former
    // contents.
    if (!xmp_init())
        return false;
    rapport::ResetVRapport(record, width, height, maximum);
    bool found = false;
    try {
        found = packet && ReadTextile(packet, length, record);
    } catch (const NException&) {
        found = false;
    }
    // ReadTextile's handles are released by the time it returns or throws, so no toolkit object is
    // freed after the toolkit has been shut down.
    if (terminate)
        xmp_terminate();
    return found;
}
