/*
 * Draws a ruler from a kept image and renders that image anew only when one of the compared inputs
 * differs. The offset arrives by message, which stores it and invalidates the item without
 * painting; the next Draw does the rest. Draw compares the current values with the m_rendered
 * fields, so each render must store all of them, or the comparison would work on stale values.
 */
#include "framework/panes/PaintedRulePane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/layout/CPIDrawerGW.h"
#include "framework/layout/PainterParams.h"
#include "framework/panes/GlobalsADMItem.h"
#include "libs/adm/jovADMDrawerSuite5.h"

#include <cstring>

PaintedRulePane::PaintedRulePane(wxControl* item, double documentLength, double resolution, int32_t unit,
                                 void* userData, std::unique_ptr<CPIDrawerGW> painter, int32_t offsetMessage)
    : RulePane(item, documentLength, resolution, unit, userData), m_painter(std::move(painter)),
      m_offsetMessage(offsetMessage)
{
}

// Defined here because the header only forward-declares CPIDrawerGW, and unique_ptr needs the
// complete type to delete it.
PaintedRulePane::~PaintedRulePane() = default;

void PaintedRulePane::ListenToMessage(int32_t message, void* parameter)
{
    // A null parameter holds no offset to read and goes on to the common ruler.
    if (message == m_offsetMessage && parameter) {
        int32_t offset = 0;
        // Copied bytewise, so the untyped parameter need not be aligned for an int32.
        std::memcpy(&offset, parameter, sizeof offset);
        if (offset != m_offset) {
            m_offset = offset;
            sADMItem.Invalidate(m_item);
        }
        return;
    }
    RulePane::ListenToMessage(message, parameter);
}

void PaintedRulePane::Draw(NDrawer* drawer)
{
    if (!sADMItem.IsVisible(m_item))
        return;
    jovADMDrawerSuite5 drawers;
    _t_ADMRect r{};
    sADMItem.GetLocalRect(m_item, &r);
    drawers.SetRGBColor(drawer, GetPanelColor(14));
    drawers.DrawRect(drawer, &r, 1.0f, 0);
    // Leaves one pixel on each side for the frame just drawn: a side from 0 to 100 becomes 1 to
    // 99, a width of 98.
    const _t_ADMRect inner{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    const int32_t width = inner.right - inner.left;
    const int32_t height = inner.bottom - inner.top;
    // Resolution and unit count too: the labels depend on them.
    if (m_zoom != m_renderedZoom || m_offset != m_renderedOffset || width != m_renderedWidth ||
        height != m_renderedHeight || m_resolution != m_renderedResolution || m_unit != m_renderedUnit) {
        RulerPainterParams params;
        params.repeatSize = m_documentLength;
        params.resolution = m_resolution;
        params.unit = m_unit;
        params.zoom = m_zoom;
        params.offset = m_offset;
        params.labelStep = m_steps.labelStep;
        params.minorStep = m_steps.minorStep;
        params.longTickValue = m_steps.longTickValue;
        params.labelSpacing = m_steps.labelSpacing;
        params.minorSpacing = m_steps.minorSpacing;
        params.tickColour = *GetPanelColor(14);
        params.backgroundColour = *GetPanelColor(15);
        // Scaled and rounded to the nearest whole size: at a scale of 1.5, 10.5 + 0.5 gives 11.
        params.fontSize = static_cast<int32_t>(7.0f * GetPanelScaleY() + 0.5f);
        // Rendered from origin 0, 0; the place within the item enters only with DrawToPort, so a
        // change of position alone needs no render.
        m_painter->Render(VRect{0, 0, height, width}, &params, nullptr);
        ++m_renderCount;
        m_renderedZoom = m_zoom;
        m_renderedOffset = m_offset;
        m_renderedWidth = width;
        m_renderedHeight = height;
        m_renderedResolution = m_resolution;
        m_renderedUnit = m_unit;
    }
    m_painter->DrawToPort(static_cast<int16_t>(inner.left), static_cast<int16_t>(inner.top), drawer);
}
