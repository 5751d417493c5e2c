#pragma once
// FILTERCOLOR: a field item whose value is one colour of a colour space with the
// name of its profile (the field type says space and depth: 100 + space for a
// colour set from 8 bits, 128 + space as the reset value). This is the part the
// data sources exchange values through; chips, composition texts and their
// settings are drawn by the colour item's renderers.

#include "framework/layout/CLayoutFieldItem.h"

#include <array>

// The longest profile or colour name an item keeps, in bytes.
constexpr size_t kLayoutColorNameBytes = 255;

class CLayoutFilterColorItem : public CLayoutFieldItem
{
public:
    CLayoutFilterColorItem(CMemoryController* controller, CLayoutElement* parent);
    ~CLayoutFilterColorItem() override;

    uint32_t GetKind() const override { return kLayoutKindFilterColor; }
    CLayoutElement* Clone(CLayoutElement* parent) const override;
    CLayoutFilterColorItem& operator=(const CLayoutFilterColorItem& other);
    void Reset() override;
    // White RGB at float depth (type 128).
    void ClearValue() override;

    // The colour, its space (from the field type) and its name, copied into name
    // (capacity bytes with the zero) when it fits, else an empty text there.
    void GetColor8(uint8_t color[4], int16_t& space, char* name, size_t capacity) const;
    // Field type 100 + space (100 for a space outside 0 to 6); a null name or one
    // longer than 255 bytes is kept empty. The conversion and proofing sources are
    // accepted for the callers that have them and not read yet.
    void SetColor8(const uint8_t color[4], int16_t space, const char* name, const void* conversion,
                   const void* proofing);
    const std::string& GetColorName() const { return m_colorName; }
    // A list view marks the chip of a marked entry; clearing the value leaves it.
    void SetMarked(bool marked) { m_marked = marked; }
    bool IsMarked() const { return m_marked; }
    void CopyColorValues(const CLayoutFilterColorItem& other);

protected:
    void ResetColor();

    std::array<uint8_t, 4> m_color{};
    std::string m_colorName;
    bool m_marked = false;
};
