#pragma once
// Curves images (".acv" files): big-endian signed 16-bit values, the version (not
// checked), the number of curves, then per curve its point count and per point the
// output followed by the input. The curve library's NCurveACV and the host's curves
// event read them here, and draw a curve's table with the natural cubic spline below,
// so both give the same table for the same file.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tvrk::base {

struct CurvesImagePoint
{
    int16_t input;
    int16_t output;
};
using CurvesImageCurve = std::vector<CurvesImagePoint>;

// Appends the curves of the image in data[0, size) to curves. 0 when the image read to
// its last point; -1 when it is cut or a count is negative, with the curves read whole
// before that kept and no curve of invented points. Bytes after the last curve are not
// looked at.
int ReadCurvesImage(const uint8_t* data, size_t size, std::vector<CurvesImageCurve>& curves);

// The natural cubic spline through n points, in single precision: the first output,
// then per interval of width h (truncated to m) m values, truncated and clamped to
// [lowest, highest], written one after the other from table[first]. Only entries inside
// [0, tableSize) are written, so inputs outside the table or not increasing cannot
// reach past it.
void NaturalSplineFill(const int32_t* inputs, const int32_t* outputs, int n, int32_t lowest, int32_t highest,
                       int32_t* table, int32_t tableSize, int32_t first);

// The table of 255 * scale + 1 entries of the curve with inputs and outputs scaled by
// scale: the first output up to the first input, the last output from the last input
// on, the spline between. False (table untouched) for a curve without points.
bool CurvesImageTable(const CurvesImageCurve& curve, int32_t scale, int32_t* table);

} // namespace tvrk::base
