#pragma once
// The halftone channels dialog (resource 16000 of "ScrenovaUI"): whether to convert to
// bitmap, the output resolution in pixels per inch or per centimetre, the method, for
// the halftone screen its frequency (lines per inch or per centimetre), angle and dot
// shape, and a curves file applied first. It edits working copies; "Ok" hands them to
// the plug-in's parameters (in per-inch units), "Cancel" leaves those untouched.

#include "framework/panes/BaseADMDialog.h"
#include "plugins/screnova/ScrenovaPlugin.h"

#include <cstdint>
#include <string>

class CheckBoxPane;
class PopupPane;
class PushButtonPane;

class ScrenovaDialog : public BaseADMDialog
{
public:
    static constexpr int32_t kDialogID = 16000;
    enum Item : int32_t {
        kOk = 1,
        kCancel = 2,
        kLogo = 3,
        kVersion = 4,
        kApply = 5,
        kApplyLine = 6,
        kInputResolution = 7,
        kResolution = 8,
        kInputCaption = 9,
        kOutputCaption = 10,
        kResolutionUnit = 12,
        kMethodCaption = 13,
        kMethodLine = 14,
        kMethod = 15,
        kFrequency = 16,
        kAngle = 17,
        kShape = 18,
        kFrequencyUnit = 19,
        kDegrees = 20,
        kUseCaption = 21,
        kFrequencyCaption = 22,
        kAngleCaption = 23,
        kShapeCaption = 24,
        kCurve = 25,
        kCurveLine = 26,
        kChangeCurve = 27,
        kCurveName = 28,
        kBottomLine = 29,
    };
    // Popup entries: string ids of the first and last entry of each list.
    static constexpr int32_t kFirstResolutionUnit = 17010, kLastResolutionUnit = 17011;
    static constexpr int32_t kFirstMethod = 16010, kLastMethod = 16013;
    static constexpr int32_t kFirstFrequencyUnit = 16020, kLastFrequencyUnit = 16021;
    static constexpr int32_t kFirstShape = 16030, kLastShape = 16035;
    static constexpr double kCentimetresPerInch = 2.54;
    static constexpr double kLargestResolution = 30000.0; // pixels per inch
    static constexpr double kLargestFrequency = 999.999;  // lines per inch

    ScrenovaDialog(ScrenovaParameters& parameters, double documentResolution);
    ~ScrenovaDialog() override;

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;

    void UpdateEnabling();
    void ShowCurveName();
    // The system's open dialog for a curves file: true, with the path set, when a file
    // was chosen.
    virtual bool ChooseCurveFile(std::string& path);

    // The method and shape codes by popup entry, and back (an unknown code: entry 0).
    static uint32_t MethodOfEntry(int32_t entry);
    static int32_t EntryOfMethod(uint32_t method);
    static uint32_t ShapeOfEntry(int32_t entry);
    static int32_t EntryOfShape(uint32_t shape);

private:
    void DeletePanes();
    void ChangeResolutionUnit(int32_t unit);
    void SetFrequencyRange();
    void ShowCurveFlag();
    void ChooseCurve();

    ScrenovaParameters& m_parameters;
    double m_documentResolution;
    // Working state.
    int32_t m_resolutionUnit = 0;
    double m_resolution = 0;
    uint32_t m_method = 0;
    bool m_apply = true;
    double m_frequency = 0;
    int32_t m_frequencyUnit = 0;
    double m_angle = 0;
    uint32_t m_shape = 0;
    bool m_curve = false;
    std::string m_curvePath;
    std::string m_noneText;
    PushButtonPane* m_buttons[3] = {};
    PopupPane* m_popups[4] = {};
    CheckBoxPane* m_checks[2] = {};
};
