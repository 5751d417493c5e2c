#pragma once
// The modal "Device colors" dialog (resource 17061): a colour chosen as a recipe of
// the printing device's inks. One row per ink of the ink table, made at run time
// (name, level edit, unit label), a swatch of the colour the levels mix to beside the
// colour the dialog was opened with, and "Ok", "Cancel" and, when allowed, "Picker"
// (hand back to the colour picker). The caller's ink-level table is edited in place,
// also when the dialog is cancelled; the caller reads the levels, the mixed colour
// and its space after the modal run.
//
// Levels are bytes 0..255, shown in percent (two decimals) or as raw levels; the
// choice is the preference "InkPicker.Units" (true: percent), read at the start and
// written on "Ok" only. While levels are typed the dialog broadcasts 18301 (the live
// colour and its display) and 18302 (the chosen colour with its ink levels).

#include "framework/panes/BaseADMDialog.h"
#include "libs/color/InkSchemeTable.h"
#include "libs/color/NInkLevels.h"
#include "libs/utilities/CBroadcaster.h"
#include "libs/utilities/CListener.h"

#include <cstdint>
#include <memory>
#include <vector>

class CProfileInfo;
class CProofingInfo;
class NInkScheme;
class PushButtonPane;
class StaticTextPane;
struct ColorSpec;
class wxControl;

class ColorInkDialog : public BaseADMDialog, public CBroadcaster, public CListener
{
public:
    static constexpr int32_t kResourceID = 17061;
    static constexpr int32_t kMaxRows = 32;
    static constexpr int32_t kMixedSwatchPicture = 18060;
    // Modal results.
    static constexpr int32_t kOk = 1;
    static constexpr int32_t kCancel = 2;
    static constexpr int32_t kPicker = 3;

    // The colour (4 bytes of *space, CMYK as 255 minus the ink), its profile (may be
    // null), a listener that follows the colour (may be null), the display settings
    // (may be null), the device's inks and the levels to edit in place.
    ColorInkDialog(const uint8_t color[4], const int16_t* space, const char* profileName, CListener* listener,
                   CProfileInfo* colorSettings, CProofingInfo* proofingSettings,
                   const InkSchemeTable* inkTable, InkLevelTable* inkLevels, bool showPickerButton,
                   bool computeNow);
    ~ColorInkDialog() override;

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;
    void ListenToMessage(int32_t message, void* parameter) override;

    // The unit rule of the shown levels, with the dialog's unit.
    virtual float LevelToValue(uint8_t level);
    virtual uint8_t ValueToLevel(float value);
    // Mixes the levels into the colour through the ink scheme.
    virtual void ComputeColor(bool invalidate);
    // Limits, precision, value and unit label of every row.
    virtual void UpdateFields();
    virtual bool ConvertColor8(uint8_t color[4], int16_t sourceSpace, int16_t targetSpace,
                               const char* sourceProfile, const char* targetProfile);
    virtual void InvalidateNewSwatch();
    // Kind 3: the colour bytes, its space and profile, with the ink levels.
    virtual void GetColorSpec(ColorSpec& spec);

    // Percent: level x 100 / 255; raw: the level.
    static float LevelToShown(uint8_t level, bool percent);
    // Percent: value x 255 / 100 rounded half away from zero; raw: the value truncated.
    // Values outside 0..255 after that are held to the ends.
    static uint8_t ShownToLevel(float value, bool percent);

    // Item procedures (the dialog is the items' custom data).
    static int ToggleUnits(wxControl* item, jovADMTracker* tracker);
    static void DrawNewSwatch(wxControl* item, NDrawer* drawer);
    static int TrackNewSwatch(wxControl* item, jovADMTracker* tracker);
    static void DrawInitialSwatch(wxControl* item, NDrawer* drawer);
    static int TrackInitialSwatch(wxControl* item, jovADMTracker* tracker);

    const uint8_t* GetColor() const { return m_color; }
    int16_t GetColorSpace() const { return m_space; }
    const char* GetProfileName() const { return m_profileName; }
    bool IsModified() const { return m_modified; }
    bool IsPercent() const { return m_percent; }
    int32_t GetRowBase() const { return m_rowBase; }
    // The number of ink rows (the ink table's count held to 0..32).
    int32_t GetRowCount() const { return m_rows; }

private:
    void RestoreInitial();
    void BroadcastColor();
    void DrawSwatch(wxControl* item, NDrawer* drawer, const uint8_t color[4], int16_t space,
                    const char* profile, bool mixed);

    int32_t m_rowBase = 9;
    char m_unitTexts[2][256] = {"%", "U"};
    char m_suffix[256] = {};
    wxControl* m_nameLabels[kMaxRows] = {};
    wxControl* m_levelEdits[kMaxRows] = {};
    wxControl* m_unitLabels[kMaxRows] = {};
    StaticTextPane* m_namePanes[kMaxRows] = {};
    StaticTextPane* m_unitPanes[kMaxRows] = {};
    PushButtonPane* m_buttons[3] = {};
    std::vector<int32_t> m_tabOrder;
    std::unique_ptr<NInkScheme> m_inkScheme;
    const InkSchemeTable* m_inkTable = nullptr;
    InkLevelTable* m_inkLevels = nullptr;
    int32_t m_rows = 0;
    bool m_modified = false;
    uint8_t m_color[4] = {};
    int16_t m_space = 0;
    char m_profileName[257] = {};
    CProfileInfo* m_colorSettings = nullptr;
    CProofingInfo* m_proofingSettings = nullptr;
    uint8_t m_initialColor[4] = {};
    int16_t m_initialSpace = 0;
    char m_initialProfile[257] = {};
    InkLevelTable m_initialLevels{};
    bool m_showPicker = false;
    bool m_percent = true;
};
