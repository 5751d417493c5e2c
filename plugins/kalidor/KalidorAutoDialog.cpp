/*
 * Builds and runs the separation editor: it creates the panes, connects them with the run's
 * processing stages and eyedroppers, and lays them out beside two previews. Most of the work is
 * wiring, since panes, lists and stages afterwards talk to each other through broadcast messages
 * and not through this class. The run's state owns the separation, the stages and the eyedroppers;
 * the dialog owns its panes. Init must create panes before it wires or measures them, and
 * OnDestroy reads the preferences back from the panes before it deletes them.
 */
#include "plugins/kalidor/KalidorAutoDialog.h"

#include "framework/cms/CStPrefFileXML.h"
#include "framework/host/ShellFunctions.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/preview/CPIEyedropperComponent.h"
#include "framework/host/stages/CPILayerKalidor.h"
#include "framework/host/stages/CPILayerPreKalidor.h"
#include "framework/host/stages/CPILayerSepCurve.h"
#include "framework/host/stages/CPILayerSepNColoration.h"
#include "framework/layout/CLayoutFillFromColorIndexedIntensityList.h"
#include "framework/layout/CLayoutFillFromColorIndexedList.h"
#include "framework/layout/CLayoutFillFromSepItem.h"
#include "framework/layout/CLayoutFillFromSeparation.h"
#include "framework/panes/AlertFunctions.h"
#include "framework/panes/ColorProfilePane.h"
#include "framework/panes/CurrentDrawerDisplay.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PanelDialogLook.h"
#include "framework/panes/PopupFunctions.h"
#include "framework/panes/PreviewPane.h"
#include "framework/panes/PushButtonPane.h"
#include "framework/panes/StaticTextColorValuePane.h"
#include "framework/panes/TabPaneInfo.h"
#include "framework/separation/CColorIndexedMarked.h"
#include "framework/separation/CSeparation.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/kalidor/ChainHistogramRun.h"
#include "plugins/kalidor/EyedropperColorPane.h"
#include "plugins/kalidor/KalidorAutoPlugin.h"
#include "plugins/kalidor/KalidorGenerateDialog.h"
#include "plugins/kalidor/KalidorMessages.h"
#include "plugins/kalidor/KalidorPreferences.h"
#include "plugins/kalidor/KalidorRun.h"
#include "plugins/kalidor/SepItemViewGroup.h"
#include "plugins/kalidor/SeparationEditGroup.h"
#include "plugins/kalidor/SeparationPrefBtnPane.h"
#include "plugins/kalidor/SeparationPreviewGroup.h"
#include "plugins/kalidor/SeparationPrewOptionsPane.h"
#include "plugins/kalidor/SeparationViewGroup.h"
#include "plugins/kalidor/filterpanes/SeparationTextGrayPane.h"
#include "plugins/kalidor/indexed/SepOptionsTabPane.h"
#include "plugins/kalidor/pages/SepFilterCMYViewGroup.h"
#include "plugins/kalidor/pages/SepFilterChannelViewGroup.h"
#include "plugins/kalidor/pages/SepFilterColorIndexedIntensityViewGroup.h"
#include "plugins/kalidor/pages/SepFilterColorIndexedViewGroup.h"
#include "plugins/kalidor/pages/SepFilterHSBViewGroup.h"
#include "plugins/kalidor/pages/SepFilterHSLViewGroup.h"
#include "plugins/kalidor/pages/SepFilterIntensityViewGroup.h"
#include "plugins/kalidor/pages/SepFilterKViewGroup.h"
#include "plugins/kalidor/pages/SepFilterLABViewGroup.h"
#include "plugins/kalidor/pages/SepFilterLevelViewGroup.h"
#include "plugins/kalidor/pages/SepFilterMedianViewGroup.h"
#include "plugins/kalidor/pages/SepFilterSaturationViewGroup.h"
#include "plugins/kalidor/pages/SepFilterSeparationViewGroup.h"
#include "plugins/kalidor/pages/SepFilterWViewGroup.h"

#include <cctype>
#include <cstdio>
#include <memory>
#include <wx/dialog.h>

namespace {

// A listens to B: A is added to B's listeners.
void Hears(CListener* listener, CBroadcaster* broadcaster)
{
    // Ignores a null on either side, so the wiring code can name panes, stages and eyedroppers
    // that were not made.
    if (listener && broadcaster)
        broadcaster->AddListener(listener);
}

// The message of the reader eyedroppers' samples, which the sample chip and values take.
constexpr int32_t kSourceSample = KalidorRun::kSourceDropperCodes[0];

} // namespace

// Keeps a reference to the run, which therefore has to outlive the dialog.
KalidorAutoDialog::KalidorAutoDialog(KalidorRun& run)
    : CBroadcaster(run.Controller()), CListener(run.Controller()), CCommander(run.Controller()), m_run(run)
{
}

KalidorAutoDialog::~KalidorAutoDialog()
{
    // Finds only null pointers after OnDestroy, and otherwise deletes what Init left behind.
    DeletePanes();
}

// Brightness 2 and 3 use the pictures from 17000, other values those from 16000. At brightness 2,
// three(103) gives 17103, 17104 and 17105, the separation list starts at 19000 and the filter list
// at 19002.
KalidorPictureSet KalidorAutoDialog::PicturesForBrightness(int32_t brightness)
{
    const int32_t base = brightness == 2 || brightness == 3 ? 17000 : 16000;
    auto three = [base](int32_t first) {
        return std::array<int32_t, 3>{base + first, base + first + 1, base + first + 2};
    };
    // The triples are matched to the fields by position, so their order must follow the
    // declaration of KalidorPictureSet; the two zeros are filled in just below.
    KalidorPictureSet set{three(103), three(106), three(109), three(112), three(300), 0, 0};
    set.separationListBase = base == 17000 ? 19000 : 18000;
    set.filterListBase = set.separationListBase + 2;
    return set;
}

// An index outside the list gives null instead of failing, so callers can ask for four eyedroppers
// whatever number the run made.
CPIEyedropperComponent* KalidorAutoDialog::Eyedropper(int32_t index) const
{
    return index >= 0 && size_t(index) < m_run.State().eyedroppers.size()
               ? m_run.State().eyedroppers[size_t(index)].get()
               : nullptr;
}

int32_t KalidorAutoDialog::Init()
{
    // The panel colours, scale and brightness are read while this holds them.
    const GlobalsADMItem globals;
    // Scaling comes before placing, because the placement takes the scaled size as its minimum.
    ScaleDialogToScreen(m_dialog);
    sADMDialog.SetFont(m_dialog, kPaletteFont);
    PlaceOnScreens();
    const KalidorPictureSet pictures = PicturesForBrightness(GetPanelBrightness());
    StyleItems(pictures);
    const bool b0 = PluginFileNameHasB0(sADMDialog.GetPluginRef(m_dialog));
    SetLogoAndVersionText(m_dialog, kLogo, kVersionText, kVersion, "", b0 ? kLogoPictureB0 : kLogoPicture,
                          10);
    // The panes must exist before LayOut, which measures them to work out its plan.
    CreatePanes(pictures);
    LayOut();
    // The timer's handle is kept so that OnDestroy can stop it.
    m_autosaveTimer =
        sADMDialog.CreateTimer(m_dialog, kAutosaveMilliseconds, 0, &AutosaveTimerProc, nullptr, 0);
    sADMDialog.SetDefaultItemID(m_dialog, 0);
    sADMDialog.SetCancelItemID(m_dialog, 0);
    // Pointers to the three members are paired by position with the item ids, so one loop can make
    // the button panes; a missing item leaves its pointer null.
    PushButtonPane** buttons[3] = {&m_okPane, &m_cancelPane, &m_makePane};
    const int32_t ids[3] = {kOK, kCancel, kMake};
    for (int i = 0; i < 3; ++i)
        if (wxControl* item = sADMDialog.GetItem(m_dialog, ids[i])) {
            *buttons[i] = new PushButtonPane(item, nullptr);
            sADMItem.Activate(item, 0);
        }
    SetPanelBackground(m_dialog);
    // The editor has no close box, but a window manager's close request (Alt+F4) still
    // comes: it is the Cancel button, so a changed separation is asked about instead of
    // being dropped without a word.
    m_dialog->Bind(wxEVT_CLOSE_WINDOW, &KalidorAutoDialog::OnCloseRequest, this);
    // The base class starts last, when the panes are already made, wired and placed.
    return CommanderDialog::Init();
}

// The rectangles kept here are the space that LayOut later divides between the editing column and
// the previews.
void KalidorAutoDialog::PlaceOnScreens()
{
    // The scaled resource size is the least the window may shrink to.
    m_bounds = PlaceDialogOverWorkspace(m_dialog);
}

void KalidorAutoDialog::StyleItems(const KalidorPictureSet&)
{
    StyleDialogItems(m_dialog);
    for (int32_t line : {kLine1, kLine2})
        StyleSeparatorLine(sADMDialog.GetItem(m_dialog, line));
}

// The order matters: each wiring step needs the panes made before it, the tab strip takes the
// filter pages and hears the filter list, and the edit group collects pointers to nearly
// everything made earlier.
void KalidorAutoDialog::CreatePanes(const KalidorPictureSet& pictures)
{
    CreatePreviews();
    CreateSamplePanes();
    CreateFilterGroups();
    WireFilterGroups();
    CreateLists(pictures);
    WireLists();
    CreateOptionsTab(pictures);
    CreateEditGroup();
}

void KalidorAutoDialog::CreatePreviews()
{
    auto item = [this](int32_t id) { return sADMDialog.GetItem(m_dialog, id); };
    const PSDocumentInfo& doc = m_run.State().documentInfo;
    const int32_t width = int32_t(doc.width), height = int32_t(doc.height);
    // The rectangle is written top, left, bottom, right, so height comes before width.
    const VRect document{0, 0, height, width};
    // The previews ask for the chain's own output; the stages read the analysis planes
    // the pre-combination stage makes, as the generation's pass does.
    ChannelSelection view = EmptyChannelSelection();
    view.mode = m_run.State().pixelInfo.mode;
    ChannelSelection defaults = m_run.State().pixelInfo;
    defaults.mask[kChannelListComposite] = CPILayerPreKalidor::kAnalysisPlanes;
    // The previews show the document through its embedded profile if it has one, else through the
    // working RGB space.
    const std::string profile =
        m_run.State().hasEmbeddedProfile ? m_run.State().sourceProfile.m_name : m_run.State().workingRGB;
    // Read once here; OnDestroy stores the value again after asking the first preview for its
    // current state.
    m_drawTiles = kalidor_prefs::GetDrawTileEnable();
    CPIPreviewComponentCTNR* tools[2] = {m_run.State().sourcePreview.get(),
                                         m_run.State().separationPreview.get()};
    // One row of item ids for each preview: the first seven fill the group's Items and the eighth
    // is passed separately.
    static constexpr int32_t kItems[2][8] = {{5, 6, 7, 8, 9, 10, 11, 56}, {12, 13, 14, 15, 16, 17, 18, 35}};
    SeparationPreviewGroup** groups[2] = {&m_preview1, &m_preview2};
    for (int32_t index = 0; index < 2; ++index) {
        const int32_t* ids = kItems[index];
        bool complete = true;
        for (int32_t k = 0; k < 8; ++k)
            complete = complete && item(ids[k]);
        // A preview is made only with its eight items and the main chain present. Otherwise its
        // pointer stays null, and LayOut then moves nothing.
        if (!complete || !m_run.State().mainChain)
            continue;
        const PreviewSPRGroup::Items items{item(ids[0]), item(ids[1]), item(ids[2]), item(ids[3]),
                                           item(ids[4]), item(ids[5]), item(ids[6])};
        auto* group = new SeparationPreviewGroup(items, item(ids[7]), index, document, view, view.mode,
                                                 profile.c_str(), width, height, doc.resolution, defaults,
                                                 &CurrentDrawerDisplay::Shared(), m_run.State().rulerUnits,
                                                 m_run.State().mainChain.get(), tools[index]);
        *groups[index] = group;
        // The tile setting is applied to the first preview alone.
        if (index == 0)
            if (PreviewPane* pane = group->GetPreviewPane())
                pane->SetDrawTile(m_drawTiles);
        // The curve stage hears the group itself, while the four stages hear the group's options.
        Hears(m_run.State().sepCurveStage.get(), group);
        for (CListener* stage : Stages())
            Hears(stage, group->GetOptions());
    }
    // The two panes hear each other so that a change of view in one can be followed by the other;
    // LayOut mutes this link while it places them.
    if (m_preview1 && m_preview2) {
        Hears(m_preview1->GetPreviewPane(), m_preview2->GetPreviewPane());
        Hears(m_preview2->GetPreviewPane(), m_preview1->GetPreviewPane());
    }
}

// The order is part of the contract, because callers pick stages by index: 0 pre-combination, 1
// combination, 2 curve, 3 coloration. Entries may be null.
std::array<CListener*, 4> KalidorAutoDialog::Stages() const
{
    return {m_run.State().preKalidorStage.get(), m_run.State().kalidorStage.get(),
            m_run.State().sepCurveStage.get(), m_run.State().sepColorationStage.get()};
}

// Eyedroppers 0 and 2 feed the colour chip and the RGB values, and 1 and 3 feed the ink values.
// The panes that take source samples are given the message code they must recognise.
void KalidorAutoDialog::CreateSamplePanes()
{
    CPIEyedropperComponent* e1 = Eyedropper(0);
    CPIEyedropperComponent* e2 = Eyedropper(1);
    CPIEyedropperComponent* e3 = Eyedropper(2);
    CPIEyedropperComponent* e4 = Eyedropper(3);

    if (wxControl* item = sADMDialog.GetItem(m_dialog, kSampleChip)) {
        m_profilePane = new EyedropperColorPane<ColorProfilePane>(item, kSourceSample);
        // The chip only displays a sample, so its item is disabled.
        sADMItem.Enable(item, 0);
        Hears(m_profilePane, e1);
        Hears(m_profilePane, e3);
    }
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kSampleValues)) {
        auto* pane = new EyedropperColorPane<StaticTextColorValuePane>(item, kSourceSample);
        pane->SetComposition(0); // RGB
        m_valuePane = pane;
        // The link runs both ways: samples reach the text, and what the text broadcasts reaches
        // both eyedroppers.
        for (CPIEyedropperComponent* dropper : {e1, e3}) {
            Hears(m_valuePane, dropper);
            Hears(dropper, m_valuePane);
        }
    }
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kInkValues)) {
        m_grayPane = new SeparationTextGrayPane(item, m_run.State().separation.get());
        Hears(m_grayPane, e2);
        Hears(m_grayPane, e4);
        // The ink text hears two eyedroppers, but its own messages go to the four of them.
        for (CPIEyedropperComponent* dropper : {e1, e2, e3, e4})
            Hears(dropper, m_grayPane);
    }
    // Every eyedropper and the read-out sample the same square.
    const int32_t sampleSize = kalidor_prefs::GetDropperSize();
    for (CPIEyedropperComponent* dropper : {e1, e2, e3, e4})
        if (dropper)
            dropper->SetSampleSize(sampleSize);
    if (m_grayPane)
        m_grayPane->SetSampleSize(sampleSize);
}

// Makes a page only when the dialog resource contains its frame item; the pointers of absent pages
// stay null, and later steps test for that.
void KalidorAutoDialog::CreateFilterGroups()
{
    auto has = [this](int32_t frame) { return sADMDialog.GetItem(m_dialog, frame) != nullptr; };
    // The pages share pointers to the run's histograms and padlock pictures and own none of them.
    const SepFilterPageData data{&m_run.State().analysis.histograms, m_run.State().padlockClosed.get(),
                                 m_run.State().padlockOpen.get()};
    FilterGroups& f = m_filters;
    if (has(SepFilterIntensityViewGroup::kFrame))
        f.intensity = new SepFilterIntensityViewGroup(this);
    if (has(SepFilterHSLViewGroup::kItems.frame))
        f.hsl = new SepFilterHSLViewGroup(this, data);
    if (has(SepFilterHSBViewGroup::kItems.frame))
        f.hsb = new SepFilterHSBViewGroup(this, data);
    if (has(SepFilterCMYViewGroup::kFrame))
        f.cmy = new SepFilterCMYViewGroup(this);
    if (has(SepFilterKViewGroup::kFrame))
        f.black = new SepFilterKViewGroup(this, data);
    if (has(SepFilterWViewGroup::kFrame))
        f.white = new SepFilterWViewGroup(this, data);
    if (has(SepFilterChannelViewGroup::kFrame)) {
        // The page receives the address of m_channels, so the names are filled in before it is
        // made.
        for (const std::string& name : m_run.ChannelNames())
            m_channels.push_back(PopupChannelRecord{name});
        f.channel = new SepFilterChannelViewGroup(this, &m_channels, m_run.State().channelOffset);
    }
    if (has(SepFilterSeparationViewGroup::kFrame))
        f.separation = new SepFilterSeparationViewGroup(this, m_run.State().separation.get());
    if (has(SepFilterSaturationViewGroup::kFrame))
        f.saturation = new SepFilterSaturationViewGroup(this, data);
    if (has(SepFilterLevelViewGroup::kFrame))
        f.level = new SepFilterLevelViewGroup(this);
    // A palette page needs more than its frame: without the marked list and its layout there would
    // be nothing to show, so the page is left out.
    if (has(SepFilterColorIndexedViewGroup::kFrame) && m_run.State().paletteMarked &&
        m_run.State().layouts[2])
        f.indexed = new SepFilterColorIndexedViewGroup(
            this, SepPaletteListSource{m_run.Controller(), m_run.State().paletteMarked.get(),
                                       m_run.State().layouts[2].get(), m_run.State().paletteFill.get()});
    if (has(SepFilterColorIndexedIntensityViewGroup::kFrame) && m_run.State().intensityMarked &&
        m_run.State().layouts[3])
        f.indexedIntensity = new SepFilterColorIndexedIntensityViewGroup(
            this, SepPaletteListSource{m_run.Controller(), m_run.State().intensityMarked.get(),
                                       m_run.State().layouts[3].get(), m_run.State().intensityFill.get()});
    if (has(SepFilterMedianViewGroup::kFrame))
        f.median = new SepFilterMedianViewGroup(this);
    if (has(SepFilterLABViewGroup::kFrame))
        f.lab = new SepFilterLABViewGroup(this);
    // The pages wait off the dialog, hidden, until the tab strip brings one in; the
    // intensity strip stays in its place.
    for (ItemPane* page : AllFilterGroups()) {
        if (!page)
            continue;
        page->Hide();
        if (page != f.intensity)
            page->MoveTo(-30000, -30000);
    }
}

// The one list used for hiding and for deleting pages, so a new page must be added here or it is
// neither hidden at the start nor freed at the end. Entries may be null.
std::array<ItemPane*, 14> KalidorAutoDialog::AllFilterGroups() const
{
    const FilterGroups& f = m_filters;
    return {f.intensity,        f.hsl,        f.hsb,        f.cmy,   f.black,   f.white,
            f.channel,          f.separation, f.saturation, f.level, f.indexed, f.median,
            f.indexedIntensity, f.lab};
}

// Connects the pages with the combination stage and the eyedroppers. Links to the two lists come
// later, in WireLists, because the lists do not exist yet.
void KalidorAutoDialog::WireFilterGroups()
{
    const FilterGroups& f = m_filters;
    CListener* comb = m_run.State().kalidorStage.get();
    CPIEyedropperComponent* e1 = Eyedropper(0);
    CPIEyedropperComponent* e2 = Eyedropper(1);
    CPIEyedropperComponent* e3 = Eyedropper(2);
    CPIEyedropperComponent* e4 = Eyedropper(3);
    // The combination stage recomputes on every edit; the curves mark the picked colours.
    auto sampled = [&](ItemPane* pane) {
        // Three links for each curve: the stage hears its edits, and the curve hears the source
        // eyedroppers 0 and 2.
        Hears(comb, pane);
        Hears(pane, e1);
        Hears(pane, e3);
    };
    if (f.intensity) {
        Hears(comb, f.intensity->GetSlider());
        Hears(comb, f.intensity->GetModePopup());
    }
    if (f.hsl) {
        sampled(f.hsl->GetHueCurve());
        sampled(f.hsl->GetToneCurve());
    }
    if (f.hsb) {
        sampled(f.hsb->GetHueCurve());
        sampled(f.hsb->GetToneCurve());
    }
    if (f.cmy)
        for (int32_t component = 0; component < 3; ++component)
            Hears(comb, f.cmy->GetSlider(component));
    if (f.black) {
        sampled(f.black->GetLightCurve());
        sampled(f.black->GetSaturationCurve());
    }
    if (f.white)
        sampled(f.white->GetCurve());
    if (f.channel)
        Hears(comb, f.channel->GetPopup());
    if (f.separation)
        Hears(comb, f.separation->GetPopup());
    if (f.saturation)
        sampled(f.saturation->GetCurve());
    // Besides the source samples, the level curve also hears eyedroppers 1 and 3, the ones that
    // feed the ink values.
    if (f.level) {
        sampled(f.level->GetLevelCurve());
        Hears(f.level->GetLevelCurve(), e2);
        Hears(f.level->GetLevelCurve(), e4);
    }
    if (f.median) {
        Hears(comb, f.median->GetSlider());
        Hears(comb, f.median->GetField());
        // The slider and the field hear each other, so an edit in one can be shown in the other.
        Hears(f.median->GetSlider(), f.median->GetField());
        Hears(f.median->GetField(), f.median->GetSlider());
    }
    if (f.lab) {
        Hears(comb, f.lab->GetSlider());
        Hears(comb, f.lab->GetField());
        Hears(comb, f.lab->GetChip());
        Hears(f.lab->GetSlider(), f.lab->GetField());
        // The chip hears the source eyedroppers, so a colour picked in the picture can reach it.
        Hears(f.lab->GetChip(), e1);
        Hears(f.lab->GetChip(), e3);
    }
    // The two palette lists: each hears the source eyedroppers and the other list, and
    // the stages redraw on their changes; the intensities follow the filter intensity.
    ItemPane* palette = f.indexed ? f.indexed->GetList() : nullptr;
    ItemPane* intensities = f.indexedIntensity ? f.indexedIntensity->GetList() : nullptr;
    for (ItemPane* list : {palette, intensities}) {
        if (!list)
            continue;
        Hears(list, e1);
        Hears(list, e3);
        // Stages 1 to 3 hear the lists; the pre-combination stage at index 0 is left out, as it is
        // for the main lists.
        for (CListener* stage : {Stages()[1], Stages()[2], Stages()[3]})
            Hears(stage, list);
    }
    Hears(palette, intensities);
    Hears(intensities, palette);
    if (intensities && f.intensity)
        Hears(intensities, f.intensity->GetSlider());
}

// Builds the filter list group and the separation list group, each only when the run has the
// layout and fill it draws with. The names are read from the plug-in's strings first, because both
// groups use some of them.
void KalidorAutoDialog::CreateLists(const KalidorPictureSet& pictures)
{
    SPPlugin* plugin = sADMDialog.GetPluginRef(m_dialog);
    auto text = [plugin](int32_t id, int32_t size) { return GetPluginString(plugin, id, size); };
    // The lists' words: the filter kinds' short names, the copy word, the prefix of
    // automatic items and their white, black and grey names.
    std::array<std::string, SepItemViewListPane::kKindNameCount> kindNames;
    // The string number is 16080 plus the kind's index, so kind 3 is read from 16083; the order of
    // the strings must match the order of the kinds.
    for (size_t k = 0; k < kindNames.size(); ++k)
        kindNames[k] = text(int32_t(16080 + k), 64);
    const std::string copyWord = text(16060, 64);
    const std::string autoPrefix = text(16061, 64);
    const std::string white = text(16066, 32), black = text(16067, 32), grey = text(16068, 32);

    // Layout 1 belongs to the filter list and layout 0 to the separation list.
    if (m_run.State().layouts[1] && m_run.State().sepItemFill) {
        SepItemViewGroup::Setup setup;
        setup.dialog = m_dialog;
        setup.controller = m_run.Controller();
        setup.layout = m_run.State().layouts[1].get();
        setup.fill = m_run.State().sepItemFill.get();
        setup.kindNames = kindNames;
        setup.copyWord = copyWord;
        setup.indexedColorSource = m_run.State().paletteList.get();
        setup.buttonPictures = pictures.filterOptions;
        setup.listPictureBase = pictures.filterListBase;
        m_itemGroup = new SepItemViewGroup(setup);
    }
    if (m_run.State().layouts[0] && m_run.State().separationFill && m_run.State().separationMarked) {
        SeparationViewGroup::Setup setup;
        setup.dialog = m_dialog;
        setup.controller = m_run.Controller();
        setup.data = m_run.State().separationMarked.get();
        setup.layout = m_run.State().layouts[0].get();
        setup.fill = m_run.State().separationFill.get();
        setup.texts.newName = text(16070, 64);
        setup.texts.copyWord = copyWord;
        setup.texts.autoNames.autoPrefix = autoPrefix;
        setup.texts.autoNames.whiteName = white;
        setup.texts.autoNames.blackName = black;
        setup.texts.autoNames.greyName = grey;
        // The loop runs to the size of the target array, nine names, so the list of kinds read
        // above must hold at least that many.
        for (size_t k = 0; k < setup.texts.autoNames.kindNames.size(); ++k)
            setup.texts.autoNames.kindNames[k] = kindNames[k];
        setup.channelNames = m_run.ChannelNames();
        setup.skipIndex = m_run.State().channelOffset;
        setup.newPictures = pictures.newSeparation;
        setup.contrastPictures = pictures.contrast;
        setup.prefPictures = pictures.preferences;
        setup.listPictureBase = pictures.separationListBase;
        m_separationGroup = new SeparationViewGroup(setup);
        // The automatic separation works on the document's analysis and its own
        // masked histogram run over the document.
        SeparationViewListPane* list = m_separationGroup->GetList();
        const double width = m_run.State().documentInfo.width, height = m_run.State().documentInfo.height;
        SeparationViewListPane::DocumentAnalysis analysis;
        analysis.histograms = m_run.State().analysis.histograms;
        analysis.palette = m_run.State().analysis.indexed;
        analysis.width = width;
        analysis.height = height;
        // This run has a chain of its own, separate from the main one, so counting a masked
        // histogram does not disturb the views of the previews.
        auto histogramRun = std::make_unique<ChainHistogramRun>(ShellChannelPortsSuite(), m_run.Controller(),
                                                                m_run.State().pixelInfo, width, height);
        // The list's runs read the document as the run's own analysis did: the repeat.
        histogramRun->Reader().SetRepeatInfo(m_run.State().repeatInfo);
        histogramRun->Reader().SetRepeatDisplay(m_run.State().repeatDisplay);
        // Ownership of the histogram run passes to the list here, so its reader has to be set up
        // before this call; afterwards histogramRun is empty.
        list->SetDocument(analysis, std::move(histogramRun));
        list->SetIndexedColorSource(m_run.State().paletteList.get());
    }
}

// Connects the two lists with the stages, with each other and with the filter pages. It runs after
// both sides exist and first collects the panes by role, then makes the links in three loops at
// the end.
void KalidorAutoDialog::WireLists()
{
    const FilterGroups& f = m_filters;
    // A missing group gives a null list, and the links that name it are then dropped by Hears.
    ItemPane* filters = m_itemGroup ? m_itemGroup->GetList() : nullptr;
    ItemPane* separations = m_separationGroup ? m_separationGroup->GetList() : nullptr;
    const std::array<CListener*, 4> stages = Stages();
    for (CListener* stage : {stages[1], stages[2], stages[3]}) {
        Hears(stage, filters);
        Hears(stage, separations);
    }
    // The lists hear each other, so a change of the current separation can reach the filter list
    // and a filter edit can reach the separation list.
    Hears(filters, separations);
    Hears(separations, filters);
    Hears(separations, Eyedropper(0));
    Hears(separations, Eyedropper(2));
    // The ink text depends on the separations, so it hears changes in their list as well as
    // samples.
    Hears(m_grayPane, separations);
    if (m_separationGroup) // the production curve chosen in the preferences
        Hears(stages[2], m_separationGroup->GetPrefButton());

    // The filter being edited goes to every page; the bars' padlocks come back to the
    // filter list; the current item's colour goes to the curves and bars.
    std::vector<ItemPane*> editFilter, lockFilter, showItem;
    // The three vectors overlap: a bar, for example, stands in each of them, because it shows the
    // filter, takes the item's colour and sends its padlock back.
    if (f.intensity) {
        for (ItemPane* pane : std::initializer_list<ItemPane*>{
                 f.intensity, f.intensity->GetSlider(), f.intensity->GetField(), f.intensity->GetModePopup()})
            editFilter.push_back(pane);
    }
    // A generic lambda, because the HSL and HSB groups are different types that offer the same
    // four getters.
    auto hue = [&](auto* group) {
        if (!group)
            return;
        for (ItemPane* pane : std::initializer_list<ItemPane*>{group->GetHueCurve(), group->GetToneCurve(),
                                                               group->GetSpectrum(), group->GetToneBar()}) {
            editFilter.push_back(pane);
            showItem.push_back(pane);
        }
        lockFilter.push_back(group->GetSpectrum());
        lockFilter.push_back(group->GetToneBar());
    };
    hue(f.hsl);
    hue(f.hsb);
    // Serves the pages with one curve and one bar. The black page has two such pairs and is
    // handled by itself below.
    auto tone = [&](auto* group) {
        if (!group)
            return;
        for (ItemPane* pane : std::initializer_list<ItemPane*>{group->GetCurve(), group->GetBar()}) {
            editFilter.push_back(pane);
            showItem.push_back(pane);
        }
        lockFilter.push_back(group->GetBar());
    };
    tone(f.white);
    tone(f.saturation);
    if (f.black) {
        for (ItemPane* pane :
             std::initializer_list<ItemPane*>{f.black->GetLightCurve(), f.black->GetLightBar(),
                                              f.black->GetSaturationCurve(), f.black->GetSaturationBar()}) {
            editFilter.push_back(pane);
            showItem.push_back(pane);
        }
        lockFilter.push_back(f.black->GetLightBar());
        lockFilter.push_back(f.black->GetSaturationBar());
    }
    // The level page adds no bar here, so it gives the filter list no padlock to hear.
    if (f.level) {
        editFilter.push_back(f.level->GetLevelCurve());
        showItem.push_back(f.level->GetLevelCurve());
    }
    if (f.cmy)
        for (int32_t component = 0; component < 3; ++component)
            editFilter.push_back(f.cmy->GetSlider(component));
    if (f.channel)
        editFilter.push_back(f.channel->GetPopup());
    if (f.separation)
        editFilter.push_back(f.separation->GetPopup());
    if (f.median) {
        editFilter.push_back(f.median->GetSlider());
        editFilter.push_back(f.median->GetField());
    }
    if (f.lab) {
        editFilter.push_back(f.lab->GetSlider());
        editFilter.push_back(f.lab->GetField());
        editFilter.push_back(f.lab->GetChip());
    }
    if (f.indexed)
        editFilter.push_back(f.indexed->GetList());
    // The intensity list also takes the current item's colour, unlike the plain palette list
    // above, which only follows the filter.
    if (f.indexedIntensity) {
        editFilter.push_back(f.indexedIntensity->GetList());
        showItem.push_back(f.indexedIntensity->GetList());
    }
    // Pages hear the filter list here; the next loop runs the other way, from the padlock bars to
    // the list, and the last one links panes to the separation list.
    for (ItemPane* pane : editFilter)
        Hears(pane, filters);
    for (ItemPane* pane : lockFilter)
        Hears(filters, pane);
    for (ItemPane* pane : showItem)
        Hears(pane, separations);
}

// Maps the groups to the strip's page slots. The intensity group is absent because it stays in
// place and is not a tab; null pages are passed on as they are.
SepOptionsTabPane::Pages KalidorAutoDialog::TabPages(const FilterGroups& groups)
{
    SepOptionsTabPane::Pages pages;
    pages.hsl = groups.hsl;
    pages.hsb = groups.hsb;
    pages.saturation = groups.saturation;
    pages.level = groups.level;
    pages.cmy = groups.cmy;
    pages.black = groups.black;
    pages.white = groups.white;
    pages.channel = groups.channel;
    pages.separation = groups.separation;
    pages.palette = groups.indexed;
    pages.paletteIntensity = groups.indexedIntensity;
    pages.lab = groups.lab;
    pages.median = groups.median;
    return pages;
}

// Both the strip and its menu item are needed. Without them no strip is made, and the pages stay
// hidden where CreateFilterGroups moved them.
void KalidorAutoDialog::CreateOptionsTab(const KalidorPictureSet& pictures)
{
    wxControl* tabItem = sADMDialog.GetItem(m_dialog, kTabs);
    wxControl* menuItem = sADMDialog.GetItem(m_dialog, kTabMenu);
    if (!tabItem || !menuItem)
        return;
    const auto sets = SepOptionsTabPane::MakeSets(TabPages(m_filters), sADMDialog.GetPluginRef(m_dialog));
    m_optionsTab = new SepOptionsTabPane(tabItem, menuItem, sets, pictures.tabMenu[0], pictures.tabMenu[1],
                                         pictures.tabMenu[2], true);
    // The strip hears the filter list, so it can bring in the page that fits the chosen filter.
    if (m_itemGroup)
        Hears(m_optionsTab, m_itemGroup->GetList());
}

// Gathers the editing column into one pane for LayOut to move and size. The members may be null,
// and the group does not own them.
void KalidorAutoDialog::CreateEditGroup()
{
    if (!sADMDialog.GetItem(m_dialog, kColumnFrame))
        return;
    SeparationEditGroup::Members members;
    members.profileChip = m_profilePane;
    members.valueText = m_valuePane;
    members.inkText = m_grayPane;
    members.intensityGroup = m_filters.intensity;
    members.filterListGroup = m_itemGroup;
    members.separationGroup = m_separationGroup;
    members.optionTabs = m_optionsTab;
    m_editGroup = new SeparationEditGroup(this, members);
}

void KalidorAutoDialog::LayOut()
{
    // Starts from an empty plan, which is also what remains when the column or a preview is
    // missing and nothing is moved.
    m_plan = KalidorLayoutPlan{};
    if (!m_editGroup || !m_preview1 || !m_preview2)
        return;
    PreviewPane* panes[2] = {m_preview1->GetPreviewPane(), m_preview2->GetPreviewPane()};
    // A view change of one preview while it is placed must not reach the other.
    for (PreviewPane* pane : panes)
        pane->listening = false;
    // The three bounds are measured before anything moves, because the plan is calculated from the
    // starting positions.
    PaneRect edit{}, first{}, second{};
    m_editGroup->GetBounds(edit);
    m_preview1->GetBounds(first);
    m_preview2->GetBounds(second);
    m_plan = PlanDialogLayout(m_bounds.mainRect, m_bounds.secondRect, edit, first, second);
    // The planned moves are applied while both previews are still deaf to each other; listening is
    // switched on again only after the last one.
    ApplyPaneMove(*m_editGroup, m_plan.edit);
    ApplyPaneMove(*m_preview1, m_plan.preview1);
    ApplyPaneMove(*m_preview2, m_plan.preview2);
    for (PreviewPane* pane : panes)
        pane->listening = true;
    // Only the preview that grew more tells the other its first view.
    panes[m_plan.quietPreview]->SetAnnounceOnInit(false);
}

ItemPane* KalidorAutoDialog::SeparationList() const
{
    return m_separationGroup ? m_separationGroup->GetList() : nullptr;
}

void KalidorAutoDialog::ListenToMessage(int32_t, void*) {}

// Handles Ctrl+M, Ctrl+Z and Ctrl+Shift+Z and leaves other keys to the base class. The command
// carries the key in its upper 16 bits and the modifiers in its lower 16, so 0x006D in the upper
// half is the letter m and is compared as M.
bool KalidorAutoDialog::ObeyCommand(uint32_t command, void* parameter)
{
    const uint16_t key = uint16_t(command >> 16);
    const uint32_t modifiers = command & 0xFFFFu;
    // Only ASCII keys are passed to toupper, whose result is undefined for values outside the
    // range of unsigned char; other keys become 0 and match no letter.
    const int letter = key < 128 ? std::toupper(key) : 0;
    if (!(modifiers & kCtrlKey))
        return CCommander::ObeyCommand(command, parameter);
    if (letter == 'M') {
        Make();
        return true;
    }
    // Ctrl+Alt+Z is excluded and goes on to the base class.
    if (letter == 'Z' && !(modifiers & kAltKey)) {
        if (ItemPane* list = SeparationList()) {
            // The list receives its command number by address: 5 with Shift held, 4 without. The
            // key counts as handled even when there is no list.
            int32_t kind = modifiers & kShiftKey ? 5 : 4;
            list->ListenToMessage(KalidorMessages::kSepCommand, &kind);
        }
        return true;
    }
    return CCommander::ObeyCommand(command, parameter);
}

// Asks for the generation settings in a second dialog and closes the editor only if that one is
// confirmed. An empty or missing separation makes the command do nothing.
void KalidorAutoDialog::Make()
{
    if (!m_run.State().separation || m_run.State().separation->GetCount() == 0)
        return;
    KalidorAutoPlugin& plugin = m_run.Plugin();
    // The dialog starts from the plug-in's stored mode, which is replaced only after OK, so
    // cancelling keeps the old one.
    GenerationMode mode = plugin.GetGenerationMode();
    auto generate = std::make_unique<KalidorGenerateDialog>(mode);
    const int32_t answer =
        generate->Modal(sADMDialog.GetPluginRef(m_dialog), nullptr, kGenerateDialogID, 0, 0, m_dialog);
    generate.reset();
    if (answer != KalidorGenerateDialog::kOK)
        return;
    plugin.SetGenerationMode(mode);
    // Ending with kMake instead of kOK lets the caller tell generating from plain closing.
    sADMDialog.EndModal(m_dialog, kMake, 1);
}

int32_t KalidorAutoDialog::AskSaveChanges()
{
    return AskQuestionResource(sADMDialog.GetPluginRef(m_dialog), kSaveChangesQuestion, m_dialog);
}

// Shared by the Cancel button and the window's close request. The question is passed as a
// function, together with the two item ids the dialog can end with.
void KalidorAutoDialog::Cancel()
{
    EndAskingAboutChanges(
        m_dialog, m_run.SeparationChangedSinceLoad(), [this] { return AskSaveChanges(); }, kOK, kCancel);
}

void KalidorAutoDialog::OnCloseRequest(wxCloseEvent& event)
{
    // A close that cannot be refused, such as at the end of a session, is left to the default
    // handling without a question.
    if (!event.CanVeto()) {
        event.Skip();
        return;
    }
    // Vetoed before asking, because the user may decide to stay; if not, Cancel ends the dialog
    // itself.
    event.Veto();
    Cancel();
}

// Handles the three closing buttons and the first showing, and passes other notifications to the
// base class. The buttons return early, since the dialog may already be ending.
void KalidorAutoDialog::Notify(jovADMNotifier* notifier)
{
    jovADMNotifierSuite2 notifiers;
    // There is no return after this step, so the base class also learns that the window is shown.
    if (notifiers.IsNotifierType(notifier, kADMShowWindowNotifier)) {
        // The keyboard goes to the lists.
        if (wxControl* field = sADMDialog.GetItem(m_dialog, kSeparationNameField))
            sADMItem.Activate(field, 1);
    }
    wxControl* item = notifiers.GetItem(notifier);
    if (item && notifiers.IsNotifierType(notifier, kADMUserChangedNotifier)) {
        switch (sADMItem.GetID(item)) {
        case kOK:
            sADMDialog.EndModal(m_dialog, kOK, 1);
            return;
        case kCancel:
            Cancel();
            return;
        case kMake:
            Make();
            return;
        default:
            break;
        }
    }
    CommanderDialog::Notify(notifier);
}

// A static callback, so it finds its dialog through the user data. That pointer is read as the
// base type first and then checked with dynamic_cast, and a tick for another kind of dialog does
// nothing.
int KalidorAutoDialog::AutosaveTimerProc(wxDialog* dialog, wxTimer*)
{
    if (auto* self =
            dynamic_cast<KalidorAutoDialog*>(static_cast<BaseADMDialog*>(sADMDialog.GetUserData(dialog))))
        self->m_run.SeparationAutosave();
    return 1;
}

// Takes the dialog apart while its window still exists: handler, buttons and timer first, then the
// preferences, then the panes they are read from.
void KalidorAutoDialog::OnDestroy()
{
    m_dialog->Unbind(wxEVT_CLOSE_WINDOW, &KalidorAutoDialog::OnCloseRequest, this);
    for (PushButtonPane** button : {&m_okPane, &m_cancelPane, &m_makePane}) {
        delete *button;
        *button = nullptr;
    }
    // Stopped before the panes are deleted, so no autosave tick can arrive during the teardown.
    if (m_autosaveTimer) {
        sADMDialog.AbortTimer(m_dialog, m_autosaveTimer);
        m_autosaveTimer = nullptr;
    }
    // Without a first preview the value read in CreatePreviews is written back unchanged.
    if (PreviewPane* pane = m_preview1 ? m_preview1->GetPreviewPane() : nullptr)
        m_drawTiles = pane->GetDrawTile();
    PrefSetBoolean(kalidor_prefs::kDrawTileEnable, m_drawTiles ? 1 : 0);
    // With no eyedropper the stored size is left alone.
    if (CPIEyedropperComponent* e1 = Eyedropper(0))
        PrefSetLong(kalidor_prefs::kDropperSize, e1->GetSampleSize());
    DeletePanes();
}

// Called from both OnDestroy and the destructor, so each pointer is cleared after its delete and a
// second call does nothing.
void KalidorAutoDialog::DeletePanes()
{
    for (PushButtonPane** button : {&m_okPane, &m_cancelPane, &m_makePane}) {
        delete *button;
        *button = nullptr;
    }
    // The column's group owns none of its panes; the previews store their modes.
    delete m_editGroup;
    m_editGroup = nullptr;
    // The previews go while the run's stages and tools still exist, since they were made with
    // pointers to them.
    delete m_preview1;
    m_preview1 = nullptr;
    delete m_preview2;
    m_preview2 = nullptr;
    delete m_profilePane;
    m_profilePane = nullptr;
    delete m_valuePane;
    m_valuePane = nullptr;
    delete m_grayPane;
    m_grayPane = nullptr;
    delete m_separationGroup;
    m_separationGroup = nullptr;
    delete m_itemGroup;
    m_itemGroup = nullptr;
    // The tab strip holds the pages: it goes first, so that it never shows a deleted one.
    delete m_optionsTab;
    m_optionsTab = nullptr;
    // Null entries need no test, because deleting a null pointer has no effect.
    for (ItemPane* page : AllFilterGroups())
        delete page;
    // Clears the page pointers together; without this a second call would delete the same pages
    // again.
    m_filters = FilterGroups{};
}
