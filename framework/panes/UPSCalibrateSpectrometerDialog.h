#pragma once
// Calibration of the spectrophotometer (dialog 17900): the instrument is placed on its
// white reference and calibrated when its button or Read is pressed; in measuring mode 2
// the user chooses the white base (1 the instrument's own reference, 2 the surface).

#include "framework/panes/BaseADMDialog.h"

class PushButtonPane;
class RadioButtonPane;
class wxTimer;

class UPSCalibrateSpectrometerDialog : public BaseADMDialog
{
public:
    UPSCalibrateSpectrometerDialog() = default;
    ~UPSCalibrateSpectrometerDialog() override;

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;
    virtual void UpdateStatus(bool clear);

    // Every 100 ms: a button press on the instrument calibrates it; a calibration that
    // succeeds ends the run with 1.
    static int TimerProc(wxDialog* dialog, wxTimer* timer);

    int32_t GetWhiteBase() const { return m_whiteBase; }
    int16_t GetResult() const { return m_result; }

protected:
    // Calibrates, beeps and shows the outcome; 0 ends the run with 1.
    void Calibrate();
    void SetWhiteBase(int32_t whiteBase);

    int32_t m_whiteBase = 1;
    wxTimer* m_timer = nullptr;
    PushButtonPane* m_buttons[2] = {};
    RadioButtonPane* m_radios[2] = {};
    int16_t m_result = 0;
};
