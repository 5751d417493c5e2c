/*
 * Runs a modal window in which the user edits a repeat tile's drop and its offset over a live
 * preview. Init derives sizes from the repeat and the resolutions, fills the controls and builds
 * the preview. After that, Notify turns user changes into new values, and ListenToMessage takes
 * offsets from preset buttons and other broadcasters. The typed values are kept in the unit shown,
 * while the shared repeat record holds whole pixels or a ratio. Changes to that record are
 * broadcast to the preview and the outside listeners, and OnDestroy saves the preview's settings
 * before the panes go.
 */
#include "plugins/tesmaro/TesmaroDialog.h"

#include "framework/cms/CStPrefFileXML.h"
#include "framework/host/ShellFunctions.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/CheckBoxPane.h"
#include "framework/panes/CurrentDrawerDisplay.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/IconPushButtonPane.h"
#include "framework/panes/ItemTextFunctions.h"
#include "framework/panes/PaneMessages.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PanelDialogLook.h"
#include "framework/panes/PopupFunctions.h"
#include "framework/panes/PopupPane.h"
#include "framework/panes/PreviewMessages.h"
#include "framework/panes/PreviewPane.h"
#include "framework/panes/PushButtonPane.h"
#include "framework/panes/RadioButtonPane.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/geometric/CheckedScaling.h"
#include "libs/geometric/LengthUnits.h"
#include "libs/geometric/ZoomSteps.h"
#include "libs/geometric/display/DisplayQueries.h"
#include "platform/base/Utf.h"
#include "platform/psapi/ImageModes.h"
#include "platform/psapi/PSTypes.h"
#include "plugins/repeatfamily/OndavelPrewOptionsPane.h"
#include "plugins/repeatfamily/RatioText.h"
#include "plugins/repeatfamily/RepeatDialogValues.h"
#include "plugins/repeatfamily/RepeatDialogs.h"
#include "plugins/tesmaro/TesmaroPanes.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <wx/dialog.h>

namespace {

// The limit is in pixels. Fields that show another unit get it converted through FromPixels, so
// their numeric range changes whenever their unit does.
constexpr double kLimit = TesmaroDialog::kLargestLength;
constexpr const char* kVersion = "8.5";
constexpr int32_t kLogoPicture = 16001;
constexpr int32_t kLogoPictureB0 = 16003;
constexpr uint8_t kGuidesBit = 0x80;
constexpr int32_t kViewLimit = 1000000;
// MakePreview reads this preference and OnDestroy writes it, so both have to use the same key.
constexpr const char* kDrawTileKey = "Interface.DrawTileEnable";
constexpr size_t kMainLayerBytes = 256;

// Either end may be null, because several of the sources are optional. The link is then simply not
// made.
void Hears(CListener* listener, CBroadcaster* broadcaster)
{
    if (listener && broadcaster)
        broadcaster->AddListener(listener);
}

// The reference is the length of one repeat, needed when the unit is repeats. A tile without a
// positive size gets 1 instead, so the conversion never works with a zero or negative repeat.
double ToPixels(double value, double resolution, double reference, int32_t unit)
{
    return ConvertUnitValue(value, resolution, reference > 0.0 ? reference : 1.0, unit, kLengthPixels);
}

// The inverse of ToPixels, with the same replacement for a reference that is not positive. Both
// must treat it alike, or a value would not survive the trip to pixels and back.
double FromPixels(double pixels, double resolution, double reference, int32_t unit)
{
    return ConvertUnitValue(pixels, resolution, reference > 0.0 ? reference : 1.0, kLengthPixels, unit);
}

// An offset in whole pixels within the largest length either way.
int32_t OffsetPixels(double value, double resolution, double reference, int32_t unit)
{
    return RoundToInt32Field(ClampRepeatValue(ToPixels(value, resolution, reference, unit), -kLimit, kLimit));
}

// Gives -1 when the item is missing, has no list or has no active entry. The unit handlers use the
// index directly as the unit code, so they reject a negative result first.
int32_t PopupIndexOf(wxControl* item)
{
    jovADMList* list = item ? sADMItem.GetList(item) : nullptr;
    jovADMEntry* active = list ? jovADMListSuite().GetActiveEntry(list) : nullptr;
    return active ? jovADMEntrySuite().GetIndex(active) : -1;
}

// Gives an empty string when nothing is active. The buffer is one byte longer than the length
// passed to GetText and starts zeroed, so the text stays terminated even if all 256 bytes are
// filled.
std::string ActiveEntryText(wxControl* item)
{
    jovADMList* list = item ? sADMItem.GetList(item) : nullptr;
    jovADMEntry* active = list ? jovADMListSuite().GetActiveEntry(list) : nullptr;
    if (!active)
        return {};
    char text[kMainLayerBytes + 1] = {};
    jovADMEntrySuite().GetText(active, text, int32_t(kMainLayerBytes));
    return UnmarkedText(text);
}

// The preview's mode and masks for a host mode, as the repeat preview takes them: an
// 8-bit colour document shows every channel in its mode, a multichannel one its extra
// channels, and any other as RGB with the masks it had.
void PreviewModeOf(uint32_t mode, ChannelSelection& record, int32_t& previewMode)
{
    const int16_t imageMode = psapi::ImageModeOfDocumentMode(mode);
    if (imageMode == psapi::kImageModeMultichannel) {
        previewMode = imageMode;
        record.mode = previewMode;
        // Only the alpha list's mask is opened here. The masks of the other lists stay as the
        // caller set them.
        record.mask[kChannelListAlpha] = InheritMask;
        return;
    }
    // Modes without a direct preview fall back to RGB. The masks are deliberately left alone here,
    // unlike in the last case below, which sets each of them.
    if (imageMode == psapi::kImageModeNone || imageMode == psapi::kImageModeBitmap ||
        imageMode == psapi::kImageModeIndexed || psapi::IsDeepImageMode(imageMode)) {
        previewMode = psapi::kImageModeRGB;
        record.mode = previewMode;
        return;
    }
    previewMode = imageMode;
    record.mode = previewMode;
    for (uint64_t& mask : record.mask)
        mask = InheritMask;
}

} // namespace

TesmaroDialog::TesmaroDialog(const TesmaroDialogSources& sources)
    : CBroadcaster(GetGlobalDataController()), CListener(GetGlobalDataController()), m_sources(sources)
{
}

// The panes are normally gone by now, since OnDestroy deletes them too. This call covers a dialog
// object that is destroyed without its window having gone through OnDestroy.
TesmaroDialog::~TesmaroDialog()
{
    DeletePanes();
}

int32_t TesmaroDialog::Run()
{
    return Modal(m_sources.plugin, nullptr, kDialogID, 0, 8, nullptr);
}

// Null when there is no window. Callers also test the result for an absent item and skip that
// control, so a layout that lacks one still works.
wxControl* TesmaroDialog::ItemOf(int32_t id) const
{
    return m_dialog ? sADMDialog.GetItem(m_dialog, id) : nullptr;
}

// Works out what the texts and conversions need from repeat, display and docResolution, so it has
// to run again whenever one of them changes. At a document resolution of 300 and a length1 of 150,
// repeatScale is 50 percent and a tile 600 pixels wide gets a stepWidth of 300. A resolution that
// is not positive counts as 72.
void TesmaroDialog::ComputeDerived()
{
    const double doc = docResolution > 0 ? docResolution : 72.0;
    repeatScale = display.length1 / doc * 100.0;
    previewScale = display.length2 / doc * 100.0;
    tileWidth = double(repeat.tileRight) - repeat.tileLeft;
    stepWidth = tileWidth * display.length1 / doc;
    tileHeight = double(repeat.tileBottom) - repeat.tileTop;
    stepHeight = tileHeight * display.length1 / doc;
    // The extent is measured from the second edge and divided into steps at the repeat's own
    // resolution. With a stepWidth of 300, an extent 1500 pixels beyond secondRight is 5 repeats.
    repeatsH =
        FromPixels(double(repeat.extentH) - repeat.secondRight, display.length1, stepWidth, kLengthRepeats);
    repeatsV =
        FromPixels(double(repeat.extentV) - repeat.secondBottom, display.length1, stepHeight, kLengthRepeats);
}

// Picks the zoom at which three tiles fit the view both ways, never enlarging before the final
// clamp. A view of 1000 by 900 with a tile of 1000 by 600 gives the smaller of 0.3333... and 0.5,
// cut to 0.3333. Cutting rather than rounding keeps the three tiles inside the view. An empty tile
// starts from 1.
double TesmaroDialog::InitialZoom(int32_t width, int32_t height, double tileWidth, double tileHeight)
{
    double zoom = 1.0;
    if (tileWidth > 0 && tileHeight > 0)
        zoom = std::min(double(width) / (3.0 * tileWidth), double(height) / (3.0 * tileHeight));
    zoom = std::min(zoom, 1.0);
    zoom = std::trunc(zoom * 10000.0) / 10000.0;
    ClampZoomFactor(zoom);
    return zoom;
}

// Puts the centre of the offset tile in the middle of the view. A tile 800 wide with no offset has
// its centre at 400; at zoom 0.375 that is 150, and in a view 900 wide h becomes 150 - 450 = -300.
// Negative results are normal and mean that space shows before the tile.
void TesmaroDialog::InitialScroll(const VRapport& repeat, double zoom, int32_t width, int32_t height,
                                  int32_t& h, int32_t& v)
{
    const double tileWidth = double(repeat.tileRight) - repeat.tileLeft;
    const double tileHeight = double(repeat.tileBottom) - repeat.tileTop;
    // The point takes its vertical part first, so the height comes before the width.
    Point32 centre{RoundToInt32Field(std::trunc(tileHeight / 2 + repeat.originV)),
                   RoundToInt32Field(std::trunc(tileWidth / 2 + repeat.originH))};
    ScalePointChecked(centre, zoom);
    h = centre.h - width / 2;
    v = centre.v - height / 2;
}

int32_t TesmaroDialog::Init()
{
    const GlobalsADMItem globals; // the panel colours and brightness are read while held
    // Has to come first: the offset conversions just below use tileWidth and tileHeight, which are
    // set here.
    ComputeDerived();
    offsetUnitsH = offsetUnitsV = rulerUnits;
    offsetValueH = FromPixels(initialOffsetH, docResolution, tileWidth, offsetUnitsH);
    offsetValueV = FromPixels(initialOffsetV, docResolution, tileHeight, offsetUnitsV);
    setOrigin = false;
    // The drop comes in as stored: a ratio when the denominator is not zero, otherwise a length in
    // pixels. A length stays in pixels until it is converted further down, just before the number
    // item's limits are set.
    dropValue = repeat.offsetNum;
    dropDenominator = repeat.offsetDen;
    dropHorizontal = repeat.tileType != 0;
    dropUnits = rulerUnits;

    m_dialog->SetWindowStyleFlag(
        (m_dialog->GetWindowStyleFlag() & ~long(wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER)) |
        wxBORDER_NONE);
    ScaleDialogToScreen(m_dialog);
    sADMDialog.SetFont(m_dialog, 2);
    // These bounds are taken after the scaling but before the window is placed over the screens.
    // MakePreview subtracts them from the final bounds to learn how much the window has grown.
    sADMDialog.GetBoundsRect(m_dialog, &m_resourceBounds);
    PlaceOverScreens();
    // Two outside listeners hear this dialog's broadcasts, and the dialog itself hears the rapport
    // broadcaster. DeletePanes undoes that last link.
    Hears(m_sources.repeaterListener, this);
    Hears(m_sources.rapportListener, this);
    Hears(this, m_sources.rapportBroadcaster);

    StyleDialogItems(m_dialog);
    // Every item moves by the same amount, so the layout is kept. This is done before the preview
    // is built, because its panes take over items that must already be in their places.
    if (m_shift != 0)
        for (wxControl* item = sADMDialog.GetItem(m_dialog, 1); item;
             item = sADMDialog.GetNextItem(m_dialog, item)) {
            _t_ADMRect bounds{};
            sADMItem.GetBoundsRect(item, &bounds);
            sADMItem.Move(item, bounds.left + m_shift, bounds.top);
        }
    for (const auto& [title, line] : {std::pair{60, 61}, {14, 15}, {31, 32}, {75, 76}})
        if (ItemOf(title) && ItemOf(line))
            FitItemToTextAndAlignNext(ItemOf(title), ItemOf(line));
    for (int32_t id : {51, 52, 53, 54, 55, 56, 57, 58, 59, 12, 13, 21, 22, 80, 81, 82, 66})
        if (wxControl* item = ItemOf(id))
            sADMItem.SetJustify(item, ADMJustify(2));
    if (wxControl* line = ItemOf(63))
        StyleSeparatorLine(line);
    const int32_t logo = PluginFileNameHasB0(m_sources.plugin)
                             ? AvailablePicture(m_sources.plugin, kLogoPictureB0, kLogoPicture)
                             : kLogoPicture;
    SetLogoAndVersionText(m_dialog, kLogo, kVersionText, kVersion, "", logo, 10);

    // The order matters: SetInitialView sends its zoom and scroll to the pane that MakePreview
    // creates, and does nothing if there is none.
    MakePreview();
    SetInitialView();

    // The check box shows the automatic rapport only while it is enabled at all.
    if (wxControl* item = ItemOf(kAutoRapport)) {
        const bool on = autoRapport.flag != 0 && m_sources.autoRapportEnabled;
        m_autoRapportBox = std::make_unique<CheckBoxPane>(item, on ? 1 : 0, nullptr);
        sADMItem.SetBooleanValue(item, on ? 1 : 0);
        if (!m_sources.autoRapportEnabled)
            sADMItem.Enable(item, 0);
    }
    MakeMainLayerPopup();
    ShowRepeatTexts();

    const _t_ADMRect hidden{-999, -999, -988, -988};
    m_numberItem =
        sADMDialog.CreateItem(m_dialog, kNumberItem, "ADM Text Edit Type", &hidden, nullptr, nullptr, 0);
    if (m_numberItem) {
        sADMItem.ShowUnits(m_numberItem, 0);
        sADMItem.SetPrecision(m_numberItem, 3);
    }
    // A drop stored as a length changes from pixels to the unit shown. A ratio has no unit and is
    // left as it is.
    if (dropDenominator == 0.0)
        dropValue = FromPixels(dropValue, docResolution, DropReference(), dropUnits);
    SetNumberItemLimits();
    if (wxControl* item = ItemOf(kDropUnits)) {
        FillUnitsPopup(item, 1);
        m_panes.emplace_back(new PopupPane(item, dropUnits, nullptr));
    }
    ShowDrop();

    const bool bright = GetPanelBrightness() == 2 || GetPanelBrightness() == 3;
    if (wxControl* item = ItemOf(kDetect)) {
        m_detectButton =
            std::make_unique<IconPushButtonPane>(item, bright ? 16221 : 16121, bright ? 16222 : 16122,
                                                 bright ? 16223 : 16123, nullptr, true, true);
    }
    // Offsets other than zero: the drop is edited with the tile at its origin only.
    if (repeat.originH != 0 || repeat.originV != 0)
        for (int32_t id : {kDropField, kDropUnits, kHorizontal, kVertical, kDetect})
            if (wxControl* item = ItemOf(id))
                sADMItem.Enable(item, 0);
    // The cast matters, because each base of a class with several bases can have its own address.
    // The stored pointer is that of the DropWarningSource part, not of the dialog as a whole.
    if (wxControl* warning = ItemOf(kDropWarning)) {
        sADMItem.SetUserData(warning, static_cast<DropWarningSource*>(this));
        sADMItem.SetDrawProc(warning, &DrawDropWarning);
    }

    for (const bool horizontal : {true, false}) {
        const int32_t field = horizontal ? kOffsetH : kOffsetV;
        if (wxControl* item = ItemOf(field)) {
            sADMItem.ShowUnits(item, 0);
            sADMItem.SetPrecision(item, 3);
            // The limits go in before the value, so the field already has the range of its unit
            // when the value arrives.
            OffsetFieldLimits(horizontal);
            sADMItem.SetFloatValue(item, float(horizontal ? offsetValueH : offsetValueV));
        }
        const int32_t popup = horizontal ? kOffsetUnitsH : kOffsetUnitsV;
        if (wxControl* item = ItemOf(popup)) {
            FillUnitsPopup(item, 1);
            const int32_t unit = horizontal ? offsetUnitsH : offsetUnitsV;
            m_panes.emplace_back(new PopupPane(item, unit, nullptr));
            SelectPopupEntry(item, unit);
        }
    }

    const int32_t pictures[4] = {bright ? 16110 : 16010, bright ? 16112 : 16012, bright ? 16114 : 16014,
                                 bright ? 16116 : 16016};
    const int32_t presets[4] = {kPresetZero, kPresetHalfH, kPresetHalfV, kPresetHalfHV};
    for (int32_t i = 0; i < 4; ++i) {
        wxControl* item = ItemOf(presets[i]);
        if (!item)
            continue;
        PicturePushButtonPane* button = nullptr;
        switch (i) {
        case 0:
            button = new OffsetZeroPushButtonPane(item, pictures[i]);
            break;
        case 1:
            button = new OffsetHalfHPushButtonPane(item, pictures[i]);
            break;
        case 2:
            button = new OffsetHalfVPushButtonPane(item, pictures[i]);
            break;
        default:
            button = new OffsetHalfHVPushButtonPane(item, pictures[i]);
            break;
        }
        m_panes.emplace_back(button);
        // A click comes back to this dialog as the button's own message, and ListenToMessage turns
        // it into an offset.
        button->AddListener(this);
    }

    ShowOriginalTexts(m_dialog, {77, 78, 79}, tileWidth, tileHeight, docResolution, rulerUnits,
                      resolutionUnit);

    // Enter and Escape close nothing: the window covers the workspace.
    sADMDialog.SetDefaultItemID(m_dialog, 0);
    // Item ID 0 leaves both keys without a button, so the window is closed through its buttons and
    // Notify.
    sADMDialog.SetCancelItemID(m_dialog, 0);
    for (int32_t id : {kOK, kCancel, kSetOrigin, kEditFinalSize})
        if (wxControl* item = ItemOf(id)) {
            m_panes.emplace_back(new PushButtonPane(item, nullptr));
            sADMItem.Activate(item, 0);
        }
    for (int32_t id : {kLogo, kPreview})
        if (wxControl* item = ItemOf(id))
            sADMItem.Activate(item, 1);
    const int32_t tabOrder[4] = {kDropField, kOffsetH, kOffsetV, 70};
    sADMDialog.SetTabOrder(m_dialog, tabOrder, 4);
    SetPanelBackground(m_dialog);
    // The base class runs last, when the items, panes and listeners are in place.
    return CommanderDialog::Init();
}

void TesmaroDialog::PlaceOverScreens()
{
    // With the second monitor on the left the controls stay on the main workspace.
    m_shift = PlaceRepeatMainDialog(m_dialog, ListMonitors()).controlShift;
}

// Builds the preview only if each item it needs exists. Otherwise m_previewGroup stays null, and
// the other methods that use it test for that.
void TesmaroDialog::MakePreview()
{
    const PreviewSPRGroup::Items items{ItemOf(kPreview), ItemOf(68), ItemOf(69), ItemOf(70),
                                       ItemOf(71),       ItemOf(72), ItemOf(73)};
    if (!items.preview || !items.scrollH || !items.scrollV || !items.zoom || !items.rulerH || !items.rulerV ||
        !items.origin || !ItemOf(kGuidesColor) || !ItemOf(kInfoText) || !ItemOf(kOptions))
        return;
    ChannelSelection record = EmptyChannelSelection();
    record.mode = -1;
    std::memcpy(record.map, m_sources.channelInfo.map, sizeof record.map);
    int32_t previewMode = 3;
    // Mode -1 and the empty selection are only a starting point. This call sets the record's mode
    // and previewMode together, so that the two agree when the group is built.
    PreviewModeOf(m_sources.documentMode, record, previewMode);
    const VRect limits{-kViewLimit, -kViewLimit, kViewLimit, kViewLimit};
    const _t_ADMRGBColor guides =
        m_sources.guidesColor ? *m_sources.guidesColor : _t_ADMRGBColor{0, 0xFFFF, 0xFFFF};
    m_previewGroup = std::make_unique<TesmaroPreviewGroup>(
        items, ItemOf(kGuidesColor), guides, ItemOf(kInfoText), ItemOf(kOptions), m_sources.channelNames, 0,
        limits, record, previewMode, m_sources.profileName.c_str(), m_sources.documentWidth,
        m_sources.documentHeight, docResolution, m_sources.channelInfo, &CurrentDrawerDisplay::Shared(),
        rulerUnits, m_sources.chain, m_sources.components);
    PreviewPane* pane = m_previewGroup->GetPreviewPane();
    pane->SetOverrideFlag(false);
    uint8_t drawTile = 0;
    pane->SetRepeatTile(VRect{repeat.tileTop, repeat.tileLeft, repeat.tileBottom, repeat.tileRight});
    // The tile is drawn only if the preference exists and is not zero, so without a stored choice
    // it is off.
    pane->SetDrawTile(PrefGetBoolean(kDrawTileKey, &drawTile) && drawTile != 0);

    // The group has to listen before the resize at the end of this method, which reaches it as a
    // broadcast. Later repeat and offset changes arrive the same way.
    AddListener(m_previewGroup.get());
    ItemPane* options = static_cast<ItemPane*>(m_previewGroup->GetOptionsPane());
    Hears(m_sources.readerStage, options);
    Hears(m_sources.colorationStage, options);
    Hears(pane, m_sources.repeaterBroadcaster);
    Hears(m_sources.rapportListener, m_previewGroup->GetColorButton());
    _t_ADMRect now{};
    sADMDialog.GetBoundsRect(m_dialog, &now);
    // The growth is the final window size less the size before placement, vertical part first. A
    // window that went from 1000 by 700 to 1920 by 1080 gives 380 and 920. The message carries
    // 16-bit values, so the differences are clamped instead of wrapping round.
    PanePoint growth{
        int16_t(std::clamp((now.bottom - now.top) - (m_resourceBounds.bottom - m_resourceBounds.top), -32768,
                           32767)),
        int16_t(std::clamp((now.right - now.left) - (m_resourceBounds.right - m_resourceBounds.left), -32768,
                           32767))};
    BroadcastMessage(kPaneResizeBy, &growth);
}

// Uses the preview item's real size, so it has to follow the resize in MakePreview. The zoom goes
// to the pane before the scroll, because the scroll positions are worked out in zoomed pixels.
void TesmaroDialog::SetInitialView()
{
    PreviewPane* pane = m_previewGroup ? m_previewGroup->GetPreviewPane() : nullptr;
    wxControl* item = ItemOf(kPreview);
    if (!pane || !item)
        return;
    _t_ADMRect local{};
    sADMItem.GetLocalRect(item, &local);
    const int32_t width = local.right - local.left, height = local.bottom - local.top;
    double zoom = InitialZoom(width, height, tileWidth, tileHeight);
    pane->ListenToMessage(kPreviewZoom, &zoom);
    int32_t h = 0, v = 0;
    InitialScroll(repeat, zoom, width, height, h, v);
    pane->ListenToMessage(kPreviewScrollH, &h);
    pane->ListenToMessage(kPreviewScrollV, &v);
}

// Lists the layers and selects the one named in autoRapport. The stored name is then replaced by
// the text of the entry actually selected, so the record and the popup agree from the start.
void TesmaroDialog::MakeMainLayerPopup()
{
    wxControl* item = ItemOf(kMainLayer);
    if (!item)
        return;
    std::vector<PopupEntryRecord> entries;
    for (const PSLayerInfo& layer : m_sources.layers) {
        PopupEntryRecord entry;
        entry.name = UnmarkedText(layer.name);
        entry.alwaysEnabled = layer.isBackground != 0;
        // Two layer kinds keep their code as the entry's state and the others become 0. The search
        // below accepts only state 0, so a layer of those two kinds is never matched by name.
        entry.state = layer.kind == -4 ? -4 : layer.kind == -1 ? -1 : 0;
        entries.push_back(entry);
    }
    AppendPopupEntriesWithStates(item, entries);
    // The field may be filled to its last byte without a terminator, so the length is bounded by
    // the field's size.
    const std::string stored(autoRapport.text1, strnlen(autoRapport.text1, sizeof autoRapport.text1));
    int32_t selected = 0;
    const std::string wanted = UnmarkedText(stored.c_str());
    // The first match wins if several layers share a name. An empty stored name matches nothing,
    // which leaves the first entry selected.
    for (size_t i = 0; i < entries.size(); ++i)
        if (!wanted.empty() && entries[i].name == wanted && entries[i].state == 0) {
            selected = int32_t(i);
            break;
        }
    m_panes.emplace_back(new PopupPane(item, selected, nullptr));
    SelectPopupEntry(item, selected);
    // A name no layer has any more becomes the first entry's.
    const std::string active = ActiveEntryText(item);
    // The field is cleared first and the copy stops at least one byte short, so it always ends in
    // a zero. The cut is made by Utf8Cut so as not to split a character.
    std::memset(autoRapport.text1, 0, sizeof autoRapport.text1);
    std::memcpy(autoRapport.text1, active.data(),
                tvrk::base::Utf::Utf8Cut(active, sizeof autoRapport.text1 - 1));
}

// Has to be called again after each change of dropUnits, because the same pixel limit is a
// different number in each unit.
void TesmaroDialog::SetNumberItemLimits()
{
    if (!m_numberItem)
        return;
    sADMItem.SetMinFloatValue(m_numberItem,
                              float(FromPixels(-kLimit, docResolution, DropReference(), dropUnits)));
    sADMItem.SetMaxFloatValue(m_numberItem,
                              float(FromPixels(kLimit, docResolution, DropReference(), dropUnits)));
}

void TesmaroDialog::OffsetFieldLimits(bool horizontal)
{
    wxControl* item = ItemOf(horizontal ? kOffsetH : kOffsetV);
    if (!item)
        return;
    const double reference = horizontal ? tileWidth : tileHeight;
    const int32_t unit = horizontal ? offsetUnitsH : offsetUnitsV;
    sADMItem.SetMinFloatValue(item, float(FromPixels(-kLimit, docResolution, reference, unit)));
    sADMItem.SetMaxFloatValue(item, float(FromPixels(kLimit, docResolution, reference, unit)));
}

// Hands out the drop as it is being edited, in the unit shown, and not the rounded pixels that
// StoreDrop puts in repeat.
RepeatDropState TesmaroDialog::CurrentDrop() const
{
    RepeatDropState drop;
    drop.value = dropValue;
    drop.denominator = dropDenominator;
    drop.horizontal = dropHorizontal;
    drop.units = dropUnits;
    drop.tileWidth = tileWidth;
    drop.tileHeight = tileHeight;
    drop.resolution = docResolution;
    return drop;
}

// Writes the edited drop into repeat, where a denominator of 0 marks a length. A drop of 1/2 is
// stored as 1 and 2. A drop of one inch at 300 pixels per inch is stored as 300 and 0. It sends
// nothing; the callers decide whether to broadcast.
void TesmaroDialog::StoreDrop()
{
    repeat.tileType = dropHorizontal ? 1 : 0;
    if (dropDenominator != 0.0) {
        repeat.offsetNum = RoundToInt32Field(std::trunc(dropValue));
        repeat.offsetDen = RoundToInt32Field(std::trunc(dropDenominator));
    } else {
        repeat.offsetNum = RoundToInt32Field(ClampRepeatValue(
            ToPixels(dropValue, docResolution, DropReference(), dropUnits), -kLimit, kLimit));
        repeat.offsetDen = 0;
    }
}

void TesmaroDialog::ShowDrop()
{
    wxControl* field = ItemOf(kDropField);
    if (dropDenominator != 0.0) {
        // A ratio is a part of a repeat, so the unit popup has to show repeats whatever it showed
        // before.
        dropUnits = kLengthRepeats;
        if (field)
            SetItemTextUTF8(field, FormatRatioText(RoundToInt32Field(std::trunc(dropValue)),
                                                   RoundToInt32Field(std::trunc(dropDenominator))));
    } else if (m_numberItem) {
        // The value goes through the number item and back, so dropValue becomes the number the
        // item holds and the visible text comes from the same source.
        sADMItem.SetFloatValue(m_numberItem, float(dropValue));
        dropValue = double(sADMItem.GetFloatValue(m_numberItem));
        if (field)
            SetItemTextUTF8(field, GetItemTextUTF8(m_numberItem));
    }
    // ReadDropField looks for a slash itself and reads it as a ratio, so the field must not work
    // it out as a division.
    if (field)
        sADMItem.SetAllowMath(field, 0);
    if (wxControl* popup = ItemOf(kDropUnits))
        SelectPopupEntry(popup, dropUnits);
    for (const bool horizontal : {true, false}) {
        wxControl* item = ItemOf(horizontal ? kHorizontal : kVertical);
        if (!item)
            continue;
        const bool on = horizontal == dropHorizontal;
        // The radio panes are made once; a later showing only sets their state.
        if (!m_radiosMade)
            m_panes.emplace_back(new RadioButtonPane(item, on ? 1 : 0, nullptr));
        sADMItem.SetBooleanValue(item, on ? 1 : 0);
    }
    // Set even if an item was missing, so a later call never makes a second pane for the same
    // radio button.
    m_radiosMade = true;
}

// Shows values that ComputeDerived has worked out, so that has to run first after a change.
// Lengths here are converted at the repeat's own resolution with its step sizes, not at the
// document's resolution.
void TesmaroDialog::ShowRepeatTexts()
{
    const double repeatPpi = display.length1;
    auto text = [this](int32_t id) { return ItemOf(id); };
    if (wxControl* item = text(34))
        SetItemTextInUnit(item, repeat.secondRight, repeatPpi, stepWidth, rulerUnits, 3);
    if (wxControl* item = text(35))
        SetItemTextInUnit(item, repeat.secondBottom, repeatPpi, stepHeight, rulerUnits, 3);
    if (wxControl* item = text(36))
        SetItemTextInUnitAndRepeats(item, double(repeat.extentH) - repeat.secondRight, repeatPpi, stepWidth,
                                    rulerUnits, 3, 2);
    if (wxControl* item = text(37))
        SetItemTextInUnitAndRepeats(item, double(repeat.extentV) - repeat.secondBottom, repeatPpi, stepHeight,
                                    rulerUnits, 3, 2);
    if (wxControl* item = text(38))
        SetItemTextValueWithUnit(item, display.length1, resolutionUnit, 3);
    if (wxControl* item = text(40))
        SetItemTextValueWithUnit(item, display.length2, resolutionUnit, 3);
    if (wxControl* item = text(39))
        SetItemTextPercent(item, repeatScale, 2);
    if (wxControl* item = text(41))
        SetItemTextPercent(item, previewScale, 2);
    if (wxControl* item = text(42))
        SetItemTextYesNo(item, (repeat.extraByte1 & kGuidesBit) != 0);
}

// Only refreshes the two fields from the stored values. It neither reads them nor changes repeat,
// and it leaves both inactive.
void TesmaroDialog::ShowOffsets()
{
    for (const bool horizontal : {true, false})
        if (wxControl* item = ItemOf(horizontal ? kOffsetH : kOffsetV)) {
            sADMItem.SetFloatValue(item, float(horizontal ? offsetValueH : offsetValueV));
            sADMItem.Activate(item, 0);
        }
}

void TesmaroDialog::BroadcastRepeat()
{
    // Listening is off during the broadcast, so that a listener that answers with a message of its
    // own does not start another round of changes here. It is always turned on again afterwards,
    // so calls must not be nested.
    listening = false;
    BroadcastMessage(kRepeatMessage, &repeat);
    listening = true;
}

// Sends a pointer to originV, with originH expected right behind it. ListenToMessage reads the
// same message as two integers, vertical first, so these two fields of VRapport must stay adjacent
// and in that order.
void TesmaroDialog::BroadcastOffsets()
{
    listening = false;
    BroadcastMessage(kOffsetsMessage, &repeat.originV);
    listening = true;
}

// Follows a change of the drop: it redraws the warning, informs the listeners and records that the
// user has given a drop.
void TesmaroDialog::DropRefresh()
{
    if (wxControl* warning = ItemOf(kDropWarning))
        sADMItem.Invalidate(warning);
    BroadcastRepeat();
    if (m_sources.parameters)
        m_sources.parameters->dropGiven = true;
}

// Compares the whole record before and after storing, so an edit that ends at the same stored drop
// sends nothing. Changing inches to another unit is such a case if the length still rounds to 300
// pixels.
void TesmaroDialog::AfterDropEdit()
{
    const VRapport before = repeat;
    StoreDrop();
    if (std::memcmp(&before, &repeat, sizeof repeat) != 0)
        DropRefresh();
}

void TesmaroDialog::ReadDropField()
{
    wxControl* item = ItemOf(kDropField);
    if (!item)
        return;
    const std::string text = GetItemTextUTF8(item, 65);
    // A slash makes the text a ratio: "1/2" gives the value 1, the denominator 2 and repeats as
    // the unit. Parsing starts from the current numbers. Anything else is read as a length in the
    // unit already chosen, kept within the limits, and the denominator becomes 0.
    if (text.find('/') != std::string::npos) {
        int32_t n = RoundToInt32Field(dropValue);
        int32_t d = RoundToInt32Field(dropDenominator);
        ParseRatioText(text.c_str(), &n, &d);
        dropValue = n;
        dropDenominator = d;
        dropUnits = kLengthRepeats;
        if (wxControl* popup = ItemOf(kDropUnits))
            SelectPopupEntry(popup, kLengthRepeats);
    } else {
        dropValue = ClampRepeatValue(double(sADMItem.GetFloatValue(item)),
                                     FromPixels(-kLimit, docResolution, DropReference(), dropUnits),
                                     FromPixels(kLimit, docResolution, DropReference(), dropUnits));
        dropDenominator = 0.0;
    }
    AfterDropEdit();
}

void TesmaroDialog::ChangeDropUnit()
{
    const int32_t next = PopupIndexOf(ItemOf(kDropUnits));
    // The popup's entries stand in the order of the unit codes and repeats is the last of them.
    // Any index outside that range, including -1 for no selection, changes nothing.
    if (next < 0 || next > kLengthRepeats)
        return;
    const double reference = DropReference() > 0.0 ? DropReference() : 1.0;
    if (dropDenominator == 0.0) {
        dropValue = ConvertUnitValue(dropValue, docResolution, reference, dropUnits, next);
    } else if (next != dropUnits) {
        // A ratio becomes the length it stands for, in the new unit.
        const double pixels = DropReference() * dropValue / dropDenominator;
        dropValue = ConvertUnitValue(pixels, docResolution, reference, kLengthPixels, next);
        dropDenominator = 0.0;
    }
    // The unit has to change before the limits are set, since they are computed from it, and the
    // limits before the new value goes into the number item.
    dropUnits = next;
    SetNumberItemLimits();
    if (dropDenominator == 0.0 && m_numberItem) {
        sADMItem.SetFloatValue(m_numberItem, float(dropValue));
        dropValue = double(sADMItem.GetFloatValue(m_numberItem));
        if (wxControl* field = ItemOf(kDropField))
            SetItemTextUTF8(field, GetItemTextUTF8(m_numberItem));
    }
    if (wxControl* field = ItemOf(kDropField)) {
        sADMItem.Activate(field, 1);
        sADMItem.SelectAll(field);
    }
    AfterDropEdit();
}

// Takes a typed offset into both places that hold it: the value in the unit shown and the whole
// pixels in repeat. An unchanged value returns early, so merely leaving the field neither
// broadcasts nor marks an offset as given.
void TesmaroDialog::ReadOffset(bool horizontal)
{
    wxControl* item = ItemOf(horizontal ? kOffsetH : kOffsetV);
    if (!item)
        return;
    const double reference = horizontal ? tileWidth : tileHeight;
    const int32_t unit = horizontal ? offsetUnitsH : offsetUnitsV;
    double& shown = horizontal ? offsetValueH : offsetValueV;
    const double typed = ClampRepeatValue(double(sADMItem.GetFloatValue(item)),
                                          FromPixels(-kLimit, docResolution, reference, unit),
                                          FromPixels(kLimit, docResolution, reference, unit));
    if (typed == shown)
        return;
    shown = typed;
    (horizontal ? repeat.originH : repeat.originV) = OffsetPixels(typed, docResolution, reference, unit);
    BroadcastOffsets();
    if (m_sources.parameters)
        m_sources.parameters->offsetGiven = true;
}

// Changes how the offset is written, not where the tile lies. The shown value is converted from
// the old unit before the unit is replaced, and the field gets its new limits before the new
// value.
void TesmaroDialog::ChangeOffsetUnit(bool horizontal)
{
    const int32_t next = PopupIndexOf(ItemOf(horizontal ? kOffsetUnitsH : kOffsetUnitsV));
    if (next < 0 || next > kLengthRepeats)
        return;
    const double reference = horizontal ? tileWidth : tileHeight;
    int32_t& unit = horizontal ? offsetUnitsH : offsetUnitsV;
    double& shown = horizontal ? offsetValueH : offsetValueV;
    shown = ConvertUnitValue(shown, docResolution, reference > 0.0 ? reference : 1.0, unit, next);
    unit = next;
    OffsetFieldLimits(horizontal);
    if (wxControl* item = ItemOf(horizontal ? kOffsetH : kOffsetV)) {
        sADMItem.SetFloatValue(item, float(shown));
        sADMItem.Activate(item, 1);
        sADMItem.SelectAll(item);
    }
    // The pixels are worked out again from the converted value. They normally come out the same,
    // and then nobody is told; only a different rounding result counts as a new offset.
    const int32_t pixels = OffsetPixels(shown, docResolution, reference, unit);
    int32_t& offset = horizontal ? repeat.originH : repeat.originV;
    if (pixels != offset) {
        offset = pixels;
        BroadcastOffsets();
        if (m_sources.parameters)
            m_sources.parameters->offsetGiven = true;
    }
}

// Lets a second dialog work on copies of the repeat and the display options. Unless it closes with
// 1, the copies are dropped and nothing here changes.
void TesmaroDialog::EditFinalSize()
{
    FinalSizeDialog sizes;
    sizes.repeat = repeat;
    sizes.options = display;
    sizes.docResolution = docResolution;
    sizes.rulerUnits = rulerUnits;
    sizes.resolutionUnit = resolutionUnit;
    const int32_t closed = sizes.Run(m_sources.plugin, kFinalSizeDialogID);
    if (closed == 1) {
        // Only a real change is taken over. The derived sizes are then computed before the texts
        // that show them, and the broadcast comes last.
        if (std::memcmp(&sizes.repeat, &repeat, sizeof repeat) != 0 ||
            std::memcmp(&sizes.options, &display, sizeof display) != 0) {
            repeat = sizes.repeat;
            display = sizes.options;
            ComputeDerived();
            ShowRepeatTexts();
            BroadcastRepeat();
        }
        // The parameters are filled in whenever the dialog was accepted, even if repeat and
        // display are the same as before.
        if (OndavelParameters* p = m_sources.parameters) {
            p->finalOriginHorizontal = sizes.originH;
            p->finalOriginVertical = sizes.originV;
            p->finalSizeHorizontal = sizes.sizeH;
            p->finalSizeVertical = sizes.sizeV;
            p->finalOriginHorizontalUnit = ToParameterUnitCode(sizes.originHUnit);
            p->finalOriginVerticalUnit = ToParameterUnitCode(sizes.originVUnit);
            p->finalSizeHorizontalUnit = ToParameterUnitCode(sizes.sizeHUnit);
            p->finalSizeVerticalUnit = ToParameterUnitCode(sizes.sizeVUnit);
            p->minimumRapport = sizes.minimumPressed != 0;
            // Once set, this stays set: opening the dialog again without editing a size does not
            // take back an earlier edit. The resolution flag below works the same way.
            p->finalSizeGiven = p->finalSizeGiven || sizes.sizeEdited != 0 || sizes.minimumPressed != 0;
            p->repeatResolution = sizes.repeatScale;
            p->previewResolution = sizes.previewScale;
            p->resolutionGiven = p->resolutionGiven || sizes.resolutionEdited != 0;
        }
    }
    for (int32_t id : {kLogo, kPreview})
        if (wxControl* item = ItemOf(id))
            sADMItem.Activate(item, 1);
}

// The detector works on a copy, so if it is missing or returns false the drop stays as it was. Its
// result has the stored form, a ratio or a length in pixels, and is converted as in Init.
void TesmaroDialog::Detect()
{
    VRapport found = repeat;
    if (!m_sources.detect || !m_sources.detect(m_dialog, found))
        return;
    dropValue = found.offsetNum;
    dropDenominator = found.offsetDen;
    dropHorizontal = found.tileType != 0;
    if (dropDenominator == 0.0)
        dropValue = FromPixels(dropValue, docResolution, DropReference(), dropUnits);
    // Showing comes before storing, because ShowDrop sets the unit for a ratio and can adjust
    // dropValue to what the number item holds. AfterDropEdit then stores the value the user sees.
    ShowDrop();
    AfterDropEdit();
}

// Handles only changes made by the user, but passes every notifier on to the base class, including
// those that have just ended the dialog.
void TesmaroDialog::Notify(jovADMNotifier* notifier)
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
        case kDropField:
            ReadDropField();
            break;
        case kHorizontal:
            // A click on the button that is already on does nothing. A real change always alters
            // tileType, so it refreshes directly without the comparison in AfterDropEdit.
            if (!dropHorizontal) {
                dropHorizontal = true;
                sADMItem.SetBooleanValue(ItemOf(kHorizontal), 1);
                sADMItem.SetBooleanValue(ItemOf(kVertical), 0);
                StoreDrop();
                DropRefresh();
            }
            break;
        case kVertical:
            // The warning depends on the orientation either way: both refresh it.
            if (dropHorizontal) {
                dropHorizontal = false;
                sADMItem.SetBooleanValue(ItemOf(kHorizontal), 0);
                sADMItem.SetBooleanValue(ItemOf(kVertical), 1);
                StoreDrop();
                DropRefresh();
            }
            break;
        case kDropUnits:
            ChangeDropUnit();
            break;
        case kSetOrigin:
            // The dialog ends this way only if the question can be asked and is answered with 1.
            // The setOrigin flag is set first, so the caller can read it once the dialog has
            // closed.
            if (m_sources.ask && m_sources.ask(kSetOriginQuestion) == 1) {
                setOrigin = true;
                sADMDialog.EndModal(m_dialog, kSetOrigin, 0);
            }
            break;
        case kOffsetH:
            ReadOffset(true);
            break;
        case kOffsetV:
            ReadOffset(false);
            break;
        case kOffsetUnitsH:
            ChangeOffsetUnit(true);
            break;
        case kOffsetUnitsV:
            ChangeOffsetUnit(false);
            break;
        case kDetect:
            Detect();
            break;
        case kEditFinalSize:
            EditFinalSize();
            break;
        case kAutoRapport:
            if (m_sources.autoRapportEnabled) {
                // The stored flag decides, not the box: it is flipped and the box is then set to
                // match, so the two cannot drift apart.
                autoRapport.flag = autoRapport.flag ? 0 : 1;
                sADMItem.SetBooleanValue(item, autoRapport.flag ? 1 : 0);
            }
            break;
        case kMainLayer: {
            const std::string text = ActiveEntryText(item);
            std::memset(autoRapport.text1, 0, sizeof autoRapport.text1);
            std::memcpy(autoRapport.text1, text.data(),
                        tvrk::base::Utf::Utf8Cut(text, sizeof autoRapport.text1 - 1));
            break;
        }
        default:
            break;
        }
    }
    CommanderDialog::Notify(notifier);
}

// Offsets from outside and from the preset buttons meet here. Each known message only sets the
// pixels in repeat; the common part at the end updates the shown values, the fields and the
// listeners. Other messages return before it, so they do not mark an offset as given.
void TesmaroDialog::ListenToMessage(int32_t message, void* parameter)
{
    switch (message) {
    case kOffsetsMessage: {
        if (!parameter)
            return;
        int32_t pair[2] = {};
        // The pair is vertical first, as BroadcastOffsets sends it. Each part is kept within the
        // largest length before it is stored.
        std::memcpy(pair, parameter, sizeof pair);
        repeat.originV = RoundToInt32Field(ClampRepeatValue(pair[0], -kLimit, kLimit));
        repeat.originH = RoundToInt32Field(ClampRepeatValue(pair[1], -kLimit, kLimit));
        break;
    }
    case OffsetZeroPushButtonPane::kMessage:
        repeat.originH = repeat.originV = 0;
        break;
    case OffsetHalfHPushButtonPane::kMessage:
        // Half of an odd size is cut to whole pixels: a tile 601 wide gets an offset of 300.
        repeat.originH = RoundToInt32Field(std::trunc(tileWidth * 0.5));
        repeat.originV = 0;
        break;
    case OffsetHalfVPushButtonPane::kMessage:
        repeat.originH = 0;
        repeat.originV = RoundToInt32Field(std::trunc(tileHeight * 0.5));
        break;
    case OffsetHalfHVPushButtonPane::kMessage:
        repeat.originH = RoundToInt32Field(std::trunc(tileWidth * 0.5));
        repeat.originV = RoundToInt32Field(std::trunc(tileHeight * 0.5));
        break;
    default:
        return;
    }
    offsetValueH = FromPixels(repeat.originH, docResolution, tileWidth, offsetUnitsH);
    offsetValueV = FromPixels(repeat.originV, docResolution, tileHeight, offsetUnitsV);
    ShowOffsets();
    BroadcastOffsets();
    if (m_sources.parameters)
        m_sources.parameters->offsetGiven = true;
}

// The guide colour and the tile setting are read from the live preview, so this has to come before
// DeletePanes. They are saved however the dialog was closed, also after Cancel.
void TesmaroDialog::OnDestroy()
{
    if (m_previewGroup) {
        const _t_ADMRGBColor color = m_previewGroup->GetColorButton()->GetColor();
        if (m_sources.guidesColor)
            *m_sources.guidesColor = color;
        PrefSetLong("Interface.GuidesColor.red", color.red);
        PrefSetLong("Interface.GuidesColor.green", color.green);
        PrefSetLong("Interface.GuidesColor.blue", color.blue);
        PrefSetBoolean(kDrawTileKey, m_previewGroup->GetPreviewPane()->GetDrawTile() ? 1 : 0);
    }
    // Init created this item itself, so it is destroyed here while the window still exists. The
    // pointer is cleared, so later code that tests it finds no item.
    if (m_numberItem && m_dialog)
        sADMDialog.DestroyItem(m_dialog, m_numberItem);
    m_numberItem = nullptr;
    DeletePanes();
    CommanderDialog::OnDestroy();
}

void TesmaroDialog::DeletePanes()
{
    // The dialog stops listening before its panes go, so no message from this broadcaster can
    // reach it while they are being deleted.
    if (m_sources.rapportBroadcaster)
        m_sources.rapportBroadcaster->RemoveListener(this);
    m_previewGroup.reset();
    m_autoRapportBox.reset();
    m_detectButton.reset();
    m_panes.clear();
}
