/*
 * Builds and runs the trapping window: Init places it, makes its panes over the dialog items,
 * joins them to the caller's stages, and only then sizes them and sets the first view. The
 * preview, the list and the tolerance group are optional, so a missing item or source leaves the
 * pointer null and later steps test for that. Changes travel as messages between the broadcasters
 * and listeners joined by Hears, while Notify handles the closing buttons and the parameters
 * button. The objects named in the sources are borrowed and must outlive the dialog.
 */
#include "plugins/saltrix/SaltrixDialog.h"

#include "framework/extensions/NColorationMarked.h"
#include "framework/host/ShellFunctions.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/host/stages/CPILayerFilter.h"
#include "framework/panes/CoverScreens.h"
#include "framework/panes/CurrentDrawerDisplay.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/EditLayoutColor.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PanelDialogLook.h"
#include "framework/panes/PreviewPane.h"
#include "framework/panes/PushButtonPane.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/color/ColorSpaces.h"
#include "libs/color/NColoration.h"
#include "libs/color/NProfile.h"
#include "libs/geometric/CheckedScaling.h"
#include "libs/geometric/GridRecords.h"
#include "libs/geometric/ZoomSteps.h"
#include "plugins/saltrix/CTrapping.h"
#include "plugins/saltrix/TrappingEditGroup.h"
#include "plugins/saltrix/TrappingParamsDialog.h"
#include "plugins/saltrix/TrappingParamsViewGroup.h"
#include "plugins/saltrix/TrappingPreviewGroup.h"
#include "plugins/saltrix/TrappingViewContainerPane.h"

#include <algorithm>
#include <cmath>
#include <wx/dialog.h>

namespace {

constexpr int32_t kDialogFont = 2;
constexpr int32_t kColorEditMessage = 18204;
constexpr int32_t kColorChangedMessage = 18075;
// The view limits of the preview: the repeat goes on well past the document.
constexpr int32_t kViewLimit = 1000000;

// The listener comes first, the one it hears second. Either may be null, as the caller's stages
// and the optional panes can be, and then nothing is joined.
void Hears(CListener* listener, CBroadcaster* broadcaster)
{
    if (listener && broadcaster)
        broadcaster->AddListener(listener);
}

int32_t Width(const _t_ADMRect& r)
{
    return r.right - r.left;
}

int32_t Height(const _t_ADMRect& r)
{
    return r.bottom - r.top;
}

} // namespace

SaltrixDialog::SaltrixDialog(SPPlugin* plugin, const SaltrixDialogSources& sources)
    : CBroadcaster(GetGlobalDataController()), CListener(GetGlobalDataController()), m_plugin(plugin),
      m_sources(sources)
{
}

// After OnDestroy the panes are gone already and resetting the empty pointers does nothing; this
// covers a dialog that never got that call.
SaltrixDialog::~SaltrixDialog()
{
    DeletePanes();
}

int32_t SaltrixDialog::Run()
{
    return Modal(m_plugin, nullptr, kDialogID, 0, 8, nullptr);
}

void SaltrixDialog::ListenToMessage(int32_t, void*) {}

double SaltrixDialog::InitialZoom(int32_t width, int32_t height, int32_t tileWidth, int32_t tileHeight)
{
    double zoom = 1.0;
    if (tileWidth > 0 && tileHeight > 0)
        zoom = std::min(double(width) / (tileWidth * 1.5), double(height) / (tileHeight * 1.5));
    zoom = std::min(zoom, 1.0);
    // Cut down, not rounded: a zoom rounded up could make the one and a half tiles slightly larger
    // than the preview.
    zoom = std::floor(zoom * 10000.0) / 10000.0;
    ClampZoomFactor(zoom);
    return zoom;
}

// The tile's middle is found in document pixels, scaled by the zoom and moved back by half the
// preview. For an 800 by 800 tile with origin 0 at zoom 0.5 in a preview of 600 by 600, the centre
// is 400 * 0.5 = 200 and both positions are 200 - 300 = -100, a margin of 100 around the tile.
void SaltrixDialog::InitialScroll(const VRapport& repeat, double zoom, int32_t width, int32_t height,
                                  int32_t& h, int32_t& v)
{
    const int32_t tileWidth = repeat.tileRight - repeat.tileLeft;
    const int32_t tileHeight = repeat.tileBottom - repeat.tileTop;
    Point32 centre{tileHeight / 2 + repeat.originV, tileWidth / 2 + repeat.originH};
    ScalePointChecked(centre, zoom);
    h = centre.h - width / 2;
    v = centre.v - height / 2;
}

// The composite mask has one bit for each colour component: 7 is binary 111 for the three of RGB
// or Lab, 15 is 1111 for the four of CMYK. A mode not listed keeps what EmptyChannelSelection
// gave.
ChannelSelection SaltrixDialog::PreviewViewState(int32_t colorMode)
{
    ChannelSelection state = EmptyChannelSelection();
    state.mask[kChannelListTransparency] = InheritMask;
    switch (colorMode) {
    case 0: // RGB
        state.mode = 3;
        state.mask[kChannelListComposite] = 7;
        break;
    case 2: // CMYK
        state.mode = 4;
        state.mask[kChannelListComposite] = 15;
        break;
    case 3: // Lab
        state.mode = 9;
        state.mask[kChannelListComposite] = 7;
        break;
    default:
        break;
    }
    return state;
}

int32_t SaltrixDialog::Init()
{
    // The panel colours and brightness are read while this holds them.
    const GlobalsADMItem globals;
    // No caption: the dialog covers the workspace as the host's own panels do.
    m_dialog->SetWindowStyleFlag(
        (m_dialog->GetWindowStyleFlag() & ~long(wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER)) |
        wxBORDER_NONE);
    ScaleDialogToScreen(m_dialog);
    sADMDialog.SetFont(m_dialog, kDialogFont);
    // Sets the workspace and monitor rectangles that LayOut measures against.
    PlaceOnScreens();
    Hears(m_sources.trappingStage, this);
    StyleDialogItems(m_dialog);
    const int32_t logo = PluginFileNameHasB0(m_plugin)
                             ? AvailablePicture(m_plugin, kLogoPictureB0, kLogoPicture)
                             : kLogoPicture;
    SetLogoAndVersionText(m_dialog, kLogo, kVersionText, kVersion, "", logo, 10);
    MakePreview();
    MakeChannelList();
    MakeTolerance();
    if (wxControl* name = sADMDialog.GetItem(m_dialog, kDocumentName)) {
        sADMItem.SetJustify(name, ADMJustify(1));
        sADMItem.SetText(name, m_sources.documentName.c_str());
    }
    // The column takes plain pointers to the list and the tolerance group, so both are made before
    // it; either may be null here.
    m_column = std::make_unique<TrappingEditGroup>(this, TrappingEditGroup::Items{}, m_list.get(),
                                                   m_tolerance.get());
    // The layout goes before the view, because SetInitialView measures the preview item at its
    // final size.
    LayOut();
    SetInitialView();
    const int32_t tabOrder[2] = {kZoom, kToleranceField};
    sADMDialog.SetTabOrder(m_dialog, tabOrder, 2);
    // Enter and Escape close nothing: the workspace's keys belong to the list.
    sADMDialog.SetDefaultItemID(m_dialog, 0);
    sADMDialog.SetCancelItemID(m_dialog, 0);
    const int32_t buttons[4] = {kOK, kCancel, kMake, kParams};
    for (int32_t i = 0; i < 4; ++i)
        if (wxControl* item = sADMDialog.GetItem(m_dialog, buttons[i])) {
            m_buttons[i] = std::make_unique<PushButtonPane>(item, nullptr);
            if (buttons[i] != kParams)
                sADMItem.Activate(item, 0);
        }
    if (wxControl* preview = sADMDialog.GetItem(m_dialog, kPreview))
        sADMItem.Activate(preview, 1);
    SetPanelBackground(m_dialog);
    return CommanderDialog::Init();
}

void SaltrixDialog::PlaceOnScreens()
{
    const CoveredScreens covered = CoverScreens(m_dialog);
    m_bounds = covered.dialogRect;
    m_workspacePart = covered.mainRect;
    m_monitorPart = covered.secondRect;
}

void SaltrixDialog::MakePreview()
{
    auto item = [this](int32_t id) { return sADMDialog.GetItem(m_dialog, id); };
    const PreviewSPRGroup::Items items{item(kPreview), item(kScrollH), item(kScrollV),    item(kZoom),
                                       item(kRulerH),  item(kRulerV),  item(kRulerOrigin)};
    // All seven items or no preview: the group is made over the full set.
    if (!items.preview || !items.scrollH || !items.scrollV || !items.zoom || !items.rulerH || !items.rulerV ||
        !items.origin)
        return;
    // Without a coloration the preview is set up as RGB, mode 0.
    const int32_t mode =
        m_sources.coloration ? SpaceToColorMode(m_sources.coloration->GetProfile().GetSpace()) : 0;
    const ChannelSelection viewState = PreviewViewState(mode);
    const VRect limits{-kViewLimit, -kViewLimit, kViewLimit, kViewLimit};
    m_preview = std::make_unique<TrappingPreviewGroup>(
        items, limits, viewState, viewState.mode, "", m_sources.documentWidth, m_sources.documentHeight,
        m_sources.resolution, m_sources.documentRecord, &CurrentDrawerDisplay::Shared(), m_sources.rulerUnits,
        m_sources.chain, nullptr);
    Hears(m_preview->GetPreviewPane(), m_sources.repeater);
}

// Without its dialog item neither the list nor the colour editor is made.
void SaltrixDialog::MakeChannelList()
{
    wxControl* item = sADMDialog.GetItem(m_dialog, kChannelList);
    if (!item)
        return;
    const int32_t brightness = GetPanelBrightness();
    // Two brightness levels ask for picture 19000, with 18000 as the alternative; the others take
    // 18000 outright.
    const int32_t pictures =
        brightness == 2 || brightness == 3 ? AvailablePicture(m_plugin, 19000, 18000) : 18000;
    m_list = std::make_unique<TrappingViewContainerPane>(item, GetGlobalDataController(), m_sources.rows,
                                                         m_sources.rowLayout, m_sources.rowFill, pictures,
                                                         m_sources.trapping);
    const uint32_t colors[5] = {18, 11, 1, 20, 29};
    m_list->SetBackgroundColor(*GetPanelColor(colors[0]));
    m_list->SetCellColor(*GetPanelColor(colors[1]));
    m_list->SetGridColor(*GetPanelColor(colors[2]));
    m_list->SetSelectionColor(*GetPanelColor(colors[3]));
    m_list->SetContentColor(*GetPanelColor(colors[4]));
    // A cleared check hides the channel in the preview: the coloration stage recomputes.
    Hears(m_sources.colorationStage, m_list.get());
    m_colorEditor = std::make_unique<EditLayoutColor>();
    // The editor's own two message numbers are exchanged for the list's, so that the two
    // understand each other once they are joined below.
    m_colorEditor->RemapMessage(kColorEditMessage, TrappingViewContainerPane::kEditColor);
    m_colorEditor->RemapMessage(kColorChangedMessage, TrappingViewContainerPane::kItemChanged);
    Hears(m_sources.colorationStage, m_colorEditor.get());
    // List and editor hear each other: the list asks for an edit, the editor answers that an item
    // changed.
    Hears(m_list.get(), m_colorEditor.get());
    Hears(m_colorEditor.get(), m_list.get());
}

void SaltrixDialog::MakeTolerance()
{
    auto item = [this](int32_t id) { return sADMDialog.GetItem(m_dialog, id); };
    // The set, the slider and the field are required; the other items are handed on even when
    // null.
    if (!m_sources.trapping || !item(kToleranceSlider) || !item(kToleranceField))
        return;
    m_tolerance = std::make_unique<TrappingParamsViewGroup>(
        item(kToleranceFrame), m_sources.trapping->GetTolerance(), item(kToleranceSlider),
        item(kToleranceField), item(kToleranceLabel), item(kToleranceUnit), item(kParams));
    // The stage hears both controls directly, so a new tolerance reaches the preview chain without
    // passing through the dialog.
    Hears(m_sources.trappingStage, &m_tolerance->Slider());
    Hears(m_sources.trappingStage, &m_tolerance->Field());
}

// The column keeps its width and takes the workspace's height, and the preview gets the width that
// is left. With a workspace 900 high and a column of 600, the column grows by 301 without a second
// monitor and by 300 with one. With no column its rectangle stays zero and the preview spans the
// whole width.
void SaltrixDialog::LayOut()
{
    const _t_ADMRect& ws = m_workspacePart;
    PaneRect column{};
    if (m_column) {
        m_column->GetBounds(column);
        if (IsEmptyADMRect(m_monitorPart)) {
            m_column->ResizeBy(0, Height(ws) + 1 - (column.bottom - column.top));
        } else {
            m_column->ResizeBy(0, Height(ws) - (column.bottom - column.top));
            m_column->MoveTo(ws.left, ws.top);
        }
    }
    if (m_preview)
        m_preview->SizeTo(Width(ws) - (column.right - column.left), Height(ws) + 1);
}

void SaltrixDialog::SetInitialView()
{
    PreviewPane* pane = m_preview ? m_preview->GetPreviewPane() : nullptr;
    wxControl* item = sADMDialog.GetItem(m_dialog, kPreview);
    if (!pane || !item)
        return;
    _t_ADMRect local{};
    sADMItem.GetLocalRect(item, &local);
    const int32_t width = Width(local), height = Height(local);
    const VRapport& r = m_sources.repeat;
    double zoom = InitialZoom(width, height, r.tileRight - r.tileLeft, r.tileBottom - r.tileTop);
    // Zoom before scroll: the scroll positions are in pixels of the zoomed view.
    pane->ListenToMessage(kSetZoom, &zoom);
    int32_t h = 0, v = 0;
    InitialScroll(r, zoom, width, height, h, v);
    pane->ListenToMessage(kScrollToH, &h);
    pane->ListenToMessage(kScrollToV, &v);
}

void SaltrixDialog::RunParameters()
{
    if (!m_sources.trapping)
        return;
    TrappingParamsDialog params(m_plugin, m_sources.trapping, m_sources.coloration, 0, m_sources.resolution,
                                this, this);
    params.Run(m_dialog);
}

// Only a user change is acted on here, but every notifier goes on to the base class, also after
// EndModal.
void SaltrixDialog::Notify(jovADMNotifier* notifier)
{
    jovADMNotifierSuite2 notifiers;
    wxControl* item = notifiers.GetItem(notifier);
    if (item && notifiers.IsNotifierType(notifier, kADMUserChangedNotifier)) {
        switch (sADMItem.GetID(item)) {
        case kOK:
            sADMDialog.EndModal(m_dialog, kOK, 0);
            break;
        case kCancel:
            sADMDialog.EndModal(m_dialog, kCancel, 1);
            break;
        case kMake:
            sADMDialog.EndModal(m_dialog, kMake, 0);
            break;
        case kParams:
            RunParameters();
            // The button gives up its activation and the preview takes it, as at the end of Init.
            sADMItem.Activate(item, 0);
            if (wxControl* preview = sADMDialog.GetItem(m_dialog, kPreview))
                sADMItem.Activate(preview, 1);
            break;
        default:
            break;
        }
    }
    CommanderDialog::Notify(notifier);
}

void SaltrixDialog::OnDestroy()
{
    // The panes stand on the dialog's controls, so they go before the base class does its part of
    // the destruction.
    DeletePanes();
    CommanderDialog::OnDestroy();
}

void SaltrixDialog::DeletePanes()
{
    // The column refers to the list and the tolerance group: it goes first.
    m_column.reset();
    for (auto& button : m_buttons)
        button.reset();
    m_preview.reset();
    m_tolerance.reset();
    m_colorEditor.reset();
    m_list.reset();
}
