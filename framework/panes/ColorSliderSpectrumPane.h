#pragma once
// The colour picker's slider: a ramp of the selected component alone (the two others
// kept; the hue ramp alike for every colour) with a slider thumb under it. While the
// button is held it reports the value under the mouse (18060); the release reports the
// value with the slider's value message (18053), which also sets it.

#include "framework/panes/SliderPane.h"

class CPIColorSliderSpectrumGW;

class ColorSliderSpectrumPane : public SliderPane
{
public:
    ColorSliderSpectrumPane(wxControl* item, void* userData);
    ~ColorSliderSpectrumPane() override;

    int32_t Init() override;
    void Draw(NDrawer* drawer) override;
    bool Track(jovADMTracker* tracker) override;
    void Notify(jovADMNotifier* notifier) override;
    ItemPane* Clone() override;
    // Renumbers only the move and resize messages.
    void ChangeMessage(int32_t oldMessage, int32_t newMessage) override;
    void ListenToMessage(int32_t message, void* parameter) override;

    using SliderPane::CopyValues;
    virtual void CopyValues(ColorSliderSpectrumPane* source);
    virtual void SetClientData(void* data);
    virtual void* GetClientData();
    // As ColorSpectrumPane::SetSpectrum.
    virtual void SetSpectrum(int32_t component, const uint8_t color[4], int16_t space, const char* profile);

    int32_t GetValue() const { return m_value; }
    int32_t GetComponent() const { return m_component; }
    CPIColorSliderSpectrumGW* GetPainter() const { return m_painter; }

protected:
    bool m_needsInit = true;
    int32_t m_value = 0;
    void* m_clientData = nullptr;
    CPIColorSliderSpectrumGW* m_painter = nullptr;
    int32_t m_moveMessage = kPaneMoveBy;
    int32_t m_resizeMessage = kPaneResizeBy;
    int32_t m_component = 0;
};
