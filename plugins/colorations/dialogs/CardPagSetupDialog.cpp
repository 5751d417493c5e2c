/*
 * Runs the modal dialog in which a card template is filled with colorations, previewed and sent
 * out as documents or RIP jobs. Init builds the card, layer and chain before the panes that point
 * at them, and teardown goes the other way. Edits change the data indexes of the card's elements
 * through m_places; the colour mode is then worked out again, and the export popup, profile text
 * and preview follow from it. Documents are made from a timer once the chain is idle, with the
 * controls locked, while RIP jobs run directly from the button.
 */
#include "plugins/colorations/dialogs/CardPagSetupDialog.h"

#include "platform/psapi/PSCodes.h"
#include "plugins/colorations/dialogs/CardChainPasses.h"

#include "framework/cms/CStPrefColorSettings.h"
#include "framework/cms/CStProgress.h"
#include "framework/cms/CStRipSettings.h"
#include "framework/cms/CStTestAbort.h"
#include "framework/colorfilters/ColorationInkSchemes.h"
#include "framework/colorfilters/ColorationProfiles.h"
#include "framework/extensions/NColorationMarked.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/host/preview/CPIPreviewComponentCTNR.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/panes/AlertFunctions.h"
#include "framework/panes/CheckBoxPane.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PanelDialogLook.h"
#include "framework/panes/PopupFunctions.h"
#include "framework/panes/PopupPane.h"
#include "framework/panes/PreviewGroup.h"
#include "framework/panes/PreviewPane.h"
#include "framework/panes/ProgressBarPlusPane.h"
#include "framework/panes/PushButtonPane.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorationItem.h"
#include "libs/color/NColorations.h"
#include "libs/color/NInkScheme.h"
#include "libs/geometric/LengthUnits.h"
#include "libs/geometric/ZoomSteps.h"
#include "libs/utilities/NPath.h"
#include "libs/utilities/NString.h"
#include "libs/utilities/gui/FileDialogs.h"
#include "plugins/colorations/cards/CardFillers.h"
#include "plugins/colorations/core/CPICardSelectorComponent.h"
#include "plugins/colorations/core/CPILayerCard.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/dialogs/ColorationDialogLook.h"
#include "plugins/colorations/dialogs/ColorationEnableChannelsDialog.h"
#include "plugins/colorations/dialogs/MulticolorationOutputChoices.h"

#include <wx/control.h>
#include <wx/dialog.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>

namespace {

namespace K = ColorationsKeys;

constexpr int32_t kParm = int32_t(0x5061726D); // 'Parm'
constexpr int32_t kAnswerYes = 1;
// Template lengths are in points, 72 to the inch, so pixels are points times the document
// resolution divided by this.
constexpr double kTemplateDpi = 72.0;
constexpr size_t kNameLimit = 255;

// Strings of the plug-in.
constexpr int32_t kReplaceQuestion = 16015;
constexpr int32_t kNone = 16040;
constexpr int32_t kDifferentProfiles = 16044;
constexpr int32_t kDefaultNamePart = 16070;
constexpr int32_t kWorkingProfile = 16205;
// The first of three consecutive strings. The popup is selected by m_exportMode, so their order
// has to agree with the numbers of the export modes.
constexpr int32_t kFirstExportEntry = 16240;
constexpr int32_t kNoColorText = 17063;
// The base to which the image mode is added: mode 4 reads string 17069, mode 7 string 17072.
constexpr int32_t kModeNames = 17065;
constexpr int32_t kResolutionUnit = 17010;
constexpr int32_t kExporting = 16905;

std::string CardPathKey()
{
    return ColorationsPrefs::Composite(K::kCardExportConfig, K::kCardPath);
}

// Cut at 255 bytes on a character boundary.
std::string LimitName(std::string name)
{
    if (name.size() <= kNameLimit)
        return name;
    // The byte at the cut decides: while it is a UTF-8 continuation byte the cut moves back to the
    // start of its character. If a two-byte character occupies bytes 254 and 255, the cut moves to
    // 254 and the character is dropped whole.
    size_t end = kNameLimit;
    while (end > 0 && (uint8_t(name[end]) & 0xC0) == 0x80)
        --end;
    name.resize(end);
    return name;
}

std::string ColorationName(const NColoration* coloration)
{
    if (!coloration)
        return {};
    NString name;
    coloration->GetString("Name", name);
    return name.GetUtf8();
}

// The base name of a title: what comes before its last dot.
std::string BaseName(const std::string& title)
{
    // "scan.v2.psd" gives "scan.v2". A title whose only dot is the first character is kept whole,
    // since cutting it would leave nothing.
    const size_t dot = title.rfind('.');
    return dot == std::string::npos || dot == 0 ? title : title.substr(0, dot);
}

// The host image mode of a card's colour space.
int32_t ModeOfSpace(int32_t space)
{
    switch (space) {
    case 0:
        return 3;
    case 1:
        return 6;
    case 2:
        return 4;
    case 3:
        return 9;
    case 4:
        return 1;
    case 5:
        return 5;
    default:
        return 255;
    }
}

// The layer mode and flag word of a pass in the card's space.
ChannelSelection PassSelection(int32_t space)
{
    return CardPassSelection(space);
}

// The kinds 0, 2 and 3 get the same selection as an output pass in that space. Any other kind gets
// an empty selection with mode -1.
ChannelSelection PreviewSelection(int32_t kind)
{
    switch (kind) {
    case 0:
        return PassSelection(0);
    case 2:
        return PassSelection(2);
    case 3:
        return PassSelection(3);
    default: {
        ChannelSelection s = EmptyChannelSelection();
        s.mode = -1;
        return s;
    }
    }
}

int32_t Width(const _t_ADMRect& r)
{
    return r.right - r.left;
}
int32_t Height(const _t_ADMRect& r)
{
    return r.bottom - r.top;
}

void EnableEntry(wxControl* popup, int32_t index, bool on)
{
    jovADMListSuite lists;
    jovADMEntrySuite entries;
    if (jovADMList* list = sADMItem.GetList(popup))
        if (jovADMEntry* entry = lists.IndexEntry(list, index))
            entries.Enable(entry, on ? 1 : 0);
}

} // namespace

CardPagSetupDialog::CardPagSetupDialog()
    : CBroadcaster(GetGlobalDataController()), CListener(GetGlobalDataController())
{
}

// OnDestroy normally has done this already. Both calls can run twice because they leave their
// pointers null and their lists empty.
CardPagSetupDialog::~CardPagSetupDialog()
{
    DeletePanes();
    DeleteCard();
}

SPPlugin* CardPagSetupDialog::Plugin() const
{
    return m_dialog ? sADMDialog.GetPluginRef(m_dialog) : nullptr;
}

wxControl* CardPagSetupDialog::ItemOf(int32_t id) const
{
    return m_dialog ? sADMDialog.GetItem(m_dialog, id) : nullptr;
}

void CardPagSetupDialog::DeletePanes()
{
    for (PushButtonPane*& button : m_buttons) {
        delete button;
        button = nullptr;
    }
    delete m_elementPopup;
    delete m_exportPopup;
    delete m_selectedBox;
    m_elementPopup = m_exportPopup = nullptr;
    m_selectedBox = nullptr;
    // The dialog stops listening before the preview is deleted, so no listener link to a deleted
    // object remains.
    if (m_preview) {
        RemoveListener(m_preview);
        delete m_preview;
        m_preview = nullptr;
    }
}

// Call DeletePanes first, as the destructor and OnDestroy do: the preview was given plain pointers
// to the chain and to the components that are released here.
void CardPagSetupDialog::DeleteCard()
{
    // The preview and the selector let go of the chain and the layer first; the layer lets
    // go of the card before the card goes.
    if (m_selector) {
        m_selector->RemoveListener(this);
        RemoveListener(m_selector.get());
    }
    m_components.reset();
    m_selector.reset();
    if (m_layer)
        m_layer->ListenToMessage(card_messages::kSetCard, nullptr);
    m_chain.reset();
    m_layer.reset();
    m_card.reset();
    m_places.clear();
    // The table holds plain pointers to the objects that m_marked owns, so it is emptied before
    // they go.
    m_markedTable.clear();
    m_marked.clear();
}

// --- Init ------------------------------------------------------------------------------

int32_t CardPagSetupDialog::FindSourceDocument()
{
    // Without a host call the answer is 0 and the index stays 0, so the dialog can open with no
    // source. With one, an index that is not positive counts as a document not found.
    m_sourceTitle.clear();
    m_sourceIndex = 0;
    if (!host.sourceDocument)
        return 0;
    if (const int32_t status = host.sourceDocument(m_sourceTitle, m_sourceIndex); status != 0)
        return status;
    return m_sourceIndex > 0 ? 0 : kParm;
}

int32_t CardPagSetupDialog::Modal(SPPlugin* plugin, const char* name, int32_t dialogID, int32_t style,
                                  int32_t options, wxDialog* parent)
{
    // The source document is found before the dialog is made: a title that matches no
    // open document keeps it from opening, and its code is the answer.
    if (const int32_t status = FindSourceDocument(); status != 0)
        return status;
    return CommanderDialog::Modal(plugin, name, dialogID, style, options, parent);
}

// Has to run before LoadTemplate, which loads into m_card and passes m_markedTable on to the
// template.
void CardPagSetupDialog::MakeCardAndChain()
{
    m_card = std::make_unique<CCardColorations>(controller, colorations, nullptr);
    m_card->SetPlaceholders(true);
    m_card->SetCardResolution(resolution.resolution);

    // One marked coloration per coloration; a disabled channel is switched off.
    const int32_t count = colorations ? int32_t(colorations->GetColorationCount()) : 0;
    for (int32_t c = 0; c < count; ++c) {
        NColoration* coloration = colorations->GetColorationAt(c);
        auto marked = std::make_unique<NColorationMarked>(coloration);
        for (int32_t i = 0; i < marked->GetCount(); ++i) {
            NColorationItem* item = coloration ? coloration->GetItemAt(i) : nullptr;
            NString method;
            if (item)
                item->GetString("Method", method);
            if (item && NColorationItem::ParseChannelMethod(method.GetUtf8()) == 1)
                marked->Mark(i, NColorationMarked::kSwitchedOff);
            else
                marked->Unmark(i, NColorationMarked::kSwitchedOff);
        }
        // One entry is added per coloration, even for a null one, so an index into the table
        // equals the coloration's index.
        m_markedTable.push_back(marked.get());
        m_marked.push_back(std::move(marked));
    }

    m_layer = std::make_unique<CPILayerCard>(portsSuite, controller);
    m_layer->ListenToMessage(card_messages::kSetCard, static_cast<CardCalls*>(m_card.get()));
    // Set before the chain is built, because the chain receives its address. The same member is
    // later handed to CardOutput, whose passes overwrite it, so it must live as long as the chain.
    m_chainDefaults = PassSelection(0);
    m_chain = std::make_unique<CPILayerFilterCTNR>(portsSuite, controller, &m_chainDefaults);
    m_chain->AddStage(m_layer.get());
    m_chain->SetStageActive(true, m_layer.get());
}

// Entry 0 is "none" and entry 1 the separator, so coloration c sits at entry c + 2;
// ElementColorationChosen and ListenToMessage count on this offset. The popup starts disabled
// because no element is selected yet.
void CardPagSetupDialog::FillColorationPopup()
{
    wxControl* popup = ItemOf(kElementColoration);
    if (!popup)
        return;
    ClearPopupEntries(popup);
    InsertPopupEntryFromResource(popup, kNone, -1, nullptr, 0);
    InsertPopupSeparator(popup, -1);
    const int32_t count = colorations ? int32_t(colorations->GetColorationCount()) : 0;
    for (int32_t c = 0; c < count; ++c)
        AppendPopupEntryText(popup, ColorationName(colorations->GetColorationAt(c)).c_str(), -1, nullptr, 0);
    m_elementPopup = new PopupPane(popup, 0, nullptr);
    SelectPopupEntry(popup, 0);
    sADMItem.Enable(popup, 0);
}

// Turns the stored text into a mode as far as it can without the popup. The print text leaves the
// mode at generate. For a RIP setting only m_exportText is set to its full name; FillExportPopup
// finds the entry and sets the mode, so this must run first.
void CardPagSetupDialog::ReadExportMode()
{
    m_exportMode = kCardExportGenerate;
    const std::optional<std::string> stored = ColorationsPrefs::FindText(K::kExportMode);
    std::string text = stored ? stored->substr(0, 63) : std::string(K::kExportGenerate);
    m_exportText = text;
    if (text == K::kExportGenerate || text == K::kExportPrint)
        return;
    if (text == K::kExportSaveToDisk) {
        m_exportMode = kCardExportSaveToDisk;
        return;
    }
    // Any other text names a RIP setting; an empty one finds the first.
    if (NInkScheme* scheme = CStRipSettings::FindHostScheme(NString(text, NString::kEncodingUTF8))) {
        NString name;
        scheme->GetString("Name", name);
        m_exportText = name.GetUtf8();
    }
}

void CardPagSetupDialog::FillExportPopup()
{
    wxControl* popup = ItemOf(kExportMode);
    if (!popup)
        return;
    ClearPopupEntries(popup);
    for (int32_t k = 0; k < 3; ++k)
        InsertPopupEntryFromResource(popup, kFirstExportEntry + k, -1, nullptr, 0);
    m_ripSettings.clear();
    const int32_t count = CStRipSettings::GetHostSchemeCount();
    // The error_code form keeps an unreadable path from throwing; it then counts as no monitor
    // program.
    std::error_code ignored;
    const bool monitor = !monitorPath.empty() && std::filesystem::is_regular_file(monitorPath, ignored);
    m_ripEntries = OffersRipEntries(monitor, usePhotoshop, size_t(std::max(count, 0)));
    if (m_ripEntries) {
        InsertPopupSeparator(popup, -1);
        const std::string program = std::filesystem::path(monitorPath).stem().string();
        for (int32_t i = 0; i < count; ++i) {
            NInkScheme* scheme = CStRipSettings::GetHostScheme(i);
            // A null setting is stored as well, so that position i here stays in step with the
            // popup entry and with RipSetting.
            m_ripSettings.push_back(scheme);
            NString name;
            if (scheme)
                scheme->GetString("Name", name);
            const std::string text = RipEntryText(program, name.GetUtf8().substr(0, 63));
            AppendPopupEntryText(popup, text.c_str(), -1, nullptr, 0);
            // Compares the full name, not the text shortened for the popup. Once a RIP mode is set
            // the condition fails, so the first of two settings with the same name is chosen.
            if (!m_exportText.empty() && name.GetUtf8() == m_exportText && m_exportMode < kCardExportFirstRip)
                m_exportMode = kCardExportFirstRip + i;
        }
    }
    m_exportPopup = new PopupPane(popup, m_exportMode, nullptr);
    SelectPopupEntry(popup, m_exportMode);
}

void CardPagSetupDialog::MakePreview()
{
    m_components = std::make_unique<CPIPreviewComponentCTNR>(controller);
    m_selector = std::make_unique<CPICardSelectorComponent>();
    m_selector->SetStage(m_layer.get());
    m_selector->SetColor(NRGBColor{guides.red, guides.green, guides.blue});
    // Linked in both directions: the selector reports which element is selected, and the dialog's
    // own broadcasts, such as the one clearing the selection, reach the selector.
    m_selector->AddListener(this);
    AddListener(m_selector.get());
    m_components->AddComponent(m_selector.get(), true, true);

    const PreviewItems items{ItemOf(kPreview), ItemOf(kScrollH), ItemOf(kScrollV),    ItemOf(kZoom),
                             ItemOf(kRulerH),  ItemOf(kRulerV),  ItemOf(kRulerOrigin)};
    // Without a preview item the selector and its container still exist, and the methods that use
    // m_preview test it for null.
    if (!items.preview)
        return;
    PreviewArguments arguments;
    const int32_t width = CardWidthPixels(), height = CardHeightPixels();
    arguments.document = VRect{0, 0, height, width};
    arguments.viewData = PreviewSelection(previewKind);
    arguments.documentWidth = width;
    arguments.documentHeight = height;
    arguments.resolution = resolution.resolution;
    arguments.chain = m_chain.get();
    arguments.tool = m_components.get();
    // The zoom popup's pictures of the panel's look: the dark ones on brightness 2 and 3.
    const int32_t brightness = GetPanelBrightness();
    const int32_t first = brightness == 2 || brightness == 3 ? 17127 : 16127;
    m_preview =
        new PreviewGroup3(this, items, ItemOf(kProgress),
                          ZoomPopupRecord{ItemOf(kZoomPopup), first, first + 1, first + 2}, arguments);
    if (ProgressBarPlusPane* bar = m_preview->GetProgressBar())
        bar->HideProgress();
    AddListener(m_preview);
    m_preview->AddListener(this);
}

// The order matters. The card and its template come first, because the default name, the popup
// states and the preview size are read from them. The dialog gets its final size before the zoom
// is fitted, and the update calls near the end run once the items have been filled.
int32_t CardPagSetupDialog::Init()
{
    m_colorationName.clear();
    m_selectedElement = nullptr;
    m_lockTimer = m_outputTimer = nullptr;

    m_nextToPlace = 0;
    // This name lasts only for a blank page. When a template loads, PlaceNextColorations replaces
    // it with the name of the first coloration placed.
    if (colorations && current)
        for (int32_t c = 0; c < int32_t(colorations->GetColorationCount()); ++c)
            if (colorations->GetColorationAt(c) == current)
                SetCurrentColoration(c);

    MakeCardAndChain();
    // OnDestroy makes the matching call with false, so the opener's layers are hidden just while
    // the dialog exists.
    if (host.optionalLayers)
        host.optionalLayers(true);

    m_useSelected = selected.size() > 1;
    if (const std::optional<std::string> path = ColorationsPrefs::FindText(CardPathKey())) {
        m_templatePath = *path;
        // A stored template that cannot be loaded gives the blank page instead of keeping the
        // dialog shut. m_templatePath keeps the text read from the preferences.
        if (LoadTemplate(m_templatePath) != 0)
            ResetBlankPage();
        else
            UpdateTemplateInfo();
    } else {
        m_templatePath.clear();
        ResetBlankPage();
    }
    m_depth = ColorationsPrefs::ReadInt(K::kOutputDepth, 8);

    const GlobalsADMItem globals;
    ScaleDialogToScreen(m_dialog);
    // Taken after scaling. It serves as the minimum size and as the starting point from which
    // BroadcastSizeChange measures the first change.
    sADMDialog.GetLocalRect(m_dialog, &m_local);
    sADMDialog.SetMinWidth(m_dialog, Width(m_local));
    sADMDialog.SetMinHeight(m_dialog, Height(m_local));
    ApplyDialogLook(m_dialog, {18, 19, 20, 21, 33, 22}, 24, kDialogSeparatorColor);

    m_autoName = true;
    MakeDefaultCardName();
    if (wxControl* warning = ItemOf(kWarning)) {
        // WarningDrawProc is a static function and finds the dialog through this pointer.
        sADMItem.SetUserData(warning, this);
        sADMItem.SetDrawProc(warning, &WarningDrawProc);
    }
    FillColorationPopup();
    if (wxControl* box = ItemOf(kSelectedColorations)) {
        m_selectedBox = new CheckBoxPane(box, m_useSelected ? 1 : 0, nullptr);
        sADMItem.Enable(box, selected.size() > 1 ? 1 : 0);
    }
    ReadExportMode();
    FillExportPopup();
    MakePreview();

    _t_ADMRect workspace{};
    if (QueryWorkspaceBounds(workspace)) {
        _t_ADMRect before{};
        sADMDialog.GetBoundsRect(m_dialog, &before);
        // The rectangle is given as top, left, bottom, right, with a margin of 20 on each side. A
        // workspace 600 high would leave 560, so the bottom edge is moved down until the height is
        // 600 again.
        _t_ADMRect wanted{workspace.top + 20, workspace.left + 20, workspace.bottom - 20,
                          workspace.right - 20};
        if (Height(wanted) < 600)
            wanted.bottom = wanted.top + 600;
        sADMDialog.SetBoundsRect(m_dialog, &wanted);
        BroadcastSizeChange();
    }

    // Fitted after the resize because the zoom is computed from the preview item's present
    // rectangle.
    FitPreviewZoom();
    sADMDialog.SetDefaultItemID(m_dialog, 0);
    sADMDialog.SetCancelItemID(m_dialog, kCancel);
    const int32_t buttons[5] = {kOk, kCancel, kMake, kChange, kChannels};
    for (size_t k = 0; k < 5; ++k)
        if (wxControl* button = ItemOf(buttons[k]))
            m_buttons[k] = new PushButtonPane(button, nullptr);
    // Off until an element with a coloration is selected; ListenToMessage switches it on.
    if (wxControl* channels = ItemOf(kChannels))
        sADMItem.Enable(channels, 0);
    UpdateCardColorMode();
    UpdateExportModePopup();
    UpdateProfileText();
    if (wxControl* focus = ItemOf(kFocusHolder))
        sADMItem.Activate(focus, 1);
    SetPanelBackground(m_dialog);
    return CommanderDialog::Init();
}

// --- Notify ----------------------------------------------------------------------------

void CardPagSetupDialog::Notify(jovADMNotifier* notifier)
{
    jovADMNotifierSuite2 notifiers;
    if (notifiers.IsNotifierType(notifier, kADMShowWindowNotifier)) {
        FocusItemSelected(m_dialog, kCardName);
    } else if (notifiers.IsNotifierType(notifier, kADMUserChangedNotifier)) {
        wxControl* item = notifiers.GetItem(notifier);
        const int32_t id = item ? sADMItem.GetID(item) : 0;
        // While cards are made the lockable items are off; a press that still arrives
        // (a script's answer) waits for the dialog to be usable again.
        const bool locked = m_outputRunning && std::find(kLockableItems.begin(), kLockableItems.end(), id) !=
                                                   kLockableItems.end();
        if (!locked) {
            switch (id) {
            case kOk:
                StoreOnOk();
                sADMDialog.EndModal(m_dialog, kOk, 0);
                break;
            case kCancel:
                sADMDialog.EndModal(m_dialog, kCancel, 1);
                break;
            // For documents MakeCards only starts a timer, so the button's handler returns before
            // any card is drawn.
            case kMake:
                MakeCards();
                sADMItem.Activate(item, 0);
                break;
            case kCardName: {
                const std::string typed = LimitName(GetItemTextUTF8(item, 1024));
                // Automatic naming ends only when the text really differs, so a notification
                // without a change keeps it on. From then on ChangeTemplate and
                // ElementColorationChosen leave the typed name alone.
                if (typed != m_cardName) {
                    m_cardName = typed;
                    m_autoName = false;
                }
                break;
            }
            case kChange:
                ChangeTemplate();
                sADMItem.Activate(item, 0);
                break;
            case kElementColoration:
                if (m_selectedElement)
                    ElementColorationChosen(ChosenPopupEntry(item));
                break;
            case kExportMode:
                // An answer of -1 for no chosen entry becomes the first mode, so the mode is not
                // negative.
                m_exportMode = std::max(0, ChosenPopupEntry(item));
                break;
            case kChannels:
                if (m_selectedElement)
                    OpenChannels();
                sADMItem.Activate(item, 0);
                break;
            case kSelectedColorations:
                m_useSelected = sADMItem.GetBooleanValue(item) != 0;
                // With the selection in use the places are filled from its start and single
                // elements cannot be given a coloration by hand. Switching it off keeps what is
                // placed and only frees the popup.
                if (m_useSelected) {
                    if (wxControl* popup = ItemOf(kElementColoration))
                        sADMItem.Enable(popup, 0);
                    m_nextToPlace = PlaceNextColorations(0);
                    SendZoomToCardLayer();
                } else if (wxControl* popup = ItemOf(kElementColoration)) {
                    sADMItem.Enable(popup, 1);
                }
                UpdateExportModePopup();
                break;
            default:
                break;
            }
        }
        // Also reached for a locked item; it sends nothing when the size is unchanged.
        BroadcastSizeChange();
    }
    CommanderDialog::Notify(notifier);
}

void CardPagSetupDialog::BroadcastSizeChange()
{
    if (!m_dialog)
        return;
    _t_ADMRect now{};
    sADMDialog.GetLocalRect(m_dialog, &now);
    const int32_t dw = Width(now) - Width(m_local), dh = Height(now) - Height(m_local);
    if (dw != 0 || dh != 0) {
        // The height change goes into the upper 16 bits and the width change into the lower. A
        // width change of -10 with a height change of 20 gives 0x0014FFF6, so a receiver must read
        // each half as a signed 16-bit number.
        int32_t packed = int32_t((uint32_t(uint16_t(dh)) << 16) | uint16_t(dw));
        BroadcastMessage(kCardDialogResized, &packed);
    }
    // The new size becomes the base, so that each message carries only the change since the last
    // one.
    m_local = now;
}

// Only OK comes here, so cancelling leaves the stored template and mode as they were. An empty
// template path removes the key, and Init then starts with a blank page.
void CardPagSetupDialog::StoreOnOk()
{
    if (m_templatePath.empty())
        ColorationsPrefs::Remove(CardPathKey());
    else
        ColorationsPrefs::WriteText(CardPathKey(), m_templatePath);
    if (m_exportMode == kCardExportGenerate)
        ColorationsPrefs::WriteText(K::kExportMode, K::kExportGenerate);
    else if (m_exportMode == kCardExportSaveToDisk)
        ColorationsPrefs::WriteText(K::kExportMode, K::kExportSaveToDisk);
    else if (NInkScheme* setting = RipSetting(m_exportMode)) {
        NString name;
        setting->GetString("Name", name);
        ColorationsPrefs::WriteText(K::kExportMode, name.GetUtf8());
    }
}

NInkScheme* CardPagSetupDialog::RipSetting(int32_t mode) const
{
    // The modes below the first RIP mode give a negative index and so null, as does an index past
    // the list.
    const int32_t index = mode - kCardExportFirstRip;
    return index >= 0 && size_t(index) < m_ripSettings.size() ? m_ripSettings[size_t(index)] : nullptr;
}

void CardPagSetupDialog::ChangeTemplate()
{
    FileDialogFilter filters[2]{};
    std::snprintf(filters[0].description, sizeof filters[0].description, "%s", "Templates (*.crd)");
    std::snprintf(filters[0].extension, sizeof filters[0].extension, "%s", "crd");
    std::snprintf(filters[1].description, sizeof filters[1].description, "%s", "Templates (*.txt)");
    std::snprintf(filters[1].extension, sizeof filters[1].extension, "%s", "txt");
    std::string path = defaultFolder;
    if (RunOpenFileDialog(m_dialog, nullptr, path, filters, 2, 1, nullptr) != 0 || path.empty())
        return;
    // The path is taken over only after the template has loaded, so a failed choice is not stored
    // on OK.
    if (LoadTemplate(path) != 0)
        return;
    m_templatePath = path;
    UpdateTemplateInfo();
    // The preview has to know the new page size before the zoom is fitted. The default name comes
    // after loading because loading sets the current coloration's name.
    UpdatePreviewSize();
    FitPreviewZoom();
    if (m_autoName)
        MakeDefaultCardName();
    CardChanged();
}

void CardPagSetupDialog::ElementColorationChosen(int32_t entry)
{
    auto* element = static_cast<CLayoutElement*>(m_selectedElement);
    // Entry 4 means coloration 2. The "none" entry, the separator and a missing choice become -1,
    // which clears the element.
    const int32_t coloration = entry >= 2 ? entry - 2 : -1;
    // The element and the elements of its place take the coloration together.
    for (const CardPlace& place : m_places)
        if (std::find(place.begin(), place.end(), element) != place.end()) {
            AssignPlace(place, coloration);
            element = nullptr;
        }
    // Still set only when no place contains the element; it then takes the coloration alone.
    if (element)
        element->SetDataIndex(coloration);
    if (wxControl* channels = ItemOf(kChannels))
        sADMItem.Enable(channels, coloration >= 0 ? 1 : 0);
    if (coloration >= 0) {
        SetCurrentColoration(coloration);
        if (m_autoName)
            MakeDefaultCardName();
    }
    CardChanged();
}

void CardPagSetupDialog::OpenChannels()
{
    const auto* element = static_cast<const CLayoutElement*>(m_selectedElement);
    const int32_t index = element ? element->GetDataIndex() : -1;
    // Guards against an element without a coloration and against an index beyond the present list.
    if (!colorations || index < 0 || index >= int32_t(colorations->GetColorationCount()))
        return;
    ColorationEnableChannelsDialog dialog(colorations, colorations->GetColorationAt(index));
    // Listening lasts exactly as long as the modal call, so channel messages arrive while the user
    // works and no link to the local dialog object remains afterwards.
    dialog.AddListener(this);
    const int32_t result = dialog.Modal(Plugin(), nullptr, 16009, 0, 0, m_dialog);
    dialog.RemoveListener(this);
    if (result != kOk)
        SendZoomToCardLayer();
}

// Receives messages from the selector, the preview and the channels dialog. For the two element
// messages the parameter must be a CLayoutElement pointer, since it is cast from void without a
// check.
void CardPagSetupDialog::ListenToMessage(int32_t message, void* parameter)
{
    switch (message) {
    case kCardChannelsChanged:
        // Hands the same card to the layer again before the refresh, so the layer takes it up anew
        // with the changed channels.
        if (m_layer)
            m_layer->ListenToMessage(card_messages::kSetCard, static_cast<CardCalls*>(m_card.get()));
        SendZoomToCardLayer();
        break;
    case kCardSelectElement:
    case kCardOpenElement: {
        m_selectedElement = parameter;
        const auto* element = static_cast<const CLayoutElement*>(parameter);
        const int32_t coloration = element ? element->GetDataIndex() : -1;
        // The reverse of ElementColorationChosen: coloration 2 selects entry 4, and an empty
        // element selects entry 0.
        const int32_t entry = coloration < 0 ? 0 : coloration + 2;
        if (wxControl* popup = ItemOf(kElementColoration)) {
            SelectPopupEntry(popup, entry);
            // While the selection fills the places, the popup only shows the element's coloration
            // and cannot change it.
            sADMItem.Enable(popup, m_useSelected ? 0 : 1);
        }
        if (wxControl* channels = ItemOf(kChannels))
            sADMItem.Enable(channels, entry != 0 ? 1 : 0);
        break;
    }
    case kCardNoElement:
        m_selectedElement = nullptr;
        if (wxControl* popup = ItemOf(kElementColoration)) {
            SelectPopupEntry(popup, 0);
            sADMItem.Enable(popup, 0);
        }
        if (wxControl* channels = ItemOf(kChannels))
            sADMItem.Enable(channels, 0);
        break;
    default:
        break;
    }
}

// The timers go first, so that none can call into panes or a card already deleted. The base class
// comes last, as the steps before it still use the dialog.
void CardPagSetupDialog::OnDestroy()
{
    StopLockTimer();
    StopOutputTimer();
    DeletePanes();
    DeleteCard();
    if (host.optionalLayers)
        host.optionalLayers(false);
    CommanderDialog::OnDestroy();
}

// --- Timers ----------------------------------------------------------------------------

void CardPagSetupDialog::StopTimer(wxTimer*& timer)
{
    // The pointer is cleared even without a dialog, and a null timer is accepted, so callers need
    // not test for a running timer.
    if (timer && m_dialog)
        sADMDialog.AbortTimer(m_dialog, timer);
    timer = nullptr;
}

void CardPagSetupDialog::StartLockTimer()
{
    StopLockTimer();
    m_lockTimer = sADMDialog.CreateTimer(m_dialog, 10, 0, &LockTimerProc, nullptr, 0);
}

void CardPagSetupDialog::StopLockTimer()
{
    StopTimer(m_lockTimer);
}

void CardPagSetupDialog::StartOutputTimer()
{
    StopOutputTimer();
    m_outputTimer = sADMDialog.CreateTimer(m_dialog, 100, 0, &OutputTimerProc, nullptr, 0);
}

void CardPagSetupDialog::StopOutputTimer()
{
    StopTimer(m_outputTimer);
}

// The user data is a BaseADMDialog pointer; the dynamic_cast then yields null for any other kind
// of dialog, and nothing is done.
int CardPagSetupDialog::LockTimerProc(wxDialog* dialog, wxTimer*)
{
    auto* self =
        dynamic_cast<CardPagSetupDialog*>(static_cast<BaseADMDialog*>(sADMDialog.GetUserData(dialog)));
    if (!self)
        return 0;
    self->SaveAndDisableItems(true);
    self->m_lockTimer = nullptr;
    return 0;
}

int CardPagSetupDialog::OutputTimerProc(wxDialog* dialog, wxTimer*)
{
    // Shared by all instances. A run can show questions and alerts, and a timer firing under one
    // of them must not start a second run.
    static bool running = false;
    auto* self =
        dynamic_cast<CardPagSetupDialog*>(static_cast<BaseADMDialog*>(sADMDialog.GetUserData(dialog)));
    if (!self || running)
        return 1;
    // Waits with m_outputTimer still set, so StopOutputTimer can end the waiting. A busy chain is
    // not touched, because the run adds its own view to it.
    if (self->m_chain && self->m_chain->IsBusy())
        return 1;
    running = true;
    // Cleared before the run, so that a stop during the run does not abort the timer whose
    // callback is still executing.
    self->m_outputTimer = nullptr;
    self->RunCardOutput();
    running = false;
    return 0;
}

// --- Template and places ---------------------------------------------------------------

int32_t CardPagSetupDialog::CardWidthPixels() const
{
    if (!m_card)
        return 0;
    // Rounded, not cut: an A4 width of 210 mm is 595.28 points, which at 300 pixels per inch is
    // 2480.3 and gives 2480. The 297 mm height is 3507.9 and gives 3508.
    return int32_t(std::lround(m_card->GetWidth(1.0) * resolution.resolution / kTemplateDpi));
}

int32_t CardPagSetupDialog::CardHeightPixels() const
{
    if (!m_card)
        return 0;
    return int32_t(std::lround(m_card->GetHeight(1.0) * resolution.resolution / kTemplateDpi));
}

// Passes the placement to the card in document pixels, while the template itself is read at 72 per
// inch. The old selection is cleared after success and failure alike, because loading may have
// replaced the selected element.
int16_t CardPagSetupDialog::LoadTemplate(const std::string& path)
{
    const double ppi = resolution.resolution;
    double left = ConvertUnitValue(placement.x, ppi, resolution.width, placement.xUnit, kLengthPixels);
    double top = ConvertUnitValue(placement.y, ppi, resolution.height, placement.yUnit, kLengthPixels);
    double width =
        ConvertUnitValue(placement.width, ppi, resolution.width, placement.widthUnit, kLengthPixels);
    double height =
        ConvertUnitValue(placement.height, ppi, resolution.height, placement.heightUnit, kLengthPixels);
    if (placement.swapped)
        std::swap(width, height);
    CardTemplateSources templateSources;
    templateSources.sourceTable = sources.sourceTable;
    templateSources.chain = sources.chain;
    templateSources.stageIndex = sources.stageIndex;
    // data() of an empty vector need not be null, so the absence of colorations is passed on
    // explicitly as null.
    templateSources.elements = m_markedTable.empty() ? nullptr : m_markedTable.data();
    templateSources.renderer = sources.envelopeRenderer;
    templateSources.colorationStage = sources.colorationFiller;
    templateSources.resolution = kTemplateDpi;
    // Each edge is cut to a whole pixel after adding, not the size itself: top 10.7 with height
    // 100.6 gives the edges 10 and 111.
    templateSources.area = VRect{int32_t(top), int32_t(left), int32_t(top + height), int32_t(left + width)};
    const int16_t status = m_card->LoadTemplate(NPath(path), templateSources);
    if (status == 0) {
        // The places must be collected before colorations are assigned. The grouping reads the
        // data indexes that came with the template, and PlaceNextColorations overwrites them.
        CollectPlaces();
        m_nextToPlace = PlaceNextColorations(0);
    }
    BroadcastMessage(kCardNoElement, nullptr);
    return status;
}

// Elements with the same data index form one place, while each element with a negative index gets
// its own. Pictures with 0 and 1 and envelopes with 0 and -1 give three places: the two elements
// with 0 together, then the picture with 1, then the free envelope. Pictures come first, so they
// set the order in which the selection is handed out.
void CardPagSetupDialog::CollectPlaces()
{
    m_places.clear();
    std::map<int32_t, size_t> byIndex;
    const auto add = [&](CLayoutElement* element, bool opens) {
        const int32_t index = element->GetDataIndex();
        if (index >= 0)
            if (const auto at = byIndex.find(index); at != byIndex.end()) {
                m_places[at->second].push_back(element);
                return;
            }
        if (!opens && index < 0)
            return;
        // The position is noted before the place is appended, when the size equals its future
        // index.
        if (index >= 0)
            byIndex[index] = m_places.size();
        m_places.push_back({element});
    };
    for (const auto& filter : m_card->GetFilterItems())
        add(filter.get(), true);
    for (const auto& envelope : m_card->GetEnvelopeItems())
        add(envelope.get(), true);
}

// Pictures and envelopes take the index through different setters, so the real type is tested. An
// index of -1 clears the place.
void CardPagSetupDialog::AssignPlace(const CardPlace& place, int32_t coloration)
{
    for (CLayoutElement* e : place)
        if (auto* filter = dynamic_cast<CLayoutFilterRectItem*>(e))
            filter->SetItemDataIndex(coloration);
        else if (auto* envelope = dynamic_cast<CLayoutEnvelopItem*>(e))
            envelope->SetDataIndex(coloration);
}

// The colour mode comes first because the popup and the profile text read m_cardMode and
// m_cardText, which it sets.
void CardPagSetupDialog::CardChanged()
{
    UpdateCardColorMode();
    UpdateExportModePopup();
    UpdateProfileText();
    SendZoomToCardLayer();
}

// Fills the whole card and returns the next entry to use, which may lie past the end. With 3
// places, 5 selected and next at 3, the places take entries 3 and 4 and then -1, and the answer 6
// tells the run that it is finished. The preview is not refreshed here; callers do that.
size_t CardPagSetupDialog::PlaceNextColorations(size_t next)
{
    // Each place takes the next entry of the selection (-1 past its end); the elements of
    // a place take the same coloration.
    int32_t first = -1;
    for (const CardPlace& place : m_places) {
        const int32_t taken = next < selected.size() ? selected[next] : -1;
        ++next;
        AssignPlace(place, taken);
        if (first < 0 && taken >= 0)
            first = taken;
    }
    m_placed = true;
    UpdateCardColorMode();
    UpdateExportModePopup();
    UpdateProfileText();
    // If no place received a coloration, the first one of the list gives its name to the card.
    SetCurrentColoration(first < 0 ? 0 : first);
    return next;
}

// Sets up an A4 page of 210 by 297 mm, stored in points as about 595.28 by 841.89.
void CardPagSetupDialog::ResetBlankPage()
{
    m_card->DeleteAllItems();
    m_card->Reset();
    m_card->SetTop(0, 1.0);
    m_card->SetLeft(0, 1.0);
    m_card->SetWidth(ConvertUnitValue(210, kTemplateDpi, 0, kLengthMillimetres, kLengthPoints), 1.0);
    m_card->SetHeight(ConvertUnitValue(297, kTemplateDpi, 0, kLengthMillimetres, kLengthPoints), 1.0);
    // Cleared before the colour mode is worked out, since that walks m_places and the items just
    // deleted from the card must not be reached through it.
    m_places.clear();
    // With no places filled the warning picture stays off, although the page has no coloration.
    m_placed = false;
    UpdateCardColorMode();
    UpdateExportModePopup();
    UpdateProfileText();
    BroadcastMessage(kCardNoElement, nullptr);
}

// --- Display ---------------------------------------------------------------------------

void CardPagSetupDialog::UpdateCardColorMode()
{
    if (!m_card)
        return;
    int32_t space = 0, value1 = -1, value2 = 255;
    std::string profile;
    bool mixed = false;
    GetCardProfile(*m_card, colorations, space, profile, value1, value2, mixed);
    bool any = false;
    for (const CardPlace& place : m_places)
        for (const CLayoutElement* e : place)
            any = any || e->GetDataIndex() >= 0;
    // An ink setting takes precedence over a profile and gives mode 7 with space 0. A card whose
    // elements have no coloration gets mode -1, whatever GetCardProfile answered, and this is what
    // the warning picture and the "no colour" text go by.
    if (NInkScheme* ink = any ? GetCardInkScheme(*m_card, colorations) : nullptr) {
        NString name;
        ink->GetString("Name", name);
        m_cardMode = 7;
        m_cardText = name.GetUtf8();
        m_noColoration = false;
        m_cardSpace = 0;
    } else if (any) {
        m_cardSpace = space;
        m_cardMode = ModeOfSpace(space);
        m_cardText = profile;
        m_noColoration = false;
    } else {
        m_cardSpace = 0;
        m_cardText.clear();
        m_noColoration = true;
        m_cardMode = -1;
    }
    if (m_layer) {
        m_layer->SetMode(int16_t(m_cardSpace));
        // In mode 7 the text names an ink setting, so the layer gets an empty profile name, just
        // as CardOutput requests the document without one.
        m_layer->SetProfileName(m_cardMode == 7 ? "" : m_cardText.c_str());
    }
}

void CardPagSetupDialog::UpdateProfileText()
{
    wxControl* item = ItemOf(kProfileText);
    if (!item)
        return;
    std::string text;
    // Only these modes have a text here; for others the item is left blank. A card in mode 4
    // without a profile shows string 17069, a hyphen and the working profile of space 2, its name
    // in brackets.
    if (m_cardMode == 3 || m_cardMode == 4 || m_cardMode == 7 || m_cardMode == 9) {
        text = GetPluginString(Plugin(), kModeNames + m_cardMode) + "-";
        if (!m_cardText.empty()) {
            text += m_cardText;
        } else {
            NString working;
            GetWorkingProfileName(int16_t(m_cardMode == 4 ? 2 : m_cardMode == 9 ? 3 : 0), working);
            text += GetPluginString(Plugin(), kWorkingProfile) + " (" + working.GetUtf8() + ")";
        }
    } else if (m_cardMode == -1) {
        text = GetPluginString(Plugin(), kNoColorText);
    }
    SetItemTextUTF8(item, text);
    // The picture depends on m_noColoration, which may have changed together with the text, and
    // nothing else here asks for it to be redrawn.
    if (wxControl* warning = ItemOf(kWarning))
        sADMItem.Invalidate(warning);
}

void CardPagSetupDialog::WarningDrawProc(wxControl* item, NDrawer* drawer)
{
    // The card's places are filled and none of them shows a colour.
    const auto* self = static_cast<const CardPagSetupDialog*>(sADMItem.GetUserData(item));
    DrawWarningPicture(item, drawer, self && self->m_placed && self->m_noColoration);
}

void CardPagSetupDialog::UpdateTemplateInfo()
{
    if (wxControl* name = ItemOf(kTemplateName))
        SetItemTextUTF8(name, LimitName(m_card->GetTitleText()));
    const auto mm = [](double points) {
        // From points to millimetres: 595.28 points times 25.4 divided by 72 is 210.00. Rounding
        // to three decimals first removes small conversion errors before two are printed.
        const double value = points * 25.4 / 72.0;
        return std::round(value * 1000.0) / 1000.0;
    };
    char text[128];
    if (wxControl* size = ItemOf(kTemplateSize)) {
        std::snprintf(text, sizeof text, "%.2f x %.2f mm ", mm(m_card->GetWidth(1.0)),
                      mm(m_card->GetHeight(1.0)));
        SetItemTextUTF8(size, text);
    }
    if (wxControl* res = ItemOf(kTemplateResolution)) {
        std::snprintf(text, sizeof text, "%.2f ", resolution.resolution);
        SetItemTextUTF8(res, text + GetPluginString(Plugin(), kResolutionUnit));
    }
}

void CardPagSetupDialog::SetCurrentColoration(int32_t index)
{
    // An index outside the list clears the name, and DefaultCardName then uses the plug-in's own
    // text in its place.
    const bool valid = colorations && index >= 0 && index < int32_t(colorations->GetColorationCount());
    m_colorationName = valid ? ColorationName(colorations->GetColorationAt(index)) : std::string();
}

std::string CardPagSetupDialog::DefaultCardName() const
{
    const std::string part =
        !m_colorationName.empty() ? m_colorationName : GetPluginString(Plugin(), kDefaultNamePart);
    // "photo.psd" with the coloration "Gold" gives "photo_Gold". The limit applies to the joined
    // text, so with a long title it is the coloration's name that gets cut.
    return LimitName(BaseName(m_sourceTitle) + "_" + part);
}

void CardPagSetupDialog::MakeDefaultCardName()
{
    m_cardName = DefaultCardName();
    ShowCardName();
}

void CardPagSetupDialog::ShowCardName()
{
    if (wxControl* name = ItemOf(kCardName))
        SetItemTextUTF8(name, m_cardName);
}

void CardPagSetupDialog::UpdateExportModePopup()
{
    wxControl* popup = ItemOf(kExportMode);
    // During a run PlaceNextColorations still calls this for each card, and changing the popup or
    // the make button then would undo the lock set by SaveAndDisableItems.
    if (m_outputRunning || !popup || GetPopupEntryCount(popup) == 0)
        return;
    SheetOutputInput input;
    input.entries = GetPopupEntryCount(popup);
    input.outputMode = m_cardMode;
    input.useSelectedColorations = m_useSelected;
    input.profilesCheck = m_useSelected ? CompareSelectedColorations() : 0;
    input.hasRipEntries = m_ripEntries;
    input.exportMode = m_exportMode;
    input.cells = int32_t(std::max<size_t>(m_places.size(), 1));
    // One selected coloration with a named ink setting is enough to set the flag; indexes outside
    // the list are skipped.
    if (m_useSelected && colorations)
        for (int32_t c : selected)
            if (c >= 0 && c < int32_t(colorations->GetColorationCount()))
                input.namedInkSetting =
                    input.namedInkSetting || colorations->GetColorationAt(c)->GetInkSetting().HasName();
    const SheetOutputState state = ComputeSheetOutput(input);
    if (!state.changes)
        return;
    // The chosen mode is replaced together with the entry states, so that the popup does not stay
    // on an entry that has just been disabled.
    if (state.entriesChange) {
        for (int32_t k = 0; k < 3; ++k)
            EnableEntry(popup, k, state.entryEnabled[size_t(k)]);
        m_exportMode = state.exportMode;
    }
    SelectPopupEntry(popup, m_exportMode);
    sADMItem.Enable(popup, state.popupEnabled ? 1 : 0);
    if (wxControl* make = ItemOf(kMake))
        sADMItem.Enable(make, state.makeEnabled ? 1 : 0);
}

int32_t CardPagSetupDialog::CompareSelectedColorations() const
{
    // 0 means that there is nothing to ask about, which is also the answer before any place has
    // been filled.
    if (!m_placed || m_places.empty() || !colorations)
        return 0;
    const auto profileOf = [this](int32_t c) {
        SheetColorationProfile p;
        // An index outside the list yields the default record instead of reading past the
        // colorations.
        if (c < 0 || c >= int32_t(colorations->GetColorationCount()))
            return p;
        NColoration& coloration = *colorations->GetColorationAt(c);
        int16_t mode = 0;
        GetColorationProfileMode(coloration, mode, p.profileName);
        p.mode = mode;
        bool hasName = false;
        GetColorationInkSettingName(coloration, hasName, p.inkSettingName);
        p.inkSettingKind = hasName ? 1 : 0;
        return p;
    };
    return CheckSheetProfiles(selected, int32_t(m_places.size()), profileOf);
}

void CardPagSetupDialog::FitPreviewZoom()
{
    PreviewPane* pane = m_preview ? m_preview->GetPreviewPane() : nullptr;
    wxControl* item = ItemOf(kPreview);
    const int32_t width = CardWidthPixels(), height = CardHeightPixels();
    if (!pane || !item || width <= 0 || height <= 0)
        return;
    _t_ADMRect area{};
    sADMItem.GetLocalRect(item, &area);
    double zoom = std::min(double(Width(area)) / width, double(Height(area)) / height);
    if (zoom < 0)
        zoom += 0.99999;
    // Cut, not rounded, to four decimals, so the card does not outgrow the area. A 2480 by 3508
    // card in a 400 by 500 area gives 0.16129 and 0.14253; the smaller becomes 0.1425, which makes
    // the card 499.9 high.
    zoom = std::trunc(zoom * 10000.0) / 10000.0;
    ClampZoomFactor(zoom);
    pane->ZoomTo(0, 0, zoom, true);
}

// Repeats for a new template what MakePreview passed in when the pane was created; the zoom is
// left to FitPreviewZoom.
void CardPagSetupDialog::UpdatePreviewSize()
{
    PreviewPane* pane = m_preview ? m_preview->GetPreviewPane() : nullptr;
    if (!pane)
        return;
    const int32_t width = CardWidthPixels(), height = CardHeightPixels();
    pane->SetDocumentRect(VRect{0, 0, height, width});
    pane->SetResolution(resolution.resolution);
    pane->SetDocumentWidth(width);
    pane->SetDocumentHeight(height);
}

void CardPagSetupDialog::SendZoomToCardLayer()
{
    PreviewPane* pane = m_preview ? m_preview->GetPreviewPane() : nullptr;
    if (!m_layer)
        return;
    // The layer gets the address of this local variable, so the value holds only during the call.
    // Without a preview pane the number is -1.
    int32_t id = pane ? pane->GetClientID() : -1;
    m_layer->ListenToMessage(card_messages::kRefreshView, &id);
}

// A run leaves the last group of colorations on the card, perhaps with empty places. This brings
// back the first group, so the preview and the next run begin at the start of the selection.
void CardPagSetupDialog::RefillFromFirstSelected()
{
    if (m_useSelected)
        m_nextToPlace = PlaceNextColorations(0);
}

// --- Making cards ----------------------------------------------------------------------

bool CardPagSetupDialog::AskDifferentProfiles()
{
    // The question appears only when the selection is in use and its profiles differ; otherwise
    // the run goes ahead at once.
    if (!m_useSelected || CompareSelectedColorations() == 0)
        return true;
    return int32_t(AskQuestionResource(Plugin(), kDifferentProfiles, m_dialog)) == kAnswerYes;
}

void CardPagSetupDialog::MakeCards()
{
    // The modes above print are RIP settings and are handled first. MakeRipJobs asks the profile
    // question itself, so the user does not see it twice.
    if (m_exportMode > kCardExportPrint) {
        MakeRipJobs();
        return;
    }
    if (!AskDifferentProfiles())
        return;
    if (m_exportMode == kCardExportGenerate) {
        m_saveToDisk = false;
        StartOutputTimer();
    } else if (m_exportMode == kCardExportSaveToDisk) {
        m_saveToDisk = true;
        m_folder = ColorationsPrefs::ReadText(K::kColorationFolderPath, "");
        // Without a chosen folder no timer is started, so nothing is made and the stored folder
        // stays as it was.
        if (!host.browseFolder || host.browseFolder(m_folder) != 0)
            return;
        // Stored at once, so the folder is remembered even if the dialog is cancelled later.
        ColorationsPrefs::WriteText(K::kColorationFolderPath, m_folder);
        StartOutputTimer();
    }
}

// Returns a copy that the run may change. The callers write nextToPlace back to the dialog
// afterwards.
CardOutputRun CardPagSetupDialog::OutputRun() const
{
    CardOutputRun run;
    run.cardName = m_cardName;
    run.autoName = m_autoName;
    run.saveToDisk = m_saveToDisk;
    run.folder = m_folder;
    run.width = CardWidthPixels();
    run.height = CardHeightPixels();
    run.largestSide = largestSide;
    run.useSelectedColorations = m_useSelected;
    run.selected = selected;
    run.nextToPlace = m_nextToPlace;
    return run;
}

// The result refers to the dialog's card, chain and host, and its calls capture this, so it must
// not outlive them; both callers use it within one function. ended may be empty, as it is for RIP
// jobs.
CardOutput CardPagSetupDialog::MakeOutput(std::function<void()> ended)
{
    CardOutputViewCalls view;
    view.progress = [this](int32_t stringID, bool whole) {
        ProgressBarPlusPane* bar = m_preview ? m_preview->GetProgressBar() : nullptr;
        if (!bar)
            return;
        bar->SetMessageText(GetPluginString(Plugin(), stringID).c_str());
        if (whole)
            bar->UpdateProgress(1, 1);
    };
    view.confirmReplace = [this] {
        return int32_t(AskQuestionResource(Plugin(), kReplaceQuestion, m_dialog)) == kAnswerYes;
    };
    view.showError = [this](int32_t stringID, int32_t code) {
        ShowErrorAlertResourceNumber(Plugin(), stringID, code, m_dialog);
    };
    view.showMessage = [this](int32_t stringID) { ShowMessageAlertResource(Plugin(), stringID, m_dialog); };
    view.placeNext = [this](size_t next) { return PlaceNextColorations(next); };
    view.defaultName = [this] { return DefaultCardName(); };
    view.colorMode = [this] {
        // Worked out afresh, because each placement can change the colour, and the layer gets its
        // new mode and profile in the same step.
        UpdateCardColorMode();
        return CardColorMode{m_cardSpace, m_cardMode, m_cardText};
    };
    view.ended = std::move(ended);
    CardOutput output(*m_card, *m_chain, m_chainDefaults, host, std::move(view));
    output.sourceIndex = m_sourceIndex;
    output.resolution = resolution.resolution;
    output.depth = m_depth;
    return output;
}

// m_progressInstalled records whether the bar was really pushed, so a hide without a preceding
// show pops nothing. The two are popped in the reverse of the order in which they were pushed.
void CardPagSetupDialog::ShowProgressBar(bool shown)
{
    // While it is shown the bar reports the run's progress and answers its abort test.
    ProgressBarPlusPane* bar = m_preview ? m_preview->GetProgressBar() : nullptr;
    if (shown) {
        if (bar) {
            bar->ShowProgress();
            bar->Reset();
            PushProgress(bar);
            PushTestAbort(bar);
            m_progressInstalled = true;
        }
        return;
    }
    if (m_progressInstalled) {
        PopTestAbort();
        PopProgress();
        m_progressInstalled = false;
    }
    if (bar) {
        bar->Reset();
        bar->HideProgress();
    }
}

void CardPagSetupDialog::MakeRipJobs()
{
    if (!AskDifferentProfiles())
        return;
    NInkScheme* setting = RipSetting(m_exportMode);
    // Each missing part ends the method before the job path is asked for, so no save dialog
    // appears for a job that could not run.
    if (!setting || !host.runJob || !host.jobPath)
        return;
    std::string firstPath;
    if (host.jobPath(setting, m_cardName, firstPath) != 0)
        return;
    // The preview group's bar shows the jobs being written and takes their progress.
    ShowProgressBar(true);
    if (ProgressBarPlusPane* bar = m_preview ? m_preview->GetProgressBar() : nullptr)
        bar->SetMessageText(GetPluginString(Plugin(), kExporting).c_str());
    CardOutputRun run = OutputRun();
    const int16_t result = MakeOutput().MakeJobs(setting, firstPath, run, m_places.size());
    // The position is taken over first; when the selection is in use, RefillFromFirstSelected then
    // sets it again from the start.
    m_nextToPlace = run.nextToPlace;
    ShowProgressBar(false);
    RefillFromFirstSelected();
    ShowCardName();
    SendZoomToCardLayer();
    // MakeJobs shows no alert of its own, so its code is told here, after the bar is gone and the
    // preview is refreshed.
    if (result != 0)
        ShowErrorAlertResourceNumber(Plugin(), kCardOutputFailedText, result, m_dialog);
}

// Remembers each item's state in m_enabled at the same position as in kLockableItems, with 0 for a
// missing item. It must be paired with RestoreItems: a second call in between would record the
// items as already disabled.
void CardPagSetupDialog::SaveAndDisableItems(bool disable)
{
    // The focus moves to the holder first, so it does not rest on an item that is about to be
    // disabled.
    if (wxControl* focus = ItemOf(kFocusHolder))
        sADMItem.Activate(focus, 1);
    for (size_t k = 0; k < kLockableItems.size(); ++k) {
        wxControl* item = ItemOf(kLockableItems[k]);
        m_enabled[k] = item && sADMItem.IsEnabled(item) ? 1 : 0;
        if (item && disable)
            sADMItem.Enable(item, 0);
    }
}

// Puts the recorded states back instead of enabling everything, so a channels button that was off
// before the run stays off.
void CardPagSetupDialog::RestoreItems()
{
    for (size_t k = 0; k < kLockableItems.size(); ++k)
        if (wxControl* item = ItemOf(kLockableItems[k]))
            sADMItem.Enable(item, m_enabled[k]);
}

// Locks the dialog, makes the cards and brings the preview back to its start. The unlocking is
// left to the callback, which CardOutput calls from End on success and on failure, so after Make
// returns the popups can be updated again.
int32_t CardPagSetupDialog::RunCardOutput()
{
    SaveAndDisableItems(true);
    m_outputRunning = true;
    ShowProgressBar(true);
    // The window is usable again before a failed run's alert shows.
    CardOutput output = MakeOutput([this] {
        ShowProgressBar(false);
        RestoreItems();
        m_outputRunning = false;
    });
    CardOutputRun run = OutputRun();
    const int32_t result = output.Make(run, &m_madeNames);
    m_nextToPlace = run.nextToPlace;
    // Runs after m_outputRunning has been cleared, since the export popup refuses to update while
    // a run is marked as going on.
    RefillFromFirstSelected();
    ShowCardName();
    SendZoomToCardLayer();
    if (wxControl* name = ItemOf(kCardName))
        sADMItem.Activate(name, 0);
    return result;
}
