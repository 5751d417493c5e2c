#pragma once
// A static text that shows a colour's composition: its component values in its own
// space or in another one, across or down, or, for a colour that comes with ink levels,
// the compact percentages of its inks. The text is drawn by a layout colour item
// (FILTERCOLOR in composition mode) into the pane's offscreen at the panel resolution.
// It takes colours from the colour message (18250, a ColorSpec) and the space to show
// from the value message (18251, a 16-bit space first).

#include "framework/panes/ItemADMPane.h"

#include <cstdint>
#include <memory>

class CLayoutFilterColorItem;

class StaticTextColorValuePane : public ItemADMPane
{
public:
    // Composition codes: the colour spaces 0 to 6 and the colour's own space.
    static constexpr int16_t kNative = -1;

    StaticTextColorValuePane(wxControl* item, void* userData);
    ~StaticTextColorValuePane() override;

    int32_t Init() override;
    void Draw(NDrawer* drawer) override;
    ItemPane* Clone() override;
    void ListenToMessage(int32_t message, void* parameter) override;

    virtual void CopyValues(StaticTextColorValuePane* other);
    // "COMPOSITION=" "RGB", "HSB", "CMYK", "LAB", "GRAY", "HSL", "XYZ" or "NATIVE"; an
    // unknown code sets the empty text.
    virtual void SetComposition(int16_t composition);
    virtual int16_t GetComposition() const { return m_composition; }
    // "ARRANGE=" "H" (across) or "V" (down).
    virtual void SetArrangement(bool horizontal);
    virtual bool GetArrangement() const { return m_horizontal; }
    virtual void ChangeMessage(int32_t oldMessage, int32_t newMessage);

    CLayoutFilterColorItem* GetColorItem() const { return m_colorItem.get(); }

private:
    std::unique_ptr<CLayoutFilterColorItem> m_colorItem;
    bool m_needsInit = true;
    int16_t m_composition = kNative;
    bool m_horizontal = true;
    int32_t m_moveMessage = kPaneMoveBy;
    int32_t m_resizeMessage = kPaneResizeBy;
    int32_t m_colorMessage = 18250;
    int32_t m_valueMessage = 18251;
};
