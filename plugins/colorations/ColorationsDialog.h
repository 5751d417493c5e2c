#pragma once
// The colorations main window (dialog 16000): a borderless window over the whole
// workspace (joined with a second monitor when there is one) in which the designer works
// on the colorations of one document. It places the left column, the preview and the
// colour-library panel, keeps the list of colorations (items 5 and 6), the Ok and Cancel
// buttons and the document's title, relays the channel layout, the selection rectangle
// and the guides, handles Ctrl+Y (proofing of the current coloration) and Ctrl+Z and
// Ctrl+Shift+Z (undo and redo of the channel view), saves the colorations to the run's
// auto-save file every 30 seconds, and remembers its arrangement in the preferences.
//
// It ends with 1 (Ok, keep the colorations) or 2 (leave discarding them); Cancel with
// unsaved changes asks first, and Return and Escape never close it. The left column
// (ColorationsEditGroup) holds the list group (ColorationsViewGroup) and the column's
// buttons; the preview group (ColorationPreviewGroup) shows the document in the current
// coloration with its channels, and the read-out and swatch show the sampled colour.
// The colour-library panel sits in a scroller (item 72 its bar) that the window keeps in
// step with the panel's grid whenever the panel is placed or its grid changes.
//
// The run (the plug-in object) is borrowed and outlives the window; every pane the window
// makes is deleted when its window goes.

#include "framework/panes/CommanderDialog.h"
#include "libs/adm/ADMRecords.h"
#include "libs/utilities/CBroadcaster.h"
#include "libs/utilities/CCommander.h"
#include "libs/utilities/CListener.h"
#include "platform/psapi/PSTypes.h"
#include "plugins/colorations/ColorationsViewContainerPane.h"
#include "plugins/colorations/core/ColorationsWindowLayout.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CLayout;
class CLayoutFillFromNColoration;
class ColorLibrarySuperViewGroup;
class ColorationPreviewGroup;
class ColorationViewContainerPane;
class ColorPaneDD;
class ColorationsEditGroup;
class ColorationsPlugin;
class ColorationsPreviewOptionsPane;
class ColorationsRowFill;
class ColorationsTextColorValuePane;
class ColorationsViewGroup;
class ColorationsViewContainerPane;
class NColorationCommonMarked;
class EditLayoutTextPane;
class NColoration;
class NColorations;
class NColorationsMarked;
class PushButtonPane;
class ScrollBarVPane;
class ScrollerPane;
class SlashVPane;
class wxCloseEvent;
class wxDialog;
class wxTimer;

// The picture numbers (normal, pressed, disabled) of the window's picture buttons by
// item, raised by 1000 on a bright panel (brightness 2 or 3).
struct ColorationsButtonPictures
{
    int32_t item;
    std::array<int32_t, 3> pictures;
};
std::array<ColorationsButtonPictures, 18> ColorationsWindowPictures(int32_t brightness);

class ColorationsDialog : public CommanderDialog, public CBroadcaster, public CListener, public CCommander
{
public:
    static constexpr int32_t kDialogID = 16000;
    static constexpr uint32_t kAutoSaveMilliseconds = 30000;
    static constexpr const char* kVersion = "8.5";
    static constexpr int32_t kSaveChangesQuestion = 16042;
    // The library's handle between the preview and the panel.
    static constexpr int32_t kSplitterWidth = 5;
    enum Item : int32_t {
        kOK = 1,
        kCancel = 2,
        kLogo = 3,
        kVersionText = 4,
        kList = 5,
        kListScrollBar = 6,
        kNameEditor = 7,
        kColorValue = 12,
        kTitle = 19,
        kPreview = 31,
        kPreviewScrollV = 32,
        kRulesOrigin = 33,
        kRuleH = 34,
        kRuleV = 35,
        kPreviewScrollH = 36,
        kZoom = 37,
        kChannelScrollBar = 38,
        kChannels = 39,
        kPreviewOptions = 40,
        kZoomPopup = 41,
        kCollapseToggle = 42,
        kProfileTitle = 43,
        kSeparator1 = 14,
        kSeparator2 = 15,
        kSplitter = 51,
        kLibraryFrame = 60,
        kLibrarySeparator = 65,
        kLibraryScrollBar = 72,
    };
    // Messages the window hears and sends.
    enum Message : int32_t {
        kLayoutFile = 17113,
        kCurrentColoration = 17116,
        kProofingOn = 17321,
        kProofingOff = 17322,
        kColorationChanged = 17123,
        kChannelLayout = 17124,
        kLibraryChanged = 17224,
        kFitLibrary = 17225,
        kToggleLibrary = 17226,
        kGuidesVisible = 17500,
        kGuidesColor = 17502,
        kSelectionSetUp = 17650,
        kRepeatPreviewMode = 17701,
        kMainScreen = 17702,
        kDraggedRectangle = 17750,
        kSelectionOrigin = 17752,
        kSelectionSize = 17754,
        kPreviewBounds = 18007,
        kRefreshPreview = 18100,
        kResized = 18102,
    };
    static constexpr uint32_t kShiftKey = 0x20, kCtrlKey = 0x40, kAltKey = 0x80;

    explicit ColorationsDialog(ColorationsPlugin& plugin);
    ~ColorationsDialog() override;

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;
    void ListenToMessage(int32_t message, void* parameter) override;
    bool ObeyCommand(uint32_t command, void* parameter) override;

    virtual void LayoutScreens(const _t_ADMRect& primary, const _t_ADMRect& secondary, bool workOnPrimary);
    virtual void ToggleLibraryPanel(const _t_ADMRect& primary, const _t_ADMRect& secondary, bool hidden);
    virtual void FitLibraryPanel(const _t_ADMRect& primary, const _t_ADMRect& secondary);
    // The scroller around the library panel kept in step with the panel's grid; both act
    // only for a rectangle empty both ways. With the flag the scroller goes back by the
    // larger of the grid's content height and its last stored height (its result);
    // without, the grid's height is stored and the scroller refreshed. The fit lays the
    // grid out in the scroller and scrolls by what it lacks: the stored height.
    virtual int32_t ScrollLibraryPanel(const VRect& rect, bool flag);
    virtual int16_t FitLibraryPanel(const VRect& rect);

    // The timer's procedure: the run's auto-save (a failure is logged and the next tick
    // tries again); 1.
    static int AutoSaveTimerProc(wxDialog* dialog, wxTimer* timer);

    ColorationsPlugin& Plugin() const { return m_plugin; }
    ColorationsViewContainerPane* List() const { return m_list; }
    // The preview group, the channel view of the current coloration, the preview's options
    // and the colour read-out (null where the window's resource lacks their item).
    ColorationPreviewGroup* PreviewGroup() const { return m_previewGroup; }
    ColorationViewContainerPane* Channels() const;
    ColorationsPreviewOptionsPane* PreviewOptions() const;
    ColorationsTextColorValuePane* ColorValue() const { return m_colorValue; }
    ColorationsViewGroup* ListGroup() const { return m_viewGroup; }
    // The colour swatch (item 13): the colour the preview's eyedropper samples.
    ColorPaneDD* Swatch() const { return m_swatch; }
    ColorationsEditGroup* LeftColumn() const { return m_editGroup; }
    NColoration* Current() const { return m_current; }
    wxTimer* AutoSaveTimer() const { return m_autoSaveTimer; }
    const _t_ADMRect& WindowRect() const { return m_windowRect; }
    const _t_ADMRect& PrimaryRect() const { return m_primary; }
    const _t_ADMRect& SecondaryRect() const { return m_secondary; }
    const ScreenPlan& Plan() const { return m_plan; }
    // Where the library panel is (empty while hidden) and its last width.
    const _t_ADMRect& LibraryRect() const { return m_libraryRect; }
    // The library panel, its handle, and the width it prefers: its columns as wide as
    // its widest view, with their gaps.
    ColorLibrarySuperViewGroup* LibraryPanel() const { return m_library; }
    SlashVPane* Splitter() const { return m_splitter; }
    // The panel's scroller (null without the panel or its bar item).
    ScrollerPane* LibraryScroller() const { return m_libraryScroller; }
    int32_t LibraryPreferredWidth() const;
    int32_t LibraryWidth() const { return m_libraryWidth; }
    bool Collapsed() const { return m_collapsed; }
    double FitZoom() const { return m_zoom; }
    const PreviewScroll& FitScroll() const { return m_scroll; }
    const _t_ADMRect& PreviewBounds() const { return m_previewBounds; }
    int32_t PictureOffset() const { return m_pictureOffset; }

protected:
    // Answers of the save question: 1 yes, 0 no, 2 cancel.
    virtual int32_t AskSaveChanges();
    // Whether leaving now would drop something: the run updates the document's
    // colorations, or they differ from what the window opened with.
    bool HasUnsavedChanges() const;

private:
    void PlaceOnScreens();
    void CreateList();
    void CreatePreviewGroup();
    void CreateReadOut();
    void CreateSwatch();
    void CreateLibraryPanel();
    // The panel, or its scroller when it has one: what is placed, shown and split.
    ItemPane* LibraryPlace() const;
    // The panel's active view (17221) as the window's library link.
    void TakeActiveLibrary(const void* parameter);
    // The list's library commands over the link: the two synchronisations with their
    // review dialogs (16004, 16005) and the colorations built from the library's records.
    ColorationsViewContainerPane::LibraryCommands LibraryCommands();
    // The information dialog (16060) over the current coloration's record (none without
    // a current coloration); its answer.
    int32_t RunInformationDialog();
    // With listening off: the panel's stored libraries, then the shared ones this run
    // downloaded (a file that is not XML, or that the panel refuses, is alerted).
    void StartLibraryPanel();
    void PlacePreviewGroup(const _t_ADMRect& r);
    // The preview, the handle and the panel from the plan and the library's rectangle.
    void PlaceSplit();
    // The library's rectangle as the panel and its handle have it now (the user may have
    // dragged the handle).
    void ReadLibraryRect();
    void FitDocument();
    void Cancel();
    void OnCloseRequest(wxCloseEvent& event);
    void DeletePanes();
    void Quietly(int32_t message, void* parameter);
    SelectionDocument SelectionDoc() const;
    void BroadcastSelection(bool origin, bool size);

    ColorationsPlugin& m_plugin;
    _t_ADMRect m_windowRect{};
    _t_ADMRect m_primary{};
    _t_ADMRect m_secondary{};
    bool m_collapsed = true;
    bool m_libraryShown = true;
    int32_t m_libraryWidth = 0;
    int32_t m_mainScreen = 0;
    bool m_drawTiles = false;
    int32_t m_infoColorSpace = -1;
    int32_t m_pictureOffset = 0;
    ScreenPlan m_plan;
    _t_ADMRect m_libraryRect{};
    _t_ADMRect m_previewBounds{};
    double m_zoom = 1.0;
    PreviewScroll m_scroll;
    NColoration* m_current = nullptr;
    // The colorations as the window opened with them.
    std::unique_ptr<NColorations> m_openedWith;
    std::unique_ptr<NColorationsMarked> m_marked;
    std::unique_ptr<ColorationsRowFill> m_fill;
    // The left column and the list group own their panes; the list is the group's.
    ColorationsEditGroup* m_editGroup = nullptr;
    ColorationsViewGroup* m_viewGroup = nullptr;
    ColorationsViewContainerPane* m_list = nullptr;
    ColorPaneDD* m_swatch = nullptr;
    ColorationPreviewGroup* m_previewGroup = nullptr;
    ColorLibrarySuperViewGroup* m_library = nullptr;
    ScrollerPane* m_libraryScroller = nullptr;
    // The scroll hooks over the scroller and the panel.
    struct LibraryScrolling;
    std::unique_ptr<LibraryScrolling> m_libraryScrolling;
    SlashVPane* m_splitter = nullptr;
    bool m_libraryVisible = false;
    std::array<std::string, 4> m_libraryCaptions;
    // The open library of the panel's active view, handed to the list and its synchronise
    // button (they keep copies, never a pointer into the panel's message).
    ColorationsLibraryLink m_libraryLink;
    ColorationsTextColorValuePane* m_colorValue = nullptr;
    PushButtonPane* m_okPane = nullptr;
    PushButtonPane* m_cancelPane = nullptr;
    wxTimer* m_autoSaveTimer = nullptr;
};

// The run's progress windows hidden for as long as this lives, shown again after: left
// shown over a modal window's loop they keep the toolkit from ever reaching that window's
// own queued events (its answers in a script among them).
class HiddenProgressWindows
{
public:
    explicit HiddenProgressWindows(ColorationsPlugin& plugin);
    ~HiddenProgressWindows();
    HiddenProgressWindows(const HiddenProgressWindows&) = delete;
    HiddenProgressWindows& operator=(const HiddenProgressWindows&) = delete;

private:
    std::vector<wxDialog*> m_hidden;
};

// Runs the main window modally over the run: 1 when it was left with Ok, 2 for any other
// end (Cancel, or the toolkit ending it without a user), -148 when it could not be made
// or shown. The run's coloration histories live while it is
// open.
int32_t RunColorationsDialog(ColorationsPlugin& plugin);
