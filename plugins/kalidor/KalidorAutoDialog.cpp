#include "plugins/kalidor/KalidorAutoDialog.h"

#include "framework/cms/CStPrefFileXML.h"
#include "framework/cms/separation/CSeparation.h"
#include "framework/host/ADMSuiteObjects.h"
#include "framework/host/CPIEyedropperComponent.h"
#include "framework/host/ShellFunctions.h"
#include "framework/panes/AlertFunctions.h"
#include "framework/panes/ColorProfilePane.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PushButtonPane.h"
#include "framework/panes/StaticTextColorValuePane.h"
#include "framework/panes/TabPaneInfo.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/kalidor/EyedropperColorPane.h"
#include "plugins/kalidor/KalidorAutoPlugin.h"
#include "plugins/kalidor/KalidorDialogLook.h"
#include "plugins/kalidor/KalidorGenerateDialog.h"
#include "plugins/kalidor/KalidorMessages.h"
#include "plugins/kalidor/KalidorPreferences.h"
#include "plugins/kalidor/KalidorRun.h"
#include "plugins/kalidor/SepOptionsTabPane.h"
#include "plugins/kalidor/SeparationTextGrayPane.h"

#include <cctype>
#include <cstdio>
#include <memory>
#include <wx/dialog.h>

namespace {

// A listens to B: A is added to B's listeners.
void Hears(CListener* listener, CBroadcaster* broadcaster)
{
    if (listener && broadcaster)
        broadcaster->AddListener(listener);
}

// The message of the reader eyedroppers' samples, which the sample chip and values take.
constexpr int32_t kSourceSample = KalidorRun::kSourceDropperCodes[0];

} // namespace

KalidorAutoDialog::KalidorAutoDialog(KalidorRun& run)
    : CBroadcaster(run.Controller()), CListener(run.Controller()), CCommander(run.Controller()), m_run(run)
{
}

KalidorAutoDialog::~KalidorAutoDialog()
{
    DeletePanes();
}

KalidorPictureSet KalidorAutoDialog::PicturesForBrightness(int32_t brightness)
{
    const int32_t base = brightness == 2 || brightness == 3 ? 17000 : 16000;
    auto three = [base](int32_t first) {
        return std::array<int32_t, 3>{base + first, base + first + 1, base + first + 2};
    };
    KalidorPictureSet set{three(103), three(106), three(109), three(112), three(300), 0, 0};
    set.separationListBase = base == 17000 ? 19000 : 18000;
    set.filterListBase = set.separationListBase + 2;
    return set;
}

CPIEyedropperComponent* KalidorAutoDialog::Eyedropper(int32_t index) const
{
    return index >= 0 && size_t(index) < m_run.eyedroppers.size() ? m_run.eyedroppers[size_t(index)].get()
                                                                  : nullptr;
}

int32_t KalidorAutoDialog::Init()
{
    // The panel colours, scale and brightness are read while this holds them.
    const GlobalsADMItem globals;
    ScaleDialogToScreen(m_dialog);
    sADMDialog.SetFont(m_dialog, kPaletteFont);
    PlaceOnScreens();
    const KalidorPictureSet pictures = PicturesForBrightness(GetPanelBrightness());
    StyleItems(pictures);
    const bool b0 = PluginFileNameHasB0(sADMDialog.GetPluginRef(m_dialog));
    SetLogoAndVersionText(m_dialog, kLogo, kVersionText, kVersion, "", b0 ? kLogoPictureB0 : kLogoPicture,
                          10);
    CreatePanes(pictures);
    LayOut();
    m_autosaveTimer =
        sADMDialog.CreateTimer(m_dialog, kAutosaveMilliseconds, 0, &AutosaveTimerProc, nullptr, 0);
    sADMDialog.SetDefaultItemID(m_dialog, 0);
    sADMDialog.SetCancelItemID(m_dialog, 0);
    PushButtonPane** buttons[3] = {&m_okPane, &m_cancelPane, &m_makePane};
    const int32_t ids[3] = {kOK, kCancel, kMake};
    for (int i = 0; i < 3; ++i)
        if (wxControl* item = sADMDialog.GetItem(m_dialog, ids[i])) {
            *buttons[i] = new PushButtonPane(item, nullptr);
            sADMItem.Activate(item, 0);
        }
    SetPanelBackground(m_dialog);
    return CommanderDialog::Init();
}

void KalidorAutoDialog::PlaceOnScreens()
{
    _t_ADMRect resource{};
    sADMDialog.GetBoundsRect(m_dialog, &resource);
    _t_ADMRect workspace{}, monitor{};
    const bool haveWorkspace = QueryWorkspaceBounds(workspace);
    const bool haveMonitor = haveWorkspace && QuerySecondaryMonitor(monitor);
    m_bounds =
        ComputeDialogBounds(resource, haveWorkspace ? &workspace : nullptr, haveMonitor ? &monitor : nullptr);
    sADMDialog.SetBoundsRect(m_dialog, &m_bounds.dialogRect);
    _t_ADMRect local{};
    sADMDialog.GetLocalRect(m_dialog, &local);
    // The scaled resource size is the least the window may shrink to.
    sADMDialog.SetMinWidth(m_dialog, resource.right - resource.left);
    sADMDialog.SetMinHeight(m_dialog, resource.bottom - resource.top);
}

void KalidorAutoDialog::StyleItems(const KalidorPictureSet&)
{
    StyleDialogItems(m_dialog);
    for (int32_t line : {kLine1, kLine2})
        StyleSeparatorLine(sADMDialog.GetItem(m_dialog, line));
}

void KalidorAutoDialog::CreatePanes(const KalidorPictureSet& pictures)
{
    CPIEyedropperComponent* e1 = Eyedropper(0);
    CPIEyedropperComponent* e2 = Eyedropper(1);
    CPIEyedropperComponent* e3 = Eyedropper(2);
    CPIEyedropperComponent* e4 = Eyedropper(3);

    if (wxControl* item = sADMDialog.GetItem(m_dialog, kSampleChip)) {
        m_profilePane = new EyedropperColorPane<ColorProfilePane>(item, kSourceSample);
        sADMItem.Enable(item, 0);
        Hears(m_profilePane, e1);
        Hears(m_profilePane, e3);
    }
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kSampleValues)) {
        auto* pane = new EyedropperColorPane<StaticTextColorValuePane>(item, kSourceSample);
        pane->SetComposition(0); // RGB
        m_valuePane = pane;
        for (CPIEyedropperComponent* dropper : {e1, e3}) {
            Hears(m_valuePane, dropper);
            Hears(dropper, m_valuePane);
        }
    }
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kInkValues)) {
        m_grayPane = new SeparationTextGrayPane(item, m_run.separation.get());
        Hears(m_grayPane, e2);
        Hears(m_grayPane, e4);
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

    CreateOptionsTab(pictures);
}

void KalidorAutoDialog::CreateOptionsTab(const KalidorPictureSet& pictures)
{
    wxControl* tabItem = sADMDialog.GetItem(m_dialog, kTabs);
    wxControl* menuItem = sADMDialog.GetItem(m_dialog, kTabMenu);
    if (!tabItem || !menuItem)
        return;
    // The page groups are not made yet: the sets name no page.
    const auto sets = SepOptionsTabPane::MakeSets({}, sADMDialog.GetPluginRef(m_dialog));
    m_optionsTab = new SepOptionsTabPane(tabItem, menuItem, sets, pictures.tabMenu[0], pictures.tabMenu[1],
                                         pictures.tabMenu[2], true);
}

void KalidorAutoDialog::LayOut()
{
    // The preview groups and the left column come with their own classes; until they
    // exist only the window's bounds are set.
    m_plan = KalidorLayoutPlan{};
}

ItemPane* KalidorAutoDialog::SeparationList() const
{
    return nullptr;
}

void KalidorAutoDialog::ListenToMessage(int32_t, void*) {}

bool KalidorAutoDialog::ObeyCommand(uint32_t command, void* parameter)
{
    const uint16_t key = uint16_t(command >> 16);
    const uint32_t modifiers = command & 0xFFFFu;
    const int letter = key < 128 ? std::toupper(key) : 0;
    if (!(modifiers & kCtrlKey))
        return CCommander::ObeyCommand(command, parameter);
    if (letter == 'M') {
        Make();
        return true;
    }
    if (letter == 'Z' && !(modifiers & kAltKey)) {
        if (ItemPane* list = SeparationList()) {
            int32_t kind = modifiers & kShiftKey ? 5 : 4;
            list->ListenToMessage(KalidorMessages::kSepCommand, &kind);
        }
        return true;
    }
    return CCommander::ObeyCommand(command, parameter);
}

void KalidorAutoDialog::Make()
{
    if (!m_run.separation || m_run.separation->GetCount() == 0)
        return;
    KalidorAutoPlugin& plugin = m_run.Plugin();
    GenerationMode mode = plugin.GetGenerationMode();
    auto generate = std::make_unique<KalidorGenerateDialog>(mode);
    const int32_t answer =
        generate->Modal(sADMDialog.GetPluginRef(m_dialog), nullptr, kGenerateDialogID, 0, 0, m_dialog);
    generate.reset();
    if (answer != KalidorGenerateDialog::kOK)
        return;
    plugin.SetGenerationMode(mode);
    sADMDialog.EndModal(m_dialog, kMake, 1);
}

int32_t KalidorAutoDialog::AskSaveChanges()
{
    return AskQuestionResource(sADMDialog.GetPluginRef(m_dialog), kSaveChangesQuestion, m_dialog);
}

void KalidorAutoDialog::Cancel()
{
    if (!m_run.SeparationChangedSinceLoad()) {
        sADMDialog.EndModal(m_dialog, kCancel, 0);
        return;
    }
    switch (AskSaveChanges()) {
    case 0: // no
        sADMDialog.EndModal(m_dialog, kCancel, 0);
        break;
    case 1: // yes
        sADMDialog.EndModal(m_dialog, kOK, 0);
        break;
    default: // cancel: the editor stays open
        break;
    }
}

void KalidorAutoDialog::Notify(jovADMNotifier* notifier)
{
    jovADMNotifierSuite2 notifiers;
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

int KalidorAutoDialog::AutosaveTimerProc(wxDialog* dialog, wxTimer*)
{
    if (auto* self =
            dynamic_cast<KalidorAutoDialog*>(static_cast<BaseADMDialog*>(sADMDialog.GetUserData(dialog))))
        self->m_run.SeparationAutosave();
    return 1;
}

void KalidorAutoDialog::OnDestroy()
{
    for (PushButtonPane** button : {&m_okPane, &m_cancelPane, &m_makePane}) {
        delete *button;
        *button = nullptr;
    }
    if (m_autosaveTimer) {
        sADMDialog.AbortTimer(m_dialog, m_autosaveTimer);
        m_autosaveTimer = nullptr;
    }
    if (CPIEyedropperComponent* e1 = Eyedropper(0))
        PrefSetLong(kalidor_prefs::kDropperSize, e1->GetSampleSize());
    DeletePanes();
}

void KalidorAutoDialog::DeletePanes()
{
    for (PushButtonPane** button : {&m_okPane, &m_cancelPane, &m_makePane}) {
        delete *button;
        *button = nullptr;
    }
    delete m_profilePane;
    m_profilePane = nullptr;
    delete m_valuePane;
    m_valuePane = nullptr;
    delete m_grayPane;
    m_grayPane = nullptr;
    delete m_optionsTab;
    m_optionsTab = nullptr;
}
