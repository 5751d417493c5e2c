#pragma once
// What the two repeat preview components share: a copy of the document's repeat
// description, the colour of the tile's edges, the edges drawn over the preview, the
// message code the component answers to (renamed with ReplaceMessageCode) and the two
// messages both take: 17100 (a VRapport) replaces the description and 18042 (three 16-bit
// values) the line colour, each making the stage's views announce a change. Other
// messages, 18100 among them, are left to the derived component.
//
// Dialog thread only.

#include "framework/host/preview/CPIPreviewComponent.h"
#include "libs/rapport/VRapport.h"
#include "libs/utilities/NRGBColor.h"

#include <cstdint>

class CPIRepeatTileComponent : public CPIPreviewComponent
{
public:
    static constexpr int32_t kNewDescription = 17100;
    static constexpr int32_t kNewLineColor = 18042;

    ~CPIRepeatTileComponent() override;

    // Four one-pixel lines relative to the visible rectangle's top-left: through the tile
    // position, then through its far corner, each corner multiplied by the zoom factor (a
    // corner whose product overflows is not drawn). Answers 0.
    int16_t Draw(const VRect& visible, double zoom, int32_t viewId, NDrawer* drawer, void* extra1,
                 void* extra2) override;
    // The message code becomes newCode when it is oldCode.
    virtual void ReplaceMessageCode(int32_t oldCode, int32_t newCode);

    const VRapport* GetRepeatDescription() const { return &m_description; }
    int32_t GetMessageCode() const { return m_messageCode; }
    const NRGBColor& GetLineColor() const { return m_lineColor; }

    void ListenToMessage(int32_t message, void* parameter) override;

protected:
    CPIRepeatTileComponent(const VRapport& description, int32_t messageCode);

    VRapport& Description() { return m_description; }
    // The tile position (vertical, horizontal) and the tile's far corner, in document pixels.
    VPoint Position() const;
    VPoint FarCorner() const;

private:
    VRapport m_description;
    NRGBColor m_lineColor{0xFFFF, 0xFFFF, 0xFFFF};
    int32_t m_messageCode;
};
