#pragma once
// The rapport main dialog (resource 16000): a borderless window over the whole workspace
// with the rapport controls on the left and the live preview of the repeated tile on the
// right. The user edits the drop and its orientation, the offset of the tile content
// (typed, from four presets, or dragged in the preview), the repeat size and resolutions
// (the final-size dialog), the main layer and the automatic rapport, and ends with OK,
// Cancel or Set origin. Every change goes to the preview at once as a broadcast: 17100 the
// repeat description, 17102 the offsets. The dialog changes nothing in the document: the
// command reads its values after Modal.

#include "framework/host/docport/PSLayerProperties.h"
#include "framework/host/helpers/AutoRapport.h"
#include "framework/panes/CommanderDialog.h"
#include "libs/adm/ADMRecords.h"
#include "libs/rapport/Repeat.h"
#include "libs/rapport/VRapport.h"
#include "libs/utilities/CBroadcaster.h"
#include "libs/utilities/CListener.h"
#include "platform/psapi/ChannelSelection.h"
#include "plugins/repeatfamily/OndavelParameters.h"
#include "plugins/repeatfamily/RepeatMainDialog.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CheckBoxPane;
class NDrawer;
class wxControl;
class wxDialog;
struct SPPlugin;
class CPILayerFilterCTNR;
class CPIPreviewComponentCTNR;
class IconPushButtonPane;
class ItemADMPane;
class TesmaroPreviewGroup;

// What the dialog works with and does not own: the command's preview chain, stages and
// components, the document's layers and channels, and the command's values it writes while
// it runs (the guides colour, the script parameters' given flags and final size).
struct TesmaroDialogSources
{
    SPPlugin* plugin = nullptr;
    CPILayerFilterCTNR* chain = nullptr;
    CListener* readerStage = nullptr;
    CListener* colorationStage = nullptr;
    // The repeater stage: hears the dialog, and the preview pane hears it.
    CListener* repeaterListener = nullptr;
    CBroadcaster* repeaterBroadcaster = nullptr;
    CPIPreviewComponentCTNR* components = nullptr;
    // The rapport component: hears the dialog and the guides colour, tells the dialog a drag.
    CListener* rapportListener = nullptr;
    CBroadcaster* rapportBroadcaster = nullptr;
    std::vector<std::string> channelNames;
    std::vector<PSLayerInfo> layers;
    ChannelSelection channelInfo = EmptyChannelSelection();
    uint32_t documentMode = 0;
    int32_t documentWidth = 0, documentHeight = 0;
    std::string profileName;
    bool autoRapportEnabled = true;
    _t_ADMRGBColor* guidesColor = nullptr;
    OndavelParameters* parameters = nullptr;
    // The repeat detection with the dialog as its parent: true with a description found.
    std::function<bool(wxDialog* parent, VRapport& found)> detect;
    // A question by string id: 1 for the first button.
    std::function<int32_t(int32_t stringID)> ask;
};

class TesmaroDialog : public CommanderDialog, public CBroadcaster, public CListener, public DropWarningSource
{
public:
    static constexpr int32_t kDialogID = 16000;
    static constexpr int32_t kLargestLength = 300000;
    enum Item : int32_t {
        kOK = 1,
        kCancel = 2,
        kLogo = 3,
        kVersionText = 4,
        kDropWarning = 7,
        kDropField = 8,
        kHorizontal = 9,
        kDropUnits = 10,
        kVertical = 11,
        kSetOrigin = 16,
        kOffsetH = 17,
        kOffsetV = 18,
        kOffsetUnitsH = 19,
        kOffsetUnitsV = 20,
        kPresetZero = 23,
        kPresetHalfH = 24,
        kPresetHalfV = 25,
        kPresetHalfHV = 26,
        kDetect = 27,
        kEditFinalSize = 33,
        kAutoRapport = 64,
        kMainLayer = 65,
        kPreview = 67,
        kInfoText = 74,
        kOptions = 83,
        kGuidesColor = 84,
        kNumberItem = 999,
    };
    static constexpr int32_t kRepeatMessage = 17100;
    static constexpr int32_t kOffsetsMessage = 17102;
    static constexpr int32_t kSetOriginQuestion = 16070;

    explicit TesmaroDialog(const TesmaroDialogSources& sources);
    ~TesmaroDialog() override;

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;
    void ListenToMessage(int32_t message, void* parameter) override;

    virtual void StoreDrop();
    virtual void ShowDrop();
    virtual void ShowRepeatTexts();
    virtual void ShowOffsets();
    virtual void BroadcastRepeat();
    virtual void BroadcastOffsets();

    // Modal on the plug-in's resource: 1 OK, 2 Cancel, 16 Set origin; 0 when it could not run.
    int32_t Run();

    // The drop as now edited, and whether the warning picture shows for it.
    RepeatDropState CurrentDrop() const override;
    bool DropWarningShown() const { return ::DropWarningShown(CurrentDrop()); }
    // The first zoom of the preview (three tiles in view, at most 1, cut to 4 decimals) and
    // the scroll that centres the tile's middle.
    static double InitialZoom(int32_t width, int32_t height, double tileWidth, double tileHeight);
    static void InitialScroll(const VRapport& repeat, double zoom, int32_t width, int32_t height, int32_t& h,
                              int32_t& v);

    TesmaroPreviewGroup* PreviewGroup() const { return m_previewGroup.get(); }
    wxDialog* Window() const { return m_dialog; }

    // Filled before Modal and read back after it.
    VRapport repeat{};
    tvrk::framework::AutoRapport autoRapport{};
    Repeat display{};
    int32_t initialOffsetV = 0, initialOffsetH = 0;
    double docResolution = 72;
    int32_t rulerUnits = 0;
    int32_t resolutionUnit = 0;
    bool setOrigin = false;

    double tileWidth = 0, tileHeight = 0, stepWidth = 0, stepHeight = 0;
    double repeatScale = 100, previewScale = 25;
    double repeatsH = 0, repeatsV = 0;
    double offsetValueH = 0, offsetValueV = 0;
    int32_t offsetUnitsH = 0, offsetUnitsV = 0;
    double dropValue = 0, dropDenominator = 0;
    bool dropHorizontal = false;
    int32_t dropUnits = 0;

private:
    wxControl* ItemOf(int32_t id) const;
    void ComputeDerived();
    void PlaceOverScreens();
    void MakePreview();
    void SetInitialView();
    void MakeMainLayerPopup();
    void DropRefresh();
    void AfterDropEdit();
    void ReadDropField();
    void ChangeDropUnit();
    void ReadOffset(bool horizontal);
    void ChangeOffsetUnit(bool horizontal);
    void EditFinalSize();
    void Detect();
    double DropReference() const { return ::DropReference(CurrentDrop()); }
    void SetNumberItemLimits();
    void OffsetFieldLimits(bool horizontal);
    void DeletePanes();

    TesmaroDialogSources m_sources;
    _t_ADMRect m_resourceBounds{};
    int32_t m_shift = 0;
    bool m_radiosMade = false;
    wxControl* m_numberItem = nullptr;
    std::unique_ptr<TesmaroPreviewGroup> m_previewGroup;
    std::unique_ptr<CheckBoxPane> m_autoRapportBox;
    std::unique_ptr<IconPushButtonPane> m_detectButton;
    std::vector<std::unique_ptr<ItemADMPane>> m_panes;
};
