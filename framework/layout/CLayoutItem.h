#pragma once
// ITEM: a rectangle that can be filled with a background colour and outlined in
// a border colour, and that carries a text colour for its subclasses. Colours
// come as "#RRGGBB", each byte b stored as b x 256.

#include "framework/layout/CLayoutElement.h"
#include "libs/utilities/NRGBColor.h"

class CLayoutItem : public CLayoutElement
{
public:
    CLayoutItem(CMemoryController* controller, CLayoutElement* parent);
    ~CLayoutItem() override;

    uint32_t GetKind() const override { return kLayoutKindItem; }
    CLayoutElement* Clone(CLayoutElement* parent) const override;
    CLayoutItem& operator=(const CLayoutItem& other);
    void Draw(NDrawer* drawer, double scale) override;
    bool SetAttribute(const std::string& key, const char* value, int32_t length,
                      const char* baseFolder) override;
    void Reset() override;

    // The background (when set) and a one-pixel border (when either border value
    // is not 0) of the pixel rectangle.
    void DrawFrame(NDrawer* drawer, int32_t top, int32_t left, int32_t bottom, int32_t right, double scale);
    const NRGBColor& GetForeColor() const { return m_foreColor; }
    void SetForeColor(const NRGBColor& color) { m_foreColor = color; }
    bool HasBackground() const { return m_hasBackground; }
    void SetHasBackground(bool has) { m_hasBackground = has; }
    const NRGBColor& GetBackground() const { return m_background; }
    void SetBackground(const NRGBColor& color) { m_background = color; }
    double GetBorderWidth(double scale) const { return m_borderWidth.GetScaled(scale); }
    void SetBorderWidth(double value, double scale) { m_borderWidth.SetScaled(value, scale); }
    double GetBorderHeight(double scale) const { return m_borderHeight.GetScaled(scale); }
    void SetBorderHeight(double value, double scale) { m_borderHeight.SetScaled(value, scale); }
    int32_t GetBorderWidthPixels(double resolution, double scale) const;
    void SetBorderWidthPixels(double resolution, int32_t pixels, double scale);
    int32_t GetBorderHeightPixels(double resolution, double scale) const;
    void SetBorderHeightPixels(double resolution, int32_t pixels, double scale);
    const NRGBColor& GetBorderColor() const { return m_borderColor; }
    void SetBorderColor(const NRGBColor& color) { m_borderColor = color; }
    void CopyItem(const CLayoutItem& other);

protected:
    void ResetItem();

    NRGBColor m_foreColor{};
    bool m_hasBackground = false;
    NRGBColor m_background{};
    CScaledDouble m_borderWidth;
    CScaledDouble m_borderHeight;
    NRGBColor m_borderColor{};
};

// "#RRGGBB" (hexadecimal pairs in either case; another character counts as 0):
// false, color unchanged, without the "#".
bool ParseLayoutColor(const char* value, int32_t length, NRGBColor& color);
