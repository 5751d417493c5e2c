/*
 * Runs the main colorations window: it restores the stored layout, builds the panes, connects them
 * as broadcasters and listeners, and writes the layout back when the window is destroyed. Panes
 * send messages to the window, which updates the run's state or its own rectangles and broadcasts
 * the outcome with its own listening switched off. On one screen the preview and the library share
 * a split area; with two, the library fills the other screen. LayoutScreens makes that plan and
 * PlaceSplit applies it. The panes work on the run's current colorations, and a copy taken at the
 * start shows whether anything changed.
 */
#include "plugins/colorations/ColorationsDialog.h"

#include "framework/extensions/CLayoutFillFromNColoration.h"
#include "framework/extensions/CPSProperties.h"
#include "framework/extensions/NColorationMarked.h"
#include "framework/host/ShellFunctions.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/CLayoutFilterColorItem.h"
#include "framework/layout/LoadLayoutFile.h"
#include "framework/panes/AlertFunctions.h"
#include "framework/panes/CommandProgress.h"
#include "framework/panes/CurrentDrawerDisplay.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/EditLayoutTextPane.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PanelDialogLook.h"
#include "framework/panes/PreviewMessages.h"
#include "framework/panes/PreviewPane.h"
#include "framework/panes/PushButtonPane.h"
#include "framework/panes/ScrollBarVPane.h"
#include "framework/panes/ScrollerPane.h"
#include "framework/panes/SlashVPane.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/NPath.h"
#include "libs/utilities/NXML.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/colorations/ColorationsGroups.h"
#include "plugins/colorations/ColorationsPlugin.h"
#include "plugins/colorations/ColorationsPreview.h"
#include "plugins/colorations/ColorationsServices.h"
#include "plugins/colorations/ColorationsSheetOpener.h"
#include "plugins/colorations/ColorationsViewContainerPane.h"
#include "plugins/colorations/browser/CColorLibraryViewData.h"
#include "plugins/colorations/browser/ColorLibrarySuperViewGroup.h"
#include "plugins/colorations/browser/ColorLibraryViewGroup.h"
#include "plugins/colorations/browser/SharedLibraryList.h"
#include "plugins/colorations/core/ColorationUndo.h"
#include "plugins/colorations/core/ColorationsLog.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/core/ColorationsProcessSettings.h"
#include "plugins/colorations/core/LibraryPanelHooks.h"
#include "plugins/colorations/core/NColorationsMarked.h"
#include "plugins/colorations/dialogs/ColorationInfoDialog.h"
#include "plugins/colorations/dialogs/ColorationPreviewGroup.h"
#include "plugins/colorations/dialogs/ColorationViewContainerPane.h"
#include "plugins/colorations/dialogs/ColorationsSyncDialogs.h"
#include "plugins/colorations/instruments/EditLayoutColorSpectrometerPro.h"
#include "plugins/colorations/library/CVDBMarked.h"
#include "plugins/colorations/library/LibraryColorations.h"
#include "plugins/colorations/panes/ColorPaneDD.h"
#include "plugins/colorations/panes/ColorationsPreviewOptionsPane.h"
#include "plugins/colorations/panes/ColorationsShowLibPane.h"
#include "plugins/colorations/panes/ColorationsSyncBtnPane.h"
#include "plugins/colorations/panes/ColorationsTextColorValuePane.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>
#include <wx/dialog.h>

namespace {

constexpr int32_t kPaletteFont = 2;
constexpr int32_t kLogoPicture = 16001;
constexpr int32_t kLogoPictureB0 = 16003;
constexpr int32_t kSelectRow = 17114;

std::string MainDialogKey(const char* item)
{
    return ColorationsPrefs::Composite(ColorationsKeys::kMainDialog, item);
}

int32_t Width(const _t_ADMRect& r)
{
    return r.right - r.left;
}
int32_t Height(const _t_ADMRect& r)
{
    return r.bottom - r.top;
}

// Takes the plugin and not the dialog, because the constructor calls it for the base classes
// before any member of the dialog exists. Without services the windows share one static
// controller, which lives until the program ends.
CMemoryController* RunController(ColorationsPlugin& plugin)
{
    if (plugin.Services() && plugin.Services()->DataController())
        return plugin.Services()->DataController();
    static CNewDataController own;
    return &own;
}

// The listener comes first and the broadcaster second. A null on either side is skipped, so
// optional panes can be connected without a check at the call; it also means that connecting a
// pane before it is created silently makes no link.
void Hears(CListener* listener, CBroadcaster* broadcaster)
{
    if (listener && broadcaster)
        broadcaster->AddListener(listener);
}

} // namespace

// Each entry pairs a dialog item with its three pictures. Several items share a set, such as 8 and
// 55. At brightness 2 or 3 the pictures move up by 1000, so item 8 goes from 16100 to 17100; Init
// keeps the same shift in m_pictureOffset for the panes built in this class, and the two must stay
// in step.
std::array<ColorationsButtonPictures, 18> ColorationsWindowPictures(int32_t brightness)
{
    std::array<ColorationsButtonPictures, 18> table{{
        {8, {16100, 16101, 16102}},
        {9, {16103, 16104, 16105}},
        {16, {16121, 16122, 16123}},
        {17, {16112, 16113, 16114}},
        {41, {16127, 16128, 16129}},
        {56, {16103, 16104, 16105}},
        {58, {16109, 16110, 16111}},
        {64, {16115, 16116, 16117}},
        {69, {16130, 16131, 16132}},
        {10, {16500, 16501, 16502}},
        {11, {16503, 16504, 16505}},
        {18, {16506, 16507, 16508}},
        {20, {16509, 16510, 16511}},
        {55, {16100, 16101, 16102}},
        {57, {16106, 16107, 16108}},
        {59, {16112, 16113, 16114}},
        {67, {16118, 16119, 16120}},
        {70, {16200, 16200, 16200}},
    }};
    if (brightness == 2 || brightness == 3)
        for (ColorationsButtonPictures& entry : table)
            for (int32_t& picture : entry.pictures)
                picture += 1000;
    return table;
}

ColorationsDialog::ColorationsDialog(ColorationsPlugin& plugin)
    : CBroadcaster(RunController(plugin)), CListener(RunController(plugin)),
      CCommander(RunController(plugin)), m_plugin(plugin)
{
}

ColorationsDialog::~ColorationsDialog()
{
    // OnDestroy normally has done this already. DeletePanes sets the pointers it deletes to null,
    // so a second run finds nothing left to delete.
    DeletePanes();
}

// Broadcasts while the window itself does not listen, so a pane that answers with a message of its
// own does not send the window back into ListenToMessage. The earlier value is restored, not
// simply true, so a call nested in another quiet stretch leaves that stretch quiet.
void ColorationsDialog::Quietly(int32_t message, void* parameter)
{
    const bool was = listening;
    listening = false;
    BroadcastMessage(message, parameter);
    listening = was;
}

int32_t ColorationsDialog::Init()
{
    m_current = nullptr;
    // The copy is taken before any pane can touch the colorations. HasUnsavedChanges compares the
    // current set with it, so whatever happens later in Init counts as a change if it alters the
    // set.
    m_openedWith = std::make_unique<NColorations>();
    m_openedWith->CopyFrom(m_plugin.Run().current);
    m_collapsed = ColorationsPrefs::ReadFlag(MainDialogKey(ColorationsKeys::kCollapsed), true);
    m_libraryShown = ColorationsPrefs::ReadFlag(MainDialogKey(ColorationsKeys::kLibraryShow), true);
    m_libraryWidth = ColorationsPrefs::ReadInt(MainDialogKey(ColorationsKeys::kLibraryWidth), 0);
    m_mainScreen = ColorationsPrefs::ReadInt(MainDialogKey(ColorationsKeys::kMainScreen), 0);
    // The panel colours, scale and brightness are read while this holds them.
    const GlobalsADMItem globals;
    // Scaling and placing come before the panes are built, because CreateList measures the column
    // against the window's height, and the layout works from the two screen rectangles set here.
    ScaleDialogToScreen(m_dialog);
    sADMDialog.SetFont(m_dialog, kPaletteFont);
    PlaceOnScreens();
    StyleDialogItems(m_dialog);
    for (int32_t line : {kSeparator1, kSeparator2, kLibrarySeparator})
        if (wxControl* item = sADMDialog.GetItem(m_dialog, line))
            StyleSeparatorLine(item);
    const int32_t brightness = GetPanelBrightness();
    // The panes below add this to their picture numbers, so it has to be set before the first
    // Create call.
    m_pictureOffset = brightness == 2 || brightness == 3 ? 1000 : 0;
    const bool b0 = PluginFileNameHasB0(sADMDialog.GetPluginRef(m_dialog));
    SetLogoAndVersionText(m_dialog, kLogo, kVersionText, kVersion, "", b0 ? kLogoPictureB0 : kLogoPicture, 5);

    const int32_t mode = ColorationsPrefs::ReadInt(MainDialogKey(ColorationsKeys::kRepeatPreview), 0);
    const ColorationsRect bounds = m_plugin.GetRepeatPreviewBounds(mode);
    m_previewBounds = {bounds.left, bounds.top, bounds.right, bounds.bottom};
    m_drawTiles = ColorationsPrefs::ReadFlag(ColorationsKeys::kDrawTileEnable, false);
    m_infoColorSpace = ColorationsPrefs::ReadInt(ColorationsKeys::kInfoColorSpacePlus, -1);

    // The order matters. The list panel is connected to the library, and the library to the
    // channel view of the preview group, so both must exist before CreateLibraryPanel;
    // CreateReadOut connects the group, the channel view and the list; CreateSwatch connects the
    // swatch to the read-out. Hears skips null, so a changed order would lose links without an
    // error.
    CreatePreviewGroup();
    CreateList();
    CreateLibraryPanel();
    CreateReadOut();
    CreateSwatch();
    if (wxControl* title = sADMDialog.GetItem(m_dialog, kTitle)) {
        sADMItem.SetText(title, m_plugin.Run().documentTitle.c_str());
        sADMItem.SetJustify(title, ADMJustify(1));
    }
    // The handle gets the pane that is really moved, which is the scroller when there is one. It
    // is made after both neighbours because it keeps working with them.
    if (m_library && m_previewGroup && sADMDialog.GetItem(m_dialog, kSplitter))
        m_splitter = new SlashVPane(sADMDialog.GetItem(m_dialog, kSplitter), m_previewGroup, LibraryPlace(),
                                    false, nullptr);
    // The libraries are opened before the layout, since LibraryPreferredWidth measures the widest
    // library that is open.
    StartLibraryPanel();
    LayoutScreens(m_primary, m_secondary, m_mainScreen == 0);
    FitDocument();
    // The first row is chosen after the panes are connected and placed, so whatever the list
    // announces for it already has its listeners.
    int32_t first = 0;
    if (m_list)
        m_list->ListenToMessage(kSelectRow, &first);

    // The callback gets no object pointer of its own; it finds the dialog again through the
    // dialog's user data.
    m_autoSaveTimer =
        sADMDialog.CreateTimer(m_dialog, kAutoSaveMilliseconds, 0, &AutoSaveTimerProc, nullptr, 0);
    // Return and Escape do not close the window.
    sADMDialog.SetDefaultItemID(m_dialog, 0);
    sADMDialog.SetCancelItemID(m_dialog, 0);
    PushButtonPane** buttons[2] = {&m_okPane, &m_cancelPane};
    const int32_t ids[2] = {kOK, kCancel};
    for (int i = 0; i < 2; ++i)
        if (wxControl* item = sADMDialog.GetItem(m_dialog, ids[i])) {
            *buttons[i] = new PushButtonPane(item, nullptr);
            sADMItem.Activate(item, 0);
        }
    // The preview is built now that it has its place, zoom and position.
    if (PreviewPane* pane = m_previewGroup ? m_previewGroup->GetPreviewPane() : nullptr) {
        pane->SetDrawTile(m_drawTiles);
        uint8_t build = 1;
        pane->ListenToMessage(kPreviewDirty, &build);
    }
    SetPanelBackground(m_dialog);
    // No close box, but a window manager's close request still comes: it is Cancel, so
    // changed colorations are asked about instead of being dropped without a word.
    m_dialog->Bind(wxEVT_CLOSE_WINDOW, &ColorationsDialog::OnCloseRequest, this);
    return CommanderDialog::Init();
}

// m_windowRect is the base from which Notify works out size changes, and the other two are what
// LayoutScreens plans with. The second one has no area when there is no second screen to use.
void ColorationsDialog::PlaceOnScreens()
{
    const WorkspaceDialogBounds placed = PlaceDialogOverWorkspace(m_dialog);
    m_windowRect = placed.dialogRect;
    m_primary = placed.mainRect;
    m_secondary = placed.secondRect;
}

void ColorationsDialog::CreateList()
{
    ColorationsRunState& run = m_plugin.Run();
    SPPlugin* plugin = sADMDialog.GetPluginRef(m_dialog);
    const auto text = [plugin](int32_t id) {
        return NString(GetPluginString(plugin, id, 64), NString::kEncodingUTF8);
    };
    ColorationsViewContainerPane::Names names;
    names.copyWord = text(16060);
    names.newName = text(16070);
    names.background = text(16071);
    CMemoryController* controller = RunController(m_plugin);
    m_marked = std::make_unique<NColorationsMarked>(&run.current);
    // Made in any case and owned here, while rows below is a plain pointer to either this filler
    // or the run's. Both the filler and m_marked must outlive the view group, and DeletePanes
    // keeps to that.
    m_fill = std::make_unique<ColorationsRowFill>(&run.current);
    // The run's filler of the rows fills the names, the chips and the row previews' sources;
    // without the run's preview objects the rows show their names only.
    CLayoutFillData* rows = m_fill.get();
    if (run.preview && run.preview->setFiller)
        rows = run.preview->setFiller.get();
    m_viewGroup = new ColorationsViewGroup(this, m_plugin, controller, m_marked.get(), rows, names,
                                           m_pictureOffset, GetPanelScaleX(), GetPanelScaleY());
    const VRect secondary{m_secondary.top, m_secondary.left, m_secondary.bottom, m_secondary.right};
    const int32_t mode = ColorationsPrefs::ReadInt(MainDialogKey(ColorationsKeys::kRepeatPreview), 0);
    m_editGroup = new ColorationsEditGroup(this, m_plugin, controller, m_viewGroup, m_marked.get(),
                                           m_pictureOffset, secondary, mode);
    // The column follows the window's height from the resource's.
    _t_ADMRect column{};
    if (wxControl* frame = sADMDialog.GetItem(m_dialog, ColorationsEditGroup::kFrame))
        sADMItem.GetBoundsRect(frame, &column);
    // The column can only grow here. With a window 900 high and a frame 700 high it gets 200 more;
    // a window no higher than the frame leaves it as it is.
    const int32_t grow = Height(m_windowRect) - (column.bottom - column.top);
    if (grow > 0)
        m_editGroup->ResizeBy(0, grow);
    // Without a list there is nothing to connect, so the method ends with m_list null, and later
    // code tests it or passes it through Hears.
    m_list = m_viewGroup->List();
    if (!m_list)
        return;
    m_list->SetInformationDialog([this](ColorationsViewContainerPane&) { return RunInformationDialog(); });
    m_list->SetLibraryCommands(LibraryCommands());
    BindSheetDialog(m_plugin, *m_list, m_dialog);
    // The links go both ways: the window learns from the list which coloration is current, and the
    // list hears what the window broadcasts. Quietly keeps this pair from answering each other in
    // a circle.
    Hears(this, m_list);
    Hears(m_list, this);
    for (CBroadcaster* pane : std::initializer_list<CBroadcaster*>{
             m_viewGroup->PlayButton(), m_viewGroup->NewButton(), m_viewGroup->SyncButton(),
             m_viewGroup->LayoutButton(), m_editGroup->ShowLibraryButton(), m_editGroup->PagSetupButton(),
             m_editGroup->PreferencesButton(), m_editGroup->CardButton()})
        if (pane)
            Hears(this, pane);
}

int32_t ColorationsDialog::RunInformationDialog()
{
    ColorationsRunState& run = m_plugin.Run();
    // A copy of the pointer, so the dialog keeps to the coloration it was opened for even if
    // m_current is set anew meanwhile. Null is allowed: the dialog then gets no information record
    // and no export.
    NColoration* current = m_current;
    ColorationInfoDialog::Opener opener;
    opener.controller = RunController(m_plugin);
    opener.colorations = &run.current;
    opener.information = current ? &current->GetIData() : nullptr;
    opener.properties = run.properties.get();
    const ColorationsProcessSettings& settings = ColorationsProcessSettings::Module();
    opener.userDocument = settings.GetPrimaryDataContainer();
    opener.userSystem = settings.GetSecondaryDataContainer();
    // After an import the record is the current coloration's still.
    opener.recordSource = [current](CLayout&) { return current ? &current->GetIData() : nullptr; };
    opener.selection = run.selection;
    opener.channels = run.channels;
    opener.channelName = GetPluginString(sADMDialog.GetPluginRef(m_dialog), 16071, 64);
    opener.exportAllowed = current != nullptr;
    opener.documentTitle = run.documentTitle;
    ColorationInfoDialog dialog(std::move(opener));
    constexpr int32_t kStyle = 10, kOptions = 8;
    return dialog.Modal(sADMDialog.GetPluginRef(m_dialog), nullptr, kInfoDialogID, kStyle, kOptions,
                        m_dialog);
}

// The library panel's scroller and grid as the scroll hooks reach them.
struct ColorationsDialog::LibraryScrolling : LibraryPanelScroller, LibraryPanelGrid
{
    LibraryScrolling(ScrollerPane& scroller, ColorLibrarySuperViewGroup& grid)
        : scroller(scroller), grid(grid), hooks(*this, *this)
    {
    }
    // The panel scrolls vertically only, so the horizontal distance is dropped.
    int32_t MoveBy(int32_t vertical, int32_t) override { return scroller.ScrollBy(vertical); }
    void Refresh() override { scroller.Refresh(); }
    VRect GetInnerBounds() override { return Wide(scroller.GetInnerBounds()); }
    int32_t GetContentHeight() override { return grid.GetContentHeight(); }
    VRect GetBounds() override
    {
        PaneRect r{};
        grid.GetBounds(r);
        return Wide(r);
    }
    int32_t Layout(int32_t height, int32_t top) override { return grid.Layout(height, top); }
    // VRect is filled top first and then left, unlike the left-first rectangles of the panes, so
    // the sides are passed by name. Swapping them would still compile.
    static VRect Wide(const PaneRect& r) { return {r.top, r.left, r.bottom, r.right}; }

    ScrollerPane& scroller;
    ColorLibrarySuperViewGroup& grid;
    // Declared after the two references because members are built in this order: the hooks receive
    // this object as both scroller and grid, and a call through them needs the references to be
    // set.
    LibraryPanelHooks hooks;
};

int32_t ColorationsDialog::ScrollLibraryPanel(const VRect& rect, bool flag)
{
    // Without a scroll bar item there is no scroller and no hooks object, and the call answers 0.
    return m_libraryScrolling ? m_libraryScrolling->hooks.ScrollLibraryPanel(rect, flag) : 0;
}

int16_t ColorationsDialog::FitLibraryPanel(const VRect& rect)
{
    return m_libraryScrolling ? m_libraryScrolling->hooks.FitLibraryPanel(rect) : 0;
}

// The pane that is moved, sized, shown or hidden for the library. With a scroller the grid lies
// inside it, so placing the grid directly would leave the scroller behind. The result is null when
// there is no panel, which is why callers test m_library first.
ItemPane* ColorationsDialog::LibraryPlace() const
{
    if (m_libraryScroller)
        return m_libraryScroller;
    return m_library;
}

void ColorationsDialog::CreateLibraryPanel()
{
    if (!sADMDialog.GetItem(m_dialog, kLibraryFrame))
        return;
    SPPlugin* plugin = sADMDialog.GetPluginRef(m_dialog);
    const auto text = [plugin](int32_t id) { return GetPluginString(plugin, id, 64); };
    // The grid's captions: the default and copy names of the list, and the import and
    // export progress texts.
    m_libraryCaptions = {text(16070), text(16060), text(16904), text(16905)};
    // These are pointers into m_libraryCaptions, a member and not a local so that the texts live
    // on after this method. Changing those strings later could leave the pointers dangling.
    const std::array<const char*, 4> captions = {m_libraryCaptions[0].c_str(), m_libraryCaptions[1].c_str(),
                                                 m_libraryCaptions[2].c_str(), m_libraryCaptions[3].c_str()};
    // A button's three pictures have consecutive numbers, so the first is enough: 16103 stands for
    // 16103, 16104 and 16105, each shifted by the brightness offset.
    const auto button = [this](int32_t item, int32_t picture) {
        return ColorLibraryButtonItem{item, picture + m_pictureOffset, picture + 1 + m_pictureOffset,
                                      picture + 2 + m_pictureOffset};
    };
    ColorLibraryViewItems items;
    items.grid = 52;
    items.scrollBar = 53;
    items.textEditor = 54;
    items.play = button(55, 16100);
    items.newColor = button(56, 16103);
    items.sort = button(57, 16106);
    items.space = button(58, 16109);
    items.presentation = button(59, 16112);
    items.titlePopup = 61;
    items.lockIcon = 62;
    items.countText = 68;
    items.open = {70, 16200 + m_pictureOffset, 16200 + m_pictureOffset, 16200 + m_pictureOffset};
    // With one of these items missing no panel is made at all. m_library stays null, and the
    // layout, toggle and saving code treats that as a window without a library.
    for (int32_t id : {items.grid, items.scrollBar, items.textEditor, items.titlePopup, items.countText})
        if (!sADMDialog.GetItem(m_dialog, id))
            return;
    ColorLibraryGridModel model;
    model.controller = RunController(m_plugin);
    ColorLibrarySuperViewGroup::Services services;
    services.sharedLibraryPassword = ColorationsProcessSettings::Module().GetSharedLibraryPassword();
    // A refresh of the shared libraries downloads their list again.
    services.syncSharedLibraries = [this] {
        m_plugin.SyncSharedColorLibraries(false, m_dialog, nullptr);
        return m_plugin.Run().sharedLibrariesDataPath;
    };
    // The search bar under the views.
    ColorLibrarySearchItems search;
    // The search bar needs both of its entry items. Otherwise the struct goes on with its default
    // values.
    if (sADMDialog.GetItem(m_dialog, 63) && sADMDialog.GetItem(m_dialog, 66)) {
        const auto searchButton = [this](int32_t item, int32_t picture) {
            return ColorLibrarySearchButton{item, picture + m_pictureOffset, picture + 1 + m_pictureOffset,
                                            picture + 2 + m_pictureOffset};
        };
        search.text = 63;
        search.color = 66;
        search.field = searchButton(64, 16115);
        search.reset = searchButton(67, 16118);
        search.setup = searchButton(69, 16130);
        search.frame = 71;
    }
    m_library = new ColorLibrarySuperViewGroup(this, kLibraryFrame, plugin, model, items, captions,
                                               kLibrarySeparator, std::move(services), search);
    // The panel hears the window and the channel view; the window, the list and the
    // list's synchronise button hear the panel.
    Hears(m_library, this);
    Hears(m_library, Channels());
    Hears(this, m_library);
    Hears(m_list, m_library);
    // The panel scrolls by a fifth of its least row height; the wheel over it scrolls it.
    if (wxControl* bar = sADMDialog.GetItem(m_dialog, kLibraryScrollBar)) {
        // The scroller takes the grid both as the pane it moves and as its content, so the grid
        // has to exist first and be deleted after it.
        m_libraryScroller =
            new ScrollerPane(bar, m_library, m_library, ColorLibrarySuperViewGroup::kMinimumRowHeight / 5);
        m_libraryScroller->TakeWheelFrom(m_dialog);
        m_library->SetScrolled(true);
        // Keeps references to the scroller and the grid, so DeletePanes drops it before either of
        // them.
        m_libraryScrolling = std::make_unique<LibraryScrolling>(*m_libraryScroller, *m_library);
    }
}

// The functions capture the window and read m_libraryLink when they run, not when they are made.
// The list gets them before any library is open, and they still find the one that is active at the
// time of the command.
ColorationsViewContainerPane::LibraryCommands ColorationsDialog::LibraryCommands()
{
    ColorationsViewContainerPane::LibraryCommands commands;
    const auto table = [this] {
        // Without an open library an empty table reference is passed on; no table is created for
        // it.
        return m_libraryLink.database ? VDBGetOrCreateColorLibTable(m_libraryLink.database) : VDBTableRef();
    };
    const auto formula = [] { return int32_t(ColorationsProcessSettings::Module().GetColorDeltaFormula()); };
    // Code 0 matches by name, any other code by colour with the formula from the settings. The
    // review below tests the same code, so the dialog shown belongs to the matching that was done.
    commands.synchronise = [table, formula](int32_t code, NColoration& copy, uint32_t& notFound) -> int32_t {
        return code == 0 ? SyncColorationWithLibraryByName(table(), copy, notFound)
                         : SyncColorationWithLibraryByColor(table(), copy, notFound, formula());
    };
    commands.review = [this, formula](int32_t code, NColoration& backup, NColoration& copy,
                                      NColoration& current, uint32_t notFound) -> int32_t {
        std::unique_ptr<ColorationsSyncDialog> dialog;
        if (code == 0)
            dialog = std::make_unique<ColorationsSyncByNameDialog>(
                &backup, &copy, &current, m_list, ColorationsViewContainerPane::kEdited, notFound);
        else
            dialog = std::make_unique<ColorationsSyncByColorDialog>(
                &backup, &copy, &current, m_list, ColorationsViewContainerPane::kEdited, formula());
        return dialog->Modal(sADMDialog.GetPluginRef(m_dialog), nullptr,
                             code == 0 ? kSyncByNameDialogID : kSyncByColorDialogID, 0, 0, m_dialog);
    };
    commands.fromLibrary = [this, table](NColorations& set) -> int32_t {
        // The records marked in the view that shows the open library, else all of them.
        VDBArraySetRef marked;
        // The search goes row by row and stops at the first view that shows the linked library and
        // has a marked set, because a filled set ends both loops. If there is none, the set stays
        // empty and the whole table is used.
        for (int32_t row = 0; m_library && row < ColorLibrarySuperViewGroup::kMaxGrid && !marked; ++row)
            for (int32_t column = 0; column < ColorLibrarySuperViewGroup::kMaxGrid && !marked; ++column)
                if (ColorLibraryViewGroup* view = m_library->GetView(row, column))
                    if (const CColorLibraryViewData* record = view->GetViewData())
                        if (record->database == m_libraryLink.database && record->markedSets)
                            marked = record->markedSets->GetMarkedSet();
        const LibraryColorationSetup setup = [this](NColoration& coloration, bool, int32_t) -> int16_t {
            m_plugin.PrepareColorationForDocument(coloration, true, true);
            return 0;
        };
        const NString baseName(GetPluginString(sADMDialog.GetPluginRef(m_dialog), 16070, 64),
                               NString::kEncodingUTF8);
        // The empty marked set goes in as null, which is how the call is told to take all records.
        return BuildColorationsFromLibrary(marked.get(), table(), set, setup, baseName,
                                           ColorationsProcessSettings::Module().GetColorDeltaFormula());
    };
    return commands;
}

void ColorationsDialog::TakeActiveLibrary(const void* parameter)
{
    // The panel names its active view; the link is that view's open library, if any.
    const auto* with = static_cast<const ColorLibraryViewGroup::ViewMessage*>(parameter);
    const CColorLibraryViewData* record = with && with->view ? with->view->GetViewData() : nullptr;
    // A view whose library is closed, or no view at all, clears the link. A library opened before
    // would otherwise stay the source for the list's commands.
    m_libraryLink.database = record && record->open ? record->database : VDBDatabaseRef();
    if (m_list)
        m_list->SetLibraryLink(m_libraryLink);
    // The button is told along with the list, so that it offers synchronising exactly when the
    // link holds a library.
    if (ColorationsSyncBtnPane* sync = m_viewGroup ? m_viewGroup->SyncButton() : nullptr)
        sync->SetLibraryOpen(m_libraryLink.database != nullptr);
}

void ColorationsDialog::StartLibraryPanel()
{
    if (!m_library)
        return;
    const bool was = listening;
    // The panel sends messages while it restores and opens its libraries. Heard now, they would
    // make the window refit a panel that LayoutScreens has not placed yet.
    listening = false;
    m_library->RestorePreferences();
    const std::string& data = m_plugin.Run().sharedLibrariesDataPath;
    if (!data.empty()) {
        constexpr int32_t kNotXML = 65500;
        std::ifstream stream(data, std::ios::binary);
        NXML document;
        // Starts as the failure value, so a file that cannot be opened or parsed reaches the alert
        // with 65500, while a file that loads replaces it with the panel's own result. An empty
        // path skips all this without an alert.
        int32_t result = kNotXML;
        if (stream && LoadLibraryListDocument(stream, document))
            result = m_library->OpenLibrariesFromList(
                document, nullptr, std::filesystem::path(data).parent_path().string(), true);
        if (result != 0)
            ShowErrorAlertResourceNumber(sADMDialog.GetPluginRef(m_dialog),
                                         ColorLibrarySuperViewGroup::kRefreshFailedText, result, m_dialog);
    }
    listening = was;
}

ColorationViewContainerPane* ColorationsDialog::Channels() const
{
    return m_previewGroup ? m_previewGroup->ChannelView() : nullptr;
}

ColorationsPreviewOptionsPane* ColorationsDialog::PreviewOptions() const
{
    return m_previewGroup ? m_previewGroup->OptionsButton() : nullptr;
}

// Builds the preview with its rulers, zoom and channel view. If one of the seven preview items or
// the zoom popup is missing, it returns and m_previewGroup stays null; the accessors and the
// layout code then work without a preview.
void ColorationsDialog::CreatePreviewGroup()
{
    ColorationsRunState& run = m_plugin.Run();
    const auto item = [this](int32_t id) { return sADMDialog.GetItem(m_dialog, id); };
    ColorationPreviewItems items;
    items.preview = {item(kPreview), item(kPreviewScrollH), item(kPreviewScrollV), item(kZoom),
                     item(kRuleH),   item(kRuleV),          item(kRulesOrigin)};
    for (wxControl* needed :
         {items.preview.preview, items.preview.scrollH, items.preview.scrollV, items.preview.zoom,
          items.preview.rulerH, items.preview.rulerV, items.preview.origin})
        if (!needed)
            return;
    constexpr int32_t kZoomPictures = 16127;
    items.zoomPopup = {item(kZoomPopup), kZoomPictures + m_pictureOffset, kZoomPictures + 1 + m_pictureOffset,
                       kZoomPictures + 2 + m_pictureOffset};
    if (!items.zoomPopup.item)
        return;
    items.channels = item(kChannels);
    items.channelScrollBar = item(kChannelScrollBar);
    items.caption = item(kProfileTitle);
    items.options = item(kPreviewOptions);
    items.triangle = item(kCollapseToggle);
    // The compact form is the column of chips.
    items.triangleState = m_collapsed ? 3 : 0;

    const PSDocumentInfo& doc = run.document;
    PreviewArguments preview;
    preview.document = VRect{0, 0, int32_t(doc.height), int32_t(doc.width)};
    preview.viewData = run.selection;
    // Codes 1 and 4 pass through and any other code becomes 3, so a mode code of 9 is displayed as
    // 3.
    preview.displayMode = run.summary.modeCode == 1 ? 1 : run.summary.modeCode == 4 ? 4 : 3;
    preview.profileName = run.profileName.c_str();
    preview.documentWidth = int32_t(doc.width);
    preview.documentHeight = int32_t(doc.height);
    // A resolution of 0 or less is replaced by 72, as in SelectionDoc. The two have to agree, or
    // the preview and the selection fields would measure the same document differently.
    preview.resolution = doc.resolution > 0 ? doc.resolution : 72.0;
    preview.tileState = run.selection;
    preview.colourDrawer = &CurrentDrawerDisplay::Shared();
    // Without the run's preview objects the chain and the tool keep their defaults, and the group
    // is still created.
    if (ColorationsPreview* chains = run.preview.get()) {
        preview.chain = chains->previewChain.get();
        preview.tool = chains->components.get();
    }
    // Asks for the bounds of mode 2 whatever mode is stored, and hands on their size alone: bounds
    // from 100 to 400 across give a width of 300.
    const ColorationsRect repeat = m_plugin.GetRepeatPreviewBounds(2);
    m_previewGroup = new ColorationPreviewGroup(
        this, items, preview, RunController(m_plugin), sADMDialog.GetPluginRef(m_dialog),
        run.channelViewLayout.get(),
        std::make_unique<EditLayoutColorSpectrometerPro>(sADMDialog.GetPluginRef(m_dialog)),
        {repeat.right - repeat.left, repeat.bottom - repeat.top, 0, 0, 0});
    if (ColorationViewContainerPane* channels = m_previewGroup->ChannelView())
        channels->SetSettingsHolder(run.settings.get());
    // Settings may be edited unless the run keeps to the forced defaults or a settings
    // password is set.
    const bool editable =
        !HasForcedSettings(run) && ColorationsPrefs::ReadText(ColorationsKeys::kSettingsPassword).empty();
    // The message carries a pointer to a byte on the stack, so the group has to read it during the
    // call.
    uint8_t flag = editable ? 1 : 0;
    m_previewGroup->ListenToMessage(ColorationPreviewGroup::kSettingsEditable, &flag);
    if (run.channelViewLayout)
        m_previewGroup->ListenToMessage(ColorationPreviewGroup::kChannelLayout, run.channelViewLayout.get());
}

void ColorationsDialog::CreateReadOut()
{
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kColorValue)) {
        _t_ADMRect bounds{};
        sADMItem.GetBoundsRect(item, &bounds);
        // The item becomes 6 pixels taller, 2 above and 4 below: one from 100 to 120 ends up from
        // 98 to 124. This is done before the pane is made, so the pane starts with the new bounds.
        bounds.top -= 2;
        bounds.bottom += 4;
        sADMItem.SetBoundsRect(item, &bounds);
        m_colorValue = new ColorationsTextColorValuePane(item, nullptr);
        // Whole numbers: with a decimal each the three RGB values do not fit the column.
        m_colorValue->GetColorItem()->SetCompositionPrecision(0);
        // 17600 is also the message CreateSwatch gives the swatch, so one colour sampled by the
        // eyedropper reaches both panes.
        m_colorValue->ChangeMessage(18250, 17600);
        m_colorValue->ChangeMessage(18251, 17700);
        // A stored space the read-out does not know shows the value's own.
        if (m_infoColorSpace < INT16_MIN || m_infoColorSpace > INT16_MAX ||
            ColorationsTextColorValuePane::EntryOfSpace(int16_t(m_infoColorSpace)) < 0)
            m_infoColorSpace = StaticTextColorValuePane::kNative;
        // The cast loses nothing here, because the check above has replaced values outside the
        // 16-bit range. Without it a stored 65536 would turn into 0 and pick another space.
        m_colorValue->SetComposition(int16_t(m_infoColorSpace));
    }
    // The group hears the window, the list and the options; the channel view the list,
    // the options and the window; the options the window, the channel view and the list;
    // the window the channel view. The group passes on to its panes only what they do
    // not hear for themselves.
    ColorationViewContainerPane* channels = Channels();
    ColorationsPreviewOptionsPane* options = PreviewOptions();
    Hears(m_previewGroup, this);
    Hears(m_previewGroup, m_list);
    Hears(m_previewGroup, options);
    Hears(channels, m_list);
    Hears(channels, options);
    Hears(channels, this);
    Hears(options, this);
    Hears(options, channels);
    Hears(options, m_list);
    Hears(this, channels);
    if (m_previewGroup)
        Hears(m_list, m_previewGroup);
    // The run's stages draw the current coloration: they follow the list and the group,
    // and the proofing stage the window's proofing switch too. Without these links the
    // preview shows the document's composite whatever coloration is chosen.
    if (ColorationsPreview* chains = m_plugin.Run().preview.get()) {
        // The first stage counts only when the chain has a place for it, which an index of 0 or
        // more tells. The null put in its place, and a stage that was never made, pass through
        // Hears without effect.
        CPILayerFilter* const stages[] = {chains->preProfileIndex >= 0 ? chains->preProfile.get() : nullptr,
                                          chains->coloration.get(), chains->rowColoration.get(),
                                          chains->proofing.get()};
        for (CPILayerFilter* stage : stages) {
            Hears(stage, m_previewGroup);
            Hears(stage, m_list);
        }
        Hears(chains->proofing.get(), this);
    }
}

void ColorationsDialog::CreateSwatch()
{
    constexpr int32_t kSwatchItem = 13, kSampledColor = 17600;
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kSwatchItem)) {
        m_swatch = new ColorPaneDD(item, nullptr);
        // The pane's own message is replaced by the sampled colour's before it is connected to the
        // eyedropper below, so it reacts to the samples from the first one on.
        m_swatch->ReplaceMessage(m_swatch->GetColorMessage(), kSampledColor);
    }
    // The swatch and the read-out show what the eyedropper samples; the read-out follows
    // the swatch too.
    if (ColorationsPreview* preview = m_plugin.Run().preview.get())
        if (preview->eyedropper) {
            Hears(m_swatch, preview->eyedropper.get());
            Hears(m_colorValue, preview->eyedropper.get());
        }
    Hears(m_colorValue, m_swatch);
}

// Fits the whole document into the preview item and centres it. It works on the item's bounds, so
// it follows LayoutScreens in Init; run earlier it would measure the preview before its final
// size.
void ColorationsDialog::FitDocument()
{
    const PSDocumentInfo& doc = m_plugin.Run().document;
    _t_ADMRect preview{};
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kPreview))
        sADMItem.GetBoundsRect(item, &preview);
    m_zoom = FitPreviewZoom(Width(preview), Height(preview), doc.width, doc.height);
    m_scroll = CenterPreviewScroll(doc.width, doc.height, 0, 0, m_zoom, Width(preview), Height(preview));
    // The preview takes the zoom and then the centred position.
    if (PreviewPane* pane = m_previewGroup ? m_previewGroup->GetPreviewPane() : nullptr) {
        // The scroll position was worked out for this zoom, so the pane must know the zoom before
        // it gets the position. The messages carry pointers to locals, which are valid only during
        // the calls.
        double zoom = m_zoom;
        pane->ListenToMessage(kPreviewZoom, &zoom);
        int32_t h = m_scroll.h, v = m_scroll.v;
        pane->ListenToMessage(kPreviewScrollH, &h);
        pane->ListenToMessage(kPreviewScrollV, &v);
    }
}

// Plans the screens and sets the library's rectangle, then lets PlaceSplit move the panes. The
// plan is kept in m_plan, because toggling, fitting and resizing work on its split area later
// without planning again.
void ColorationsDialog::LayoutScreens(const _t_ADMRect& primary, const _t_ADMRect& secondary,
                                      bool workOnPrimary)
{
    _t_ADMRect column{};
    if (wxControl* frame = sADMDialog.GetItem(m_dialog, 30))
        sADMItem.GetBoundsRect(frame, &column);
    m_plan = PlanColorationsScreens(primary, secondary, workOnPrimary, Width(column), m_libraryWidth,
                                    LibraryPreferredWidth());
    // On two screens the library takes the rectangle of the plan, whether or not it was stored as
    // shown, and its stored width plays no part.
    if (m_plan.twoScreens) {
        m_libraryRect = m_plan.library;
        PlaceSplit();
        return;
    }
    const LibraryPlacement& place = m_plan.placement;
    // The library needs both the wish to be shown and the room the plan found for it. An empty
    // rectangle stands for hidden from here on.
    const bool shown = m_libraryShown && place.shown;
    // The library sits at the right edge of the split: with the edge at 1600 and a width of 300 it
    // runs from 1300 to 1600.
    m_libraryRect = shown ? _t_ADMRect{m_plan.split.right - place.width, m_plan.split.top, m_plan.split.right,
                                       m_plan.split.bottom}
                          : _t_ADMRect{};
    PlaceSplit();
}

// The group is moved and resized by differences, so its present bounds are read first. From 10 to
// 410 across, a target of 50 to 550 means a move by 40 and 100 more in width. An empty target is
// ignored and leaves the group where it was.
void ColorationsDialog::PlacePreviewGroup(const _t_ADMRect& r)
{
    if (!m_previewGroup || Width(r) <= 0 || Height(r) <= 0)
        return;
    PaneRect now{};
    m_previewGroup->GetBounds(now);
    m_previewGroup->MoveBy(r.left - now.left, r.top - now.top);
    m_previewGroup->ResizeBy(Width(r) - (now.right - now.left), Height(r) - (now.bottom - now.top));
}

// The width at which the library shows its content without cutting it: the larger of the preferred
// and the least width, plus the scroll bar if one is needed. With 240 preferred, 260 least and a
// bar of 16 it is 276. Without a panel a fixed 320 lets the planning go on.
int32_t ColorationsDialog::LibraryPreferredWidth() const
{
    constexpr int32_t kWithoutPanel = 320;
    if (!m_library)
        return kWithoutPanel;
    // Held for the whole method because GetPanelScaleX below reads the panel's scale.
    const GlobalsADMItem globals;
    int32_t widest = m_library->GetWidestLibraryWidth();
    if (ColorLibraryViewGroup* first = m_library->GetView(0, 0))
        widest = std::max(widest, first->MinimumWidth());
    // A grid taller than the panel (or than the screen, before the panel is placed) wants
    // its scroll bar's width beside its columns.
    const bool scrolls = m_libraryScroller && (m_libraryScroller->IsBarShown() ||
                                               m_library->GetContentHeight() > Height(m_primary));
    const int32_t bar = scrolls ? m_libraryScroller->GetBarWidth() : 0;
    // Every view lays out only at its least width (one without a library too).
    return std::max(LibraryPanelPreferredWidth(m_library->GetColumns(), widest, GetPanelScaleX()),
                    m_library->GetMinimumWidth()) +
           bar;
}

// Applies m_plan and m_libraryRect to the panes, so both have to be set before the call. It is the
// one place that sets m_libraryVisible, and later code relies on that flag to know whether the
// panel's bounds count.
void ColorationsDialog::PlaceSplit()
{
    const auto place = [](ItemPane* pane, const _t_ADMRect& r) {
        pane->MoveTo(r.left, r.top);
        pane->SizeTo(Width(r), Height(r));
    };
    if (m_plan.twoScreens) {
        // The panel fills the other screen; the handle has nothing to share.
        PlacePreviewGroup(m_plan.preview);
        if (m_splitter)
            m_splitter->Hide();
        if (m_library) {
            m_library->SetFixedSize(0, 0);
            LibraryPlace()->Show(true);
            place(LibraryPlace(), m_libraryRect);
            m_library->FitGridToSize();
            // The overload with one rectangle, which goes to the scroll hooks. The one with two
            // rectangles changes the split and calls PlaceSplit, so using it here would never come
            // to an end.
            FitLibraryPanel(VRect{});
            m_libraryVisible = true;
        }
        return;
    }
    // The preview takes the split area left of the library and its handle; a hidden
    // library leaves the handle at the right edge.
    const bool shown = Width(m_libraryRect) > 0 && Height(m_libraryRect) > 0;
    _t_ADMRect preview = m_plan.split;
    // The handle lies directly left of the library. If it were 6 wide and the library began at
    // 1300, the preview would end at 1294 and the handle fill 1294 to 1300. With the library
    // hidden the split's right edge takes the place of 1300.
    preview.right = (shown ? m_libraryRect.left : m_plan.split.right) - kSplitterWidth;
    PlacePreviewGroup(preview);
    if (m_splitter) {
        const _t_ADMRect handle{preview.right, m_plan.split.top, preview.right + kSplitterWidth,
                                m_plan.split.bottom};
        place(m_splitter, handle);
        m_splitter->Show(true);
    }
    if (m_library) {
        // The grid counts its columns in what the preview leaves it (and its scroll bar).
        const int32_t bar = m_libraryScroller ? m_libraryScroller->GetBarWidth() : 0;
        // The grid is given the most width it could ever get, not its present one, so that its
        // columns do not depend on where the handle stands. The lower limit of 1 keeps a narrow
        // window from giving zero or a negative width.
        m_library->SetFixedSize(
            std::max(1, Width(m_plan.split) - kColorationsPreviewMinWidth - kSplitterWidth - bar),
            Height(m_plan.split));
        if (shown) {
            LibraryPlace()->Show(true);
            place(LibraryPlace(), m_libraryRect);
            m_library->FitGridToSize();
            FitLibraryPanel(VRect{});
        } else {
            LibraryPlace()->Hide();
        }
        // Set in both cases, since ReadLibraryRect takes the panel's bounds as empty when this is
        // false.
        m_libraryVisible = shown;
    }
}

// Takes the library's rectangle from the pane itself, because dragging the handle moves the pane
// without telling m_libraryRect. The flag is tested as well as the width, so a hidden panel counts
// as empty whatever bounds it still reports.
void ColorationsDialog::ReadLibraryRect()
{
    if (!m_library)
        return;
    PaneRect r{};
    LibraryPlace()->GetBounds(r);
    if (!m_libraryVisible || r.right <= r.left) {
        m_libraryRect = {};
        return;
    }
    m_libraryRect = {r.left, r.top, r.right, r.bottom};
}

void ColorationsDialog::ToggleLibraryPanel(const _t_ADMRect&, const _t_ADMRect& secondary, bool hidden)
{
    // With a usable second screen the library has no split to open or close, and the command does
    // nothing.
    if (Width(secondary) > 0 && Height(secondary) > 0)
        return;
    ReadLibraryRect();
    const LibraryToggle toggle =
        ToggleLibraryWidth(hidden, Width(m_libraryRect), m_libraryWidth, LibraryPreferredWidth());
    // Stored before the panel is collapsed, so that the next toggle can open it at the width it
    // had.
    m_libraryWidth = toggle.storedWidth;
    if (toggle.collapse) {
        m_libraryRect = {};
        PlaceSplit();
        return;
    }
    // The preview keeps its least width: a library that would leave it less opens at
    // what remains.
    const int32_t room = Width(m_plan.split) - kColorationsPreviewMinWidth - kSplitterWidth;
    // Opening moves the handle to the left, so the move is negative and its opposite is the width.
    // A move of -300 asks for 300; with room for 250 the library opens at 250. If nothing remains,
    // it stays closed.
    const int32_t width = std::min(-toggle.splitterMove, room);
    if (width <= 0)
        return;
    m_libraryRect = {m_plan.split.right - width, m_plan.split.top, m_plan.split.right, m_plan.split.bottom};
    PlaceSplit();
}

void ColorationsDialog::FitLibraryPanel(const _t_ADMRect&, const _t_ADMRect& secondary)
{
    if (Width(secondary) > 0 && Height(secondary) > 0)
        return;
    // Reads the width the user may have dragged, since the move below starts from it. A hidden
    // library has none, and fitting it would open it, so the method ends.
    ReadLibraryRect();
    if (Width(m_libraryRect) <= 0)
        return;
    const int32_t preferred = LibraryPreferredWidth();
    // What the content wants: the panel's width snapped to its swatch columns, within
    // what the preview leaves.
    int32_t wanted = preferred;
    if (m_library) {
        const int32_t most = Width(m_plan.split) - kColorationsPreviewMinWidth - kSplitterWidth;
        int32_t width = Width(m_libraryRect), height = Height(m_libraryRect);
        // The width and the height are changed in place. If no width comes back, the preferred
        // width stays the aim.
        LibraryPlace()->FitWidth(width, height, std::max(0, most), 0);
        if (width > 0)
            wanted = width;
    }
    const int32_t move = FitLibrarySplitterMove(Width(m_libraryRect), preferred, wanted);
    // A move of -60 takes a left edge of 1300 to 1240, so a library ending at 1600 grows from 300
    // to 360. The limits keep the preview's least width on one side and at least one pixel of
    // library on the other.
    m_libraryRect.left = std::clamp<int32_t>(m_libraryRect.left + move,
                                             m_plan.split.left + kColorationsPreviewMinWidth + kSplitterWidth,
                                             m_libraryRect.right - 1);
    m_libraryWidth = Width(m_libraryRect);
    PlaceSplit();
}

SelectionDocument ColorationsDialog::SelectionDoc() const
{
    const PSDocumentInfo& doc = m_plugin.Run().document;
    return {doc.resolution > 0 ? doc.resolution : 72.0, int32_t(doc.width), int32_t(doc.height)};
}

// Converts the stored selection to pixels and announces the parts asked for. Both arrays put the
// vertical value first, height before width and v before h, and live on the stack, so listeners
// have to read them during the call.
void ColorationsDialog::BroadcastSelection(bool origin, bool size)
{
    const SelectionExtent p = SelectionInPixels(m_plugin.Run().selectionRectangle, SelectionDoc());
    if (size) {
        int32_t extent[2] = {p.height, p.width};
        Quietly(kSelectionSize, extent);
    }
    if (origin) {
        int32_t at[2] = {p.v, p.h};
        Quietly(kSelectionOrigin, at);
    }
}

// Parameters belong to the sender and are valid only during the call, so what is needed later is
// copied. The exception is the current coloration, which is kept as a pointer. Messages that need
// a parameter return on null without touching the state.
void ColorationsDialog::ListenToMessage(int32_t message, void* parameter)
{
    ColorationsRunState& run = m_plugin.Run();
    switch (message) {
    case kLayoutFile: {
        if (!parameter || !run.channelLayout)
            return;
        const std::string path(static_cast<const char*>(parameter));
        // A file that does not load leaves the layout as it was.
        auto loaded = std::make_unique<CLayout>(RunController(m_plugin), nullptr);
        if (LoadLayoutFile(RunController(m_plugin), loaded.get(),
                           NPath(NString(path, NString::kEncodingUTF8))) != 0)
            return;
        // This frees the old layout, so the broadcast two lines down has to follow at once: it
        // replaces the pointer the listeners may still hold. The path is stored only after the
        // file has loaded, so a bad file is not remembered.
        run.channelLayout = std::move(loaded);
        ColorationsPrefs::WriteText(ColorationsKeys::kLayoutPathKey, path);
        Quietly(kChannelLayout, run.channelLayout.get());
        return;
    }
    case kCurrentColoration:
        // Null is a valid value and means that nothing is selected. The keyboard commands and the
        // information dialog test for it.
        m_current = static_cast<NColoration*>(parameter);
        return;
    case kFitLibrary:
        FitLibraryPanel(m_primary, m_secondary);
        return;
    case kLibraryChanged:
        // The grid's rows may have changed: the scroller takes its height again.
        ScrollLibraryPanel(VRect{}, false);
        FitLibraryPanel(VRect{});
        return;
    case ColorLibrarySuperViewGroup::kActiveViewMessage:
        TakeActiveLibrary(parameter);
        return;
    case kToggleLibrary:
        // An empty rectangle means the library is hidden, so the same message opens and closes it.
        ToggleLibraryPanel(m_primary, m_secondary, Width(m_libraryRect) <= 0 || Height(m_libraryRect) <= 0);
        return;
    case kGuidesVisible:
    case kGuidesColor: {
        uint8_t redraw = 0;
        Quietly(kRefreshPreview, &redraw);
        return;
    }
    case kSelectionSetUp:
        if (!parameter)
            return;
        run.selectionRectangle = *static_cast<const SelectionRectangle*>(parameter);
        BroadcastSelection(true, true);
        return;
    case kRepeatPreviewMode: {
        if (!parameter)
            return;
        const ColorationsRect bounds =
            m_plugin.GetRepeatPreviewBounds(*static_cast<const int32_t*>(parameter));
        // The new bounds are stored before the selection is clipped to them. The selection
        // messages go out ahead of the bounds and only for the parts that changed, so an untouched
        // selection causes none.
        m_previewBounds = {bounds.left, bounds.top, bounds.right, bounds.bottom};
        const SelectionClip clip =
            ClipSelectionToBounds(run.selectionRectangle, m_previewBounds, SelectionDoc());
        BroadcastSelection(clip.originChanged, clip.sizeChanged);
        VRect sent{m_previewBounds.top, m_previewBounds.left, m_previewBounds.bottom, m_previewBounds.right};
        Quietly(kPreviewBounds, &sent);
        return;
    }
    case kMainScreen:
        LayoutScreens(m_primary, m_secondary, true);
        FitLibraryPanel(m_primary, m_secondary);
        return;
    case kDraggedRectangle: {
        if (!parameter)
            return;
        const VRect& r = *static_cast<const VRect*>(parameter);
        // The drag is stored in the run's selection and nothing is broadcast from here, unlike
        // kSelectionSetUp, which announces origin and size.
        TakeDraggedSelection(run.selectionRectangle, {r.left, r.top, r.right, r.bottom}, SelectionDoc());
        return;
    }
    default:
        return;
    }
}

bool ColorationsDialog::ObeyCommand(uint32_t command, void* parameter)
{
    // The upper 16 bits of the command hold the key and the lower 16 the modifiers. The letter 'y'
    // is 0x79 and becomes 'Y', so both cases match. Keys from 128 up count as no letter, which
    // keeps toupper within the range it is defined for.
    const uint16_t key = uint16_t(command >> 16);
    const uint32_t modifiers = command & 0xFFFFu;
    const int letter = key < 128 ? std::toupper(key) : 0;
    // Alt rules the shortcuts out even with Ctrl, as Windows reports AltGr as the two together and
    // typed characters would otherwise set them off.
    if (!(modifiers & kCtrlKey) || (modifiers & kAltKey))
        return CCommander::ObeyCommand(command, parameter);
    if (letter == 'Y') {
        if (m_current) {
            NProofing& proofing = m_current->GetProofing();
            NString active;
            // A missing or empty entry counts as off, so the first Ctrl+Y on such a coloration
            // writes "Y" and switches proofing on.
            const bool on = proofing.GetString("Active", active) && !active.GetUtf8().empty() &&
                            active.GetUtf8()[0] == 'Y';
            proofing.SetCString("Active", on ? "N" : "Y");
            // The changed coloration is announced before the switch, so a listener that redraws on
            // the switch already has the new setting.
            Quietly(kColorationChanged, m_current);
            Quietly(on ? kProofingOff : kProofingOn, nullptr);
        }
        // The key counts as handled even without a current coloration, so it does not travel on to
        // the next commander.
        return true;
    }
    if (letter == 'Z') {
        // The channel view's undo and redo; the key is the window's either way.
        if (ColorationViewContainerPane* channels = Channels())
            (modifiers & kShiftKey) ? channels->Redo() : channels->Undo();
        return true;
    }
    return CCommander::ObeyCommand(command, parameter);
}

int32_t ColorationsDialog::AskSaveChanges()
{
    return AskQuestionResource(sADMDialog.GetPluginRef(m_dialog), kSaveChangesQuestion, m_dialog);
}

bool ColorationsDialog::HasUnsavedChanges() const
{
    // The run's own adaptation of the colorations to the document (their items rebuilt
    // from its channels) is no change of the user's: a window left untouched closes at once.
    const ColorationsRunState& run = m_plugin.Run();
    // Answers yes while the run is updating and when the copy from the start is missing: in doubt
    // the user is asked. Otherwise the two sets are compared, so an edit that was undone to the
    // same content is no change.
    return run.updating || !m_openedWith || !m_openedWith->IsEqual(run.current);
}

void ColorationsDialog::Cancel()
{
    // The question is handed over as a function, so it is left to the helper whether and when to
    // put it.
    EndAskingAboutChanges(
        m_dialog, HasUnsavedChanges(), [this] { return AskSaveChanges(); }, kOK, kCancel);
}

void ColorationsDialog::OnCloseRequest(wxCloseEvent& event)
{
    // A close that cannot be refused goes on to the default handling without a question.
    if (!event.CanVeto()) {
        event.Skip();
        return;
    }
    // The event is vetoed first because Cancel ends the window itself if the answer allows it.
    // Without the veto the window would close even when the user chose to stay.
    event.Veto();
    Cancel();
}

void ColorationsDialog::Notify(jovADMNotifier* notifier)
{
    jovADMNotifierSuite2 notifiers;
    if (notifiers.IsNotifierType(notifier, kADMShowWindowNotifier)) {
        if (wxControl* field = sADMDialog.GetItem(m_dialog, kNameEditor))
            sADMItem.Activate(field, 1);
    } else if (notifiers.IsNotifierType(notifier, kADMBoundsChangedNotifier) &&
               !notifiers.GetItem(notifier)) {
        _t_ADMRect now{};
        sADMDialog.GetBoundsRect(m_dialog, &now);
        // Measured against the rectangle of the last message, which is then replaced at once. The
        // next message therefore brings only what was added since, and no change is applied twice.
        const int32_t dw = Width(now) - Width(m_windowRect), dh = Height(now) - Height(m_windowRect);
        m_windowRect = now;
        if (dw != 0 || dh != 0) {
            if (m_editGroup)
                m_editGroup->ResizeBy(0, dh);
            // The preview group and the library panel are placed again by the window (the
            // split shares the change between them); told the change as well, each would
            // take all of it.
            ItemPane* placed[2] = {m_previewGroup, m_library};
            // The earlier state of each pane is remembered, so one that was already deaf for
            // another reason stays so afterwards.
            bool was[2] = {};
            for (int i = 0; i < 2; ++i)
                if (placed[i]) {
                    was[i] = placed[i]->listening;
                    placed[i]->listening = false;
                }
            // Height comes before width, as in the other size messages, and both are 16-bit
            // values.
            int16_t change[2] = {int16_t(dh), int16_t(dw)};
            Quietly(kResized, change);
            for (int i = 0; i < 2; ++i)
                if (placed[i])
                    placed[i]->listening = was[i];
            if (!m_plan.twoScreens) {
                // Read before the new layout, so that a width set by dragging the handle is kept
                // while the preview takes the change. The shown state is taken from the same
                // reading.
                ReadLibraryRect();
                if (Width(m_libraryRect) > 0)
                    m_libraryWidth = Width(m_libraryRect);
                m_libraryShown = Width(m_libraryRect) > 0;
                // The planning rectangle grows with the window, so a window made 100 wider gives
                // the split 100 more to plan with.
                m_primary.right += dw;
                m_primary.bottom += dh;
                LayoutScreens(m_primary, m_secondary, true);
            }
        }
    }
    wxControl* item = notifiers.GetItem(notifier);
    if (item && notifiers.IsNotifierType(notifier, kADMUserChangedNotifier)) {
        switch (sADMItem.GetID(item)) {
        case kOK:
            sADMDialog.EndModal(m_dialog, kOK, 1);
            // Returns without the base class, as the dialog is already ending. The same holds
            // after Cancel below.
            return;
        case kCancel:
            Cancel();
            return;
        default:
            break;
        }
    }
    CommanderDialog::Notify(notifier);
}

int ColorationsDialog::AutoSaveTimerProc(wxDialog* dialog, wxTimer*)
{
    // The user data is an untyped pointer to the BaseADMDialog part, so it is turned back into
    // exactly that type first. Casting it straight to this class would give a wrong address if
    // that part does not lie at the start. The dynamic cast then gives null for another kind of
    // dialog.
    auto* self =
        dynamic_cast<ColorationsDialog*>(static_cast<BaseADMDialog*>(sADMDialog.GetUserData(dialog)));
    if (!self)
        return 1;
    // A save that fails is tried again at the next tick; it never ends the window.
    try {
        self->m_plugin.AutoSave();
    } catch (const std::exception& error) {
        LogLine(NString(std::string("Autosave: ") + error.what(), NString::kEncodingUTF8));
        // An exception can leave the busy mark set from inside the save. Cleared here, it does not
        // hold back the next tick.
        self->m_plugin.Run().autoSaveBusy = false;
    } catch (...) {
        tvrk::TellCurrentFailure("ColorationsDialog::AutoSaveTimerProc");
        LogLine(NString("Autosave failed", NString::kEncodingUTF8));
        self->m_plugin.Run().autoSaveBusy = false;
    }
    return 1;
}

// Works in three steps: stop what could still call in, store the layout, delete the panes. The
// preferences are read from live panes, so the deleting has to come last.
void ColorationsDialog::OnDestroy()
{
    // The close handler and the timer go first, so neither can run into panes that are being
    // deleted.
    m_dialog->Unbind(wxEVT_CLOSE_WINDOW, &ColorationsDialog::OnCloseRequest, this);
    if (m_autoSaveTimer) {
        sADMDialog.AbortTimer(m_dialog, m_autoSaveTimer);
        m_autoSaveTimer = nullptr;
    }
    ReadLibraryRect();
    if (m_library)
        m_library->SavePreferences();
    const bool shown = Width(m_libraryRect) > 0 && Height(m_libraryRect) > 0;
    // On two screens the width is that of the other screen. It is kept out of m_libraryWidth
    // unless the split was in use.
    if (shown && !m_plan.twoScreens)
        m_libraryWidth = Width(m_libraryRect);
    if (m_previewGroup)
        m_collapsed = m_previewGroup->IsListMode();
    ColorationsPrefs::WriteFlag(MainDialogKey(ColorationsKeys::kCollapsed), m_collapsed);
    ColorationsPrefs::WriteFlag(MainDialogKey(ColorationsKeys::kLibraryShow), shown);
    // A hidden library writes no width, so the stored one survives and the panel can come back at
    // its old size.
    if (shown)
        ColorationsPrefs::WriteInt(MainDialogKey(ColorationsKeys::kLibraryWidth), m_libraryWidth);
    if (PreviewPane* pane = m_previewGroup ? m_previewGroup->GetPreviewPane() : nullptr)
        m_drawTiles = pane->GetDrawTile();
    ColorationsPrefs::WriteFlag(ColorationsKeys::kDrawTileEnable, m_drawTiles);
    // The read-out's space, its own space (-1) included.
    if (m_colorValue)
        m_infoColorSpace = m_colorValue->GetComposition();
    // Without the read-out a negative value may just be the default, so it is not written; with
    // the read-out the value is the user's choice and is stored even when negative.
    if (m_colorValue || m_infoColorSpace >= 0)
        ColorationsPrefs::WriteInt(ColorationsKeys::kInfoColorSpacePlus, m_infoColorSpace);
    DeletePanes();
}

// Deletes in the order of use: a pane that points to others goes before them. The pointers are set
// to null as it goes, which lets OnDestroy and the destructor both call it.
void ColorationsDialog::DeletePanes()
{
    // The handle refers to the preview group and to the library's pane, so it goes before both.
    delete m_splitter;
    m_splitter = nullptr;
    delete m_previewGroup;
    m_previewGroup = nullptr;
    delete m_swatch;
    m_swatch = nullptr;
    delete m_colorValue;
    m_colorValue = nullptr;
    // The list group leaves the column first: its panes look up their groups while they go.
    if (m_editGroup && m_viewGroup)
        m_editGroup->RemovePane(m_viewGroup);
    delete m_viewGroup;
    m_viewGroup = nullptr;
    delete m_editGroup;
    m_editGroup = nullptr;
    // The list belonged to the view group and went with it, so there is only the pointer to clear.
    m_list = nullptr;
    // The panel closes its libraries as it goes; the list and the views no longer hear it.
    m_libraryScrolling.reset();
    // The scroller works on the grid, so it goes while the grid still exists.
    delete m_libraryScroller;
    m_libraryScroller = nullptr;
    delete m_library;
    m_library = nullptr;
    // The view and edit groups held plain pointers to these two, so they are released after the
    // groups are gone.
    m_marked.reset();
    m_fill.reset();
    m_openedWith.reset();
    m_current = nullptr;
    delete m_okPane;
    m_okPane = nullptr;
    delete m_cancelPane;
    m_cancelPane = nullptr;
}

// Remembers the windows that were visible and hides them. One that was hidden already is not
// noted, so the destructor does not bring it up. The dialogs have to outlive this object, which
// keeps plain pointers to them.
HiddenProgressWindows::HiddenProgressWindows(ColorationsPlugin& plugin)
{
    if (CommandProgress* progress = plugin.Run().progress.get()) {
        BaseADMDialog* windows[2] = {progress->Window(), progress->LogoWindow()};
        for (BaseADMDialog* window : windows)
            if (window && window->GetDialog() && window->GetDialog()->IsShown()) {
                sADMDialog.Show(window->GetDialog(), 0);
                m_hidden.push_back(window->GetDialog());
            }
    }
}

HiddenProgressWindows::~HiddenProgressWindows()
{
    for (wxDialog* window : m_hidden)
        sADMDialog.Show(window, 1);
}

int32_t RunColorationsDialog(ColorationsPlugin& plugin)
{
    // The coloration histories of this window's run.
    const ColorationUndoRegistry histories;
    // The run's progress windows wait hidden behind the window while the designer works.
    const HiddenProgressWindows hidden(plugin);
    // Declared after the other two locals and so destroyed before them: the dialog goes first,
    // then the progress windows show again, and the histories last, since the panes may use them
    // until the end.
    std::unique_ptr<ColorationsDialog> dialog(new (std::nothrow) ColorationsDialog(plugin));
    if (!dialog)
        return psapi::kPSArrayFullErr;
    const int32_t answer =
        dialog->Modal(plugin.PluginRef(), nullptr, ColorationsDialog::kDialogID, 0, 0, nullptr);
    // No answer at all means the window never opened. Only Ok keeps the colorations: a
    // window ended by anything else (the toolkit cancelling it when nobody is there) is
    // left as Cancel leaves it, and writes nothing.
    if (answer == 0)
        return psapi::kPSArrayFullErr;
    // Any answer other than OK becomes Cancel, so callers need to tell apart just these two and
    // the error code.
    return answer == ColorationsDialog::kOK ? answer : int32_t(ColorationsDialog::kCancel);
}
