#pragma once
// What the horizontal and vertical rulers share: a ruler painter (owned), the offset
// message of the ruler's direction, and a draw that renders the painter only when its
// inputs changed (zoom, offset, size, resolution or unit) and otherwise copies the
// image the painter kept.

#include "framework/panes/RulePane.h"

#include <memory>

class CPIDrawerGW;

class PaintedRulePane : public RulePane
{
public:
    ~PaintedRulePane() override;

    void Draw(NDrawer* drawer) override;
    // The offset message sets the offset; everything else goes to the common ruler.
    void ListenToMessage(int32_t message, void* parameter) override;

    // Renders done so far (a draw without a change copies the kept image).
    int32_t GetRenderCount() const { return m_renderCount; }

protected:
    PaintedRulePane(wxControl* item, double documentLength, double resolution, int32_t unit, void* userData,
                    std::unique_ptr<CPIDrawerGW> painter, int32_t offsetMessage);

private:
    std::unique_ptr<CPIDrawerGW> m_painter;
    int32_t m_offsetMessage;
    double m_renderedZoom = -1.0;
    int32_t m_renderedOffset = -1;
    int32_t m_renderedWidth = 0;
    int32_t m_renderedHeight = 0;
    double m_renderedResolution = -1.0;
    int32_t m_renderedUnit = -1;
    int32_t m_renderCount = 0;
};
