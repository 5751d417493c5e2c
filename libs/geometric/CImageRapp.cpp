/*
 * Maps any pixel position back into one repeat tile and reads or addresses the image sample there.
 * Init must run before reading; it derives tile size, shift and repeat area from the record, and
 * both constructors call it. GetPixel resolves a single position, while SampleRow follows the same
 * mapping along a row and yields addresses instead of copies.
 */
#include "libs/geometric/CImageRapp.h"

#include "libs/rapport/RapportArithmetic.h"
#include "libs/rapport/RepeatRecords.h"

#include <algorithm>
#include <climits>
#include <cstdint>

CImageRapp::CImageRapp()
{
    CImageRapp::Init(nullptr, nullptr);
}

CImageRapp::CImageRapp(const TImageRect* image, const VRapport* record)
{
    CImageRapp::Init(image, record);
}

CImageRapp::~CImageRapp() = default;

void CImageRapp::Init(const TImageRect* image, const VRapport* record)
{
    m_image = TImageRect{};
    // Only the description is copied; samples are later read through its Data, so that memory must
    // stay valid while pixels are read.
    if (image)
        m_image = *image;
    else
        m_image.Kind = 1;
    if (record) {
        m_record = *record;
    } else {
        const int32_t w = m_image.Bounds.right - m_image.Bounds.left;
        const int32_t h = m_image.Bounds.bottom - m_image.Bounds.top;
        m_record = VRapport{};
        rapport::ResetVRapport(&m_record, w, h, 30000);
    }
    // A non-zero type shifts tile rows sideways; zero shifts tile columns down.
    m_brick = m_record.tileType != 0;
    // A stored record may hold any corners: sizes beyond int32 saturate.
    const auto span = [](int32_t from, int32_t to) { return rapport::ClampToInt32(int64_t{to} - from); };
    m_tileWidth = span(m_record.tileLeft, m_record.tileRight);
    m_tileHeight = span(m_record.tileTop, m_record.tileBottom);
    m_numerator = m_record.offsetNum;
    m_denominator = m_record.offsetDen;
    m_areaWidth = span(m_record.secondRight, m_record.extentH);
    m_areaHeight = span(m_record.secondBottom, m_record.extentV);
    // The shift runs along the tile's width for rows and along its height for columns. With a
    // denominator it is a fraction of that size: 1/2 of 100 gives 50. Without one the numerator
    // counts pixels, reduced by the size: 130 becomes 30.
    const int64_t size = m_brick ? m_tileWidth : m_tileHeight;
    if (m_denominator != 0)
        m_shift = static_cast<int32_t>(int64_t{m_numerator} * size / m_denominator);
    else
        m_shift = size != 0 ? static_cast<int32_t>(m_numerator % size) : 0;
}

int CImageRapp::GetPixel(int32_t x, int32_t y, uint8_t* out, int32_t originX, int32_t originY, int mode) const
{
    const int64_t w = m_tileWidth;
    const int64_t h = m_tileHeight;
    if (w <= 0 || h <= 0 || !m_image.Data)
        return 0;
    int64_t p = int64_t{x} - originX;
    int64_t q = int64_t{y} - originY;
    if (mode == 2) {
        if (p < 0 || p >= w || q < 0 || q >= h)
            return 0;
    } else if (mode == 0 || mode == 1) {
        if (mode == 1 && (p < 0 || p >= m_areaWidth || q < 0 || q >= m_areaHeight))
            return 0;
        if (m_brick) {
            // The tile row must be taken before q is wrapped. In a 100 by 80 tile with shift 50,
            // the position p = 20, q = 90 lies in row 1 and reads column 70 (20 - 50, wrapped) of
            // sample row 10.
            const int64_t row = rapport::FloorDiv(q, h);
            p = rapport::Wrap(p - row * m_shift, w);
            q = rapport::Wrap(q, h);
        } else {
            const int64_t column = rapport::FloorDiv(p, w);
            q = rapport::Wrap(q - column * m_shift, h);
            p = rapport::Wrap(p, w);
        }
    } else {
        return 0;
    }
    const uint8_t* pixel = m_image.Data + q * m_image.RowStep + p * m_image.ColumnStep;
    // Data addresses the first channel's sample, so out needs room for last minus first plus one
    // bytes.
    for (int32_t k = 0; k <= m_image.LastChannel - m_image.FirstChannel; ++k)
        out[k] = pixel[static_cast<int64_t>(k) * m_image.PlaneStep];
    return 1;
}

void CImageRapp::SampleRow(int32_t x, int32_t y, int32_t count, int32_t originX, int32_t originY, int mode,
                           const uint8_t** out) const
{
    const int64_t w = m_tileWidth;
    const int64_t h = m_tileHeight;
    const int64_t p = int64_t{x} - originX;
    const int64_t q = int64_t{y} - originY;
    // An unknown mode counts as outside, which turns the whole run into nulls.
    const bool rowInside = mode == 2 ? q >= 0 && q < h : mode == 1 ? q >= 0 && q < m_areaHeight : mode == 0;
    if (w <= 0 || h <= 0 || !m_image.Data || !rowInside) {
        std::fill(out, out + std::max(count, 0), nullptr);
        return;
    }
    const int64_t rowStep = m_image.RowStep;
    const int64_t columnStep = m_image.ColumnStep;
    // Outside the region of the mode: the tile in mode 2, the repeat area in mode 1.
    const int64_t limit = mode == 2 ? w : mode == 1 ? int64_t{m_areaWidth} : INT64_MAX;
    // Tests the position before wrapping, as the area limit may exceed one tile.
    const auto inside = [&](int64_t at) { return mode == 0 || (at >= 0 && at < limit); };
    if (mode == 2) {
        const uint8_t* row = m_image.Data + q * rowStep;
        for (int32_t i = 0; i < count; ++i)
            out[i] = inside(p + i) ? row + (p + i) * columnStep : nullptr;
        return;
    }
    if (m_brick) {
        // Tile rows shift sideways: one sample row of the image for the whole run.
        const int64_t tileRow = rapport::FloorDiv(q, h);
        const uint8_t* row = m_image.Data + rapport::Wrap(q, h) * rowStep;
        int64_t column = rapport::Wrap(p - tileRow * m_shift, w);
        for (int32_t i = 0; i < count; ++i) {
            out[i] = inside(p + i) ? row + column * columnStep : nullptr;
            // The column advances for null pixels too, so it is right once the run enters the
            // area.
            if (++column == w)
                column = 0;
        }
        return;
    }
    // Tile columns shift down: the sample row changes where the run enters the next tile.
    int64_t tileColumn = rapport::FloorDiv(p, w);
    int64_t column = rapport::Wrap(p, w);
    int64_t sampleRow = rapport::Wrap(q - tileColumn * m_shift, h);
    for (int32_t i = 0; i < count; ++i) {
        out[i] = inside(p + i) ? m_image.Data + sampleRow * rowStep + column * columnStep : nullptr;
        if (++column == w) {
            column = 0;
            ++tileColumn;
            // Recomputed just once per tile crossed. With height 80, shift 30 and q = 10, the
            // sample row goes from 10 to 60 on entering tile column 1.
            sampleRow = rapport::Wrap(q - tileColumn * m_shift, h);
        }
    }
}
