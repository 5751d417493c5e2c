#pragma once
// The separation editor (dialog 16000): the window in which the designer edits the
// separation of the document. It builds and wires every group and pane of the editor,
// lays the left column and the two previews over the whole workspace (the second
// preview on a second monitor when there is one), saves the separation to the run's
// autosave file every 30 seconds, and handles the editor's own keys: Ctrl+M (Make),
// Ctrl+Z and Ctrl+Shift+Z (the separation list's undo and redo). It ends with 1 (OK,
// keep the separation), 2 (Cancel, asking first when the separation changed) or 36
// (Make, after the generation dialog answered OK).
//
// The dialog owns every pane and group it creates and deletes them when its window is
// destroyed; the run owns the dialog. Its broadcaster, listener and commander parts live
// on the run's data controller; the commander joins the command chain when the dialog
// is made, before any pane, so the panes see a key before the dialog does.

#include "framework/panes/CommanderDialog.h"
#include "libs/utilities/CBroadcaster.h"
#include "libs/utilities/CCommander.h"
#include "libs/utilities/CListener.h"
#include "plugins/kalidor/KalidorAutoLayout.h"
#include "plugins/kalidor/indexed/SepOptionsTabPane.h"

#include <array>
#include <cstdint>
#include <vector>

class ColorProfilePane;
class CPIEyedropperComponent;
class ItemPane;
class KalidorRun;
class PushButtonPane;
class SepFilterCMYViewGroup;
class SepFilterChannelViewGroup;
class SepFilterColorIndexedIntensityViewGroup;
class SepFilterColorIndexedViewGroup;
class SepFilterHSBViewGroup;
class SepFilterHSLViewGroup;
class SepFilterIntensityViewGroup;
class SepFilterKViewGroup;
class SepFilterLABViewGroup;
class SepFilterLevelViewGroup;
class SepFilterMedianViewGroup;
class SepFilterSaturationViewGroup;
class SepFilterSeparationViewGroup;
class SepFilterWViewGroup;
class SepItemViewGroup;
class SeparationEditGroup;
class SeparationPreviewGroup;
class SeparationTextGrayPane;
class SeparationViewGroup;
struct PopupChannelRecord;
class StaticTextColorValuePane;
class wxCloseEvent;
class wxTimer;

// The pictures of the editor's buttons and lists for one panel brightness.
struct KalidorPictureSet
{
    // normal, pressed, disabled
    std::array<int32_t, 3> newSeparation, contrast, filterOptions, preferences, tabMenu;
    int32_t separationListBase, filterListBase;
};

class KalidorAutoDialog : public CommanderDialog, public CBroadcaster, public CListener, public CCommander
{
public:
    static constexpr int32_t kDialogID = 16000;
    static constexpr int32_t kGenerateDialogID = 16001;
    static constexpr uint32_t kAutosaveMilliseconds = 30000;
    static constexpr const char* kVersion = "8.5";
    static constexpr int32_t kLogoPicture = 16001;
    static constexpr int32_t kLogoPictureB0 = 16003;
    static constexpr int32_t kSaveChangesQuestion = 16390;
    static constexpr int32_t kPaletteFont = 2;
    enum Item : int32_t {
        kOK = 1,
        kCancel = 2,
        kMake = 36,
        kLogo = 3,
        kVersionText = 4,
        kSeparationNameField = 98,
        kSampleChip = 30,
        kSampleValues = 25,
        kInkValues = 81,
        kLine1 = 72,
        kLine2 = 73,
        kTabs = 140,
        kTabMenu = 139,
        kColumnFrame = 141,
    };
    // Modifier bits of a key command.
    static constexpr uint32_t kShiftKey = 0x20, kCtrlKey = 0x40, kAltKey = 0x80;

    // The run is borrowed and must outlive the dialog.
    explicit KalidorAutoDialog(KalidorRun& run);
    ~KalidorAutoDialog() override;

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;
    // The dialog hears nothing itself.
    void ListenToMessage(int32_t message, void* parameter) override;
    bool ObeyCommand(uint32_t command, void* parameter) override;

    // Runs the generation dialog when the separation has items and ends this dialog
    // with 36 when it answers OK.
    virtual void Make();
    // The timer's procedure: saves the separation to the run's autosave file unless a
    // save is running; 1.
    static int AutosaveTimerProc(wxDialog* dialog, wxTimer* timer);

    // Picture identifiers of the panel brightness: 2 and 3 the dark set, any other the
    // light one.
    static KalidorPictureSet PicturesForBrightness(int32_t brightness);

    const KalidorDialogBounds& Bounds() const { return m_bounds; }
    const KalidorLayoutPlan& LayoutPlan() const { return m_plan; }
    KalidorRun& Run() const { return m_run; }
    wxTimer* AutosaveTimer() const { return m_autosaveTimer; }
    ColorProfilePane* ProfilePane() const { return m_profilePane; }
    StaticTextColorValuePane* ValuePane() const { return m_valuePane; }
    SeparationTextGrayPane* GrayPane() const { return m_grayPane; }
    SepOptionsTabPane* OptionsTab() const { return m_optionsTab; }
    SeparationPreviewGroup* Preview(int32_t index) const { return index == 0 ? m_preview1 : m_preview2; }

    // The filter editor's pages (and the intensity strip above them); null where the
    // dialog lacks a page's items.
    struct FilterGroups
    {
        SepFilterIntensityViewGroup* intensity = nullptr;
        SepFilterHSLViewGroup* hsl = nullptr;
        SepFilterHSBViewGroup* hsb = nullptr;
        SepFilterCMYViewGroup* cmy = nullptr;
        SepFilterKViewGroup* black = nullptr;
        SepFilterWViewGroup* white = nullptr;
        SepFilterChannelViewGroup* channel = nullptr;
        SepFilterSeparationViewGroup* separation = nullptr;
        SepFilterSaturationViewGroup* saturation = nullptr;
        SepFilterLevelViewGroup* level = nullptr;
        SepFilterColorIndexedViewGroup* indexed = nullptr;
        SepFilterColorIndexedIntensityViewGroup* indexedIntensity = nullptr;
        SepFilterMedianViewGroup* median = nullptr;
        SepFilterLABViewGroup* lab = nullptr;
    };
    const FilterGroups& Filters() const { return m_filters; }
    // The pages of the filter tab strip's sets.
    static SepOptionsTabPane::Pages TabPages(const FilterGroups& groups);
    SepItemViewGroup* ItemGroup() const { return m_itemGroup; }
    SeparationViewGroup* SeparationGroup() const { return m_separationGroup; }
    SeparationEditGroup* EditGroup() const { return m_editGroup; }
    // E1 and E3 sample the reader in the first and second preview, E2 and E4 the
    // combination stage; null when the run has none.
    CPIEyedropperComponent* Eyedropper(int32_t index) const;

protected:
    // Answers of the save question: 1 yes, 0 no, 2 cancel.
    virtual int32_t AskSaveChanges();

private:
    void PlaceOnScreens();
    void StyleItems(const KalidorPictureSet& pictures);
    void CreatePanes(const KalidorPictureSet& pictures);
    void CreatePreviews();
    void CreateSamplePanes();
    void CreateFilterGroups();
    void WireFilterGroups();
    void CreateLists(const KalidorPictureSet& pictures);
    void WireLists();
    void CreateOptionsTab(const KalidorPictureSet& pictures);
    void CreateEditGroup();
    void LayOut();
    void Cancel();
    // A window manager's close request, taken as the Cancel button.
    void OnCloseRequest(wxCloseEvent& event);
    void DeletePanes();
    ItemPane* SeparationList() const;
    // The stages of the run's main chain that hear the editor: pre-combination,
    // combination, production curve and coloration.
    std::array<CListener*, 4> Stages() const;
    std::array<ItemPane*, 14> AllFilterGroups() const;

    KalidorRun& m_run;
    KalidorDialogBounds m_bounds;
    KalidorLayoutPlan m_plan;
    ColorProfilePane* m_profilePane = nullptr;
    StaticTextColorValuePane* m_valuePane = nullptr;
    SeparationTextGrayPane* m_grayPane = nullptr;
    SepOptionsTabPane* m_optionsTab = nullptr;
    SeparationPreviewGroup* m_preview1 = nullptr;
    SeparationPreviewGroup* m_preview2 = nullptr;
    FilterGroups m_filters;
    SepItemViewGroup* m_itemGroup = nullptr;
    SeparationViewGroup* m_separationGroup = nullptr;
    SeparationEditGroup* m_editGroup = nullptr;
    // The document's channels the channel page offers (the page borrows them).
    std::vector<PopupChannelRecord> m_channels;
    // The tile drawing preference as read at start; the previews do not draw tiles.
    bool m_drawTiles = false;
    PushButtonPane* m_okPane = nullptr;
    PushButtonPane* m_cancelPane = nullptr;
    PushButtonPane* m_makePane = nullptr;
    wxTimer* m_autosaveTimer = nullptr;
};
