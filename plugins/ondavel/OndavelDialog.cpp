/*
 * Runs the modal dialog in which a repeat's name, drop, final area and distances are set beside a
 * live preview. OndavelWindow::Run copies a request into the dialog's records, waits for the
 * window to close and copies the records back as the answer. Init derives step and scale values
 * and builds the panes; Notify routes a changed item to its handler, which edits the working drop,
 * writes it into repeat through StoreDrop and broadcasts to the preview. Final size and distance
 * are edited in sub-dialogs on copies, taken over on OK.
 */
#include "plugins/ondavel/OndavelDialog.h"

#include "framework/cms/CStPrefFileXML.h"
#include "framework/host/ShellFunctions.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/AlertFunctions.h"
#include "framework/panes/CheckBoxPane.h"
#include "framework/panes/ColorProfilePane.h"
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
#include "framework/panes/PreviewPane.h"
#include "framework/panes/PushButtonPane.h"
#include "framework/panes/RadioButtonPane.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/geometric/CheckedScaling.h"
#include "libs/geometric/GridRecords.h"
#include "libs/geometric/LengthUnits.h"
#include "libs/geometric/ZoomSteps.h"
#include "platform/base/Utf.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/repeatfamily/OndavelParameters.h"
#include "plugins/repeatfamily/OndavelPreviewGroup.h"
#include "plugins/repeatfamily/OndavelPrewOptionsPane.h"
#include "plugins/repeatfamily/ParameterUnitCode.h"
#include "plugins/repeatfamily/RatioText.h"
#include "plugins/repeatfamily/RepeatDialogValues.h"
#include "plugins/repeatfamily/RepeatDialogs.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <wx/dialog.h>

namespace {

constexpr int32_t kDialogFont = 2;
constexpr int32_t kNameFont = 6;
constexpr uint8_t kGuidesBit = 0x80;
constexpr double kLimit = kRepeatPixelLimit;
constexpr uint64_t kAllChannels = 0x1ffffffffffffffull;
constexpr const char* kVersionNumber = "8.5";
constexpr int32_t kLogoPicture = 16001;
constexpr int32_t kLogoPictureB0 = 16003;
constexpr int32_t kDistanceModeText = 17040; // + 1 for absolute
constexpr int32_t kDirectionText = 17020;    // + direction
constexpr int32_t kMethodText = 17030;       // + 1 for multiply
constexpr int32_t kMultiply = 0x4D6C7470;    // 'Mltp'
constexpr int32_t kNormal = 0x4E726D6C;      // 'Nrml'

int32_t Width(const _t_ADMRect& r)
{
    return r.right - r.left;
}

int32_t Height(const _t_ADMRect& r)
{
    return r.bottom - r.top;
}

// Either side may be null, as the stages in the links and the preview's options pane are optional;
// a missing one is simply not connected.
void Hears(CListener* listener, CBroadcaster* broadcaster)
{
    if (listener && broadcaster)
        broadcaster->AddListener(listener);
}

// The integer part, kept within 32 bits.
int32_t Truncated(double value)
{
    // The fraction is cut before the conversion, so the field helper finds nothing left to round:
    // 12.9 gives 12.
    return RoundToInt32Field(std::trunc(value));
}

} // namespace

// AfterDropEdit, Detect and RunFinalSize use this to decide whether anything has to be refreshed.
// A field added to the record must be compared here too, or a change in that field alone would go
// unnoticed.
bool VRapportEquals(const VRapport& a, const VRapport& b)
{
    return a.tileType == b.tileType && a.offsetNum == b.offsetNum && a.offsetDen == b.offsetDen &&
           a.extraByte1 == b.extraByte1 && a.extraByte2 == b.extraByte2 && a.tileTop == b.tileTop &&
           a.tileLeft == b.tileLeft && a.tileBottom == b.tileBottom && a.tileRight == b.tileRight &&
           a.secondTop == b.secondTop && a.secondLeft == b.secondLeft && a.secondBottom == b.secondBottom &&
           a.secondRight == b.secondRight && a.extentV == b.extentV && a.extentH == b.extentH &&
           a.originV == b.originV && a.originH == b.originH;
}

// The lengths and percentages are compared exactly, without a tolerance, and the colour over its
// full array. RunDistance and RunFinalSize take a sub-dialog's options over on the strength of
// this answer.
bool RepeatDisplayEquals(const Repeat& a, const Repeat& b)
{
    return a.version == b.version && a.value1 == b.value1 && a.value2 == b.value2 && a.value3 == b.value3 &&
           a.colorSpace == b.colorSpace && std::memcmp(a.color, b.color, sizeof a.color) == 0 &&
           a.enabled == b.enabled && a.blendMode == b.blendMode && a.length1 == b.length1 &&
           a.length2 == b.length2 && a.percent1 == b.percent1 && a.percent2 == b.percent2;
}

OndavelDialog::OndavelDialog(const OndavelDialogLinks& links)
    : CBroadcaster(GetGlobalDataController()), CListener(GetGlobalDataController()), m_links(links)
{
}

OndavelDialog::~OndavelDialog()
{
    // Running this again after OnDestroy does no harm: the preview is already reset and the list
    // of panes is empty.
    DeletePanes();
}

int32_t OndavelDialog::Run()
{
    const int32_t closed = Modal(m_links.plugin, nullptr, kDialogID, 0, 0, nullptr);
    // A zero from Modal names no item, so it is passed on as an error code and cannot be taken for
    // a button.
    return closed == 0 ? psapi::kPSArrayFullErr : closed;
}

void OndavelDialog::ListenToMessage(int32_t, void*) {}

// This is a snapshot by value. ChangeUnit takes one before it edits anything, so its conversions
// still see the old unit, value and denominator.
RepeatDropState OndavelDialog::CurrentDrop() const
{
    return {dropValue, dropDenominator, dropHorizontal, dropUnits, tileWidth, tileHeight, Resolution()};
}

// The pane goes into m_panes, which holds it until DeletePanes. The pointer handed back is for use
// only and must not be deleted by the caller.
template <class Pane> Pane* OndavelDialog::Keep(Pane* pane)
{
    m_panes.emplace_back(pane);
    return pane;
}

wxControl* OndavelDialog::Item(int32_t id) const
{
    // With no window the answer is null, so a lookup before creation or after teardown does not
    // reach the dialog suite.
    return m_dialog ? sADMDialog.GetItem(m_dialog, id) : nullptr;
}

double OndavelDialog::RepeatPpi() const
{
    // length1 holds the repeat's own resolution once one is set; zero or less means the repeat
    // works at the document's resolution.
    return options.length1 > 0.0 ? options.length1 : Resolution();
}

ChannelSelection OndavelDialog::PreviewRecord(uint32_t documentMode, const ChannelSelection& documentRecord)
{
    // The record starts empty and takes over just the document's channel map. Mode and masks are
    // then chosen from the document's mode, so the document's own masks do not reach the preview
    // through this record.
    ChannelSelection record = EmptyChannelSelection();
    std::memcpy(record.map, documentRecord.map, sizeof record.map);
    struct ModeEntry
    {
        char code[5];
        int32_t mode;
    };
    static const ModeEntry kModes[] = {{"ECMY", 4}, {"Gryc", 1}, {"Grys", 1}, {"HSBl", 6},
                                       {"HSLC", 5}, {"LbCl", 9}, {"RGBC", 3}};
    for (const ModeEntry& entry : kModes)
        if (documentMode == FourCC(entry.code)) {
            record.mode = entry.mode;
            record.mask[kChoiceColorMask] = kAllChannels;
            record.mask[kChoiceAllMask] = kAllChannels;
            return record;
        }
    // Multichannel documents have no colour set of their own here, so just the extra mask is
    // filled.
    if (documentMode == psapi::kModeMultichannel) {
        record.mode = 7;
        record.mask[kChoiceExtraMask] = kAllChannels;
        return record;
    }
    // A mode matched by neither test gets the same number as RGBC, but its masks stay as
    // EmptyChannelSelection made them.
    record.mode = 3;
    return record;
}

double OndavelDialog::FitZoom(double width, double height, int32_t areaWidth, int32_t areaHeight)
{
    // An area without width or height keeps this zoom of 1. Otherwise the tighter side decides,
    // with 4 pixels of the pane kept free: 1000 x 500 in a pane of 304 x 204 gives min(0.3, 0.4) =
    // 0.3. Small areas are not enlarged, since the result is capped at 1.
    double zoom = 1.0;
    if (width > 0.0 && height > 0.0)
        zoom = std::min((areaWidth - 4.0) / width, (areaHeight - 4.0) / height);
    zoom = std::min(zoom, 1.0);
    zoom *= 10000.0;
    if (zoom < 0.0)
        zoom += 0.99999;
    // Four decimals are kept and the rest is cut, not rounded, so the area does not outgrow the
    // pane: 300 / 900 becomes 0.3333. The clamp afterwards brings the result into the permitted
    // zoom range.
    zoom = std::trunc(zoom) / 10000.0;
    ClampZoomFactor(zoom);
    return zoom;
}

bool OndavelDialog::AcceptName(const std::string& typed, std::string& kept)
{
    // The byte is read as unsigned because the bytes of a non-ASCII UTF-8 character are 0x80 and
    // up; as signed chars they would be negative and fail the test against 0x20.
    for (const unsigned char c : typed)
        if (c == '/' || c < 0x20 || c == 0x7F)
            return false;
    // kept is written just for an accepted name, so the caller's text survives a refusal. An empty
    // name is accepted, and a long one is shortened to kNameBytes instead of being refused.
    kept = typed.substr(0, tvrk::base::Utf::Utf8Cut(typed, kNameBytes));
    return true;
}

void OndavelDialog::ComputeTileAndSteps()
{
    // The tile and its gaps are in document pixels, the steps in pixels at the repeat's
    // resolution. A tile 100 wide with a gap of 20, in a 300 ppi document with a 150 ppi repeat,
    // has a tileWidth of 100 and a stepWidth of 120 x 0.5 = 60.
    const double factor = RepeatPpi() / Resolution();
    tileWidth = double(repeat.tileRight) - repeat.tileLeft;
    stepWidth = (options.value2 + tileWidth) * factor;
    tileHeight = double(repeat.tileBottom) - repeat.tileTop;
    stepHeight = (options.value1 + tileHeight) * factor;
}

void OndavelDialog::ComputeDerived()
{
    // These two are percentages of the document's resolution: a 150 ppi repeat in a 300 ppi
    // document is 50.
    repeatScale = RepeatPpi() / Resolution() * 100.0;
    previewScale = (options.length2 > 0.0 ? options.length2 : Resolution()) / Resolution() * 100.0;
    ComputeTileAndSteps();
    const double ppi = RepeatPpi();
    // The final width is counted in steps: 180 pixels at a step of 60 are 3 repeats. A negative
    // gap as large as the tile makes the step 0 or less, and 1 then stands in to keep the
    // reference positive.
    repeatsH = ConvertUnitValue(double(repeat.extentH) - repeat.secondRight, ppi,
                                stepWidth > 0.0 ? stepWidth : 1.0, kLengthPixels, kLengthRepeats);
    repeatsV = ConvertUnitValue(double(repeat.extentV) - repeat.secondBottom, ppi,
                                stepHeight > 0.0 ? stepHeight : 1.0, kLengthPixels, kLengthRepeats);
}

void OndavelDialog::ApplyMinimumRapport()
{
    // A drop given as a length has no denominator and so no step count after which the pattern
    // closes; the final area stays as it is.
    if (dropDenominator == 0.0)
        return;
    // Along the drop the repeat closes after numerator x denominator steps; a zero or
    // negative product still leaves one whole step, never an empty or negative area.
    const double steps = std::abs(std::trunc(dropValue) * std::trunc(dropDenominator));
    // With a drop of 1/3 that is not horizontal and steps of 60 by 40, the area becomes 180 wide
    // and 40 high; a horizontal one gives 60 by 120.
    const double width = dropHorizontal ? stepWidth : stepWidth * steps;
    const double height = dropHorizontal ? stepHeight * steps : stepHeight;
    repeat.secondBottom = 0;
    repeat.secondRight = 0;
    repeat.extentH = Truncated(ClampRepeatValue(width, 1.0, kLimit));
    repeat.extentV = Truncated(ClampRepeatValue(height, 1.0, kLimit));
    // The counts are taken again from the stored extents, after clamping and truncation, so the
    // texts agree with the area that is really kept.
    const double ppi = RepeatPpi();
    repeatsH = ConvertUnitValue(repeat.extentH, ppi, stepWidth > 0.0 ? stepWidth : 1.0, kLengthPixels,
                                kLengthRepeats);
    repeatsV = ConvertUnitValue(repeat.extentV, ppi, stepHeight > 0.0 ? stepHeight : 1.0, kLengthPixels,
                                kLengthRepeats);
}

void OndavelDialog::StoreDrop()
{
    // The drop is stored in one of two forms, told apart by offsetDen: a ratio as numerator and
    // denominator, or a length as pixels with a denominator of 0. Init, Detect and
    // ApplyMinimumRapport rely on that zero.
    repeat.tileType = dropHorizontal ? 1 : 0;
    if (dropDenominator != 0.0) {
        repeat.offsetNum = Truncated(dropValue);
        repeat.offsetDen = Truncated(dropDenominator);
    } else {
        // dropValue is in dropUnits here and is converted to pixels first. The limit applies on
        // both sides of zero because a drop may be negative.
        const double pixels =
            ClampRepeatValue(DropToPixels(CurrentDrop(), dropValue, dropUnits), -kLimit, kLimit);
        repeat.offsetNum = RoundToInt32Field(pixels);
        repeat.offsetDen = 0;
    }
}

void OndavelDialog::SetNumberItemLimits()
{
    if (!m_numberItem)
        return;
    // The limits are a fixed number of pixels expressed in the current unit. They must be set
    // again after a change of dropUnits and before ShowNumberItem, or the new value would be held
    // to the old unit's bounds.
    const RepeatDropState drop = CurrentDrop();
    sADMItem.SetMinFloatValue(m_numberItem, float(DropFromPixels(drop, -kLimit, dropUnits)));
    sADMItem.SetMaxFloatValue(m_numberItem, float(DropFromPixels(drop, kLimit, dropUnits)));
}

// The drop formatted and clamped by the hidden number item, shown in the target item and
// kept as the item reads it.
void OndavelDialog::ShowNumberItem(int32_t target)
{
    if (!m_numberItem)
        return;
    sADMItem.SetFloatValue(m_numberItem, float(dropValue));
    dropValue = double(sADMItem.GetFloatValue(m_numberItem));
    if (wxControl* item = Item(target))
        SetItemTextUTF8(item, GetItemTextUTF8(m_numberItem));
}

void OndavelDialog::ShowDrop()
{
    // A ratio is shown as text such as 1/3 and counts as repeats, whatever unit was chosen before.
    if (dropDenominator != 0.0) {
        dropUnits = kLengthRepeats;
        if (wxControl* item = Item(kDrop))
            SetItemTextUTF8(item, FormatRatioText(Truncated(dropValue), Truncated(dropDenominator)));
    } else {
        // dropValue is taken as pixels here, the form in which Init and Detect load it from
        // offsetNum. From this line on it is in dropUnits, which is what StoreDrop expects.
        dropValue = DropFromPixels(CurrentDrop(), dropValue, dropUnits);
        SetNumberItemLimits();
        ShowNumberItem(kDrop);
    }
    // With math allowed the item could work out 1/3 as a division; ReadDropText needs the slash to
    // arrive as typed.
    if (wxControl* item = Item(kDrop))
        sADMItem.SetAllowMath(item, 0);
    if (wxControl* item = Item(kDropUnits))
        SelectPopupEntry(item, dropUnits);
    // Detect calls this method again, so the panes are made just the first time; later calls go on
    // to set the two buttons.
    if (!m_horizontalPane && Item(kHorizontal))
        m_horizontalPane = Keep(new RadioButtonPane(Item(kHorizontal), dropHorizontal ? 1 : 0, nullptr));
    if (!m_verticalPane && Item(kVertical))
        m_verticalPane = Keep(new RadioButtonPane(Item(kVertical), dropHorizontal ? 0 : 1, nullptr));
    if (wxControl* item = Item(kHorizontal))
        sADMItem.SetBooleanValue(item, dropHorizontal ? 1 : 0);
    if (wxControl* item = Item(kVertical))
        sADMItem.SetBooleanValue(item, dropHorizontal ? 0 : 1);
}

void OndavelDialog::ShowRepeatTexts()
{
    // The final area is held in pixels at the repeat's resolution, so these texts convert with
    // RepeatPpi and the step. ShowDistanceTexts uses the document's resolution and the bare tile
    // instead.
    const double ppi = RepeatPpi();
    const double width = double(repeat.extentH) - repeat.secondRight;
    const double height = double(repeat.extentV) - repeat.secondBottom;
    if (wxControl* item = Item(8))
        SetItemTextInUnit(item, repeat.secondRight, ppi, stepWidth, rulerUnits, 3);
    if (wxControl* item = Item(9))
        SetItemTextInUnit(item, repeat.secondBottom, ppi, stepHeight, rulerUnits, 3);
    if (wxControl* item = Item(10))
        SetItemTextInUnitAndRepeats(item, width, ppi, stepWidth, rulerUnits, 3, 2);
    if (wxControl* item = Item(11))
        SetItemTextInUnitAndRepeats(item, height, ppi, stepHeight, rulerUnits, 3, 2);
    if (wxControl* item = Item(12))
        SetItemTextValueWithUnit(item, ppi, resolutionUnit, 3);
    if (wxControl* item = Item(14))
        SetItemTextValueWithUnit(item, options.length2 > 0.0 ? options.length2 : Resolution(), resolutionUnit,
                                 3);
    if (wxControl* item = Item(13))
        SetItemTextPercent(item, repeatScale, 2);
    if (wxControl* item = Item(15))
        SetItemTextPercent(item, previewScale, 2);
    if (wxControl* item = Item(16))
        SetItemTextYesNo(item, (repeat.extraByte1 & kGuidesBit) != 0);
}

void OndavelDialog::ShowDistanceTexts()
{
    const bool relative = options.enabled != 0;
    const double doc = Resolution();
    // value2 holds the gap alone in both modes. Relative shows it as it is, absolute shows the
    // distance from one tile to the next: a gap of 20 on a tile 100 wide reads 20 or 120.
    if (wxControl* item = Item(46))
        SetItemTextInUnit(item, relative ? options.value2 : tileWidth + options.value2, doc, tileWidth,
                          rulerUnits, 3);
    if (wxControl* item = Item(47))
        SetItemTextInUnit(item, relative ? options.value1 : tileHeight + options.value1, doc, tileHeight,
                          rulerUnits, 3);
    SPPlugin* plugin = m_links.plugin;
    const std::string mode = GetPluginString(plugin, kDistanceModeText + (relative ? 0 : 1));
    if (wxControl* item = Item(48))
        SetItemTextUTF8(item, mode);
    // The direction is added to a resource number, so it is kept within 0 to 3 and cannot select a
    // text from another group.
    if (wxControl* item = Item(50))
        SetItemTextUTF8(item,
                        GetPluginString(plugin, kDirectionText + std::clamp<int32_t>(options.value3, 0, 3)));
    if (wxControl* item = Item(49)) {
        if (options.blendMode == kNormal)
            SetItemTextUTF8(item, GetPluginString(plugin, kMethodText));
        else if (options.blendMode == kMultiply)
            SetItemTextUTF8(item, GetPluginString(plugin, kMethodText + 1));
        else
            SetItemTextUTF8(item, mode);
    }
    if (m_fillPane) {
        uint8_t color[4];
        std::memcpy(color, options.color, sizeof color);
        // A profile name of 256 bytes or more is not passed on to the pane.
        const char* profile = m_links.profileName.size() < 256 ? m_links.profileName.c_str() : "";
        m_fillPane->SetColor8(color, options.colorSpace, profile, nullptr, nullptr);
        sADMItem.Invalidate(Item(kFillColor));
    }
}

void OndavelDialog::RefreshPreview()
{
    // The preview works in document pixels, so the area is rescaled on a copy and repeat keeps its
    // own resolution. At 150 ppi in a 300 ppi document the divisor is 0.5, and an edge at 300 is
    // sent as 600.
    VRapport copy = repeat;
    VRect area{repeat.secondBottom, repeat.secondRight, repeat.extentV, repeat.extentH};
    const double width = double(area.right) - area.left;
    const double height = double(area.bottom) - area.top;
    DivideRectChecked(area, RepeatPpi() / Resolution());
    copy.secondBottom = area.top;
    copy.secondRight = area.left;
    copy.extentV = area.bottom;
    copy.extentH = area.right;
    _t_ADMRect local{};
    if (wxControl* preview = Item(kPreview))
        sADMItem.GetLocalRect(preview, &local);
    double zoom = FitZoom(width, height, Width(local), Height(local));
    // listening is off while the dialog sends its own messages and must come back on afterwards,
    // so no return may be put between the two. The messages carry pointers to locals; a receiver
    // has to copy whatever it wants to keep.
    listening = false;
    BroadcastMessage(kRepeatMessage, &copy);
    BroadcastMessage(kAreaMessage, &area);
    BroadcastMessage(kZoomMessage, &zoom);
    listening = true;
}

void OndavelDialog::BroadcastDistance()
{
    listening = false;
    BroadcastMessage(kDisplayMessage, &options);
    listening = true;
}

void OndavelDialog::SetUpLook()
{
    StyleDialogItems(m_dialog);
    ShiftDialogItems(m_dialog, placement.controlShift);
    // These are pairs of a heading and its line. The heading is fitted to its text first, and the
    // line is aligned to the result.
    for (const auto& [title, line] : {std::pair<int32_t, int32_t>{34, 35}, {43, 44}, {60, 61}, {72, 73}})
        if (Item(title) && Item(line)) {
            FitItemToTextAndAlignNext(Item(title), Item(line));
            StyleSeparatorLine(Item(line));
        }
    std::vector<int32_t> labels;
    for (int32_t id = 25; id <= 33; ++id)
        labels.push_back(id);
    for (int32_t id : {41, 42, 54, 55, 56, 57, 58, 59, 77, 78, 79})
        labels.push_back(id);
    for (int32_t id : labels)
        if (wxControl* item = Item(id))
            sADMItem.SetJustify(item, ADMJustify(2));
    if (wxControl* line = Item(kSeparator))
        StyleSeparatorLine(line);
    if (wxControl* label = Item(63))
        jovADMItemSuite::SetFont(label, ADMFont(kNameFont));
}

void OndavelDialog::MakePreview()
{
    const PreviewSPRGroup::Items items{Item(kPreview), Item(kScrollH), Item(kScrollV),    Item(kZoom),
                                       Item(kRulerH),  Item(kRulerV),  Item(kRulerOrigin)};
    // The preview needs its complete set of items. If one is missing none is built and m_preview
    // stays null, which OnDestroy allows for.
    if (!items.preview || !items.scrollH || !items.scrollV || !items.zoom || !items.rulerH || !items.rulerV ||
        !items.origin || !Item(kInfoText) || !Item(kPreviewOptions))
        return;
    VRect area{repeat.secondBottom, repeat.secondRight, repeat.extentV, repeat.extentH};
    // The area goes to the preview in document pixels, as in RefreshPreview; the repeat's own
    // extents are not touched.
    DivideRectChecked(area, RepeatPpi() / Resolution());
    const ChannelSelection record = PreviewRecord(m_links.documentMode, m_links.documentRecord);
    const char* profile = m_links.profileName.size() < 256 ? m_links.profileName.c_str() : "";
    m_preview = std::make_unique<OndavelPreviewGroup>(
        items, Item(kInfoText), Item(kPreviewOptions), m_links.channelNames, 0, area, record, record.mode,
        profile, m_links.documentWidth, m_links.documentHeight, Resolution(), m_links.documentRecord,
        &CurrentDrawerDisplay::Shared(), rulerUnits, m_links.chain, m_links.components);
    uint8_t drawTile = 0;
    // If the preference cannot be read, tiles are not drawn.
    drawTiles = PrefGetBoolean(kDrawTileKey, &drawTile) && drawTile != 0;
    if (PreviewPane* pane = m_preview->GetPreviewPane()) {
        pane->SetRepeatTile(VRect{repeat.tileTop, repeat.tileLeft, repeat.tileBottom, repeat.tileRight});
        pane->SetDrawTile(drawTiles);
    }
    // The dialog's broadcasts go to the preview group, while the reader and colour stages listen
    // to the group's options pane. Changes made there reach the stages without passing through
    // this dialog.
    AddListener(m_preview.get());
    Hears(m_links.readerStage, m_preview->GetOptionsPane());
    Hears(m_links.colorStage, m_preview->GetOptionsPane());
    // This is the growth from the dialog's size before placement to the workspace, height first.
    // It needs m_resource and placement, so Init has to set both before calling MakePreview. The
    // clamp fits the 16-bit fields of PanePoint.
    PanePoint growth{int16_t(std::clamp(Height(placement.workspace) - Height(m_resource), -32768, 32767)),
                     int16_t(std::clamp(Width(placement.workspace) - Width(m_resource), -32768, 32767))};
    listening = false;
    BroadcastMessage(kGrowMessage, &growth);
    listening = true;
    // The pane is added after the grow message has gone out, so it does not receive that one
    // directly from the dialog, but it does receive the refresh below.
    AddListener(m_preview->GetPreviewPane());
    // The preview opens on the whole final area at the zoom that fits it.
    RefreshPreview();
}

int32_t OndavelDialog::Init()
{
    // The panel colours and brightness are read while this holds them.
    const GlobalsADMItem globals;
    // The tile and step sizes must exist before anything touches the drop: ApplyMinimumRapport
    // multiplies the steps, and CurrentDrop hands the tile size to the conversions.
    ComputeDerived();
    // offsetNum is a numerator or a pixel length, depending on offsetDen. It is loaded as it
    // stands, and ShowDrop later turns a length into dropUnits.
    dropValue = repeat.offsetNum;
    dropDenominator = repeat.offsetDen;
    dropHorizontal = repeat.tileType != 0;
    // A ruler unit with no entry in the drop's list falls back to pixels.
    dropUnits = rulerUnits >= 0 && rulerUnits <= kLengthRepeats ? rulerUnits : kLengthPixels;
    if (minimumRapport)
        ApplyMinimumRapport();

    // No caption: the window covers the workspace as the host's own panels do.
    m_dialog->SetWindowStyleFlag(
        (m_dialog->GetWindowStyleFlag() & ~long(wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER)) |
        wxBORDER_NONE);
    ScaleDialogToScreen(m_dialog);
    sADMDialog.SetFont(m_dialog, ADMFont(kDialogFont));
    // The bounds are taken after scaling and before placement, because MakePreview compares them
    // with the workspace to learn how far the preview may grow.
    sADMDialog.GetBoundsRect(m_dialog, &m_resource);
    placement = PlaceRepeatMainDialog(m_dialog, m_links.monitors ? *m_links.monitors : ListMonitors());
    Hears(m_links.repeatStage, this);

    const int32_t brightness = GetPanelBrightness();
    const bool dark = brightness == 2 || brightness == 3;
    const int32_t pictures = dark ? AvailablePicture(m_links.plugin, 16221, 16121) : 16121;

    SetUpLook();
    const int32_t logo = PluginFileNameHasB0(m_links.plugin)
                             ? AvailablePicture(m_links.plugin, kLogoPictureB0, kLogoPicture)
                             : kLogoPicture;
    SetLogoAndVersionText(m_dialog, kLogo, kVersion, kVersionNumber, "", logo, 10);
    MakePreview();
    if (wxControl* item = Item(kName))
        SetItemTextUTF8(item, name);

    // The number item lies outside the window and is hidden. It serves to format the drop and hold
    // it to its limits for ShowNumberItem, so it is made before ShowDrop runs.
    const _t_ADMRect hidden{-999, -999, -988, -988};
    m_numberItem =
        sADMDialog.CreateItem(m_dialog, kNumberItem, "ADM Text Edit Type", &hidden, nullptr, nullptr, 0);
    if (m_numberItem) {
        sADMItem.SetUnits(m_numberItem, ADMUnits(0));
        sADMItem.SetPrecision(m_numberItem, 3);
        sADMItem.Show(m_numberItem, 0);
    }
    SetNumberItemLimits();
    if (wxControl* item = Item(kDropUnits)) {
        FillUnitsPopup(item, 1);
        m_unitsPane = Keep(new PopupPane(item, dropUnits, nullptr));
    }
    ShowDrop();

    if (wxControl* item = Item(kMinimumRapport))
        m_minimumPane = Keep(new CheckBoxPane(item, minimumRapport ? 1 : 0, nullptr));
    if (wxControl* item = Item(kDetect))
        m_detectPane = Keep(new IconPushButtonPane(item, pictures, pictures + 1, pictures + 2, nullptr,
                                                   repeat.originV == 0 && repeat.originH == 0, false));
    // A non-zero originH locks the drop: the items that could change it, including the detect
    // button, are shown but disabled.
    if (repeat.originH != 0)
        for (int32_t id : {int32_t(kDrop), int32_t(kDropUnits), int32_t(kHorizontal), int32_t(kVertical),
                           int32_t(kDetect)})
            if (wxControl* item = Item(id))
                sADMItem.Enable(item, 0);
    if (wxControl* item = Item(kDropWarning)) {
        // The user data is an untyped pointer, and a base class can lie at another address than
        // the whole object. The cast makes sure the draw procedure gets the address of the
        // DropWarningSource part.
        sADMItem.SetUserData(item, static_cast<DropWarningSource*>(this));
        sADMItem.SetDrawProc(item, &DrawDropWarning);
    }
    if (wxControl* item = Item(kFillColor)) {
        m_fillPane = Keep(new ColorProfilePane(item, nullptr));
        sADMItem.Enable(item, 0);
    }
    ShowRepeatTexts();
    // This has to follow the creation of m_fillPane, since the gap colour is set just when that
    // pane exists.
    ShowDistanceTexts();
    ShowOriginalTexts(m_dialog, {74, 75, 76}, tileWidth, tileHeight, Resolution(), rulerUnits,
                      resolutionUnit);

    // Enter and Escape close nothing: the buttons are pressed, never defaulted.
    sADMDialog.SetDefaultItemID(m_dialog, 0);
    sADMDialog.SetCancelItemID(m_dialog, 0);
    for (int32_t id :
         {int32_t(kOK), int32_t(kCancel), int32_t(kRepeat), int32_t(kEditFinalSize), int32_t(kEditDistance)})
        if (wxControl* item = Item(id)) {
            Keep(new PushButtonPane(item, nullptr));
            sADMItem.Activate(item, 0);
        }
    FocusPreview();
    const int32_t tabOrder[3] = {kName, kDrop, kZoom};
    sADMDialog.SetTabOrder(m_dialog, tabOrder, 3);
    SetPanelBackground(m_dialog);
    return CommanderDialog::Init();
}

void OndavelDialog::FocusPreview()
{
    // The preview is activated last and so ends up with the focus, both on opening and after a
    // sub-dialog closes.
    if (wxControl* logo = Item(kLogo))
        sADMItem.Activate(logo, 1);
    if (wxControl* preview = Item(kPreview))
        sADMItem.Activate(preview, 1);
}

void OndavelDialog::DropRefresh()
{
    if (wxControl* item = Item(kDropWarning))
        sADMItem.Invalidate(item);
    RefreshPreview();
    // results may be null when no parameters are collected. dropGiven is set here, so a handler
    // that finds nothing changed and skips this call does not mark the drop as given.
    if (m_links.results)
        m_links.results->dropGiven = true;
}

// The caller must copy repeat into before ahead of this call, because StoreDrop and
// ApplyMinimumRapport both write to it. The comparison then covers the drop and the area that
// follows from it. refreshWhenMinimum forces a refresh under the minimum repeat even if the
// records are equal.
void OndavelDialog::AfterDropEdit(const VRapport& before, bool refreshWhenMinimum)
{
    StoreDrop();
    if (minimumRapport) {
        ApplyMinimumRapport();
        ShowRepeatTexts();
    }
    if (!VRapportEquals(before, repeat) || (refreshWhenMinimum && minimumRapport))
        DropRefresh();
}

void OndavelDialog::ChangeUnit(int32_t entry)
{
    // Notify passes -1 when the popup has no active entry; that and an entry past repeats change
    // nothing.
    if (entry < 0 || entry > kLengthRepeats)
        return;
    const RepeatDropState drop = CurrentDrop();
    if (dropDenominator != 0.0) {
        // A ratio already counts as repeats, so choosing repeats again keeps it. Another unit
        // turns it into a length: 1/4 of a reference of 200 is 50 pixels, then expressed in the
        // new unit, and the denominator is cleared to mark the change of form.
        if (entry != dropUnits) {
            dropValue = DropFromPixels(drop, DropReference(drop) * dropValue / dropDenominator, entry);
            dropDenominator = 0.0;
        }
    } else {
        // A length keeps its size and just changes its unit. A reference of 0 or less is replaced
        // by 1, so that a conversion from or to repeats has a positive size to work with.
        dropValue = ConvertUnitValue(dropValue, Resolution(),
                                     DropReference(drop) > 0.0 ? DropReference(drop) : 1.0, dropUnits, entry);
    }
    // The new unit must be in place before the limits are set and the drop is stored, as both read
    // dropUnits.
    dropUnits = entry;
    if (dropDenominator == 0.0) {
        SetNumberItemLimits();
        ShowNumberItem(kDrop);
    }
    if (wxControl* item = Item(kDrop)) {
        sADMItem.Activate(item, 1);
        sADMItem.SelectAll(item);
    }
    const VRapport before = repeat;
    AfterDropEdit(before, true);
}

void OndavelDialog::ReadDropText()
{
    wxControl* item = Item(kDrop);
    if (!item)
        return;
    const std::string text = GetItemTextUTF8(item, 65);
    if (text.find('/') != std::string::npos) {
        // Read twice from different starting values: a text that is no ratio leaves both
        // as they were, and then the previous drop, its unit and its text stay.
        int32_t n1 = INT32_MIN, d1 = INT32_MIN, n2 = INT32_MAX, d2 = INT32_MAX;
        ParseRatioText(text.c_str(), &n1, &d1);
        ParseRatioText(text.c_str(), &n2, &d2);
        // With 1/3 both reads give 1 and 3, and the test lets it through. Text that sets no number
        // leaves the different starting values, which cannot match.
        if (n1 != n2 || d1 != d2) {
            ShowDrop();
            return;
        }
        dropValue = n1;
        dropDenominator = d1;
        dropUnits = kLengthRepeats;
        if (wxControl* popup = Item(kDropUnits))
            SelectPopupEntry(popup, kLengthRepeats);
    } else {
        // A plain number is taken in the unit now chosen. After a ratio that unit is repeats, so
        // typing 0.5 means half a repeat.
        dropValue = double(sADMItem.GetFloatValue(item));
        dropDenominator = 0.0;
    }
    const VRapport before = repeat;
    AfterDropEdit(before, false);
}

void OndavelDialog::Orientation(bool horizontal)
{
    if (dropHorizontal == horizontal)
        return;
    // The flag changes before StoreDrop, since CurrentDrop passes the orientation into the pixel
    // conversion. No comparison is needed before the refresh: past the early return, the
    // orientation is known to differ.
    dropHorizontal = horizontal;
    if (wxControl* item = Item(kHorizontal))
        sADMItem.SetBooleanValue(item, horizontal ? 1 : 0);
    if (wxControl* item = Item(kVertical))
        sADMItem.SetBooleanValue(item, horizontal ? 0 : 1);
    StoreDrop();
    if (minimumRapport) {
        ApplyMinimumRapport();
        ShowRepeatTexts();
    }
    DropRefresh();
}

void OndavelDialog::ReadName()
{
    wxControl* item = Item(kName);
    if (!item)
        return;
    std::string kept;
    if (AcceptName(GetItemTextUTF8(item, 256), kept)) {
        name = kept;
        return;
    }
    // After a refusal the last accepted name goes back into the field and is selected, so name and
    // the visible text agree again.
    ShowMessageAlertResource(m_links.plugin, kBadNameText, nullptr);
    SetItemTextUTF8(item, name);
    sADMItem.Activate(item, 1);
    sADMItem.SelectAll(item);
}

void OndavelDialog::Detect()
{
    if (!m_links.detectRepeat)
        return;
    // Detection works on a copy, and just its offset and orientation are taken over; whatever else
    // it writes there is dropped.
    VRapport detected = repeat;
    m_links.detectRepeat(detected);
    dropValue = detected.offsetNum;
    dropDenominator = detected.offsetDen;
    dropHorizontal = detected.tileType != 0;
    // ShowDrop has to run before StoreDrop. It converts the detected pixels into dropUnits, and
    // StoreDrop converts from dropUnits back to pixels; the other way round, a pixel count would
    // be read as inches, for instance.
    ShowDrop();
    const VRapport before = repeat;
    StoreDrop();
    if (!VRapportEquals(before, repeat))
        DropRefresh();
}

void OndavelDialog::EndWith(int32_t item)
{
    // The flag is set before the window is ended, because closing can take the focus from an edit
    // field and bring one more change notification, which Notify then ignores.
    m_ended = true;
    sADMDialog.EndModal(m_dialog, item, item == kCancel ? 1 : 0);
}

// A sub-dialog on copies of the records, the resolution and the units.
template <class Sub> int32_t OndavelDialog::RunSubDialog(Sub& sub, int32_t resourceID)
{
    sub.repeat = repeat;
    sub.options = options;
    sub.docResolution = docResolution;
    sub.rulerUnits = rulerUnits;
    sub.resolutionUnit = resolutionUnit;
    return sub.Run(m_links.plugin, resourceID);
}

int32_t OndavelDialog::RunFinalSize()
{
    FinalSizeDialog sub;
    const int32_t closed = RunSubDialog(sub, kFinalSizeDialogID);
    if (closed != kOK)
        return closed;
    if (!VRapportEquals(sub.repeat, repeat) || !RepeatDisplayEquals(sub.options, options)) {
        repeat = sub.repeat;
        options = sub.options;
        // The sub-dialog may have changed the resolutions held in options, so steps, scales and
        // repeat counts are worked out again before the texts and the preview use them.
        ComputeDerived();
        ShowRepeatTexts();
        RefreshPreview();
    }
    // The results are filled after OK even if neither record changed. finalSizeGiven and
    // resolutionGiven tell whether the size or the resolution was really edited.
    if (OndavelParameters* p = m_links.results) {
        p->finalOriginHorizontal = sub.originH;
        p->finalOriginVertical = sub.originV;
        p->finalOriginHorizontalUnit = ToParameterUnitCode(sub.originHUnit);
        p->finalOriginVerticalUnit = ToParameterUnitCode(sub.originVUnit);
        p->finalSizeHorizontal = sub.sizeH;
        p->finalSizeVertical = sub.sizeV;
        p->finalSizeHorizontalUnit = ToParameterUnitCode(sub.sizeHUnit);
        p->finalSizeVerticalUnit = ToParameterUnitCode(sub.sizeVUnit);
        p->minimumRapport = sub.minimumPressed != 0;
        p->finalSizeGiven = sub.sizeEdited != 0 || sub.minimumPressed != 0;
        p->resolutionGiven = sub.resolutionEdited != 0;
        p->repeatResolution = sub.repeatScale;
        p->previewResolution = sub.previewScale;
    }
    return closed;
}

int32_t OndavelDialog::RunDistance()
{
    DistanceDialog sub;
    sub.profileName = m_links.profileName;
    const int32_t closed = RunSubDialog(sub, kDistanceDialogID);
    if (closed != kOK)
        return closed;
    if (!RepeatDisplayEquals(sub.options, options)) {
        options = sub.options;
        // The gaps are part of the step, so the steps are renewed before the texts that count in
        // them are written.
        ComputeTileAndSteps();
        ShowRepeatTexts();
        ShowDistanceTexts();
        BroadcastDistance();
    }
    if (OndavelParameters* p = m_links.results) {
        static const char kDirections[4][5] = {"DrRD", "DrRU", "DrLD", "DrLU"};
        p->distanceHorizontal = sub.distanceH;
        p->distanceVertical = sub.distanceV;
        p->distanceHorizontalUnit = ToParameterUnitCode(sub.distanceHUnit);
        p->distanceVerticalUnit = ToParameterUnitCode(sub.distanceVUnit);
        p->distanceRelative = sub.options.enabled != 0;
        p->distanceMethod = uint32_t(sub.options.blendMode);
        // The stored direction is an index into the table and is clamped first; 2 is recorded as
        // DrLD.
        p->distanceDirection = FourCC(kDirections[std::clamp<int32_t>(sub.options.value3, 0, 3)]);
        std::memcpy(p->distanceColor.data(), sub.options.color, p->distanceColor.size());
        p->distanceColorSpace = uint16_t(sub.options.colorSpace);
        // Unlike the final size, the distances count as given after any OK, even an unchanged one.
        p->distanceGiven = true;
    }
    return closed;
}

void OndavelDialog::Notify(jovADMNotifier* notifier)
{
    jovADMNotifierSuite2 notifiers;
    wxControl* item = notifiers.GetItem(notifier);
    // Fields losing their focus as the window closes change nothing more.
    if (!m_ended && item && notifiers.IsNotifierType(notifier, kADMUserChangedNotifier)) {
        switch (sADMItem.GetID(item)) {
        case kOK:
            EndWith(kOK);
            break;
        case kCancel:
            EndWith(kCancel);
            break;
        case kRepeat:
            // An existing document of this name needs a 1 from the question; any other answer
            // leaves the dialog open. Without a documentExists function no question is asked.
            if (m_links.documentExists && m_links.documentExists(name) &&
                AskQuestionResource(m_links.plugin, kReplaceQuestion, nullptr) != 1)
                break;
            EndWith(kRepeat);
            break;
        case kEditFinalSize:
            RunFinalSize();
            FocusPreview();
            break;
        case kMinimumRapport:
            // The dialog's own flag is flipped and then written to the check box, so the flag
            // decides and the item follows. Switching it off leaves the final area at the size it
            // had.
            minimumRapport = !minimumRapport;
            sADMItem.SetBooleanValue(item, minimumRapport ? 1 : 0);
            if (minimumRapport) {
                ApplyMinimumRapport();
                ShowRepeatTexts();
                RefreshPreview();
            }
            if (m_links.results) {
                m_links.results->minimumRapport = minimumRapport;
                m_links.results->finalSizeGiven = true;
            }
            break;
        case kName:
            ReadName();
            break;
        case kHorizontal:
            Orientation(true);
            break;
        case kVertical:
            Orientation(false);
            break;
        case kDropUnits: {
            jovADMList* list = sADMItem.GetList(item);
            jovADMEntry* active = list ? jovADMListSuite().GetActiveEntry(list) : nullptr;
            ChangeUnit(active ? jovADMEntrySuite().GetIndex(active) : -1);
            break;
        }
        case kDrop:
            ReadDropText();
            break;
        case kEditDistance:
            RunDistance();
            FocusPreview();
            break;
        case kDetect:
            Detect();
            break;
        default:
            break;
        }
    }
    // The base class is called for the notifications handled above as well as for those passed
    // over, including the ones that arrive after m_ended is set.
    CommanderDialog::Notify(notifier);
}

void OndavelDialog::OnDestroy()
{
    // Both preferences are saved whichever button closed the window, cancel included.
    PrefSetBoolean(kMinimumKey, minimumRapport ? 1 : 0);
    // The pane holds the current state of tile drawing, so it is read before DeletePanes destroys
    // the preview. Without a preview the value the dialog already has is saved again.
    if (PreviewPane* pane = m_preview ? m_preview->GetPreviewPane() : nullptr)
        drawTiles = pane->GetDrawTile();
    PrefSetBoolean(kDrawTileKey, drawTiles ? 1 : 0);
    // The number item was created by this class and is removed while the window still exists; the
    // null afterwards makes SetNumberItemLimits and ShowNumberItem return at once.
    if (m_numberItem && m_dialog)
        sADMDialog.DestroyItem(m_dialog, m_numberItem);
    m_numberItem = nullptr;
    DeletePanes();
    CommanderDialog::OnDestroy();
}

void OndavelDialog::DeletePanes()
{
    m_preview.reset();
    // These members point to panes kept in m_panes, so they are cleared together with the list and
    // none is left pointing to a deleted pane. ShowDrop also depends on the null to know when to
    // make its radio buttons.
    m_horizontalPane = m_verticalPane = nullptr;
    m_unitsPane = nullptr;
    m_minimumPane = nullptr;
    m_fillPane = nullptr;
    m_detectPane = nullptr;
    m_panes.clear();
}

OndavelDialogAnswer OndavelWindow::Run(const OndavelDialogRequest& request)
{
    OndavelDialog dialog(request.links);
    // The name is cut to the same length as in AcceptName, but its characters are not tested here.
    // Like the other fields below, it must be set before Run, because Init reads them while the
    // window is built.
    dialog.name =
        request.resultName.substr(0, tvrk::base::Utf::Utf8Cut(request.resultName, OndavelDialog::kNameBytes));
    dialog.repeat = request.repeat;
    dialog.options = request.display;
    dialog.docResolution = request.resolution;
    dialog.rulerUnits = request.rulerUnits;
    dialog.resolutionUnit = request.resolutionUnit;
    dialog.minimumRapport = request.minimumRepeat;
    OndavelDialogAnswer answer;
    answer.button = dialog.Run();
    // The records are copied back for cancel and failure too, so the caller has to look at button
    // before using them. dropValue is in the unit of dropUnitEntry, while the offset in repeat is
    // a ratio or pixels.
    answer.dropUnitEntry = dialog.dropUnits;
    answer.dropValue = dialog.dropValue;
    answer.dropDenominator = dialog.dropDenominator;
    answer.horizontal = dialog.dropHorizontal;
    answer.resultName = dialog.name;
    answer.repeat = dialog.repeat;
    answer.display = dialog.options;
    return answer;
}
