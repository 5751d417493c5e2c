#include "framework/layout/CLayoutFilterColorItem.h"

#include "framework/layout/LayoutFieldTypes.h"

#include <cstring>

namespace {

constexpr uint8_t kColorTypeFloatRGB = 128;

} // namespace

CLayoutFilterColorItem::CLayoutFilterColorItem(CMemoryController* controller, CLayoutElement* parent)
    : CLayoutFieldItem(controller, parent)
{
    ResetColor();
}

CLayoutFilterColorItem::~CLayoutFilterColorItem() = default;

CLayoutElement* CLayoutFilterColorItem::Clone(CLayoutElement* parent) const
{
    auto* copy = new CLayoutFilterColorItem(m_controller, parent);
    *copy = *this;
    return copy;
}

CLayoutFilterColorItem& CLayoutFilterColorItem::operator=(const CLayoutFilterColorItem& other)
{
    if (&other != this)
        CopyColorValues(other);
    return *this;
}

void CLayoutFilterColorItem::CopyColorValues(const CLayoutFilterColorItem& other)
{
    CopyFieldValues(other);
    m_color = other.m_color;
    m_colorName = other.m_colorName;
    m_marked = other.m_marked;
}

void CLayoutFilterColorItem::ResetColor()
{
    ClearValue();
    m_marked = false;
    ShowCaption(true);
}

void CLayoutFilterColorItem::Reset()
{
    CLayoutFieldItem::Reset();
    ResetColor();
}

void CLayoutFilterColorItem::ClearValue()
{
    m_color = {255, 255, 255, 0};
    m_colorName.clear();
    SetFieldType(kColorTypeFloatRGB);
}

void CLayoutFilterColorItem::GetColor8(uint8_t color[4], int16_t& space, char* name, size_t capacity) const
{
    std::memcpy(color, m_color.data(), 4);
    const int32_t s = FieldTypeSpaceIndex(GetFieldType());
    space = static_cast<int16_t>(s < 0 ? 0 : s);
    if (name && capacity > 0) {
        if (m_colorName.size() < capacity)
            std::memcpy(name, m_colorName.c_str(), m_colorName.size() + 1);
        else
            name[0] = '\0';
    }
}

void CLayoutFilterColorItem::SetColor8(const uint8_t color[4], int16_t space, const char* name, const void*,
                                       const void*)
{
    std::memcpy(m_color.data(), color, 4);
    const size_t n = name ? std::strlen(name) : 0;
    m_colorName = n <= kLayoutColorNameBytes && name ? std::string(name, n) : std::string();
    SetFieldType(static_cast<uint8_t>(100 + (space >= 0 && space <= 6 ? space : 0)));
}
