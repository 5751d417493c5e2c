#pragma once
// The small modal dialogs of the repeat family: the final size and resolutions of a
// generated repeat (16100), the distance between repeats (16300) and the drop alone
// (16200, opened by the repeat-view plug-in). Each works on its own copies of the repeat
// description and display record and writes its results into them on OK only; the
// caller compares and copies them back. Every number field is clamped to its range
// before it reaches the copies, so a typed value outside is shown and stored clamped.

#include "framework/panes/BaseADMDialog.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/ItemADMPane.h"
#include "libs/rapport/Repeat.h"
#include "libs/rapport/VRapport.h"
#include "plugins/repeatfamily/RepeatMainDialog.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class jovADMNotifier;
class wxControl;

constexpr int32_t kFinalSizeDialogID = 16100;
constexpr int32_t kRapportDialogID = 16200;
constexpr int32_t kDistanceDialogID = 16300;

// What the three dialogs share: the panel look, number fields, popups and the panes they
// delete when the dialog goes.
class RepeatFamilyDialog : public BaseADMDialog
{
public:
    RepeatFamilyDialog() = default;
    ~RepeatFamilyDialog() override;
    void OnDestroy() override;

    // Runs the dialog modally on its resource: the closing item (1 OK, 2 Cancel), or -148
    // when the dialog cannot be made.
    int32_t Run(SPPlugin* plugin, int32_t resourceID);

    double docResolution = 72.0; // pixels per inch
    int32_t rulerUnits = 0;      // dialog length unit (0 pixels .. 7 metres)
    int32_t resolutionUnit = 0;  // 0 pixels per inch, 1 pixels per cm

protected:
    wxControl* Item(int32_t id) const;
    // Font 2 and the panel colours on every item, labels right-justified, each group title
    // fitted to its text with its line after it, the lines in the panel line colour.
    void SetUpLook(const std::vector<int32_t>& labels, const std::vector<std::pair<int32_t, int32_t>>& groups,
                   const std::vector<int32_t>& lines);
    // Default item 1, cancel item 2 with their push-button panes, centred on the
    // workspace, the panel background and the callbacks.
    int32_t FinishSetUp(const std::vector<int32_t>& tabOrder);
    void NumberField(int32_t id, double low, double high, int32_t precision = 3);
    void ShowNumber(int32_t id, double value);
    // The typed number within the field's limits.
    double ReadNumber(int32_t id) const;
    int32_t PopupIndex(int32_t id) const;
    void SelectPopup(int32_t id, int32_t index);
    void ActivateAndSelect(int32_t id);
    void SetText(int32_t id, const std::string& text);
    // The id of the item a user-changed notifier names, 0 for any other notifier; a
    // show-window notifier activates `focus` and selects its text.
    int32_t ChangedItem(jovADMNotifier* notifier, int32_t focus);
    void End(int32_t item);
    template <class Pane> Pane* Keep(Pane* pane)
    {
        m_panes.emplace_back(pane);
        return pane;
    }
    double Resolution() const { return docResolution > 0.0 ? docResolution : 72.0; }

    SPPlugin* m_plugin = nullptr;
    bool m_ended = false;

private:
    // The panel colours are read while the dialog lives, before its first pane exists.
    GlobalsADMItem m_globals;
    std::vector<std::unique_ptr<ItemADMPane>> m_panes;
};

// A resolution in pixels per inch shown in a resolution unit, and back.
double ResolutionInUnit(double ppi, int32_t unit);
double ResolutionToPpi(double value, int32_t unit);

class FinalSizeDialog : public RepeatFamilyDialog
{
public:
    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;

    VRapport repeat{};
    Repeat options{};

    double originH = 0, originV = 0, sizeH = 0, sizeV = 0;
    int32_t originHUnit = 0, originVUnit = 0, sizeHUnit = 0, sizeVUnit = 0;
    double repeatRes = 0, repeatScale = 100, previewRes = 0, previewScale = 100;
    int32_t repeatResUnit = 0, previewResUnit = 0;
    double tileWidth = 0, tileHeight = 0, stepWidth = 0, stepHeight = 0;
    double repeatsH = 0, repeatsV = 0;
    uint8_t minimumPressed = 0, sizeEdited = 0, resolutionEdited = 0;

private:
    void ComputeSteps();
    double StepOf(bool horizontal) const;
    double RepeatPpi() const { return ResolutionToPpi(repeatRes, repeatResUnit); }
    void ShowRepeats();
    void ShowLengths();
    void LengthLimits(int32_t id, int32_t unit, double step, bool size);
    static void DrawLink(wxControl* item, NDrawer* drawer);
    void ChangeLengthUnit(int32_t id, int32_t popup, double& value, int32_t& unit, bool horizontal,
                          bool size);
    void ResolutionLimits(int32_t id, int32_t unit);
    void ShowResolution(bool preview);
};

class DistanceDialog : public RepeatFamilyDialog
{
public:
    DistanceDialog();
    ~DistanceDialog() override;
    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    // The fill colour a colour pane picked (18250).
    void ListenToMessage(int32_t message, void* parameter);

    VRapport repeat{};
    Repeat options{};
    std::string profileName; // at most 256 bytes, else shown without a profile

    double distanceH = 0, distanceV = 0;
    int32_t distanceHUnit = 0, distanceVUnit = 0;
    double tileWidth = 0, tileHeight = 0;
    double minH = 0, maxH = 0, minV = 0, maxV = 0;

private:
    void SetLimits();
    void ShowDistances();
    void SwitchRelative(bool relative);
    class ColorListener;
    std::unique_ptr<ColorListener> m_colorListener;
};

class RapportDialog : public RepeatFamilyDialog, public DropWarningSource
{
public:
    ~RapportDialog() override;
    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;

    int32_t limit = 30000;
    VRapport repeat{};
    int32_t dropUnits = 0; // 0..6, 6 repeats

    double dropValue = 0, dropDenominator = 0;
    bool dropHorizontal = true;
    double tileWidth = 0, tileHeight = 0;

    // Whether the warning picture shows for the drop as now edited.
    bool DropWarningShown() const;
    RepeatDropState CurrentDrop() const override;

private:
    double Reference() const { return dropHorizontal ? tileWidth : tileHeight; }
    void SetNumberItemLimits();
    void ShowDrop();
    // While typing (intermediate) a text that is no number yet keeps the drop and shows no
    // alert; the final change reads it as the dialog manager's number.
    void ReadDropText(bool typing);
    wxControl* m_numberItem = nullptr;
};
