#pragma once
// The preferences dialog (resource 16002): the colour picker, the filter kind a new
// separation item starts with and the production curve file. OK stores the three
// values; Cancel stores nothing. Its position is kept under
// "Interface.Preferences.PositionDLOG".

#include "framework/panes/BaseADMDialog.h"

#include <cstdint>
#include <string>

class PopupPane;
class PushButtonPane;
class wxControl;

class KalidorAutoPreferencesDialog : public BaseADMDialog
{
public:
    static constexpr int32_t kDialogID = 16002;
    enum Item : int32_t {
        kOK = 1,
        kCancel = 2,
        kCurvePath = 3,
        kCurveLabel = 4,
        kProductionTitle = 5,
        kProductionRule = 6,
        kChange = 7,
        kButtonRule = 8,
        kPickerPopup = 9,
        kFilterPopup = 10,
        kPickerLabel = 11,
        kFilterLabel = 12,
        kColorTitle = 13,
        kColorRule = 14,
    };
    // String keys of the popups' entries.
    static constexpr int32_t kPickerOwnKey = 16916;
    static constexpr int32_t kPickerHostKey = 16915;
    static constexpr int32_t kFilterNoneKey = 16200;
    static constexpr int32_t kFilterKeys[9] = {16045, 16037, 16038, 16039, 16040, 16041, 16042, 16043, 16044};

    KalidorAutoPreferencesDialog() = default;
    ~KalidorAutoPreferencesDialog() override;

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;

    // Shows the curve path in item 3, shortened in its middle to fit.
    void ShowCurvePath();

    int32_t PickerType() const { return m_pickerType; }
    int32_t DefaultFilter() const { return m_defaultFilter; }
    const std::string& CurvePath() const { return m_curvePath; }

protected:
    // The open-file dialog of the Change button: true with the chosen path.
    virtual bool ChooseCurveFile(std::string& path);

private:
    void DeletePanes();

    int32_t m_pickerType = 0;
    int32_t m_defaultFilter = 0;
    std::string m_curvePath;
    PushButtonPane* m_okPane = nullptr;
    PushButtonPane* m_cancelPane = nullptr;
    PushButtonPane* m_changePane = nullptr;
    PopupPane* m_pickerPopup = nullptr;
    PopupPane* m_filterPopup = nullptr;
};
