/*
 * Converts an export page between paper size, pixels, cells and page count, and loads and stores
 * these settings as preferences. Size and resolution give the pixels, pixels with orientation and
 * scale give the cells that fit, and the cells give the number of pages. ComputeAutoScale goes the
 * other way, from a wanted grid to a scale. The steps mostly don't trigger one another, so after a
 * change the caller runs the later ones itself: UpdatePixels after size or resolution,
 * UpdatePageCount after the grid.
 */
#include "plugins/colorations/browser/ColorLibraryExportSettings.h"

#include "libs/geometric/LengthUnits.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace K = ColorationsKeys;
namespace P = ColorationsPrefs;

namespace {

constexpr double kMinScale = 0.01;
constexpr double kMaxScale = 10.0;
constexpr double kMinResolutionPerInch = 1;
constexpr double kMaxResolutionPerInch = 30000;

std::string Key(const char* name)
{
    return P::Composite(K::kExportSamples, name);
}

// Halves go away from zero, 2.5 to 3 and -2.5 to -3. The clamp comes before the cast because
// converting a double beyond the int32_t range is undefined.
int32_t RoundedHalfAway(double value)
{
    return static_cast<int32_t>(std::clamp(std::round(value), -2147483647.0, 2147483647.0));
}

int32_t ClampedCells(double value)
{
    // Written as a negation so that NaN, which fails every comparison, also ends up as one cell.
    if (!(value >= 1))
        return 1;
    // Only whole cells count, so 3.9 gives 3; the upper limit is applied before the cast to keep
    // it in range.
    return static_cast<int32_t>(std::min(std::trunc(value), double(kLibraryMaxCellsPerSide)));
}

// The paper's units are pixels to picas; anything else is millimetres.
int32_t KnownUnit(int32_t unit)
{
    return unit >= kLengthPixels && unit <= kLengthPicas ? unit : kLengthMillimetres;
}

} // namespace

ColorLibraryExportSettings::ColorLibraryExportSettings()
{
    // Pixel sizes are derived values, so even a default object has to work them out from its paper
    // size and resolution.
    UpdatePixels();
}

// With docResUnits 1, a resolution of 100 per centimetre comes back as 254 per inch; otherwise the
// stored number is already per inch.
double ColorLibraryExportSettings::ResolutionPerInch() const
{
    // Pixels per centimetre are a count per centimetre: times 2.54 per inch.
    return docResUnits == 1 ? ConvertMetricImperial(docResolution, 1, 0) : docResolution;
}

double ColorLibraryExportSettings::ToPixels(double size, int32_t unit) const
{
    return ConvertUnitValue(size, ResolutionPerInch(), 0, unit, kLengthPixels);
}

double ColorLibraryExportSettings::FromPixels(double pixels, int32_t unit) const
{
    return ConvertUnitValue(pixels, ResolutionPerInch(), 0, kLengthPixels, unit);
}

void ColorLibraryExportSettings::UpdatePixels()
{
    // A width of 210 mm at 300 pixels per inch is 2480.3 and is stored as 2480.
    docWidthPixels = RoundedHalfAway(ToPixels(docWidthSize, docWidthUnits));
    docHeightPixels = RoundedHalfAway(ToPixels(docHeightSize, docHeightUnits));
}

int32_t ColorLibraryExportSettings::PageWidth() const
{
    // Orientation is applied only on reading: the stored width and height stay as they are, so
    // toggling docHorizontal needs no new pixel sizes.
    return docHorizontal ? docHeightPixels : docWidthPixels;
}

int32_t ColorLibraryExportSettings::PageHeight() const
{
    return docHorizontal ? docWidthPixels : docHeightPixels;
}

LibraryPageFill ColorLibraryExportSettings::FillPage(const LibraryCellMeasures& cell) const
{
    // Header and rules are taken off the page height once and rounded to whole pixels, while cell
    // sizes keep their fraction. With a page 1000 high, scale 0.5, header 100, rules 20 and cells
    // 200 high, (1000 - 10 - 50) / 100 = 9.4 gives 9 rows.
    const double header = std::round(cell.headerHeight * scale);
    const double rules = std::round(cell.rulesHeight * scale);
    const double width = cell.cellWidth * scale;
    const double height = cell.cellHeight * scale;
    // A cell larger than the page, or a layout without a body, still gets one cell.
    LibraryPageFill fill;
    fill.columns = width > 0 ? ClampedCells(PageWidth() / width) : 1;
    fill.rows = height > 0 ? ClampedCells((PageHeight() - rules - header) / height) : 1;
    return fill;
}

double ColorLibraryExportSettings::ComputeAutoScale(const LibraryCellMeasures& cell) const
{
    // The header spans the columns, so the wider of the two counts; heights are stacked and add
    // up.
    const double contentWidth = std::max(double(cell.cellWidth) * samplesH, double(cell.headerWidth));
    const double contentHeight =
        double(cell.rulesHeight) + double(cell.cellHeight) * samplesV + cell.headerHeight;
    if (contentWidth <= 0 || contentHeight <= 0)
        return scale;
    // The smaller ratio makes both directions fit: content of 500 by 1000 on a page of 1000 by
    // 1000 gives min(2, 1) = 1. The result is only returned, neither stored nor held to the scale
    // limits.
    return std::min(PageWidth() / contentWidth, PageHeight() / contentHeight);
}

void ColorLibraryExportSettings::UpdatePageCount(int32_t recordCount)
{
    docNum = LibraryPageCount(recordCount, samplesH, samplesV);
    if (docAll) {
        docStart = 1;
        docEnd = docNum;
        return;
    }
    // The start is settled first because the end is held against it: with 5 pages, 3 to 9 becomes
    // 3 to 5. Nested min and max also cope with docNum 0, giving 0 to 0, where std::clamp with
    // bounds 1 and 0 would be undefined.
    docStart = std::min(std::max(docStart, 1), docNum);
    docEnd = std::min(std::max(docEnd, docStart), docNum);
}

void ColorLibraryExportSettings::Read(const LibraryCellMeasures& cell)
{
    const ColorLibraryExportSettings defaults;
    scale = std::clamp(P::ReadDouble(Key(K::kScale), defaults.scale), kMinScale, kMaxScale);
    // The clamp has already limited infinities, but NaN passes through it and is caught here.
    if (!std::isfinite(scale))
        scale = defaults.scale;
    docResUnits = P::ReadInt(Key(K::kDocResUnits), defaults.docResUnits) == 1 ? 1 : 0;
    docResolution = P::ReadDouble(Key(K::kDocResolution), defaults.docResolution);
    if (!std::isfinite(docResolution))
        docResolution = defaults.docResolution;
    // Held to the field's 1..30000 pixels per inch, in the stored unit.
    const double perInch = ResolutionPerInch();
    // The limits are per inch whatever the unit: 20000 per centimetre is 50800 per inch, is held
    // to 30000 and goes back as about 11811 per centimetre.
    if (perInch < kMinResolutionPerInch || perInch > kMaxResolutionPerInch) {
        const double held = std::clamp(perInch, kMinResolutionPerInch, kMaxResolutionPerInch);
        docResolution = docResUnits == 1 ? ConvertMetricImperial(held, 0, 1) : held;
    }
    docWidthSize = P::ReadDouble(Key(K::kDocWidthSize), defaults.docWidthSize);
    docWidthUnits = KnownUnit(P::ReadInt(Key(K::kDocWidthUnits), defaults.docWidthUnits));
    docHeightSize = P::ReadDouble(Key(K::kDocHeightSize), defaults.docHeightSize);
    docHeightUnits = KnownUnit(P::ReadInt(Key(K::kDocHeightUnits), defaults.docHeightUnits));
    // Missing pixel sizes are the paper sizes read as millimetres.
    const double perInchNow = ResolutionPerInch();
    // A stored pixel size is taken as it is and not worked out again from the paper size.
    docWidthPixels =
        P::ReadInt(Key(K::kDocWidthPixels),
                   RoundedHalfAway(ConvertUnitValue(docWidthSize, perInchNow, 0, kLengthMillimetres, 0)));
    docHeightPixels =
        P::ReadInt(Key(K::kDocHeightPixels),
                   RoundedHalfAway(ConvertUnitValue(docHeightSize, perInchNow, 0, kLengthMillimetres, 0)));
    docHorizontal = P::ReadFlag(Key(K::kDocHorizontal), defaults.docHorizontal);
    // The page range is read unchecked, since the number of records isn't known here;
    // UpdatePageCount brings it into range.
    docNum = P::ReadInt(Key(K::kDocNum), defaults.docNum);
    docStart = P::ReadInt(Key(K::kDocStart), defaults.docStart);
    docEnd = P::ReadInt(Key(K::kDocEnd), defaults.docEnd);
    docAll = P::ReadFlag(Key(K::kDocAll), defaults.docAll);
    bodyDirecction = P::ReadFlag(Key(K::kBodyDirecction), defaults.bodyDirecction);
    scaleAuto = P::ReadFlag(Key(K::kScaleAuto), defaults.scaleAuto);
    saveToDisk = P::ReadFlag(Key(K::kSaveToDisk), defaults.saveToDisk);
    const std::optional<int32_t> columns = P::FindInt(Key(K::kSamplesH));
    const std::optional<int32_t> rows = P::FindInt(Key(K::kSamplesV));
    // One stored side alone is ignored. The fallback uses scale, pixel sizes and orientation, so
    // it must stay after they have been read.
    if (columns && rows) {
        samplesH = std::clamp(*columns, 1, kLibraryMaxCellsPerSide);
        samplesV = std::clamp(*rows, 1, kLibraryMaxCellsPerSide);
    } else {
        const LibraryPageFill fill = FillPage(cell);
        samplesH = fill.columns;
        samplesV = fill.rows;
    }
}

void ColorLibraryExportSettings::Write() const
{
    // Uses the same keys as Read. The grid is written too, so the next Read takes it from the
    // preferences and doesn't fill the page again.
    P::WriteDouble(Key(K::kScale), scale);
    P::WriteDouble(Key(K::kDocResolution), docResolution);
    P::WriteInt(Key(K::kDocResUnits), docResUnits);
    P::WriteDouble(Key(K::kDocWidthSize), docWidthSize);
    P::WriteInt(Key(K::kDocWidthUnits), docWidthUnits);
    P::WriteInt(Key(K::kDocWidthPixels), docWidthPixels);
    P::WriteDouble(Key(K::kDocHeightSize), docHeightSize);
    P::WriteInt(Key(K::kDocHeightUnits), docHeightUnits);
    P::WriteInt(Key(K::kDocHeightPixels), docHeightPixels);
    P::WriteFlag(Key(K::kDocHorizontal), docHorizontal);
    P::WriteInt(Key(K::kDocNum), docNum);
    P::WriteInt(Key(K::kDocStart), docStart);
    P::WriteInt(Key(K::kDocEnd), docEnd);
    P::WriteFlag(Key(K::kDocAll), docAll);
    P::WriteFlag(Key(K::kBodyDirecction), bodyDirecction);
    P::WriteFlag(Key(K::kScaleAuto), scaleAuto);
    P::WriteFlag(Key(K::kSaveToDisk), saveToDisk);
    P::WriteInt(Key(K::kSamplesH), samplesH);
    P::WriteInt(Key(K::kSamplesV), samplesV);
}

int32_t LibraryPageCount(int32_t records, int32_t columns, int32_t rows)
{
    if (records <= 0)
        return 0;
    // Rounds up in 64 bits, so neither the product nor the sum overflows: 25 records on pages of 4
    // by 3 give (25 + 11) / 12 = 3. A side below 1 counts as 1, which keeps the divisor above
    // zero.
    const int64_t perPage = int64_t(std::max(columns, 1)) * std::max(rows, 1);
    return static_cast<int32_t>((int64_t(records) + perPage - 1) / perPage);
}
