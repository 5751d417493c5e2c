#pragma once
// The panel selectors of the 3D preview's two views. Each draws the grids of the other
// visible panels in a pale tint of its colour and makes the panel under a click the
// current one: a click inside the current panel's grid keeps it, a click inside another
// visible panel selects that one (the first in list order), a click elsewhere selects
// none. The index of the new current panel (-1 none) is broadcast with the selector's
// message; the dialog answers with 17213.
//
// CPIGridSelectorComponent works on the model grids; CPIGridTextureSelectorComponent on
// the texture grids, each turned by its panel's texture angle and measured in its
// panel's texture resolution, and broadcasts on every click outside the current panel.
//
// Heard: 17213 (the current panel), 18042 (the colour), 18100 as every component.
//
// Dialog thread only.

#include "framework/host/preview/CPIPreviewComponent.h"
#include "libs/adm/ADMRecords.h"

#include <cstdint>

class CDrapescopeData;
class CDrapescopePanel;

class CPIGridSelectorComponent : public CPIPreviewComponent
{
public:
    static constexpr int32_t kCurrentPanel = 17213;
    static constexpr int32_t kColorMessage = 18042;

    CPIGridSelectorComponent();
    ~CPIGridSelectorComponent() override;

    void SetModel(CDrapescopeData* model) { m_model = model; }
    void SetColor(const _t_ADMRGBColor& color) { m_color = color; }
    CDrapescopePanel* GetCurrentPanel() const { return m_current; }
    virtual void ReplaceMessage(int32_t oldMessage, int32_t newMessage);
    int32_t GetMessage() const { return m_message; }

    int16_t Draw(const VRect& visible, double zoom, int32_t viewId, NDrawer* drawer, void* extra1,
                 void* extra2) override;
    bool Track(VPoint scrollOrigin, double zoom, int32_t viewId, uint8_t& continueFlag, uint8_t& cursorFlag,
               jovADMTracker* tracker, void* extra1, void* extra2) override;
    void ListenToMessage(int32_t message, void* parameter) override;

protected:
    // The click at the image position: true when it was taken.
    virtual bool Select(VPoint position);
    // The other panels' overlay.
    virtual void DrawPanel(const CDrapescopePanel& panel, const _t_ADMRGBColor& color, VPoint origin,
                           double zoom, NDrawer* drawer) const;
    // The index of a panel in the model, -1 for none.
    int32_t IndexOf(const CDrapescopePanel* panel) const;
    void Announce(const CDrapescopePanel* panel);

    CDrapescopeData* m_model = nullptr;
    CDrapescopePanel* m_current = nullptr;
    _t_ADMRGBColor m_color{0xFFFF, 0xFFFF, 0xFFFF};

private:
    VPoint m_down{};
    bool m_tracking = false;
    int32_t m_message = 18053;
};

class CPIGridTextureSelectorComponent : public CPIGridSelectorComponent
{
public:
    // The texture resolution a panel is measured in; 72 without a panel.
    static double ResolutionOf(const CDrapescopePanel* panel);

protected:
    bool Select(VPoint position) override;
    void DrawPanel(const CDrapescopePanel& panel, const _t_ADMRGBColor& color, VPoint origin, double zoom,
                   NDrawer* drawer) const override;
};
