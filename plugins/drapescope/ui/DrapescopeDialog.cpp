/*
 * Runs the main window of the 3D preview: a model view, a texture view and a column of panel list,
 * tabs and tool bars, all made from what the plugin supplies. Init builds the panes, connects them
 * in Wire, sizes them in LayOut and only then sends the first messages. From there on the parts
 * talk through broadcasts, while Notify handles the window's own buttons and ObeyCommand handles
 * undo and redo. The plugin owns the model, layers and tools; the dialog owns its panes and
 * releases them in DeletePanes, before the base class is torn down.
 */
#include "plugins/drapescope/ui/DrapescopeDialog.h"

#include "framework/cms/CStPrefFileXML.h"
#include "framework/extensions/CPIVipsFileSharedList.h"
#include "framework/extensions/ExtensionsStartup.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/host/ports/CPILayerPort.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/panes/AlertFunctions.h"
#include "framework/panes/CoverScreens.h"
#include "framework/panes/CurrentDrawerDisplay.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PanelDialogLook.h"
#include "framework/panes/PreviewMessages.h"
#include "framework/panes/PreviewPane.h"
#include "framework/panes/PushButtonPane.h"
#include "framework/panes/SlashVPane.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/geometric/CDrapescopeData.h"
#include "libs/geometric/CDrapescopePanel.h"
#include "plugins/drapescope/CDrapescopeDataMarked.h"
#include "plugins/drapescope/CPILayerDrapescope.h"
#include "plugins/drapescope/CPILayerVirtualTexture.h"
#include "plugins/drapescope/DrapescopeChecks.h"
#include "plugins/drapescope/DrapescopePlugin.h"
#include "plugins/drapescope/tools/DrapescopeTools.h"
#include "plugins/drapescope/ui/CLayoutFillFromDrapescope.h"
#include "plugins/drapescope/ui/DrapescopeBars.h"
#include "plugins/drapescope/ui/DrapescopeDialogRules.h"
#include "plugins/drapescope/ui/DrapescopeGroups.h"
#include "plugins/drapescope/ui/DrapescopePanelList.h"
#include "plugins/drapescope/ui/DrapescopePanelPanes.h"
#include "plugins/drapescope/ui/DrapescopePreferencesDialog.h"
#include "plugins/drapescope/ui/DrapescopeRealSizeDialog.h"
#include "plugins/drapescope/ui/DrapescopeSimulationDialog.h"

#include <wx/dialog.h>

#include <cmath>
#include <cstring>

namespace {

// Modifier bits in the low 16 bits of a command, as ObeyCommand tests them.
constexpr uint32_t kControl = 0x40;
constexpr uint32_t kShift = 0x20;
constexpr int32_t kSaveChanges = 16041;
constexpr uint32_t kAutosaveMilliseconds = 30000;
constexpr int32_t kLogo = 3;
constexpr int32_t kVersion = 4;
constexpr int32_t kLogoPicture = 16001;
constexpr const char* kVersionText = "v8.5";
constexpr const char* kDrawTileKey = "Interface.DrawTileEnable";

int32_t Width(const _t_ADMRect& r)
{
    return r.right - r.left;
}

int32_t Height(const _t_ADMRect& r)
{
    return r.bottom - r.top;
}

VRect ToVRect(const _t_ADMRect& r)
{
    return VRect{r.top, r.left, r.bottom, r.right};
}

VRect BoundsOf(ItemPane* pane)
{
    PaneRect r{};
    pane->GetBounds(r);
    return VRect{r.top, r.left, r.bottom, r.right};
}

void Place(ItemPane* pane, const VRect& r)
{
    if (!pane)
        return;
    pane->MoveTo(r.left, r.top);
    pane->SizeTo(r.right - r.left, r.bottom - r.top);
}

// Modes 1 and 4 pass through and everything else is shown as 3, so a mode of 9 gives 3.
int16_t ImageModeOf(int32_t mode)
{
    return int16_t(mode == 1 ? 1 : mode == 4 ? 4 : 3);
}

// The model view's preview of the whole document through the model chain, without tools.
PreviewArguments ModelPreview(DrapescopePlugin& plugin)
{
    const PSDocumentInfo& info = plugin.DocumentInfo();
    PreviewArguments model;
    // VRect runs top, left, bottom, right: a document 800 wide and 600 high becomes {0, 0, 600,
    // 800}.
    model.document = VRect{0, 0, int32_t(info.height), int32_t(info.width)};
    model.viewData = plugin.PixelInfo();
    model.displayMode = ImageModeOf(plugin.PixelInfo().mode);
    model.profileName = plugin.ProfileName().c_str();
    model.documentWidth = int32_t(info.width);
    model.documentHeight = int32_t(info.height);
    model.resolution = info.resolution;
    model.tileState = plugin.PixelInfo();
    model.colourDrawer = &CurrentDrawerDisplay::Shared();
    model.rulerUnit = plugin.RulerUnit();
    model.chain = plugin.ModelChain();
    return model;
}

} // namespace

DrapescopeDialog::DrapescopeDialog(DrapescopePlugin& plugin)
    : CBroadcaster(GetGlobalDataController()), CListener(GetGlobalDataController()),
      CCommander(GetGlobalDataController()), m_plugin(plugin)
{
}

// OnDestroy normally has emptied the panes already; DeletePanes clears its pointers, so this
// second call then finds nothing to delete.
DrapescopeDialog::~DrapescopeDialog()
{
    DeletePanes();
}

int DrapescopeDialog::AutosaveProc(wxDialog* dialog, wxTimer*)
{
    // The void pointer is first taken as BaseADMDialog and only then cast down. With several base
    // classes, going straight to DrapescopeDialog could give a wrong address.
    if (auto* self =
            dynamic_cast<DrapescopeDialog*>(static_cast<BaseADMDialog*>(sADMDialog.GetUserData(dialog))))
        self->m_plugin.AutosaveModel();
    return 1;
}

// Each view needs both its preview item and its layer chain; otherwise its pointer stays null,
// which the rest of the dialog checks for.
void DrapescopeDialog::MakeViews()
{
    auto item = [this](int32_t id) { return sADMDialog.GetItem(m_dialog, id); };
    DrapescopeTools* tools = m_plugin.Tools();
    const PSDocumentInfo& info = m_plugin.DocumentInfo();
    PreviewArguments model = ModelPreview(m_plugin);
    model.tool = tools ? tools->modelTools.get() : nullptr;
    const PreviewItems modelItems{item(5), item(6), item(7), item(8), item(9), item(10), item(11)};
    if (modelItems.preview && model.chain)
        m_modelView = new DrapescopePreviewGroup(this, modelItems,
                                                 ZoomPopupRecord{item(19), 16130, 16131, 16132}, model);

    // The texture view starts from a copy of the model view's arguments, so whatever is not
    // replaced below (mode, profile, resolution, ruler unit) is the same in both.
    PreviewArguments texture = model;
    // The texture repeats without end unless the preferences limit it.
    texture.document = VRect{-1000000, -1000000, 1000000, 1000000};
    texture.chain = m_plugin.TextureChain();
    texture.tool = tools ? tools->textureTools.get() : nullptr;
    const PreviewItems textureItems{item(12), item(13), item(14), item(15), item(16), item(17), item(18)};
    if (textureItems.preview && texture.chain)
        m_textureView = new VirtualTexturePreviewGroup(
            this, textureItems, ZoomPopupRecord{item(20), 16130, 16131, 16132}, texture, info.resolution);
    // The splitter holds pointers to both views, so it exists only when both do and must be
    // deleted before them.
    if (wxControl* bar = item(29); bar && m_modelView && m_textureView)
        m_splitter = new SlashVPane(bar, m_modelView, m_textureView, false, nullptr);
}

// Builds the inner groups first and the column last, because the column takes them as its parts.
// m_pictureBase must be set by then, since the picture numbers are computed here.
void DrapescopeDialog::MakeColumn()
{
    auto item = [this](int32_t id) { return sADMDialog.GetItem(m_dialog, id); };
    SPPlugin* plugin = m_plugin.PluginRef();
    DrapescopeListSources sources;
    sources.plugin = plugin;
    sources.channels = m_plugin.Channels();
    sources.defaultName = GetPluginString(plugin, 16091);
    sources.copyWord = GetPluginString(plugin, 16092);
    sources.files = tvrk::extensions::ExtensionsFileList();
    sources.documentTitle = m_plugin.DocumentTitle();
    DrapescopeListItems listItems;
    listItems.list = item(33);
    listItems.scrollBar = item(34);
    listItems.editField = item(35);
    listItems.newButton = item(37);
    listItems.preferencesButton = item(38);
    listItems.information = item(39);
    for (int32_t k = 0; k < 3; ++k) {
        listItems.newPictures[k] += m_pictureBase;
        listItems.preferencesPictures[k] += m_pictureBase;
    }
    // The list group gets only a raw pointer to the filler, so the filler has to outlive it.
    m_filler = std::make_unique<CLayoutFillFromDrapescope>();
    if (listItems.list && m_plugin.MarkedModel() && m_plugin.PanelLayout())
        m_list = new DrapescopeViewGroup(this, listItems, m_plugin.DataController(), m_plugin.Model(),
                                         m_plugin.MarkedModel(), m_plugin.PanelLayout(), m_filler.get(),
                                         sources, m_plugin.Preferences(), m_plugin.DocumentInfo().resolution);

    DrapescopeTextureSources textureSources;
    textureSources.plugin = plugin;
    textureSources.files = tvrk::extensions::ExtensionsFileList();
    textureSources.suite = ShellChannelPortsSuite();
    textureSources.drawer = nullptr;
    textureSources.documentMode = uint32_t(m_plugin.DocumentInfo().mode);
    // These two groups are handed to the tab pane but stay the dialog's to delete.
    m_textureTab = new DrapescopeTextureTabGroup(this, textureSources);
    m_settingsTab = new DrapescopeSettingsTabGroup(this, m_plugin.Channels());
    TabPaneInfo tabs{};
    ClearTabPaneInfo(tabs);
    tabs.count = 2;
    std::strncpy(tabs.titles[0], GetPluginString(plugin, 16061).c_str(), 255);
    std::strncpy(tabs.titles[1], GetPluginString(plugin, 16062).c_str(), 255);
    tabs.panes[0] = m_textureTab;
    tabs.panes[1] = m_settingsTab;
    if (wxControl* tabItem = item(89))
        m_tabs = new DrapescopeTabPane(tabItem, tabs);

    // The three pictures of a button have consecutive numbers. With a base of 1000, button(41,
    // 16043) uses 17043, 17044 and 17045.
    const auto button = [&](int32_t id, int32_t picture) {
        return DrapescopePictureButton{item(id), m_pictureBase + picture, m_pictureBase + picture + 1,
                                       m_pictureBase + picture + 2};
    };
    DrapescopeTools* tools = m_plugin.Tools();
    // Without tools there is no tool bar, and m_toolBar goes into the column as null.
    if (tools) {
        const DrapescopePreviewTools switched{
            tools->grid.get(), tools->textureGrid.get(), tools->selector.get(), tools->textureSelector.get(),
            tools->rule.get(), tools->eyedropper.get(),  tools->creator.get()};
        m_toolBar = new DrapescopeToolBarGroup(this, switched,
                                               {button(40, 16040), button(41, 16043), button(42, 16046),
                                                button(43, 16049), button(48, 16067), button(49, 16079)});
    }
    m_operatorBar = new DrapescopeOperatorBarGroup(
        this, {button(44, 16052), button(45, 16055), button(46, 16052), button(47, 16055),
               DrapescopePictureButton{item(93), m_pictureBase + 16058, 0, 0},
               DrapescopePictureButton{item(94), m_pictureBase + 16059, 0, 0}});
    m_showBar = new DrapescopeShowBarGroup(this, {button(80, 16070), button(81, 16073), button(82, 16076)});
    m_column = new DrapescopeEditGroup(this, 90, {3, 4, 1, 2, 30, 32},
                                       {m_list, m_tabs, m_toolBar, m_operatorBar, m_showBar});
}

// Connects broadcasters to listeners, and so decides who learns of a change. It must run after
// MakeViews and MakeColumn, as it links only what exists at that moment, and before the first
// broadcast, which would otherwise reach nobody.
void DrapescopeDialog::Wire()
{
    DrapescopeTools* tools = m_plugin.Tools();
    std::vector<CListener*> layers;
    if (CPILayerDrapescope* drape = m_plugin.DrapeLayer())
        layers.push_back(drape);
    if (CPILayerVirtualTexture* texture = m_plugin.TextureLayer())
        layers.push_back(texture);
    // A null at either end is skipped, so absent panes and tools need no test at each call. A pair
    // already linked is left alone, so overlapping lists below do not deliver a message twice.
    const auto hears = [](CBroadcaster* from, CListener* to) {
        if (from && to && !from->HasListener(to))
            from->AddListener(to);
    };
    // The dialog's own broadcasts, such as a changed model or a panel after undo, reach the layers
    // this way.
    for (CListener* layer : layers)
        hears(this, layer);
    if (tools)
        hears(tools->rule.get(), this);
    if (CPILayerVirtualTexture* texture = m_plugin.TextureLayer())
        hears(texture, this);
    // The views need the dialog as a source for the size change that Notify broadcasts.
    for (ItemPane* view : {static_cast<ItemPane*>(m_modelView), static_cast<ItemPane*>(m_textureView)})
        if (view)
            hears(this, view);

    if (m_list) {
        DrapescopeViewContainerPane* list = m_list->list;
        // Everything that follows the panel list: the layers, the tabs, two of the bars, the
        // texture view, this dialog and five of the tools. The casts give the mixed types one
        // common type for the loop.
        std::vector<CListener*> told = layers;
        for (CListener* l : {static_cast<CListener*>(m_textureTab), static_cast<CListener*>(m_settingsTab),
                             static_cast<CListener*>(m_tabs), static_cast<CListener*>(m_toolBar),
                             static_cast<CListener*>(m_operatorBar), static_cast<CListener*>(m_textureView),
                             static_cast<CListener*>(this)})
            told.push_back(l);
        if (tools)
            for (CListener* l : {static_cast<CListener*>(tools->grid.get()),
                                 static_cast<CListener*>(tools->textureGrid.get()),
                                 static_cast<CListener*>(tools->selector.get()),
                                 static_cast<CListener*>(tools->textureSelector.get()),
                                 static_cast<CListener*>(tools->creator.get())})
                told.push_back(l);
        for (CListener* l : told)
            hears(list, l);
        // The links back to the list. The selectors and the creator now both hear the list and are
        // heard by it, so a handler that answers each message with another could go round in a
        // circle.
        if (tools) {
            hears(tools->selector.get(), list);
            hears(tools->textureSelector.get(), list);
            hears(tools->creator.get(), list);
            hears(tools->creator.get(), m_toolBar);
            hears(tools->eyedropper.get(), list);
        }
        if (m_list->preferencesButton) {
            for (CListener* l : layers)
                hears(m_list->preferencesButton, l);
            if (tools)
                for (CListener* l :
                     {static_cast<CListener*>(tools->grid.get()), static_cast<CListener*>(tools->rule.get()),
                      static_cast<CListener*>(tools->creator.get()),
                      static_cast<CListener*>(tools->selector.get()),
                      static_cast<CListener*>(tools->textureGrid.get()),
                      static_cast<CListener*>(tools->textureSelector.get())})
                    hears(m_list->preferencesButton, l);
        }
        if (m_list->information)
            hears(this, m_list->information);
        hears(m_settingsTab, list);
    }
    // What the tabs' panes, the bars and the groups change reaches the layers and the dialog.
    std::vector<CBroadcaster*> changers;
    // A pane inside a tab group is a broadcaster of its own, so the panes are collected one by one
    // as well as their groups.
    for (GroupPane* group : {static_cast<GroupPane*>(m_textureTab), static_cast<GroupPane*>(m_settingsTab)})
        if (group)
            for (int32_t i = 0; i < group->CountPanes(); ++i)
                changers.push_back(group->GetPane(i));
    for (CBroadcaster* b :
         {static_cast<CBroadcaster*>(m_textureTab), static_cast<CBroadcaster*>(m_settingsTab),
          static_cast<CBroadcaster*>(m_operatorBar), static_cast<CBroadcaster*>(m_showBar),
          static_cast<CBroadcaster*>(m_toolBar)})
        if (b)
            changers.push_back(b);
    // One rule for all of them: the layers hear the change and so does this dialog.
    for (CBroadcaster* b : changers) {
        for (CListener* l : layers)
            hears(b, l);
        hears(b, this);
    }
    if (tools && m_toolBar)
        for (CListener* l :
             {static_cast<CListener*>(tools->grid.get()), static_cast<CListener*>(tools->textureGrid.get()),
              static_cast<CListener*>(tools->creator.get())}) {
            hears(m_toolBar, l);
            auto* bar = static_cast<DrapescopeToolBarGroup*>(m_toolBar);
            // The count matches the six buttons given to the tool bar in MakeColumn; the two have
            // to change together. Both the bar and its single buttons are linked, since either can
            // be the sender.
            for (int32_t k = 0; k < 6; ++k)
                hears(bar->Button(k), l);
        }
}

// Compares where the panes are with where LayoutAreas wants them, then moves or resizes them. The
// screen rectangles come from CoverScreens, so Init has to call that first.
void DrapescopeDialog::LayOut()
{
    if (!m_column)
        return;
    const VRect column = BoundsOf(m_column);
    const VRect model = m_modelView ? BoundsOf(m_modelView) : VRect{};
    const VRect texture = m_textureView ? BoundsOf(m_textureView) : VRect{};
    const VRect splitter = m_splitter ? BoundsOf(m_splitter) : VRect{};
    const DrapescopeAreas areas = LayoutAreas(ToVRect(m_main), ToVRect(m_second), m_previewScreen == 0,
                                              column, model, texture, splitter);
    const auto height = [](const VRect& r) { return r.bottom - r.top; };
    const auto width = [](const VRect& r) { return r.right - r.left; };
    // ResizeBy takes differences: a column going from 300 x 700 to 300 x 1000 gets (0, 300).
    m_column->ResizeBy(width(areas.column) - width(column), height(areas.column) - height(column));
    // On one display only the splitter is resized and the two views, which it was built with, are
    // not placed here. With two displays the column and both views are positioned separately.
    if (!areas.twoDisplays) {
        if (m_splitter)
            m_splitter->ResizeBy(width(areas.splitter) - width(splitter),
                                 height(areas.splitter) - height(splitter));
        return;
    }
    m_column->MoveTo(areas.column.left, areas.column.top);
    Place(m_modelView, areas.modelView);
    Place(m_textureView, areas.textureView);
}

// The order matters: the window is scaled and the screens covered before sizes are read, the
// picture base is chosen before any picture is set, and panes are made, then linked, then laid out
// before anything is broadcast.
int32_t DrapescopeDialog::Init()
{
    const GlobalsADMItem globals;
    CStPrefFileXML* preferences = m_plugin.Preferences();
    int32_t screen = 0;
    if (preferences && PrefGetLong("Interface.PreviewScreen", &screen))
        m_previewScreen = screen;
    // Without caption, close box and resizing border the window has no frame controls, so ending
    // it is left to the buttons handled in Notify.
    m_dialog->SetWindowStyleFlag(
        (m_dialog->GetWindowStyleFlag() & ~long(wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER)) |
        wxBORDER_NONE);
    ScaleDialogToScreen(m_dialog);
    const CoveredScreens covered = CoverScreens(m_dialog);
    // Kept as the size against which Notify measures later changes.
    m_rect = covered.dialogRect;
    m_main = covered.mainRect;
    m_second = covered.secondRect;
    StyleDialogItems(m_dialog);
    for (const int32_t id : {91, 92})
        if (wxControl* line = sADMDialog.GetItem(m_dialog, id))
            StyleSeparatorLine(line);
    const int32_t brightness = GetPanelBrightness();
    // Brightness levels 2 and 3 use a second set of pictures numbered 1000 higher, so the logo
    // 16001 becomes 17001.
    m_pictureBase = brightness == 2 || brightness == 3 ? 1000 : 0;
    ShowLogo();
    if (wxControl* title = sADMDialog.GetItem(m_dialog, kTitle)) {
        sADMItem.SetJustify(title, ADMJustify(1));
        SetItemTextUTF8(title, m_plugin.DocumentTitle());
    }
    uint8_t drawTiles = 0;
    // A missing preference counts as off. OnDestroy writes the value back.
    m_drawTiles = preferences && PrefGetBoolean(kDrawTileKey, &drawTiles) && drawTiles != 0;
    MakeViews();
    MakeColumn();
    Wire();
    LayOut();
    StartTextureView();
    Point32 start{}, end{};
    // A rule already stored in the model is measured at once. This has to follow Wire, which makes
    // the information pane a listener.
    if (m_plugin.Model() && m_plugin.Model()->GetRule(start, end))
        ShowRuleLength(VPoint{start.v, start.h}, VPoint{end.v, end.h});
    m_autosave = sADMDialog.CreateTimer(m_dialog, kAutosaveMilliseconds, 0, &AutosaveProc, nullptr, 0);
    // Enter and Escape close nothing.
    sADMDialog.SetDefaultItemID(m_dialog, 0);
    sADMDialog.SetCancelItemID(m_dialog, 0);
    for (const int32_t id : {int32_t(kOK), int32_t(kCancel), int32_t(kSimulation)})
        if (wxControl* item = sADMDialog.GetItem(m_dialog, id)) {
            // The pane is kept in m_buttons, which DeletePanes empties.
            m_buttons.push_back(new PushButtonPane(item, nullptr));
            sADMItem.Activate(item, 0);
        }
    SetPanelBackground(m_dialog);
    return CommanderDialog::Init();
}

// Handles the three buttons, then checks whether the window's size has changed, and in every case
// passes the notifier on to the base class.
void DrapescopeDialog::Notify(jovADMNotifier* notifier)
{
    jovADMNotifierSuite2 notifiers;
    wxControl* item = notifiers.GetItem(notifier);
    if (item && notifiers.IsNotifierType(notifier, kADMUserChangedNotifier)) {
        const int32_t id = sADMItem.GetID(item);
        if (id == kOK) {
            sADMDialog.EndModal(m_dialog, kOK, 0);
        } else if (id == kCancel) {
            int32_t end = kCancel;
            // An unchanged model closes without a question. Otherwise answer 1 ends as OK, 0 ends
            // as Cancel, and any other answer leaves 0, which keeps the dialog open.
            if (m_plugin.IsModelChanged()) {
                const int32_t answer = AskQuestionResource(m_plugin.PluginRef(), kSaveChanges, m_dialog);
                end = answer == 1 ? kOK : answer == 0 ? kCancel : 0;
            }
            if (end != 0)
                sADMDialog.EndModal(m_dialog, end, end == kCancel);
        } else if (id == kSimulation) {
            RunSimulationDialog();
        }
        _t_ADMRect bounds{};
        sADMDialog.GetBoundsRect(m_dialog, &bounds);
        // Only a change of size is broadcast. From 1200 x 800 to 1300 x 780 the listeners get 100
        // and -20 packed in one integer; a window that merely moved sends nothing.
        const int32_t dw = Width(bounds) - Width(m_rect), dh = Height(bounds) - Height(m_rect);
        if (dw != 0 || dh != 0) {
            int32_t packed = PackPanePoint(dw, dh);
            BroadcastMessage(kPaneResizeBy, &packed);
        }
        // Stored even when nothing was sent, so the next difference is counted from here and no
        // change is applied twice.
        m_rect = bounds;
    }
    // When the window appears the panel list is made the active item.
    if (notifiers.IsNotifierType(notifier, kADMShowWindowNotifier) && m_list && m_list->list)
        sADMItem.Activate(m_list->list->GetItem(), 1);
    CommanderDialog::Notify(notifier);
}

void DrapescopeDialog::ShowLogo()
{
    wxControl* logo = sADMDialog.GetItem(m_dialog, kLogo);
    if (logo)
        sADMItem.SetPictureID(logo, m_pictureBase + kLogoPicture, 1.0f, 1.0f);
    wxControl* version = sADMDialog.GetItem(m_dialog, kVersion);
    if (!version)
        return;
    sADMItem.SetJustify(version, ADMJustify(2));
    SetItemTextUTF8(version, kVersionText);
    ColorPanelItem(version);
    if (logo) {
        // Its right edge 10 pixels left of the picture's.
        _t_ADMRect picture{}, text{};
        sADMItem.GetBoundsRect(logo, &picture);
        sADMItem.GetBoundsRect(version, &text);
        // With the picture's right edge at 200 and a text 40 wide, the text starts at 150 and ends
        // at 190; its height on the screen is unchanged.
        sADMItem.Move(version, picture.right - 10 - (text.right - text.left), text.top);
    }
}

// Sets the zoom first and the scroll position second, because the centring below reads the zoom
// back from the pane.
void DrapescopeDialog::StartTextureView()
{
    if (!m_textureView)
        return;
    double zoom = 0.25;
    // A missing, zero, negative or infinite value falls back to a quarter. The test is written as
    // !(zoom > 0) because that also catches a NaN, which zoom <= 0 would let through.
    if (!m_plugin.Preferences() || !PrefGetDouble(DrapescopePreferencesDialog::kScaleKey, &zoom) ||
        !(zoom > 0) || !std::isfinite(zoom))
        zoom = 0.25;
    m_textureView->ListenToMessage(kPreviewZoom, &zoom);
    wxControl* item = sADMDialog.GetItem(m_dialog, kTexturePreview);
    PreviewPane* pane = m_textureView->GetPreviewPane();
    CPILayerVirtualTexture* texture = m_plugin.TextureLayer();
    if (!item || !pane || !texture)
        return;
    // Half the texture, scaled, at the middle of the view.
    const VRapport repeat = texture->GetRepeatInfo();
    _t_ADMRect local{};
    sADMItem.GetLocalRect(item, &local);
    // The tile is moved to start at 0, so only its size counts: one from 100 to 300 is centred as
    // 0 to 200.
    const VPoint origin =
        CentredOrigin(VRect{0, 0, repeat.tileBottom - repeat.tileTop, repeat.tileRight - repeat.tileLeft},
                      pane->GetZoom(), Width(local), Height(local));
    // The pane takes each scroll position through a pointer, so the constant origin is copied into
    // variables.
    int32_t h = origin.h, v = origin.v;
    pane->ListenToMessage(kPreviewScrollH, &h);
    pane->ListenToMessage(kPreviewScrollV, &v);
}

// Limits what the texture view shows to the area chosen in the preferences; choice 0 stands in
// when none is stored.
void DrapescopeDialog::ShowTextureArea(const VRapport& repeat)
{
    PreviewPane* pane = m_textureView ? m_textureView->GetPreviewPane() : nullptr;
    if (!pane)
        return;
    int32_t choice = 0;
    if (!m_plugin.Preferences() || !PrefGetLong(DrapescopePreferencesDialog::kRepeatKey, &choice))
        choice = 0;
    const VRect tile{repeat.tileTop, repeat.tileLeft, repeat.tileBottom, repeat.tileRight};
    // A positive extent wins, otherwise the tile's own size is used. For a tile from 100 to 300,
    // an extent of 0 gives 200 and an extent of 900 gives 900.
    const int32_t width = repeat.extentH > 0 ? repeat.extentH : repeat.tileRight - repeat.tileLeft;
    const int32_t height = repeat.extentV > 0 ? repeat.extentV : repeat.tileBottom - repeat.tileTop;
    VRect area = TextureVisibleArea(choice, tile, width, height);
    pane->ListenToMessage(kPreviewDocumentRect, &area);
}

void DrapescopeDialog::ShowRuleLength(const VPoint& start, const VPoint& end)
{
    // Without a model the lengths are worked out at a rate of 1.
    const double rate = m_plugin.Model() ? m_plugin.Model()->GetRate() : 1.0;
    DrapescopeRuleLengths lengths =
        RuleLengths(start, end, m_plugin.DocumentInfo().resolution, m_plugin.RulerUnit(), rate);
    // The dialog stops listening while it broadcasts, so an answer coming back is not handled in
    // the middle of the call. The former value is restored rather than true, which keeps nested
    // calls from switching listening on too early.
    const bool was = listening;
    listening = false;
    BroadcastMessage(drapescope_panes::kRuleMeasured, &lengths);
    listening = was;
}

void DrapescopeDialog::RunSimulationDialog()
{
    DrapescopeSimulationRun run;
    // These arguments carry no tool, unlike those of the model view.
    run.preview = ModelPreview(m_plugin);
    run.drape = m_plugin.DrapeLayer();
    run.targetID = m_plugin.DocumentID();
    run.name = m_plugin.SimulationName();
    // The lambda refers to the plugin itself and not to this dialog.
    DrapescopePlugin& plugin = m_plugin;
    run.make = [&plugin](const std::string& name, ProgressUI* progress) {
        return plugin.MakeSimulation(name, progress);
    };
    // What the simulation document shows is the dialog's effect; its answer changes
    // nothing here.
    RunDrapescopeSimulationDialog(m_plugin.PluginRef(), run);
}

// The message number decides what the parameter points to, so each branch makes its own cast and,
// where it reads the parameter, its own null test.
void DrapescopeDialog::ListenToMessage(int32_t message, void* parameter)
{
    if (message == drapescope_messages::kRepeatInfo && parameter) {
        ShowTextureArea(*static_cast<const VRapport*>(parameter));
    } else if (message == drapescope_messages::kCurrentPanel) {
        auto* panel = static_cast<CDrapescopePanel*>(parameter);
        wxControl* item = sADMDialog.GetItem(m_dialog, kTexturePreview);
        if (!panel || !m_textureView || !item)
            return;
        PreviewPane* pane = m_textureView->GetPreviewPane();
        if (!pane)
            return;
        Rect32 bounds{};
        // A newly current panel is brought to the middle of the texture view, using the bounds of
        // its texture grid at the pane's present zoom.
        panel->GetTextureGrid().GetBounds(bounds);
        _t_ADMRect local{};
        sADMItem.GetLocalRect(item, &local);
        const VPoint origin = CentredOrigin(VRect{bounds.top, bounds.left, bounds.bottom, bounds.right},
                                            pane->GetZoom(), Width(local), Height(local));
        int32_t h = origin.h, v = origin.v;
        // Sent straight to the texture pane rather than broadcast, so the model view keeps its
        // position.
        pane->ListenToMessage(kPreviewScrollH, &h);
        pane->ListenToMessage(kPreviewScrollV, &v);
    } else if (message == drapescope_groups::kBeginGridCreation) {
        if (wxControl* item = sADMDialog.GetItem(m_dialog, kModelPreview))
            sADMItem.Activate(item, 1);
    } else if ((message == 17305 || message == 17306) && parameter) {
        // Both messages carry an array of two points, start and end. 17305 also asks for the real
        // size; 17306 only measures.
        const auto* points = static_cast<const VPoint*>(parameter);
        if (message == 17305 && m_plugin.Model()) {
            const Point32 start{points[0].v, points[0].h}, end{points[1].v, points[1].h};
            if (AskRealSize(m_plugin.PluginRef(), *m_plugin.Model(), start, end,
                            m_plugin.DocumentInfo().resolution, m_plugin.RulerUnit())) {
                // A real size was accepted, so the listeners are told about the model, with the
                // dialog's own listening off as in ShowRuleLength.
                const bool was = listening;
                listening = false;
                BroadcastMessage(drapescope_messages::kModelChanged, m_plugin.Model());
                listening = was;
            }
        }
        // Comes after the question because the length uses the model's rate, which is read only
        // now.
        ShowRuleLength(points[0], points[1]);
    }
}

bool DrapescopeDialog::ObeyCommand(uint32_t command, void* parameter)
{
    // The key is in the upper 16 bits and the modifiers in the lower. 0x005A0040 is Z with control
    // and undoes; 0x005A0060 adds shift and redoes.
    const uint32_t key = command >> 16;
    const uint32_t modifiers = command & 0xFFFF;
    if ((key != 'Z' && key != 'z') || !(modifiers & kControl))
        return CCommander::ObeyCommand(command, parameter);
    // Without a marked model the key still counts as handled and is not offered to the base class.
    CDrapescopeDataMarked* marked = m_plugin.MarkedModel();
    if (!marked)
        return true;
    const int16_t status = (modifiers & kShift) ? marked->RedoSelected() : marked->UndoSelected();
    // Any status but 0 means nothing was undone or redone: it beeps, and no panel is reported as
    // changed.
    if (status != 0) {
        sADMBasic.Beep();
        return true;
    }
    // Each panel with mark 1 is announced by itself, because the message carries a single panel.
    if (CDrapescopeData* model = m_plugin.Model())
        for (int32_t i = 0; i < model->GetCount(); ++i)
            if (CDrapescopePanel* panel = model->GetPanel(i); panel && panel->HasMark(1))
                BroadcastMessage(drapescope_messages::kPanelChanged, panel);
    return true;
}

// Deletes in order of dependence, users before what they use, and sets every pointer to null so
// that the function can run again from the destructor.
void DrapescopeDialog::DeletePanes()
{
    for (PushButtonPane* button : m_buttons)
        delete button;
    m_buttons.clear();
    delete m_splitter;
    m_splitter = nullptr;
    // The column owns the list group, the tabs and the three bars.
    delete m_column;
    m_column = nullptr;
    m_list = nullptr;
    m_tabs = nullptr;
    m_toolBar = m_operatorBar = m_showBar = nullptr;
    // Deleted after the column, since the tab pane that refers to them goes with it.
    delete m_textureTab;
    delete m_settingsTab;
    m_textureTab = nullptr;
    m_settingsTab = nullptr;
    delete m_modelView;
    delete m_textureView;
    m_modelView = nullptr;
    m_textureView = nullptr;
    // Last, as the list group that was given this pointer is gone by now.
    m_filler.reset();
}

// The timer is stopped first, so that no autosave call arrives while the panes are being taken
// apart.
void DrapescopeDialog::OnDestroy()
{
    if (m_autosave) {
        sADMDialog.AbortTimer(m_dialog, m_autosave);
        m_autosave = nullptr;
    }
    if (m_plugin.Preferences())
        PrefSetBoolean(kDrawTileKey, m_drawTiles ? 1 : 0);
    // The panes hold items of this dialog, so they are deleted before the base class does its own
    // teardown.
    DeletePanes();
    CommanderDialog::OnDestroy();
}

int32_t RunDrapescopeDialog(DrapescopePlugin& plugin, int32_t dialogID)
{
    DrapescopeDialog dialog(plugin);
    const int32_t answer = dialog.Modal(plugin.PluginRef(), nullptr, dialogID, 0, 8, nullptr);
    // Answers 1 and 2 are passed on; anything else, such as 0 from a dialog that failed to run,
    // becomes -1.
    return answer == 1 || answer == 2 ? answer : -1;
}
