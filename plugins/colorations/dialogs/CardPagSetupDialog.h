#pragma once
// "Templates" (dialog 16050): the colorations of the document become coloration cards. A
// card template is chosen, its places are filled with the colorations (or with the
// colorations selected in the main window, run after run), previewed through the card
// layer, named, and made as host documents left open, as files saved to disk or as jobs
// of a RIP setting.
//
// Making the cards runs from a 100 ms dialog timer once the preview chain is idle, through
// CardOutput (CardOutput.h) over the dialog's card and chain; the dialog locks its items
// and shows the run's progress meanwhile. The host's side (documents, history steps,
// jobs) comes through CardDialogHost, which the opener binds.
//
// Ok stores the template path and the export mode; Cancel stores nothing, but cards
// already made stay made. The inputs are copied in by the opener before Modal.

#include "framework/panes/CommanderDialog.h"
#include "libs/adm/ADMRecords.h"
#include "libs/utilities/CBroadcaster.h"
#include "libs/utilities/CListener.h"
#include "platform/psapi/PSTypes.h"
#include "plugins/colorations/cards/CCard.h"
#include "plugins/colorations/dialogs/CardOutput.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CLayoutElement;
class CLayoutFillData;
class CPICardSelectorComponent;
class CPILayerCard;
class CPILayerFilterCTNR;
class CPIPreviewComponentCTNR;
class NColoration;
class NColorationMarked;
class NColorations;
class NInkScheme;
class PopupPane;
class PreviewGroup3;
class PushButtonPane;
class CheckBoxPane;
class wxControl;
class wxTimer;
struct PSChannelPortsSuite3;
class CNewDataController;

inline constexpr int32_t kCardDialogID = 16050;
// The dialog changed size (two packed 16-bit changes) and the card was rebuilt.
inline constexpr int32_t kCardDialogResized = 18102;
inline constexpr int32_t kCardSelectElement = 18256;
inline constexpr int32_t kCardNoElement = 18257;
inline constexpr int32_t kCardOpenElement = 18258;
// The channels of a coloration changed (the channel enabling dialog).
inline constexpr int32_t kCardChannelsChanged = 16009;

// The RIP entries of the export popup start here; 3 is their separator.
inline constexpr int32_t kCardExportGenerate = 0;
inline constexpr int32_t kCardExportSaveToDisk = 1;
inline constexpr int32_t kCardExportPrint = 2;
inline constexpr int32_t kCardExportFirstRip = 4;

// The resolution record of the document: pixels per inch, and the size of one repeat
// for values given in repeats.
struct CardResolution
{
    double resolution = 72.0;
    double width = 0;
    double height = 0;
};

// Where a template is placed on the document: offsets and size with a unit each, and
// width and height exchanged when swapped.
struct CardPlacement
{
    double x = 0, y = 0, width = 0, height = 0;
    int32_t xUnit = 0, yUnit = 0, widthUnit = 0, heightUnit = 0;
    bool swapped = false;
};

// What the card's filter rectangles render through: the opener's coloration chain, the
// index of its coloration stage and the table of coloration references by index; the
// envelopes' renderer and filler.
struct CardRenderSources
{
    CLayoutFilterRectItem::SourceTable sourceTable = nullptr;
    CPILayerFilterCTNR* chain = nullptr;
    int32_t stageIndex = -1;
    CListener* envelopeRenderer = nullptr;
    CLayoutFillData* colorationFiller = nullptr;
};

// What PlaceNextColorations fills: the elements that take one coloration together (a
// template index's pictures and envelopes).
using CardPlace = std::vector<CLayoutElement*>;

class CardPagSetupDialog : public CommanderDialog, public CBroadcaster, public CListener
{
public:
    enum Item : int32_t {
        kOk = 1,
        kCancel = 2,
        kMake = 3,
        kPreview = 4,
        kScrollH = 5,
        kScrollV = 6,
        kZoom = 7,
        kRulerH = 8,
        kRulerV = 9,
        kRulerOrigin = 10,
        kZoomPopup = 11,
        kCardName = 12,
        kChange = 13,
        kElementColoration = 14,
        kTemplateName = 15,
        kTemplateSize = 16,
        kTemplateResolution = 17,
        kTemplateTitle = 23,
        kColorationTitle = 25,
        kExportMode = 30,
        kChannels = 31,
        kProfileText = 32,
        kWarning = 34,
        kProgress = 35,
        kSelectedColorations = 36,
        kFocusHolder = 99,
    };
    static constexpr std::array<int32_t, 8> kLockableItems{1, 2, 3, 36, 30, 13, 14, 31};
    // Every channel of the card's passes: 2^57 - 1.
    static constexpr uint64_t kChannelMask = 0x01FFFFFFFFFFFFFFull;

    CardPagSetupDialog();
    ~CardPagSetupDialog() override;

    // Finds the source document first: a failure (the host's code, or 'Parm' when the
    // target's title matches no open document) is answered without opening the dialog.
    int32_t Modal(SPPlugin* plugin, const char* name, int32_t dialogID, int32_t style, int32_t options,
                  wxDialog* parent) override;
    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;
    void ListenToMessage(int32_t message, void* parameter) override;

    virtual void StartLockTimer();
    virtual void StopLockTimer();
    virtual void StartOutputTimer();
    virtual void StopOutputTimer();

    // Inputs, copied in by the opener.
    CardResolution resolution;
    std::string openerText;
    CardPlacement placement;
    NColorations* colorations = nullptr;
    NColoration* current = nullptr;
    int32_t previewKind = 0; // the kind of the opener's layer: the preview's pixels
    _t_ADMRGBColor guides{65535, 65535, 65535};
    std::vector<int32_t> selected; // the main window's selected colorations, in order
    CardRenderSources sources;
    const PSChannelPortsSuite3* portsSuite = nullptr;
    CNewDataController* controller = nullptr;
    std::string monitorPath; // the RIP monitor program the plug-in found at start-up
    bool usePhotoshop = false;
    std::string systemInfoPath;
    std::string defaultFolder; // where "Change..." starts
    // Above this many pixels in width or height a card saved to disk takes the large format.
    int64_t largestSide = kCardLargeSide;
    CardDialogHost host;

    // What the dialog shows and holds, for the opener's and the tests' eyes.
    int32_t GetExportMode() const { return m_exportMode; }
    int32_t GetCardMode() const { return m_cardMode; }
    const std::string& GetCardName() const { return m_cardName; }
    bool IsAutomaticName() const { return m_autoName; }
    const std::string& GetTemplatePath() const { return m_templatePath; }
    bool IsOutputRunning() const { return m_outputRunning; }
    // Cards are waiting to be made (the output timer runs) or being made.
    bool IsOutputPending() const { return m_outputRunning || m_outputTimer != nullptr; }
    CCardColorations* GetCard() const { return m_card.get(); }
    const std::vector<CardPlace>& GetPlaces() const { return m_places; }
    size_t GetNextToPlace() const { return m_nextToPlace; }
    // The names of the cards the last output began, in order.
    const std::vector<std::string>& GetMadeNames() const { return m_madeNames; }
    // Whether a RIP setting's entries are in the export popup.
    bool HasRipEntries() const { return m_ripEntries; }

    int16_t LoadTemplate(const std::string& path);
    // The card size in pixels at the document's resolution.
    int32_t CardWidthPixels() const;
    int32_t CardHeightPixels() const;
    // 0 alike, 1 profiles or modes differ, 2 ink settings differ within a run.
    int32_t CompareSelectedColorations() const;
    // The output run the timer starts: its result (0, 20304 declined, or a code).
    int32_t RunCardOutput();

private:
    int32_t FindSourceDocument();
    void StopTimer(wxTimer*& timer);
    static int OutputTimerProc(wxDialog* dialog, wxTimer* timer);
    static int LockTimerProc(wxDialog* dialog, wxTimer* timer);
    static void WarningDrawProc(wxControl* item, NDrawer* drawer);

    SPPlugin* Plugin() const;
    wxControl* ItemOf(int32_t id) const;
    void MakeCardAndChain();
    void FillColorationPopup();
    void ReadExportMode();
    void FillExportPopup();
    void MakePreview();
    void ResetBlankPage();
    size_t PlaceNextColorations(size_t next);
    // The elements of the place take the coloration (-1: none).
    static void AssignPlace(const CardPlace& place, int32_t coloration);
    // The colour mode, the export popup, the profile text and the preview after a change
    // of the card.
    void CardChanged();
    void CollectPlaces();
    void UpdateCardColorMode();
    void UpdateProfileText();
    void UpdateTemplateInfo();
    void SetCurrentColoration(int32_t index);
    std::string DefaultCardName() const;
    void MakeDefaultCardName();
    void UpdateExportModePopup();
    void FitPreviewZoom();
    void UpdatePreviewSize();
    void SendZoomToCardLayer();
    void ShowCardName();
    void RefillFromFirstSelected();
    void MakeCards();
    void MakeRipJobs();
    void ChangeTemplate();
    void OpenChannels();
    void ElementColorationChosen(int32_t entry);
    void StoreOnOk();
    void BroadcastSizeChange();

    // The run of the card as it stands, and the output over the dialog's card and chain
    // (ended: called when a run ends, before its alert).
    CardOutputRun OutputRun() const;
    CardOutput MakeOutput(std::function<void()> ended = {});
    void ShowProgressBar(bool shown);
    void SaveAndDisableItems(bool disable);
    void RestoreItems();
    bool AskDifferentProfiles();
    NInkScheme* RipSetting(int32_t mode) const;
    void DeletePanes();
    void DeleteCard();

    PushButtonPane* m_buttons[5] = {};
    PopupPane* m_elementPopup = nullptr;
    PopupPane* m_exportPopup = nullptr;
    CheckBoxPane* m_selectedBox = nullptr;
    PreviewGroup3* m_preview = nullptr;

    std::unique_ptr<CCardColorations> m_card;
    std::unique_ptr<CPILayerCard> m_layer;
    std::unique_ptr<CPILayerFilterCTNR> m_chain;
    std::unique_ptr<CPIPreviewComponentCTNR> m_components;
    std::unique_ptr<CPICardSelectorComponent> m_selector;
    std::vector<std::unique_ptr<NColorationMarked>> m_marked;
    std::vector<NColorationMarked*> m_markedTable;
    std::vector<CardPlace> m_places;
    ChannelSelection m_chainDefaults{};

    std::string m_templatePath;
    std::string m_cardName;
    bool m_autoName = true;
    std::string m_colorationName;
    std::string m_sourceTitle;
    int32_t m_sourceIndex = 0;
    int32_t m_cardMode = -1;
    int32_t m_cardSpace = 0;
    std::string m_cardText;
    bool m_noColoration = true;
    bool m_placed = false;
    int32_t m_depth = 8;
    int32_t m_exportMode = 0;
    std::string m_exportText;
    size_t m_nextToPlace = 0;
    bool m_useSelected = false;
    bool m_saveToDisk = false;
    std::string m_folder;
    void* m_selectedElement = nullptr;
    bool m_outputRunning = false;
    bool m_progressInstalled = false;
    wxTimer* m_lockTimer = nullptr;
    wxTimer* m_outputTimer = nullptr;
    std::array<uint8_t, 8> m_enabled{};
    bool m_ripEntries = false;
    std::vector<NInkScheme*> m_ripSettings;
    _t_ADMRect m_local{};
    std::vector<std::string> m_madeNames;
};
