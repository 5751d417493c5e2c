#pragma once
// The repeat plug-in's main window (resource 16000): borderless, over the whole workspace
// (joined with a second monitor), the repeat's controls on the left and a live, zoomable
// preview of the repeated design on the right. The user sets the drop and its
// orientation, names the document to generate, opens the final-size and distance dialogs,
// runs the repeat detection and ends with OK (1, keep the settings), Cancel (2) or Repeat
// (3, generate the document).
//
// Every change goes to the preview at once: the dialog broadcasts, with its own listening
// off, 17100 (the repeat description with the final area in document pixels), 18007 (that
// area as a VRect), 18001 (the zoom that fits it) and 17101 (the display record); the
// plug-in's repeat stage, the preview group and the preview pane hear it. The dialog
// itself hears nothing. The plug-in fills the public fields before Run and reads them
// back after OK or Repeat; the dialog owns every pane it makes and deletes them in
// OnDestroy.

#include "framework/panes/CommanderDialog.h"
#include "libs/adm/ADMRecords.h"
#include "libs/geometric/display/DisplayQueries.h"
#include "libs/rapport/Repeat.h"
#include "libs/rapport/VRapport.h"
#include "libs/utilities/CBroadcaster.h"
#include "libs/utilities/CListener.h"
#include "platform/psapi/ChannelSelection.h"
#include "plugins/ondavel/OndavelDialogLinks.h"
#include "plugins/ondavel/OndavelDialogSeam.h"
#include "plugins/repeatfamily/RepeatMainDialog.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CheckBoxPane;
class ColorProfilePane;
class IconPushButtonPane;
class ItemADMPane;
class OndavelPreviewGroup;
class PopupPane;
class RadioButtonPane;

class OndavelDialog : public CommanderDialog, public CBroadcaster, public CListener, public DropWarningSource
{
public:
    static constexpr int32_t kDialogID = 16000;
    static constexpr int32_t kReplaceQuestion = 16000;
    static constexpr int32_t kBadNameText = 16010;
    static constexpr int32_t kNameBytes = 63; // the 64-byte name buffer with its zero
    enum Item : int32_t {
        kOK = 1,
        kCancel = 2,
        kRepeat = 3,
        kSeparator = 4,
        kLogo = 5,
        kVersion = 6,
        kEditFinalSize = 7,
        kMinimumRapport = 17,
        kDropWarning = 36,
        kName = 37,
        kHorizontal = 38,
        kDropUnits = 39,
        kVertical = 40,
        kEditDistance = 45,
        kFillColor = 51,
        kDrop = 62,
        kPreview = 64,
        kScrollH = 65,
        kScrollV = 66,
        kZoom = 67,
        kRulerH = 68,
        kRulerV = 69,
        kRulerOrigin = 70,
        kInfoText = 71,
        kDetect = 80,
        kPreviewOptions = 81,
        kNumberItem = 999
    };
    // Messages the dialog sends.
    static constexpr int32_t kGrowMessage = 18102;
    static constexpr int32_t kRepeatMessage = 17100;
    static constexpr int32_t kDisplayMessage = 17101;
    static constexpr int32_t kAreaMessage = 18007;
    static constexpr int32_t kZoomMessage = 18001;
    static constexpr const char* kMinimumKey = "Interface.AuroRapportMinimum";
    static constexpr const char* kDrawTileKey = "Interface.DrawTileEnable";

    explicit OndavelDialog(const OndavelDialogLinks& links);
    ~OndavelDialog() override;

    // Runs the window modally: 1 OK, 2 Cancel, 3 Repeat, -148 when it cannot be made.
    int32_t Run();

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;
    // Hears nothing: it listens only so that its broadcasts can switch it off.
    void ListenToMessage(int32_t message, void* parameter) override;
    RepeatDropState CurrentDrop() const override;

    virtual void ApplyMinimumRapport();
    virtual void StoreDrop();
    virtual void ShowDrop();
    virtual void ShowRepeatTexts();
    virtual void ShowDistanceTexts();
    virtual void RefreshPreview();
    virtual void BroadcastDistance();

    // The preview's first channel record for a host mode code: the mode and masks the
    // preview opens on, the alpha types of the document record after them.
    static ChannelSelection PreviewRecord(uint32_t documentMode, const ChannelSelection& documentRecord);
    // The zoom that fits a final area of (width, height) into a preview of (areaWidth,
    // areaHeight) less 4 pixels, at most 1, cut to four decimals, within the zoom steps.
    static double FitZoom(double width, double height, int32_t areaWidth, int32_t areaHeight);
    // The name as it can be kept: at most 63 bytes cut at a whole UTF-8 character; false
    // for a name that holds '/' or a control character (it becomes a document title and
    // a file name).
    static bool AcceptName(const std::string& typed, std::string& kept);

    // Filled by the plug-in before Run, read back after OK or Repeat.
    std::string name;
    VRapport repeat{};
    Repeat options{};
    double docResolution = 72.0;
    int32_t rulerUnits = 0;
    int32_t resolutionUnit = 0;
    bool minimumRapport = false;
    double dropValue = 0.0;
    double dropDenominator = 0.0;
    bool dropHorizontal = false;
    int32_t dropUnits = 0;

    // Derived values, recomputed when the records change as a whole.
    double tileWidth = 0, tileHeight = 0, stepWidth = 0, stepHeight = 0;
    double repeatScale = 100, previewScale = 100, repeatsH = 0, repeatsV = 0;
    // Where the window went: the workspace and the second monitor relative to it.
    RepeatMainPlacement placement;
    bool drawTiles = false;

    OndavelPreviewGroup* Preview() const { return m_preview.get(); }
    IconPushButtonPane* DetectionButton() const { return m_detectPane; }

protected:
    // The sub-dialogs and the detection, each run modally over this window; a test may
    // stand in for them. Each answers the sub-dialog's closing item.
    virtual int32_t RunFinalSize();
    virtual int32_t RunDistance();

private:
    wxControl* Item(int32_t id) const;
    void ComputeDerived();
    void ComputeTileAndSteps();
    double Reference() const { return dropHorizontal ? tileWidth : tileHeight; }
    double Resolution() const { return docResolution > 0.0 ? docResolution : 72.0; }
    double RepeatPpi() const;
    void SetNumberItemLimits();
    void ShowNumberItem(int32_t target);
    void SetUpLook();
    void MakePreview();
    void DropRefresh();
    void ChangeUnit(int32_t entry);
    void ReadDropText();
    void AfterDropEdit(const VRapport& before, bool refreshWhenMinimum);
    void Orientation(bool horizontal);
    void ReadName();
    void Detect();
    void FocusPreview();
    void EndWith(int32_t item);
    void DeletePanes();
    template <class Pane> Pane* Keep(Pane* pane);
    template <class Sub> int32_t RunSubDialog(Sub& sub, int32_t resourceID);

    OndavelDialogLinks m_links;
    _t_ADMRect m_resource{}; // the resource's bounds, scaled to the screen
    wxControl* m_numberItem = nullptr;
    bool m_ended = false;
    std::unique_ptr<OndavelPreviewGroup> m_preview;
    std::vector<std::unique_ptr<ItemADMPane>> m_panes;
    RadioButtonPane* m_horizontalPane = nullptr;
    RadioButtonPane* m_verticalPane = nullptr;
    PopupPane* m_unitsPane = nullptr;
    CheckBoxPane* m_minimumPane = nullptr;
    ColorProfilePane* m_fillPane = nullptr;
    IconPushButtonPane* m_detectPane = nullptr;
};

// VRapport fields the dialogs compare: orientation, drop, the two flag bytes, the tile,
// the two values after it, the final area and the origin.
bool VRapportEquals(const VRapport& a, const VRapport& b);
// Every field of two display records (doubles by value).
bool RepeatDisplayEquals(const Repeat& a, const Repeat& b);

// The main window behind the plug-in's dialog seam: the request's records and links in,
// the window's values out with the button that ended it (-148 when it cannot be made).
class OndavelWindow : public OndavelDialogSeam
{
public:
    bool Available() const override { return true; }
    OndavelDialogAnswer Run(const OndavelDialogRequest& request) override;
};
