#pragma once
// The automatic-separation options dialog (resource 16040, "Automatic Separation"): plain
// ink or gradients, and for gradients the intensities (0..4), overprint, separate white
// and the tolerance (0..16 %). Palettes of more than 32 colours allow gradients only.
// Slider and field of each value follow each other live. OK writes the record, Cancel
// leaves it untouched. Its position is kept under "Interface.Automatic.PositionDLOG".

#include "framework/panes/BaseADMDialog.h"
#include "plugins/kalidor/AutomaticSeparationParams.h"

#include <cstdint>

class CheckBoxPane;
class PushButtonPane;
class RadioButtonPane;
class SliderPane;

class SeparationAutomaticDialog : public BaseADMDialog
{
public:
    static constexpr int32_t kDialogID = 16040;
    static constexpr const char* kPositionKey = "Interface.Automatic.PositionDLOG";
    static constexpr int32_t kPlainInkColors = 32;
    enum Item : int32_t {
        kOK = 1,
        kCancel = 2,
        kPlainInk = 3,
        kGradients = 4,
        kIntensitySlider = 5,
        kOverprint = 6,
        kSeparateWhite = 7,
        kToleranceField = 9,
        kToleranceSlider = 10,
        kIntensityField = 11,
        kOptionsTitle = 13,
        kIntensityLabel = 15,
        kToleranceLabel = 16,
        kPercentLabel = 17,
        kOptionsRule = 20,
        kBottomRule = 21,
    };

    // The record is read now and written by OK (not owned).
    explicit SeparationAutomaticDialog(AutomaticSeparationParams& params);
    ~SeparationAutomaticDialog() override;

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;

    bool PlainInkAllowed() const { return m_plainInkAllowed; }
    // The working copy the controls edit.
    const AutomaticSeparationParams& Working() const { return m_working; }

private:
    void DeletePanes();
    void EnableGradientItems(bool enable);
    void FocusIntensities();
    void SetItemValue(int32_t id, int32_t value);

    AutomaticSeparationParams& m_params;
    AutomaticSeparationParams m_working;
    bool m_plainInkAllowed = true;
    PushButtonPane* m_okPane = nullptr;
    PushButtonPane* m_cancelPane = nullptr;
    RadioButtonPane* m_plainInkPane = nullptr;
    RadioButtonPane* m_gradientsPane = nullptr;
    SliderPane* m_intensityPane = nullptr;
    SliderPane* m_tolerancePane = nullptr;
    CheckBoxPane* m_overprintPane = nullptr;
    CheckBoxPane* m_whitePane = nullptr;
};
