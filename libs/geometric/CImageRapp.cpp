#include "libs/geometric/CImageRapp.h"

#include "libs/rapport/RapportArithmetic.h"
#include "libs/rapport/RepeatRecords.h"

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
    m_brick = m_record.tileType != 0;
    // A stored record may hold any corners: sizes beyond int32 saturate.
    const auto span = [](int32_t from, int32_t to) { return rapport::ClampToInt32(int64_t{to} - from); };
    m_tileWidth = span(m_record.tileLeft, m_record.tileRight);
    m_tileHeight = span(m_record.tileTop, m_record.tileBottom);
    m_numerator = m_record.offsetNum;
    m_denominator = m_record.offsetDen;
    m_areaWidth = span(m_record.secondRight, m_record.extentH);
    m_areaHeight = span(m_record.secondBottom, m_record.extentV);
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
    for (int32_t k = 0; k <= m_image.LastChannel - m_image.FirstChannel; ++k)
        out[k] = pixel[static_cast<int64_t>(k) * m_image.PlaneStep];
    return 1;
}
