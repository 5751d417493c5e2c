#include "framework/layout/CLayoutGradientItem.h"

#include "framework/layout/LayoutFieldTypes.h"

#include <cstring>

namespace {

constexpr uint8_t kGradientTypeFloatRGB = 135;

} // namespace

CLayoutGradientItem::CLayoutGradientItem(CMemoryController* controller, CLayoutElement* parent)
    : CLayoutFilterColorItem(controller, parent)
{
    ClearValue();
}

CLayoutGradientItem::~CLayoutGradientItem() = default;

CLayoutElement* CLayoutGradientItem::Clone(CLayoutElement* parent) const
{
    auto* copy = new CLayoutGradientItem(m_controller, parent);
    *copy = *this;
    return copy;
}

CLayoutGradientItem& CLayoutGradientItem::operator=(const CLayoutGradientItem& other)
{
    if (&other != this)
        CopyGradientValues(other);
    return *this;
}

void CLayoutGradientItem::CopyGradientValues(const CLayoutGradientItem& other)
{
    CopyColorValues(other);
    m_gradient = other.m_gradient;
}

void CLayoutGradientItem::Reset()
{
    CLayoutFilterColorItem::Reset();
    ClearValue();
}

void CLayoutGradientItem::ClearValue()
{
    CLayoutFilterColorItem::ClearValue();
    for (size_t e = 0; e < 256; ++e) {
        m_gradient[e * 4] = 255;
        m_gradient[e * 4 + 1] = 255;
        m_gradient[e * 4 + 2] = 255;
        m_gradient[e * 4 + 3] = 0;
        m_gradient[1024 + e] = e == 0 || e == 255 ? 255 : 0;
    }
    SetFieldType(kGradientTypeFloatRGB);
}

void CLayoutGradientItem::GetGradient8(uint8_t* data, int16_t& space, char* name, size_t capacity) const
{
    uint8_t color[4];
    GetColor8(color, space, name, capacity);
    std::memcpy(data, m_gradient.data(), m_gradient.size());
}

void CLayoutGradientItem::SetGradient8(const uint8_t* data, int16_t space, const char* name)
{
    std::memcpy(m_gradient.data(), data, m_gradient.size());
    SetColor8(data, space, name, nullptr, nullptr);
    SetFieldType(static_cast<uint8_t>(107 + (space >= 0 && space <= 6 ? space : 0)));
}
