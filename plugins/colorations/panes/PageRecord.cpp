/*
 * Builds page size records and finds the entry of a list that has a wanted size. Records start
 * from the empty one, so their unused bytes are zero, and their titles go through SetPageTitle,
 * which keeps them terminated. Matching converts a candidate's sides into the wanted units and
 * compares whole thousandths, since converted values seldom come out exactly equal. The usability
 * test decides which entries take part in it.
 */
#include "plugins/colorations/panes/PageRecord.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/PaneText.h"
#include "libs/geometric/LengthUnits.h"
#include "platform/base/Utf.h"

#include <cmath>
#include <cstring>

namespace {

constexpr int32_t kUnitNames = 17000;
constexpr int32_t kNumberPrecision = 3;

bool IsUnit(int32_t unit)
{
    return unit >= kLengthPixels && unit <= kLengthMetres;
}

// Thousandths, halves away from zero; beyond 64 bits (never a paper size) the same
// out-of-range marker for every value, which then matches nothing usable.
int64_t Thousandths(double value)
{
    const double scaled = std::round(value * 1000.0);
    // Written as a negated test so that NaN, which fails every comparison, also gets the marker;
    // the bound keeps the cast below within 64 bits.
    if (!(std::fabs(scaled) < 9.0e18))
        return INT64_MIN;
    return static_cast<int64_t>(scaled);
}

bool Same(double candidate, double wanted)
{
    // Sides of 297.0004 and 296.9996 both become 297000 and match, while 297.0006 becomes 297001
    // and does not. Testing the candidate for the marker is enough: a marker on the wanted side
    // alone differs from it anyway.
    const int64_t a = Thousandths(candidate);
    return a != INT64_MIN && a == Thousandths(wanted);
}

} // namespace

PageRecord EmptyPageRecord()
{
    PageRecord record{};
    record.widthUnits = kLengthMillimetres;
    record.heightUnits = kLengthMillimetres;
    return record;
}

void SetPageTitle(PageRecord& record, std::string_view title)
{
    // The whole field is cleared first, so a shorter title leaves nothing of the old one and the
    // last byte stays zero. The title must therefore not point into this same field, or it would
    // be wiped before it is copied.
    std::memset(record.title, 0, sizeof record.title);
    const size_t length = tvrk::base::Utf::Utf8Cut(title, sizeof record.title - 1);
    std::memcpy(record.title, title.data(), length);
}

PageRecord MakePageRecord(std::string_view title, double width, double height, int32_t widthUnits,
                          int32_t heightUnits, bool userPage)
{
    PageRecord record = EmptyPageRecord();
    SetPageTitle(record, title);
    record.widthSize = width;
    record.heightSize = height;
    record.widthUnits = widthUnits;
    record.heightUnits = heightUnits;
    record.userPage = userPage ? 1 : 0;
    return record;
}

// The list is made on the first call and shared from then on, so callers may keep the reference.
const std::vector<PageRecord>& BuiltInPageRecords()
{
    // The popup's own sizes, which differ from the ISO ones (A2 and the smaller ones
    // are listed landscape).
    static const std::vector<PageRecord> pages{
        MakePageRecord("A0 840 x 1188 mm", 840, 1188, kLengthMillimetres, kLengthMillimetres),
        MakePageRecord("A1 594 x 840 mm", 594, 840, kLengthMillimetres, kLengthMillimetres),
        MakePageRecord("A2 594 x 420 mm", 594, 420, kLengthMillimetres, kLengthMillimetres),
        MakePageRecord("A3 420 x 297 mm", 420, 297, kLengthMillimetres, kLengthMillimetres),
        MakePageRecord("A4 297 x 210 mm", 297, 210, kLengthMillimetres, kLengthMillimetres),
    };
    return pages;
}

bool IsUsablePageRecord(const PageRecord& record)
{
    return std::isfinite(record.widthSize) && std::isfinite(record.heightSize) && record.widthSize > 0 &&
           record.heightSize > 0 && IsUnit(record.widthUnits) && IsUnit(record.heightUnits);
}

int32_t MatchPageRecord(const std::vector<PageRecord>& pages, const PageRecord& wanted, double resolution,
                        double repeatWidth, double repeatHeight)
{
    if (!IsUnit(wanted.widthUnits) || !IsUnit(wanted.heightUnits))
        return -1;
    for (size_t i = 0; i < pages.size(); ++i) {
        const PageRecord& c = pages[i];
        // Separators and commands (0 x 0) are no pages, even for a wanted 0 x 0.
        if (!IsUsablePageRecord(c))
            continue;
        // The candidate's sides in the units of the wanted sides they are held against.
        const auto sidesMatch = [&](int32_t widthUnit, int32_t heightUnit, double width, double height) {
            return Same(ConvertUnitValue(c.widthSize, resolution, repeatWidth, c.widthUnits, widthUnit),
                        width) &&
                   Same(ConvertUnitValue(c.heightSize, resolution, repeatHeight, c.heightUnits, heightUnit),
                        height);
        };
        // A wanted 210 x 297 mm fails the first test against A4, stored as 297 x 210, and passes
        // the second, where 297 is held against the wanted height and 210 against the wanted
        // width.
        if (sidesMatch(wanted.widthUnits, wanted.heightUnits, wanted.widthSize, wanted.heightSize) ||
            sidesMatch(wanted.heightUnits, wanted.widthUnits, wanted.heightSize, wanted.widthSize)) // turned
            return static_cast<int32_t>(i);
    }
    return -1;
}

int32_t MatchPageRecord(const std::vector<PageRecord>& pages, double width, double height, int32_t unit,
                        double resolution)
{
    // The empty title does not matter, as matching looks at sides and units alone.
    return MatchPageRecord(pages, MakePageRecord("", width, height, unit, unit), resolution, 0, 0);
}

std::string CustomPageTitle(SPPlugin* plugin, double width, int32_t widthUnit, double height,
                            int32_t heightUnit)
{
    const auto number = [](double value) {
        char text[64] = {};
        sADMBasic.ValueToString(static_cast<float>(value), text, sizeof text, ADMUnits(0), kNumberPrecision,
                                0);
        return std::string(text);
    };
    const auto unitName = [&](int32_t unit) {
        return IsUnit(unit) ? GetPluginString(plugin, kUnitNames + unit) : std::string();
    };
    // A unit outside the known range gives an empty name, but the spaces around it remain.
    std::string title =
        number(width) + " " + unitName(widthUnit) + " x " + number(height) + " " + unitName(heightUnit);
    title.resize(tvrk::base::Utf::Utf8Cut(title, sizeof(PageRecord::title) - 1));
    return title;
}
