/*
 * Takes field type codes apart into space and depth, builds them again, and matches them with the
 * kind codes at the end of field names. Codes 100 to 141 are six runs of seven, colour and
 * gradient in turn for 8, 16 and 32 bits, so division and remainder by 14 or 7 answer the
 * questions about them. The kind code table is indexed by code minus 100 and has to keep that
 * order. The other functions hand out the white of a space, convert dates and times between
 * numbers, text and packed integers, and swap words in names. No state is kept between calls.
 */
#include "plugins/colorations/library/VDBFieldTypes.h"

#include "platform/base/Utf.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Kind codes of 100 to 141 in code order: six runs of seven spaces.
constexpr const char* kKindCodes[42] = {
    "RGB  ", "HSB  ", "CMYK ", "Lab  ", "Gray ", "HSL  ", "XYZ  ", // 8-bit colours
    "gRGB ", "gHSB ", "gCMYK", "gLab ", "gGray", "gHSL ", "gXYZ ", // 8-bit gradients
    "RGB16", "HSB16", "CMYK1", "Lab16", "Gray1", "HSL16", "XYZ16", // 16-bit colours
    "gRGB1", "gHSB1", "gCMY1", "gLab1", "gGra1", "gHSL1", "gXYZ1", // 16-bit gradients
    "RGB32", "HSB32", "CMYK3", "Lab32", "Gray3", "HSL32", "XYZ32", // 32-bit colours
    "gRGB3", "gHSB3", "gCMY3", "gLab3", "gGra3", "gHSL3", "gXYZ3", // 32-bit gradients
};

// Colour and gradient runs repeat every 14 codes and the colour run comes first: 116 leaves 2 and
// is a colour, 121 leaves 7 and is a gradient.
bool IsColorRun(int32_t type)
{
    return type >= 100 && type <= 141 && (type - 100) % 14 < 7;
}

} // namespace

int32_t ColorFieldTypeBitDepth(int32_t type)
{
    if (type < 100 || type > 141)
        return -1;
    // Each depth spans 14 codes, so 116 gives 8 << 1 = 16 and 138 gives 8 << 2 = 32.
    return 8 << ((type - 100) / 14);
}

int32_t ColorTypeSpaceIndex(int32_t type)
{
    return IsColorRun(type) ? (type - 100) % 14 : -1;
}

int32_t GradientTypeSpaceIndex(int32_t type)
{
    // Codes 100 to 106 are ruled out as colours before the subtraction, so the remainder cannot be
    // negative.
    return type >= 100 && type <= 141 && !IsColorRun(type) ? (type - 107) % 14 : -1;
}

int32_t VDBFieldSpaceIndex(int32_t type)
{
    return type >= 100 && type <= 141 ? (type - 100) % 7 : -1;
}

static int32_t DepthRun(int32_t depth)
{
    return depth == 8 ? 0 : depth == 16 ? 1 : depth == 32 ? 2 : -1;
}

int32_t ColorTypeCode(int32_t spaceIndex, int32_t depth)
{
    const int32_t k = DepthRun(depth);
    // CMYK at 16 bits is 100 + 2 + 14 = 116, whose table entry 16 is "CMYK1".
    return k < 0 || spaceIndex < 0 || spaceIndex > 6 ? 0 : 100 + spaceIndex + 14 * k;
}

int32_t GradientTypeCode(int32_t spaceIndex, int32_t depth)
{
    const int32_t k = DepthRun(depth);
    return k < 0 || spaceIndex < 0 || spaceIndex > 6 ? 0 : 107 + spaceIndex + 14 * k;
}

int32_t GradientToColorType(int32_t type)
{
    // The gradient run lies seven codes above the colour run of the same depth, so the step keeps
    // both space and depth.
    return GradientTypeSpaceIndex(type) >= 0 ? type - 7 : 0;
}

int32_t ColorToGradientType(int32_t type)
{
    return ColorTypeSpaceIndex(type) >= 0 ? type + 7 : 0;
}

int32_t GradientValueSize(int32_t type)
{
    if (GradientTypeSpaceIndex(type) < 0)
        return -1;
    switch (ColorFieldTypeBitDepth(type)) {
    case 8:
        return 1504;
    case 16:
        return 2528;
    default:
        return 4576;
    }
}

std::string_view FieldKindCode(int32_t type)
{
    if (type == kFieldTypeInkLevels)
        return "InkL ";
    if (type < 100 || type > 141)
        return {};
    return kKindCodes[type - 100];
}

int32_t FieldTypeFromName(std::string_view name)
{
    if (name.find('|') == std::string_view::npos || name.size() < 5)
        return 0;
    // The last five characters count, trailing spaces included: "Color|RGB16" matches entry 14 and
    // gives 114, while "Color|RGB" without its two spaces gives 0.
    const std::string_view tail = name.substr(name.size() - 5);
    if (tail == "InkL ")
        return kFieldTypeInkLevels;
    for (int32_t i = 0; i < 42; ++i)
        if (tail == kKindCodes[i])
            return 100 + i;
    return 0;
}

namespace {

// The whites of the seven spaces at 8, 16 and 32 bits.
constexpr uint8_t kWhite8[7][4] = {{255, 255, 255, 0}, {0, 0, 255, 0}, {255, 255, 255, 255},
                                   {255, 128, 128, 0}, {255, 0, 0, 0}, {0, 0, 255, 0},
                                   {0, 0, 0, 0}};
constexpr uint16_t kWhite16[7][4] = {{65535, 65535, 65535, 0}, {0, 0, 65535, 0}, {65535, 65535, 65535, 65535},
                                     {32767, 16320, 16320, 0}, {65535, 0, 0, 0}, {0, 0, 65535, 0},
                                     {65535, 65535, 65535, 0}};
constexpr float kWhite32[7][4] = {{1, 1, 1, 0}, {0, 0, 1, 0}, {1, 1, 1, 1}, {100, 0, 0, 0},
                                  {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 0}};

} // namespace

void SpaceWhite8(int32_t spaceIndex, uint32_t* white)
{
    if (white != nullptr && spaceIndex >= 0 && spaceIndex <= 6)
        *white = static_cast<uint32_t>(kWhite8[spaceIndex][0]) |
                 static_cast<uint32_t>(kWhite8[spaceIndex][1]) << 8 |
                 static_cast<uint32_t>(kWhite8[spaceIndex][2]) << 16 |
                 static_cast<uint32_t>(kWhite8[spaceIndex][3]) << 24;
}

bool SpaceWhite(int32_t spaceIndex, int32_t depth, void* out)
{
    if (out == nullptr || spaceIndex < 0 || spaceIndex > 6)
        return false;
    // The depth alone decides how much is written: 4, 8 or 16 bytes, which out must have room for.
    if (depth == 8)
        std::memcpy(out, kWhite8[spaceIndex], sizeof kWhite8[0]);
    else if (depth == 16)
        std::memcpy(out, kWhite16[spaceIndex], sizeof kWhite16[0]);
    else if (depth == 32)
        std::memcpy(out, kWhite32[spaceIndex], sizeof kWhite32[0]);
    else
        return false;
    return true;
}

static int16_t FormatThree(int32_t a, int32_t b, int32_t c, char separator, char* out, int32_t size)
{
    char text[48];
    // Numbers are not padded: 2024, 3, 5 gives "2024/3/5", eight characters, so size must be at
    // least 9. Three full 32-bit integers and two separators also fit in text.
    const int n = std::snprintf(text, sizeof text, "%d%c%d%c%d", a, separator, b, separator, c);
    if (out == nullptr || n < 0 || n + 1 > size)
        return 148;
    std::memcpy(out, text, static_cast<size_t>(n) + 1);
    return 0;
}

int16_t FormatDateText(int32_t year, int32_t month, int32_t day, char* out, int32_t size)
{
    return FormatThree(year, month, day, '/', out, size);
}

int16_t FormatTimeText(int32_t hour, int32_t minute, int32_t second, char* out, int32_t size)
{
    return FormatThree(hour, minute, second, ':', out, size);
}

static bool ParseThree(const char* text, char separator, int32_t& a, int32_t& b, int32_t& c)
{
    a = b = c = 0;
    if (text == nullptr)
        return false;
    const char* first = std::strchr(text, separator);
    const char* second = first ? std::strchr(first + 1, separator) : nullptr;
    if (second == nullptr)
        return false;
    // from_chars does not skip spaces, so they are stepped over first. A part that is no number
    // leaves its zero in place and the parse still succeeds: "12/ 3/x" gives 12, 3 and 0.
    auto read = [](const char* from, const char* to, int32_t& out) {
        while (from < to && *from == ' ')
            ++from;
        std::from_chars(from, to, out);
    };
    read(text, first, a);
    read(first + 1, second, b);
    read(second + 1, second + 1 + std::strlen(second + 1), c);
    return true;
}

bool ParseDateText(const char* text, int32_t& year, int32_t& month, int32_t& day)
{
    return ParseThree(text, '/', year, month, day);
}

bool ParseTimeText(const char* text, int32_t& hour, int32_t& minute, int32_t& second)
{
    return ParseThree(text, ':', hour, minute, second);
}

uint32_t PackDate(int32_t year, int32_t month, int32_t day)
{
    // Day takes bits 0 to 4, month bits 5 to 8 and the year the rest: 2024/3/5 becomes 1036288 +
    // 96 + 5 = 1036389. Out-of-range days and months are masked, not refused.
    return static_cast<uint32_t>(year) << 9 | (static_cast<uint32_t>(month) & 15) << 5 |
           (static_cast<uint32_t>(day) & 31);
}

uint32_t PackTime(int32_t hour, int32_t minute, int32_t second)
{
    // The hour has the top five bits and the low 15 bits stay zero, so 10:30:15 packs to
    // 1405583360. UnpackTime relies on the same positions.
    return static_cast<uint32_t>(hour) << 27 | (static_cast<uint32_t>(minute) & 63) << 21 |
           (static_cast<uint32_t>(second) & 63) << 15;
}

void UnpackDate(uint32_t packed, int32_t& year, int32_t& month, int32_t& day)
{
    year = static_cast<int32_t>(packed >> 9);
    month = static_cast<int32_t>((packed >> 5) & 15);
    day = static_cast<int32_t>(packed & 31);
}

void UnpackTime(uint32_t packed, int32_t& hour, int32_t& minute, int32_t& second)
{
    hour = static_cast<int32_t>(packed >> 27);
    minute = static_cast<int32_t>((packed >> 21) & 63);
    second = static_cast<int32_t>((packed >> 15) & 63);
}

bool SwapColorGradientName(const unsigned char* in, unsigned char* out)
{
    if (in == nullptr || out == nullptr)
        return false;
    // The name is copied before out is written, so in and out may be the same buffer.
    std::string name(reinterpret_cast<const char*>(in + 1), in[0]);
    size_t at = name.find("Color");
    if (at != std::string::npos) {
        // The word grows by three bytes here, so a name of more than 252 bytes passes the 255 that
        // the length byte can hold and is cut below.
        name.replace(at, 5, "Gradient");
    } else if ((at = name.find("Gradient")) != std::string::npos) {
        name.replace(at, 8, "Color");
    } else {
        return false;
    }
    const size_t n = tvrk::base::Utf::Utf8Cut(name, 255);
    out[0] = static_cast<unsigned char>(n);
    std::memcpy(out + 1, name.data(), n);
    return true;
}
