#pragma once
// The repeat view's dialog (resource 16000 of "RepeatPreviewUI"): the repeat description
// in three sections (rapport: the drop; repeat: origin, final size, resolutions, scales
// and guides; distance: the display settings), each opened for editing in the repeat
// family's dialogs (16200, 16100, 16300), the automatic detection, and the curve option.
// It edits the values it is given; "Make" ends with 1, "Cancel" with 2, and the caller
// takes the values only after "Make".

#include "plugins/plenvue/RepeatPreviewValues.h"
#include "plugins/repeatfamily/RepeatDialogs.h"

#include <cstdint>
#include <string>

class CheckBoxPane;
class IconPushButtonPane;

class RepeatPreviewDialog : public RepeatFamilyDialog
{
public:
    static constexpr int32_t kDialogID = 16000;
    static constexpr const char* kVersion = "8.5";
    enum ItemID : int32_t {
        kMake = 1,
        kCancelItem = 2,
        kBanner = 5,
        kVersionText = 6,
        kEditRepeat = 7,
        kOriginH = 8,
        kOriginV = 9,
        kSizeH = 10,
        kSizeV = 11,
        kRepeatResolution = 12,
        kRepeatScale = 13,
        kPreviewResolution = 14,
        kPreviewScale = 15,
        kGuides = 16,
        kEditRapport = 36,
        kDrop = 37,
        kDropMode = 38,
        kEditDistance = 45,
        kDistanceH = 46,
        kDistanceV = 47,
        kDistanceMode = 48,
        kMethod = 49,
        kDirection = 50,
        kFill = 51,
        kCurve = 63,
        kCurveName = 66,
        kChangeCurve = 65,
        kDetect = 67,
    };
    // Strings of the module and the framework.
    static constexpr int32_t kUnitNames = 17000;
    static constexpr int32_t kCurveDialogTitle = 16000;

    explicit RepeatPreviewDialog(RepeatPreviewValues& values);
    ~RepeatPreviewDialog() override;

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;

    // The system's open dialog for a curves file: true, with the path set, when a file
    // was chosen.
    virtual bool ChooseCurveFile();
    void ShowRapport();
    void ShowRepeat();
    void ShowDistance();
    void ShowCurve();

    // Derived values, as shown.
    double RepeatScale() const;
    double PreviewScale() const;
    double PitchH(bool scaled) const;
    double PitchV(bool scaled) const;

    // The pictures of the banner and the detection button for a module file name and a
    // panel brightness (2 and 3 are dark).
    static int32_t BannerPicture(const std::string& moduleFileName);
    static int32_t DetectionPicture(int32_t state, int32_t brightness);
    const IconPushButtonPane* DetectionPane() const { return m_detectPane; }

private:
    // The records, resolution and units an editing dialog of the family starts from.
    template <class Editor> void PrepareEditor(Editor& dialog) const;
    // The detection runs only on a description without offset.
    bool DetectionAllowed() const;
    void UpdateDetection();
    void ShowCurveFlag();
    double RepeatResolution() const;

    RepeatPreviewValues& m_values;
    std::string m_noneText;
    CheckBoxPane* m_curvePane = nullptr;
    IconPushButtonPane* m_detectPane = nullptr;
};
