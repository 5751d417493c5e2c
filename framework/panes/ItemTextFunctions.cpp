/*
 * Builds texts from numbers, unit names and strings, puts them into dialog items, and shortens or
 * measures them to fit. Numbers pass through FormatItemNumber, and unit names come from the
 * plug-in's strings. The shortening functions work by trial: they set a text, compare the item's
 * best width with its present width and try a shorter one. The item must therefore have its final
 * font and width before they are called.
 */
#include "framework/panes/ItemTextFunctions.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/PaneStrings.h"
#include "framework/panes/PaneText.h"
#include "libs/geometric/LengthUnits.h"

#include <vector>

namespace {

SPPlugin* PluginOf(wxControl* item)
{
    return sADMItem.GetPluginRef(item);
}

std::string UnitName(wxControl* item, int32_t list)
{
    return GetPluginString(PluginOf(item), list);
}

// Measures the text now in the item, so a candidate has to be set before each call.
bool TooWide(wxControl* item)
{
    _t_ADMPoint best{};
    sADMItem.GetBestSize(item, &best);
    _t_ADMRect local{};
    sADMItem.GetLocalRect(item, &local);
    return best.h > local.right - local.left;
}

// The first k characters of the text.
std::string Characters(const std::string& text, const std::vector<size_t>& offsets, size_t k)
{
    // The offsets hold one more entry than there are characters, the last being the end of the
    // text. A larger k is held to that end and gives the whole text.
    return text.substr(0, offsets[std::min(k, offsets.size() - 1)]);
}

} // namespace

std::string FormatItemNumber(double value, int32_t precision, int32_t bufferSize)
{
    // One byte more than the size passed on, all zero, so the text stays terminated even if the
    // whole size is filled.
    std::vector<char> buffer(static_cast<size_t>(bufferSize) + 1, '\0');
    // The value passes through a float, which holds about seven significant digits: 16777217 comes
    // out as 16777216.
    sADMBasic.ValueToString(static_cast<float>(value), buffer.data(), bufferSize, ADMUnits(0), precision, 0);
    return UnmarkedText(buffer.data());
}

void SetItemTextYesNo(wxControl* item, bool flag)
{
    SetItemTextUTF8(item, UnitName(item, flag ? kStringYes : kStringNo));
}

void SetItemTextPercent(wxControl* item, double value, int32_t precision)
{
    SetItemTextUTF8(item, FormatItemNumber(value, precision) + " %");
}

void SetItemTextValueWithUnit(wxControl* item, double resolution, int32_t unit, int32_t precision)
{
    // Only unit 1 is converted; for any other unit the number is shown as given. The unit also
    // selects the name, as an offset from the first resolution unit string.
    const double value = unit == 1 ? ConvertMetricImperial(resolution, 0, 1) : resolution;
    SetItemTextUTF8(item,
                    FormatItemNumber(value, precision) + " " + UnitName(item, kStringResolutionUnits + unit));
}

void SetItemTextPixelsAndUnit(wxControl* item, double pixels, double resolution, double reference,
                              int32_t unit, int32_t precision)
{
    std::string text = FormatItemNumber(pixels, 0) + " " + UnitName(item, kStringUnits);
    // Unit 0 is the one the value already has, so the part in parentheses would only repeat it.
    if (unit != 0)
        text += " (" + FormatItemNumber(ConvertUnitValue(pixels, resolution, reference, 0, unit), precision) +
                " " + UnitName(item, kStringUnits + unit) + ")";
    SetItemTextUTF8(item, text);
}

void SetItemTextInUnit(wxControl* item, double pixels, double resolution, double reference, int32_t unit,
                       int32_t precision)
{
    SetItemTextUTF8(item,
                    FormatItemNumber(ConvertUnitValue(pixels, resolution, reference, 0, unit), precision) +
                        " " + UnitName(item, kStringUnits + unit));
}

void SetItemTextInUnitAndRepeats(wxControl* item, double pixels, double resolution, double reference,
                                 int32_t unit, int32_t precision, int32_t repeatsPrecision)
{
    std::string text = FormatItemNumber(ConvertUnitValue(pixels, resolution, reference, 0, unit), precision) +
                       " " + UnitName(item, kStringUnits + unit);
    // The second value is left out when the main one is already in unit 6.
    if (unit != 6)
        text += " (" +
                FormatItemNumber(ConvertUnitValue(pixels, resolution, reference, 0, 6), repeatsPrecision) +
                " " + UnitName(item, kStringUnits + 6) + ")";
    SetItemTextUTF8(item, text);
}

std::string SetItemTextEllipsized(wxControl* item, const char* text)
{
    std::string current = UnmarkedText(text);
    SetItemTextUTF8(item, current);
    // The middle is taken once from the full text and stays fixed while the text shrinks. The name
    // of a character's position is not its byte: offsets translate it, so a multi-byte character
    // is never split.
    const int64_t half = static_cast<int64_t>(CharacterOffsets(current).size() - 1) / 2;
    for (int64_t k = 1; TooWide(item); ++k) {
        // Round k replaces the 2k + 1 characters from h - k on; when no position
        // is left the text has become "..." and stays so.
        const std::vector<size_t> offsets = CharacterOffsets(current);
        const int64_t count = static_cast<int64_t>(offsets.size()) - 1;
        const int64_t start = half - k;
        if (start < 0 || current == "...") {
            if (current != "...") {
                current = "...";
                SetItemTextUTF8(item, current);
            }
            break;
        }
        // The end is held to the text, which gets shorter from the second round on. "abcdefghij"
        // has its middle at 5 and becomes "abcd...hij", "abc...ij", "ab...", "a..." and at last
        // "...", stopping at the first that fits.
        const int64_t end = std::min(count, start + 2 * k + 1);
        current = Characters(current, offsets, static_cast<size_t>(start)) + "..." +
                  current.substr(offsets[static_cast<size_t>(end)]);
        SetItemTextUTF8(item, current);
    }
    return current;
}

std::string SetItemTextPairEllipsized(wxControl* item, const char* first, const char* separator,
                                      const char* second)
{
    const std::string fullFirst = UnmarkedText(first);
    const std::string fullSecond = UnmarkedText(second);
    const std::string middle = UnmarkedText(separator);
    const std::vector<size_t> firstOffsets = CharacterOffsets(fullFirst);
    const std::vector<size_t> secondOffsets = CharacterOffsets(fullSecond);
    std::string partFirst = fullFirst;
    std::string partSecond = fullSecond;
    // Three less than the character count, because the dots take three places. For 8 characters
    // this starts at 5, and the first step keeps 4 plus the dots: 7 in all, one shorter than
    // before. A part of three characters or fewer starts at 0 or below and is never shortened.
    int64_t k1 = static_cast<int64_t>(firstOffsets.size()) - 1 - 3;
    int64_t k2 = static_cast<int64_t>(secondOffsets.size()) - 1 - 3;
    std::string text = partFirst + middle + partSecond;
    SetItemTextUTF8(item, text);
    // Each round either lowers one of the two counts or leaves the loop, so it ends even if the
    // text never fits.
    while (TooWide(item)) {
        // The part that is longer at the moment gives up a character, the second one on a tie, so
        // the two approach the same length. The separator is never cut.
        const bool shortenSecond = CharacterOffsets(partSecond).size() >= CharacterOffsets(partFirst).size();
        // A part with no character left to drop cannot be shortened; when neither
        // can, the text stays as it is.
        if (shortenSecond ? k2 <= 0 : k1 <= 0) {
            if ((shortenSecond ? k1 : k2) <= 0)
                break;
            if (shortenSecond) {
                // The kept characters are always taken from the full text, so dots from an earlier
                // round are not counted as characters or doubled.
                --k1;
                partFirst = Characters(fullFirst, firstOffsets, static_cast<size_t>(k1)) + "...";
            } else {
                --k2;
                partSecond = Characters(fullSecond, secondOffsets, static_cast<size_t>(k2)) + "...";
            }
        } else if (shortenSecond) {
            --k2;
            partSecond = Characters(fullSecond, secondOffsets, static_cast<size_t>(k2)) + "...";
        } else {
            --k1;
            partFirst = Characters(fullFirst, firstOffsets, static_cast<size_t>(k1)) + "...";
        }
        text = partFirst + middle + partSecond;
        SetItemTextUTF8(item, text);
    }
    return text;
}

void FitItemToText(wxControl* item)
{
    // The font is set before measuring, since the best size depends on it.
    jovADMItemSuite::SetFont(item, ADMFont(6));
    _t_ADMPoint best{};
    sADMItem.GetBestSize(item, &best);
    _t_ADMRect local{};
    sADMItem.GetLocalRect(item, &local);
    // The top left stays; the width becomes the best width plus one, so a best width of 80 gives
    // 81.
    local.right = local.left + best.h + 1;
    local.bottom = local.top + best.v;
    sADMItem.SetLocalRect(item, &local);
}

void FitItemToTextAndAlignNext(wxControl* item, wxControl* next)
{
    // Must come first: the right edge read below is the one the fitted text produces.
    FitItemToText(item);
    _t_ADMRect bounds{};
    sADMItem.GetBoundsRect(item, &bounds);
    _t_ADMRect nextBounds{};
    sADMItem.GetBoundsRect(next, &nextBounds);
    // Only the left edge moves. The next item keeps its right edge, so its width changes by the
    // same amount.
    nextBounds.left = bounds.right;
    sADMItem.SetBoundsRect(next, &nextBounds);
}
