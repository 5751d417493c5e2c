#pragma once
// The colour picker's square field: the two other components of the selected
// component's colour space run across and down while the selected one stays fixed, with
// a ring on the current colour. A press or drag reports the cell under the mouse (0 to
// 255 each way); the release is reported on its own. A colour message re-renders it.
//
// Components 0 to 8: H, S, B (space HSB), R, G, B (RGB), L, a, b (Lab).

#include "framework/layout/PainterParams.h"
#include "framework/panes/ItemADMPane.h"

class CPIColorSpectrumGW;

class ColorSpectrumPane : public ItemADMPane
{
public:
    ColorSpectrumPane(wxControl* item, void* userData);
    ~ColorSpectrumPane() override;

    int32_t Init() override;
    void Draw(NDrawer* drawer) override;
    bool Track(jovADMTracker* tracker) override;
    void Notify(jovADMNotifier* notifier) override;
    ItemPane* Clone() override;
    // Move and resize by a PanePoint; the first record of a colour message re-renders.
    void ListenToMessage(int32_t message, void* parameter) override;

    virtual void CopyValues(ColorSpectrumPane* source);
    virtual void SetClientData(void* data);
    virtual void* GetClientData();
    virtual int32_t GetComponent();
    virtual void ChangeMessage(int32_t oldMessage, int32_t newMessage);
    // Sends the position message with the cell (x - 1, y - 1), as v then h.
    virtual void BroadcastPosition(int32_t x, int32_t y);
    // The ring goes on cell (x, y): (x + 1, y + 1) in the 1..256 cells.
    virtual void SetMarker(int32_t x, int32_t y);
    // The colour as 4 bytes of the component's space; a null profile is none. A
    // component outside 0..8 is kept but shows nothing new.
    virtual void SetSpectrum(int32_t component, const uint8_t color[4], int16_t space, const char* profile);

    // The ring's place in 1..256 cells (0 before the first setting) and whether it shows.
    int32_t GetMarkerX() const { return m_markerX; }
    int32_t GetMarkerY() const { return m_markerY; }
    bool IsMarkerShown() const { return m_markerShown; }
    CPIColorSpectrumGW* GetPainter() const { return m_painter; }

protected:
    bool m_needsInit = true;
    void* m_clientData = nullptr;
    CPIColorSpectrumGW* m_painter = nullptr;
    int32_t m_markerX = 0;
    int32_t m_markerY = 0;
    int32_t m_moveMessage = kPaneMoveBy;
    int32_t m_resizeMessage = kPaneResizeBy;
    int32_t m_lastAction = 0;
    bool m_markerShown = false;
    int32_t m_positionMessage = kPaneSpectrumPoint;
    int32_t m_component = 0;
};

// The colour space of a picker component: HSB for 0 to 2, RGB for 3 to 5, Lab for 6 to
// 8; -1 for any other.
int16_t ComponentSpace(int32_t component);
// The channels of the component's space that run across and down its field (the ring's
// x and 255 - y); false for a component outside 0..8.
bool SpectrumAxes(int32_t component, int& across, int& down);
// The first record of a colour message as 4 bytes, its space and profile; false when it
// has no colour.
bool ReadColorMessage(const void* parameter, uint8_t bytes[4], int16_t& space,
                      char (&profile)[kSpectrumProfileLength + 1]);

// A spectrum pane takes a colour message with the component it holds.
template <class Pane> void SpectrumFromColorMessage(Pane& pane, const void* parameter)
{
    uint8_t bytes[4] = {};
    int16_t space = 0;
    char profile[kSpectrumProfileLength + 1];
    if (ReadColorMessage(parameter, bytes, space, profile))
        pane.SetSpectrum(pane.GetComponent(), bytes, space, profile);
}
