/*
 * Turns the text of a "Grid" element into points in pixels and back. ReadGrid stores the container
 * in the base record, parses the points into a temporary list, sizes m_grid by what was found and
 * takes the element out of the record. WriteXML lets the base write first and then appends a new
 * "Grid" built from m_grid. The points thus have one home after a read, and the unit of the source
 * text is not kept.
 */
#include "support/drapescope/NVirtualGrid.h"
#include "libs/utilities/Boundary.h"

#include "libs/utilities/MeasurementUnits.h"
#include "libs/utilities/NString.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The unit code of a "Units" word: pixels and the metric and inch lengths are
// themselves, every other word (known or not) counts as points.
int32_t UnitOf(const std::string& word)
{
    const int32_t unit = ParseMeasurementUnit(word);
    switch (unit) {
    case kMeasureMillimetre:
    case kMeasureCentimetre:
    case kMeasureMetre:
    case kMeasureInch:
    case kMeasurePixel:
        return unit;
    default:
        return kMeasurePoint;
    }
}

// A coordinate in whole pixels. One that comes out as no finite float (beyond
// the float range, or a resolution of 0) reads as 0, like text that is no
// number: the grid writer could not write it so that it reads back.
float ToPixels(const std::string& number, double resolution, int32_t unit)
{
    // The conversion runs in double and is narrowed only at the end, so the finite check below
    // sees the value that would be stored.
    const double value = NString(number, NString::kEncodingUTF8).ToFloat();
    const auto pixels = static_cast<float>(ConvertMeasurement(value, resolution, unit, kMeasurePixel));
    return std::isfinite(pixels) ? pixels : 0.0f;
}

} // namespace

NVirtualGrid::NVirtualGrid() = default;

NVirtualGrid::NVirtualGrid(const NVirtualGrid& other) = default;

NVirtualGrid& NVirtualGrid::operator=(const NVirtualGrid& other) = default;

NVirtualGrid::~NVirtualGrid() = default;

// The record and the points are separate state, so both are copied; the record alone would lack
// the points that ReadGrid moved into m_grid.
void NVirtualGrid::CopyGrid(const NVirtualGrid& grid)
{
    CopyFrom(grid);
    m_grid = grid.m_grid;
}

// m_grid is first touched at SetSize, after all text is parsed. A container without "Grid", or a
// failure while parsing, therefore leaves the earlier points in place.
void NVirtualGrid::ReadGrid(const NXML& container, double resolution)
{
    SetXML(container);
    DropLayoutText();
    try {
        NXML element;
        if (!FindChild(m_record, "Grid", element))
            return;
        std::string text;
        int32_t rows = 0;
        int32_t cols = 0;
        if (element.GetRootAttribute("Rows", &text))
            rows = NString(text, NString::kEncodingUTF8).ToInt();
        if (element.GetRootAttribute("Columns", &text))
            cols = NString(text, NString::kEncodingUTF8).ToInt();
        // A missing "Units" means pixels, whereas a word that is present but unknown means points,
        // through UnitOf.
        const int32_t unit = element.GetRootAttribute("Units", &text) ? UnitOf(text) : kMeasurePixel;

        // The pieces first: the grid holds as many whole rows as they fill.
        const std::string points = element.GetRootValue();
        std::vector<PointF> read;
        size_t start = 0;
        // The test is <= so that a text ending in ";" still yields its last, empty piece as a
        // point: "1,2;" gives two. A wholly empty text gives none.
        while (start <= points.size() && !points.empty()) {
            size_t end = points.find(';', start);
            if (end == std::string::npos)
                end = points.size();
            const std::string piece = points.substr(start, end - start);
            const size_t comma = piece.find(',');
            const std::string h = piece.substr(0, comma);
            // A piece without a comma serves for both coordinates: "5" reads as h 5, v 5.
            const std::string v = comma == std::string::npos ? h : piece.substr(comma + 1);
            // The initializer puts v before h, the reverse of the text order "h,v".
            read.push_back({ToPixels(v, resolution, unit), ToPixels(h, resolution, unit)});
            start = end + 1;
        }
        // Division drops an unfinished last row: with "Rows" 3, "Columns" 4 and 10 points, 10 / 4
        // gives 2 rows and the last two points are dropped. Testing cols first also avoids
        // dividing by zero.
        int64_t wholeRows = 0;
        if (rows > 0 && cols > 0)
            wholeRows = std::min<int64_t>(rows, static_cast<int64_t>(read.size()) / cols);
        m_grid.SetSize(static_cast<int32_t>(wholeRows), wholeRows > 0 ? cols : 0);
        // The points run row by row, so with 4 columns k = 5 lands in row 1, column 1. The bound
        // never passes the end of the list, because wholeRows is at most its size divided by cols.
        for (int64_t k = 0; k < wholeRows * cols; ++k)
            m_grid.SetPoint(static_cast<int32_t>(k / cols), static_cast<int32_t>(k % cols),
                            read[static_cast<size_t>(k)]);
        // WriteXML appends its own "Grid", so the one in the record would be a second, outdated
        // copy.
        RemoveRecordChildren({"Grid"});
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
}

// An empty grid still gets its element, with "Rows" and "Columns" 0 and no text, which ReadGrid
// takes back as an empty grid.
void NVirtualGrid::WriteXML(NXML& output) const
{
    NVirtualBaseXML::WriteXML(output);
    try {
        int32_t rows = 0;
        int32_t cols = 0;
        m_grid.GetSize(rows, cols);
        std::string text;
        for (int32_t r = 0; r < rows; ++r)
            for (int32_t c = 0; c < cols; ++c) {
                PointF p{};
                m_grid.GetPoint(r, c, p);
                if (!text.empty())
                    text += ';';
                text += FloatToString(p.h);
                text += ',';
                text += FloatToString(p.v);
            }
        NXML element;
        element.CreateDocument("Grid");
        element.SetValue("Grid", text);
        // The unit is pixels because m_grid holds pixels; another word here would make the next
        // read convert the numbers again.
        element.SetAttributes("Grid", {{"Rows", IntToString(rows)},
                                       {"Columns", IntToString(cols)},
                                       {"Units", UnitName(kMeasurePixel)}});
        AppendToRoot(output, element);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
}
