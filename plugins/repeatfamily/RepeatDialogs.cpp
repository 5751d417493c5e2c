/*
 * Runs three modal dialogs of the repeat family, for the final size, the distance between repeats
 * and the drop, on a shared base. Each Init turns the record's pixels into numbers in the shown
 * units, Notify keeps the members in step with the fields, and OK turns them back into clamped,
 * rounded pixels. Some choices, such as the guides bit, the colour and the blend mode, go into the
 * records as soon as they are made. The result of Run tells the caller how the dialog ended.
 */
#include "plugins/repeatfamily/RepeatDialogs.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/CheckBoxPane.h"
#include "framework/panes/ColorProfilePane.h"
#include "framework/panes/ColorSpec.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/ItemTextFunctions.h"
#include "framework/panes/PaneMessages.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PopupFunctions.h"
#include "framework/panes/PopupPane.h"
#include "framework/panes/PushButtonPane.h"
#include "framework/panes/RadioButtonPane.h"
#include "libs/adm/jovADMDrawerSuite5.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/geometric/LengthUnits.h"
#include "libs/utilities/CListener.h"
#include "platform/psapi/PSCodes.h"
#include "plugins/repeatfamily/RatioText.h"
#include "plugins/repeatfamily/RepeatDialogValues.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// These serve both as item ids and as the results handed to EndModal.
constexpr int32_t kOk = 1;
constexpr int32_t kCancel = 2;
constexpr double kLimit = kRepeatPixelLimit;
constexpr uint32_t kPanelLineColor = 11;
constexpr uint8_t kGuidesBit = 0x80;
constexpr int32_t kNormal = 0x4E726D6C;   // 'Nrml'
constexpr int32_t kMultiply = 0x4D6C7470; // 'Mltp'

// A length in pixels shown in a unit (reference: one repeat in pixels), and back.
double FromPixels(double pixels, double resolution, double reference, int32_t unit)
{
    // A reference that is zero, negative or not a number is replaced by 1, so the conversion gets
    // a positive one even for an empty tile.
    return ConvertUnitValue(pixels, resolution, reference > 0.0 ? reference : 1.0, kLengthPixels, unit);
}
double ToPixels(double value, double resolution, double reference, int32_t unit)
{
    return ConvertUnitValue(value, resolution, reference > 0.0 ? reference : 1.0, unit, kLengthPixels);
}
double Round3(double value)
{
    // 12.34567 becomes 12345.67, rounds to 12346 and comes back as 12.346.
    return std::round(value * 1000.0) / 1000.0;
}

} // namespace

double ResolutionInUnit(double ppi, int32_t unit)
{
    // Unit 1 counts per centimetre, any other index per inch: 300 per inch is about 118.11 per
    // centimetre. ResolutionToPpi is the exact reverse.
    return unit == 1 ? ppi / 2.54 : ppi;
}

double ResolutionToPpi(double value, int32_t unit)
{
    return unit == 1 ? value * 2.54 : value;
}

// ---------------------------------------------------------------------------------------
// RepeatFamilyDialog

RepeatFamilyDialog::~RepeatFamilyDialog() = default;

void RepeatFamilyDialog::OnDestroy()
{
    // The panes were built on the dialog's items, so they are released when the dialog goes rather
    // than when this object does.
    m_panes.clear();
}

int32_t RepeatFamilyDialog::Run(SPPlugin* plugin, int32_t resourceID)
{
    m_plugin = plugin;
    const int32_t closed = Modal(plugin, nullptr, resourceID, 0, 0, nullptr);
    // The dialogs here end with 1 or 2, so a 0 is neither answer and is reported as an error code.
    return closed == 0 ? psapi::kPSArrayFullErr : closed;
}

wxControl* RepeatFamilyDialog::Item(int32_t id) const
{
    // The field helpers below test for null, so an item that cannot be had makes them do nothing,
    // or read as 0 or -1.
    return m_dialog ? sADMDialog.GetItem(m_dialog, id) : nullptr;
}

void RepeatFamilyDialog::SetUpLook(const std::vector<int32_t>& labels,
                                   const std::vector<std::pair<int32_t, int32_t>>& groups,
                                   const std::vector<int32_t>& lines)
{
    ScaleDialogToScreen(m_dialog);
    // The font is set before the titles are fitted further down, because the width of a text
    // depends on its font.
    sADMDialog.SetFont(m_dialog, 2);
    const int32_t highest = FindHighestItemID(m_dialog);
    // Ids may have gaps, hence the test of each one up to the highest.
    for (int32_t id = 1; id <= highest; ++id)
        if (wxControl* item = Item(id))
            ColorPanelItem(item);
    for (int32_t id : labels)
        if (wxControl* item = Item(id))
            sADMItem.SetJustify(item, ADMJustify(2));
    for (const auto& [title, line] : groups)
        if (Item(title) && Item(line))
            FitItemToTextAndAlignNext(Item(title), Item(line));
    // Comes after the loop over all items, so that the line colour is laid over whatever that loop
    // set.
    for (int32_t id : lines)
        if (wxControl* item = Item(id))
            sADMItem.SetItemBackgroundColour(item, *GetPanelColor(kPanelLineColor));
}

// The last step of each Init: it expects the items to be filled and sized already, adds what the
// dialogs share (the two buttons, tab order, position, background) and returns the base class's
// result as Init's own.
int32_t RepeatFamilyDialog::FinishSetUp(const std::vector<int32_t>& tabOrder)
{
    sADMDialog.SetDefaultItemID(m_dialog, kOk);
    sADMDialog.SetCancelItemID(m_dialog, kCancel);
    Keep(new PushButtonPane(Item(kOk), nullptr));
    Keep(new PushButtonPane(Item(kCancel), nullptr));
    sADMDialog.SetTabOrder(m_dialog, tabOrder.data(), int32_t(tabOrder.size()));
    CenterDialogOnWorkspace(m_dialog);
    sADMDialog.SetDialogBackgroundColour(m_dialog, *GetPanelColor(1));
    return BaseADMDialog::Init();
}

void RepeatFamilyDialog::NumberField(int32_t id, double low, double high, int32_t precision)
{
    wxControl* item = Item(id);
    if (!item)
        return;
    sADMItem.SetPrecision(item, precision);
    sADMItem.SetMinFloatValue(item, float(low));
    sADMItem.SetMaxFloatValue(item, float(high));
}

void RepeatFamilyDialog::ShowNumber(int32_t id, double value)
{
    // The item holds a float, about seven significant digits, so ReadNumber may give back a
    // slightly different value from the double shown here.
    if (wxControl* item = Item(id))
        sADMItem.SetFloatValue(item, float(value));
}

double RepeatFamilyDialog::ReadNumber(int32_t id) const
{
    wxControl* item = Item(id);
    return item ? double(sADMItem.GetFloatValue(item)) : 0.0;
}

// Gives -1 when the item, its list or an active entry is missing. Callers that take the index as a
// unit test for a negative value first.
int32_t RepeatFamilyDialog::PopupIndex(int32_t id) const
{
    wxControl* item = Item(id);
    jovADMList* list = item ? sADMItem.GetList(item) : nullptr;
    jovADMEntry* active = list ? jovADMListSuite().GetActiveEntry(list) : nullptr;
    return active ? jovADMEntrySuite().GetIndex(active) : -1;
}

void RepeatFamilyDialog::SelectPopup(int32_t id, int32_t index)
{
    if (wxControl* item = Item(id))
        SelectPopupEntry(item, index);
}

void RepeatFamilyDialog::ActivateAndSelect(int32_t id)
{
    if (wxControl* item = Item(id)) {
        sADMItem.Activate(item, 1);
        sADMItem.SelectAll(item);
    }
}

void RepeatFamilyDialog::SetText(int32_t id, const std::string& text)
{
    if (wxControl* item = Item(id))
        SetItemTextUTF8(item, text);
}

// The filter in front of every Notify switch: it returns the id of an item the user changed and 0
// for everything else, and 0 matches no case. When the window is shown it also puts the cursor in
// the field given as focus.
int32_t RepeatFamilyDialog::ChangedItem(jovADMNotifier* notifier, int32_t focus)
{
    // Fields losing their focus as the dialog closes change nothing more.
    if (m_ended)
        return 0;
    jovADMNotifierSuite2 notifiers;
    if (notifiers.IsNotifierType(notifier, kADMShowWindowNotifier)) {
        ActivateAndSelect(focus);
        return 0;
    }
    if (!notifiers.IsNotifierType(notifier, kADMUserChangedNotifier))
        return 0;
    wxControl* item = notifiers.GetItem(notifier);
    return item ? sADMItem.GetID(item) : 0;
}

void RepeatFamilyDialog::End(int32_t item)
{
    // Set before EndModal, since closing can make fields report changes. With the order reversed,
    // those late reports would still be handled after the values had been stored.
    m_ended = true;
    sADMDialog.EndModal(m_dialog, item, item == kCancel ? 1 : 0);
}

// ---------------------------------------------------------------------------------------
// FinalSizeDialog

double FinalSizeDialog::StepOf(bool horizontal) const
{
    return horizontal ? stepWidth : stepHeight;
}

void FinalSizeDialog::ComputeSteps()
{
    // value2 is the horizontal distance and value1 the vertical one. A tile of 200 with a distance
    // of 50 at 50 percent gives (200 + 50) * 50 / 100 = 125 pixels. The steps must be computed
    // again whenever repeatScale changes, because unit conversions use them as the length of one
    // repeat.
    stepWidth = RepeatStep(tileWidth, options.value2, repeatScale);
    stepHeight = RepeatStep(tileHeight, options.value1, repeatScale);
}

void FinalSizeDialog::DrawLink(wxControl* item, NDrawer* drawer)
{
    // The default drawing comes first, so that the picture lies on top of it, at the item's upper
    // left corner. As a draw procedure this has no dialog object and takes all it needs from the
    // item.
    sADMItem.DefaultDraw(item, drawer);
    _t_ADMRect local{};
    sADMItem.GetLocalRect(item, &local);
    const _t_ADMPoint at{local.left, local.top};
    jovADMDrawerSuite5().DrawResPicture(drawer, sADMItem.GetPluginRef(item), 16201, &at);
}

void FinalSizeDialog::LengthLimits(int32_t id, int32_t unit, double step, bool size)
{
    const double ppi = RepeatPpi();
    // A size is at least 1 pixel, while an origin may be negative down to the limit. The bounds
    // are expressed in the field's unit, so they hold only until that unit changes.
    NumberField(id, FromPixels(size ? 1.0 : -kLimit, ppi, step, unit), FromPixels(kLimit, ppi, step, unit));
}

void FinalSizeDialog::ResolutionLimits(int32_t id, int32_t unit)
{
    // From 1 pixel per inch up to the document's own resolution, which matches a scale of at most
    // 100 percent.
    NumberField(id, ResolutionInUnit(1.0, unit), ResolutionInUnit(Resolution(), unit));
}

void FinalSizeDialog::ShowRepeats()
{
    SetText(13, FormatItemNumber(repeatsH, 3) + " x " + FormatItemNumber(repeatsV, 3));
}

void FinalSizeDialog::ShowLengths()
{
    ShowNumber(5, originH);
    ShowNumber(6, originV);
    ShowNumber(7, sizeH);
    ShowNumber(8, sizeV);
    ShowRepeats();
}

void FinalSizeDialog::ShowResolution(bool preview)
{
    // The repeat uses items 23 and 24 for resolution and percent, the preview items 32 and 33.
    ShowNumber(preview ? 32 : 23, preview ? previewRes : repeatRes);
    ShowNumber(preview ? 33 : 24, preview ? previewScale : repeatScale);
}

int32_t FinalSizeDialog::Init()
{
    const double doc = Resolution();
    repeatResUnit = previewResUnit = resolutionUnit;
    repeatRes = ResolutionInUnit(options.length1, repeatResUnit);
    // A repeat at 150 in a document of 300 gives 50 percent. The document's resolution must not be
    // 0, as both percentages divide by it.
    repeatScale = options.length1 / doc * 100.0;
    previewRes = ResolutionInUnit(options.length2, previewResUnit);
    previewScale = options.length2 / doc * 100.0;
    tileWidth = double(repeat.tileRight) - repeat.tileLeft;
    tileHeight = double(repeat.tileBottom) - repeat.tileTop;
    // Needs the tile sides and repeatScale from just above, and must precede the length
    // conversions below, which use the steps.
    ComputeSteps();

    originHUnit = originVUnit = sizeHUnit = sizeVUnit = rulerUnits;
    const double ppi = RepeatPpi();
    // secondRight and secondBottom hold the origin here, extentH and extentV the far edges. An
    // origin of 100 and an edge of 1100 make a width of 1000 pixels.
    const double width = double(repeat.extentH) - repeat.secondRight;
    const double height = double(repeat.extentV) - repeat.secondBottom;
    originH = FromPixels(repeat.secondRight, ppi, stepWidth, originHUnit);
    originV = FromPixels(repeat.secondBottom, ppi, stepHeight, originVUnit);
    sizeH = FromPixels(width, ppi, stepWidth, sizeHUnit);
    sizeV = FromPixels(height, ppi, stepHeight, sizeVUnit);
    repeatsH = FromPixels(width, ppi, stepWidth, kLengthRepeats);
    repeatsV = FromPixels(height, ppi, stepHeight, kLengthRepeats);
    // Cleared for each run; the handlers in Notify set them when the user presses item 19, edits a
    // size or edits a resolution.
    minimumPressed = sizeEdited = resolutionEdited = 0;

    SetUpLook({14, 15, 16, 17, 18, 27, 28, 36, 37, 44, 45, 46}, {{3, 4}, {21, 22}, {30, 31}, {39, 40}}, {47});
    // The limits go in before ShowLengths, because the fields clamp what they are given to the
    // limits in force.
    LengthLimits(5, originHUnit, stepWidth, false);
    LengthLimits(6, originVUnit, stepHeight, false);
    LengthLimits(7, sizeHUnit, stepWidth, true);
    LengthLimits(8, sizeVUnit, stepHeight, true);
    const int32_t units[4] = {originHUnit, originVUnit, sizeHUnit, sizeVUnit};
    // Fields 5 to 8 have their unit popups at 9 to 12, in the same order as the units array.
    for (int32_t i = 0; i < 4; ++i) {
        FillUnitsPopup(Item(9 + i), 1);
        Keep(new PopupPane(Item(9 + i), units[i], nullptr));
        SelectPopup(9 + i, units[i]);
    }
    ShowLengths();

    Keep(new CheckBoxPane(Item(20), (repeat.extraByte1 & kGuidesBit) ? 1 : 0, nullptr));
    Keep(new PushButtonPane(Item(19), nullptr));
    // Item 19 works out a size from the drop's denominator, so it is enabled only for a drop given
    // as a ratio.
    sADMItem.Enable(Item(19), repeat.offsetDen != 0);

    ResolutionLimits(23, repeatResUnit);
    ResolutionLimits(32, previewResUnit);
    NumberField(24, 1.0, 100.0, 2);
    NumberField(33, 1.0, 100.0, 2);
    for (int32_t popup : {25, 34}) {
        FillResolutionUnitsPopup(Item(popup));
        Keep(new PopupPane(Item(popup), resolutionUnit, nullptr));
        SelectPopup(popup, resolutionUnit);
    }
    ShowResolution(false);
    ShowResolution(true);

    ShowOriginalTexts(m_dialog, {41, 42, 43}, tileWidth, tileHeight, doc, rulerUnits, resolutionUnit);
    for (int32_t link : {29, 38})
        if (wxControl* item = Item(link))
            sADMItem.SetDrawProc(item, &FinalSizeDialog::DrawLink);
    return FinishSetUp({5, 6, 7, 8, 23, 24, 32, 33});
}

void FinalSizeDialog::ChangeLengthUnit(int32_t id, int32_t popup, double& value, int32_t& unit,
                                       bool horizontal, bool size)
{
    const int32_t next = PopupIndex(popup);
    // No active entry, or the unit already in use, leaves the value alone, so picking the same
    // unit adds no rounding.
    if (next < 0 || next == unit)
        return;
    const double ppi = RepeatPpi();
    const double step = StepOf(horizontal);
    value = ConvertUnitValue(value, ppi, step > 0.0 ? step : 1.0, unit, next);
    unit = next;
    // The limits must change before the number is shown. From inches to pixels at 300 per inch, 2
    // becomes 600, which the old limit of 100 inches would cut to 100.
    LengthLimits(id, unit, step, size);
    ShowNumber(id, value);
    value = ReadNumber(id); // shown clamped, kept clamped
    ActivateAndSelect(id);
}

void FinalSizeDialog::Notify(jovADMNotifier* notifier)
{
    const int32_t id = ChangedItem(notifier, 5);
    const double doc = Resolution();
    switch (id) {
    case kOk: {
        // Stored first because the conversions below work at the repeat's resolution, not the
        // document's.
        options.length1 = RepeatPpi();
        options.length2 = ResolutionToPpi(previewRes, previewResUnit);
        options.percent1 = repeatScale;
        options.percent2 = previewScale;
        const double ppi = options.length1;
        // Clamped again in pixels: the step or the resolution may have changed since the field was
        // checked, and with it the pixels the number stands for.
        const double left = ClampRepeatValue(ToPixels(originH, ppi, stepWidth, originHUnit), -kLimit, kLimit);
        const double top = ClampRepeatValue(ToPixels(originV, ppi, stepHeight, originVUnit), -kLimit, kLimit);
        const double width = ClampRepeatValue(ToPixels(sizeH, ppi, stepWidth, sizeHUnit), 1.0, kLimit);
        const double height = ClampRepeatValue(ToPixels(sizeV, ppi, stepHeight, sizeVUnit), 1.0, kLimit);
        repeat.secondRight = RoundToInt32Field(left);
        repeat.secondBottom = RoundToInt32Field(top);
        // The far edge is built on the rounded origin, so that rounding the origin does not alter
        // the width. An origin of 10.4 and a width of 100.4 give 10 and 110, 100 pixels apart;
        // adding the unrounded values would give 111.
        repeat.extentH = RoundToInt32Field(double(repeat.secondRight) + width);
        repeat.extentV = RoundToInt32Field(double(repeat.secondBottom) + height);
        End(kOk);
        break;
    }
    case kCancel:
        End(kCancel);
        break;
    case 5:
        originH = ReadNumber(5);
        break;
    case 6:
        originV = ReadNumber(6);
        break;
    case 7:
    case 8: {
        const bool horizontal = id == 7;
        double& size = horizontal ? sizeH : sizeV;
        // The count of repeats follows the size at once, while the origin stays as it is.
        size = ReadNumber(id);
        (horizontal ? repeatsH : repeatsV) =
            ConvertUnitValue(size, RepeatPpi(), StepOf(horizontal) > 0.0 ? StepOf(horizontal) : 1.0,
                             horizontal ? sizeHUnit : sizeVUnit, kLengthRepeats);
        sizeEdited = 1;
        ShowRepeats();
        break;
    }
    case 9:
        ChangeLengthUnit(5, 9, originH, originHUnit, true, false);
        break;
    case 10:
        ChangeLengthUnit(6, 10, originV, originVUnit, false, false);
        break;
    case 11:
        ChangeLengthUnit(7, 11, sizeH, sizeHUnit, true, true);
        // Set even if the popup kept its unit; the popups of the origin leave this flag alone.
        sizeEdited = 1;
        break;
    case 12:
        ChangeLengthUnit(8, 12, sizeV, sizeVUnit, false, true);
        sizeEdited = 1;
        break;
    case 19: {
        // Checked here as well as by disabling the item, so the branch does not depend on the
        // item's state.
        if (repeat.offsetDen == 0)
            break;
        // Multiplied as doubles, so two large integers cannot overflow. A drop of 1/3 gives n = 3:
        // the size becomes three steps by one, along the width when tileType is 0 and along the
        // height otherwise.
        const double n = double(repeat.offsetNum) * double(repeat.offsetDen);
        const double ppi = RepeatPpi();
        const double width = repeat.tileType ? stepWidth : stepWidth * n;
        const double height = repeat.tileType ? stepHeight * n : stepHeight;
        // Zero is the same length in each unit, so it needs no conversion.
        originH = originV = 0.0;
        sizeH = FromPixels(ClampRepeatValue(width, 1.0, kLimit), ppi, stepWidth, sizeHUnit);
        sizeV = FromPixels(ClampRepeatValue(height, 1.0, kLimit), ppi, stepHeight, sizeVUnit);
        // Counted from the size after clamping, so the text agrees with the numbers in the fields.
        repeatsH = ConvertUnitValue(sizeH, ppi, stepWidth > 0.0 ? stepWidth : 1.0, sizeHUnit, kLengthRepeats);
        repeatsV =
            ConvertUnitValue(sizeV, ppi, stepHeight > 0.0 ? stepHeight : 1.0, sizeVUnit, kLengthRepeats);
        minimumPressed = 1;
        ShowLengths();
        ActivateAndSelect(5);
        break;
    }
    case 20:
        // Flipped in the record straight away, not on OK; the check box is then set from the bit,
        // so the two agree.
        repeat.extraByte1 ^= kGuidesBit;
        sADMItem.SetBooleanValue(Item(20), (repeat.extraByte1 & kGuidesBit) ? 1 : 0);
        break;
    case 23:
    case 32: {
        const bool preview = id == 32;
        double& res = preview ? previewRes : repeatRes;
        double& scale = preview ? previewScale : repeatScale;
        res = ReadNumber(id);
        resolutionEdited = 1;
        // With a document of 300, a resolution of 72 gives 24 percent. The clamp keeps the scale
        // from reaching 0, which would make the steps 0 as well.
        scale = ClampRepeatValue(ResolutionToPpi(res, preview ? previewResUnit : repeatResUnit) / doc * 100.0,
                                 1.0, 100.0);
        ShowNumber(preview ? 33 : 24, scale);
        // Only the repeat's scale enters the steps; the preview's does not.
        if (!preview)
            ComputeSteps();
        break;
    }
    case 24:
    case 33: {
        const bool preview = id == 33;
        double& res = preview ? previewRes : repeatRes;
        double& scale = preview ? previewScale : repeatScale;
        scale = ReadNumber(id);
        resolutionEdited = 1;
        // The reverse of the case above: 50 percent of 300 is 150 per inch, or about 59.06 when
        // shown per centimetre.
        res = ResolutionInUnit(scale * doc / 100.0, preview ? previewResUnit : repeatResUnit);
        ShowNumber(preview ? 32 : 23, res);
        if (!preview)
            ComputeSteps();
        break;
    }
    case 25:
    case 34: {
        const bool preview = id == 34;
        int32_t& unit = preview ? previewResUnit : repeatResUnit;
        double& res = preview ? previewRes : repeatRes;
        const int32_t next = PopupIndex(id);
        if (next < 0 || next == unit)
            break;
        // Goes through pixels per inch, so the resolution itself stays the same and the percentage
        // needs no update.
        res = ResolutionInUnit(ResolutionToPpi(res, unit), next);
        unit = next;
        const int32_t field = preview ? 32 : 23;
        ResolutionLimits(field, unit);
        resolutionEdited = 1;
        ShowNumber(field, res);
        ActivateAndSelect(field);
        break;
    }
    default:
        break;
    }
    // Runs for each notification, including those ChangedItem filtered out and those that ended
    // the dialog.
    BaseADMDialog::Notify(notifier);
}

// ---------------------------------------------------------------------------------------
// DistanceDialog

class DistanceDialog::ColorListener : public CListener
{
public:
    // Passes the colour swatch's messages on to the dialog. It holds a plain reference, so the
    // dialog must outlive it; the dialog keeps it in m_colorListener.
    explicit ColorListener(DistanceDialog& owner) : CListener(GetGlobalDataController()), m_owner(owner) {}
    void ListenToMessage(int32_t message, void* parameter) override
    {
        m_owner.ListenToMessage(message, parameter);
    }

private:
    DistanceDialog& m_owner;
};

// Defined after ColorListener because creating and destroying the member that owns it needs the
// complete class.
DistanceDialog::DistanceDialog() = default;
DistanceDialog::~DistanceDialog() = default;

void DistanceDialog::SetLimits()
{
    const double doc = Resolution();
    // The bounds are kept in pixels and converted for each field with its own unit and tile side.
    // Call this after any change of unit or bounds and before showing a value.
    NumberField(5, FromPixels(minH, doc, tileWidth, distanceHUnit),
                FromPixels(maxH, doc, tileWidth, distanceHUnit));
    NumberField(6, FromPixels(minV, doc, tileHeight, distanceVUnit),
                FromPixels(maxV, doc, tileHeight, distanceVUnit));
}

void DistanceDialog::ShowDistances()
{
    // Both values are rounded to three decimals, even when just one has changed.
    distanceH = Round3(distanceH);
    distanceV = Round3(distanceV);
    ShowNumber(5, distanceH);
    ShowNumber(6, distanceV);
    // What the fields show (clamped to the limits) is what is kept.
    distanceH = ReadNumber(5);
    distanceV = ReadNumber(6);
}

int32_t DistanceDialog::Init()
{
    const double doc = Resolution();
    tileWidth = double(repeat.tileRight) - repeat.tileLeft;
    tileHeight = double(repeat.tileBottom) - repeat.tileTop;
    distanceHUnit = distanceVUnit = rulerUnits;
    distanceH = FromPixels(options.value2, doc, tileWidth, distanceHUnit);
    distanceV = FromPixels(options.value1, doc, tileHeight, distanceVUnit);
    // When enabled, the field shows the gap between tiles; otherwise it shows tile plus gap. With
    // a tile of 200 and a gap of 20 it shows 20 with a minimum of -199, or 220 with a minimum of
    // 1. Either minimum leaves one pixel from tile to tile.
    if (options.enabled) {
        minH = 1.0 - tileWidth;
        minV = 1.0 - tileHeight;
    } else {
        distanceH += FromPixels(tileWidth, doc, tileWidth, distanceHUnit);
        distanceV += FromPixels(tileHeight, doc, tileHeight, distanceVUnit);
        minH = minV = 1.0;
    }
    maxH = maxV = kLimit;

    SetUpLook({14, 15, 16, 17, 18, 24, 25, 26}, {{3, 13}, {19, 20}}, {27});
    SetLimits();
    ShowDistances();
    for (int32_t popup : {11, 12}) {
        FillUnitsPopup(Item(popup), 1);
        Keep(new PopupPane(Item(popup), rulerUnits, nullptr));
        SelectPopup(popup, rulerUnits);
    }
    Keep(new RadioButtonPane(Item(7), options.enabled ? 1 : 0, nullptr));
    Keep(new RadioButtonPane(Item(8), options.enabled ? 0 : 1, nullptr));
    sADMItem.SetBooleanValue(Item(7), options.enabled ? 1 : 0);
    sADMItem.SetBooleanValue(Item(8), options.enabled ? 0 : 1);
    FillBlendModesPopup(Item(10));
    // Any mode other than kMultiply is shown as entry 0; the record keeps its own value until the
    // user picks an entry.
    const int32_t method = options.blendMode == kMultiply ? 1 : 0;
    Keep(new PopupPane(Item(10), method, nullptr));
    SelectPopup(10, method);
    FillCornerDirectionsPopup(Item(9));
    // A direction outside 0 to 3 has no entry and is shown as 0, again without changing the
    // record.
    const int32_t direction = options.value3 >= 0 && options.value3 <= 3 ? options.value3 : 0;
    Keep(new PopupPane(Item(9), direction, nullptr));
    SelectPopup(9, direction);

    if (wxControl* swatch = Item(4)) {
        auto* pane = Keep(new ColorProfilePane(swatch, nullptr));
        const char* profile = profileName.size() < 256 ? profileName.c_str() : "";
        // The colour is set before the listener is attached, so this first setting cannot come
        // back as a change by the user.
        pane->SetColor8(options.color, options.colorSpace, profile, nullptr, nullptr);
        m_colorListener = std::make_unique<ColorListener>(*this);
        pane->AddListener(m_colorListener.get());
    }
    ShowOriginalTexts(m_dialog, {21, 22, 23}, tileWidth, tileHeight, doc, rulerUnits, resolutionUnit);
    return FinishSetUp({5, 6});
}

void DistanceDialog::SwitchRelative(bool relative)
{
    // Needed for correctness, not speed: pressing the button already in force would otherwise add
    // or subtract the tile a second time.
    if (bool(options.enabled) == relative)
        return;
    const double doc = Resolution();
    options.enabled = relative ? 1 : 0;
    sADMItem.SetBooleanValue(Item(7), relative ? 1 : 0);
    sADMItem.SetBooleanValue(Item(8), relative ? 0 : 1);
    // The tile's sides in the units of the two fields, which may differ from each other.
    const double w = FromPixels(tileWidth, doc, tileWidth, distanceHUnit);
    const double h = FromPixels(tileHeight, doc, tileHeight, distanceVUnit);
    if (relative) {
        minH = 1.0 - tileWidth;
        minV = 1.0 - tileHeight;
        distanceH -= w;
        distanceV -= h;
    } else {
        minH = minV = 1.0;
        distanceH += w;
        distanceV += h;
    }
    maxH = maxV = kLimit;
    // The new bounds must be in place first: going from 20 to 220 or back, the shown number has to
    // be clamped by the mode it now belongs to.
    SetLimits();
    ShowDistances();
    ActivateAndSelect(5);
}

void DistanceDialog::Notify(jovADMNotifier* notifier)
{
    const int32_t id = ChangedItem(notifier, 5);
    const double doc = Resolution();
    switch (id) {
    case kOk: {
        double h = distanceH;
        double v = distanceV;
        // The record stores the gap in both modes, so the tile is taken off again: 220 with a tile
        // of 200 is stored as 20.
        if (!options.enabled) {
            h -= FromPixels(tileWidth, doc, tileWidth, distanceHUnit);
            v -= FromPixels(tileHeight, doc, tileHeight, distanceVUnit);
        }
        const double hp = ClampRepeatValue(ToPixels(h, doc, tileWidth, distanceHUnit), -kLimit, kLimit);
        const double vp = ClampRepeatValue(ToPixels(v, doc, tileHeight, distanceVUnit), -kLimit, kLimit);
        // The limit of 30000 fits the 16-bit field, whose maximum is 32767.
        options.value2 = RoundToInt16Field(hp);
        options.value1 = RoundToInt16Field(vp);
        distanceH = h;
        distanceV = v;
        End(kOk);
        break;
    }
    case kCancel:
        End(kCancel);
        break;
    case 5:
        distanceH = ReadNumber(5);
        break;
    case 6:
        distanceV = ReadNumber(6);
        break;
    case 7:
        SwitchRelative(true);
        break;
    case 8:
        SwitchRelative(false);
        break;
    case 9: {
        const int32_t entry = PopupIndex(9);
        if (entry >= 0 && entry <= 3)
            options.value3 = int16_t(entry);
        break;
    }
    case 10:
        // Anything but entry 1 gives kNormal, including a popup without an active entry.
        options.blendMode = PopupIndex(10) == 1 ? kMultiply : kNormal;
        break;
    case 11:
    case 12: {
        const bool horizontal = id == 11;
        int32_t& unit = horizontal ? distanceHUnit : distanceVUnit;
        double& value = horizontal ? distanceH : distanceV;
        const int32_t next = PopupIndex(id);
        if (next < 0 || next == unit)
            break;
        const double tile = horizontal ? tileWidth : tileHeight;
        // A repeat means the tile's own side in this dialog, without the distance, and the
        // conversion uses the document's resolution.
        value = ConvertUnitValue(value, doc, tile > 0.0 ? tile : 1.0, unit, next);
        unit = next;
        SetLimits();
        const int32_t field = horizontal ? 5 : 6;
        ShowNumber(field, value);
        value = ReadNumber(field);
        ActivateAndSelect(field);
        break;
    }
    default:
        break;
    }
    BaseADMDialog::Notify(notifier);
}

void DistanceDialog::ListenToMessage(int32_t message, void* parameter)
{
    if (message != kPaneColorMessage || !parameter)
        return;
    const auto* spec = static_cast<const ColorSpec*>(parameter);
    // The data must hold at least as many bytes as options.color. The colour space is taken over
    // even when no data comes with the message.
    if (spec->data)
        std::memcpy(options.color, spec->data, sizeof options.color);
    options.colorSpace = spec->space;
}

// ---------------------------------------------------------------------------------------
// RapportDialog

RapportDialog::~RapportDialog() = default;

RepeatDropState RapportDialog::CurrentDrop() const
{
    // Taken from the members, not the record, so the warning follows what the user is entering
    // before OK.
    return {dropValue, dropDenominator, dropHorizontal, dropUnits, tileWidth, tileHeight, Resolution()};
}

bool RapportDialog::DropWarningShown() const
{
    // The leading :: is needed, as this member hides the free function of the same name.
    return ::DropWarningShown(CurrentDrop());
}

void RapportDialog::SetNumberItemLimits()
{
    const double doc = Resolution();
    // The limits belong to the hidden number item 999, because the visible field 4 must also
    // accept text such as "1/2".
    NumberField(999, FromPixels(-double(limit), doc, Reference(), dropUnits),
                FromPixels(double(limit), doc, Reference(), dropUnits));
}

void RapportDialog::ShowDrop()
{
    // A denominator other than 0 marks a ratio, which is written as text with the unit set to
    // repeats. A length goes through item 999, which clamps and formats it, and that item's text
    // is then copied to field 4.
    if (dropDenominator != 0.0) {
        dropUnits = kLengthRepeats;
        SetText(4, FormatRatioText(RoundToInt32Field(std::trunc(dropValue)),
                                   RoundToInt32Field(std::trunc(dropDenominator))));
    } else {
        ShowNumber(999, dropValue);
        dropValue = ReadNumber(999);
        SetText(4, GetItemTextUTF8(Item(999)));
    }
}

int32_t RapportDialog::Init()
{
    // Out-of-range settings from the caller are replaced, not refused: the limit by the largest
    // one, the unit further down by pixels.
    if (limit < 1 || limit > kRepeatPixelLimit)
        limit = kRepeatPixelLimit;
    tileWidth = double(repeat.tileRight) - repeat.tileLeft;
    tileHeight = double(repeat.tileBottom) - repeat.tileTop;
    dropValue = repeat.offsetNum;
    dropDenominator = repeat.offsetDen;
    dropHorizontal = repeat.tileType != 0;
    if (dropUnits < 0 || dropUnits > kLengthRepeats)
        dropUnits = kLengthPixels;

    SetUpLook({8, 9}, {}, {3});
    // Lies outside the dialog's area, so the item works as a number formatter without being seen.
    const _t_ADMRect hidden{-999, -999, -988, -988};
    m_numberItem = sADMDialog.CreateItem(m_dialog, 999, "ADM Text Edit Type", &hidden, nullptr, nullptr, 0);
    if (m_numberItem)
        sADMItem.SetPrecision(m_numberItem, 3);
    // Without a denominator, offsetNum is a length in pixels and needs converting; the numerator
    // of a ratio is left as it is.
    if (dropDenominator == 0.0)
        dropValue = FromPixels(dropValue, Resolution(), Reference(), dropUnits);
    SetNumberItemLimits();
    ShowDrop();
    // With math allowed, the field could work out "1/2" as a division instead of keeping the
    // ratio.
    if (wxControl* item = Item(4))
        sADMItem.SetAllowMath(item, 0);
    FillUnitsPopup(Item(7), 1);
    Keep(new PopupPane(Item(7), dropUnits, nullptr));
    SelectPopup(7, dropUnits);
    Keep(new RadioButtonPane(Item(5), dropHorizontal ? 1 : 0, nullptr));
    Keep(new RadioButtonPane(Item(6), dropHorizontal ? 0 : 1, nullptr));
    sADMItem.SetBooleanValue(Item(5), dropHorizontal ? 1 : 0);
    sADMItem.SetBooleanValue(Item(6), dropHorizontal ? 0 : 1);
    if (wxControl* warning = Item(10)) {
        // Cast to the base class before it becomes an untyped pointer, since the base part of an
        // object may lie at a different address from the object itself.
        sADMItem.SetUserData(warning, static_cast<DropWarningSource*>(this));
        sADMItem.SetDrawProc(warning, &DrawDropWarning);
    }
    return FinishSetUp({4});
}

void RapportDialog::ReadDropText(bool typing)
{
    wxControl* item = Item(4);
    if (!item)
        return;
    const std::string text = GetItemTextUTF8(item, 65);
    if (text.find('/') != std::string::npos) {
        // Filled with the present ratio first, so a part that ParseRatioText leaves unset keeps
        // its value.
        int32_t n = RoundToInt32Field(dropValue);
        int32_t d = RoundToInt32Field(dropDenominator);
        ParseRatioText(text.c_str(), &n, &d);
        dropValue = n;
        dropDenominator = d;
        dropUnits = kLengthRepeats;
        SelectPopup(7, kLengthRepeats);
    } else {
        double typed = 0.0;
        if (typing) {
            char* end = nullptr;
            // While typing, text that does not yet begin with a number, such as "-", leaves the
            // drop unchanged, and so does "inf" or "nan". A finished entry is read through the
            // item instead.
            typed = std::strtod(text.c_str(), &end);
            if (end == text.c_str() || !std::isfinite(typed))
                return;
        } else {
            typed = double(sADMItem.GetFloatValue(item));
        }
        dropValue = ClampRepeatValue(typed, FromPixels(-double(limit), Resolution(), Reference(), dropUnits),
                                     FromPixels(double(limit), Resolution(), Reference(), dropUnits));
        // The 0 turns the drop back into a length, which the rest of the dialog tells from a ratio
        // by this value.
        dropDenominator = 0.0;
    }
}

void RapportDialog::Notify(jovADMNotifier* notifier)
{
    jovADMNotifierSuite2 notifiers;
    wxControl* changed = notifiers.GetItem(notifier);
    // Handled ahead of ChangedItem, which returns 0 for intermediate changes. It therefore needs
    // its own test of m_ended.
    if (!m_ended && changed && sADMItem.GetID(changed) == 4 &&
        notifiers.IsNotifierType(notifier, kADMIntermediateChangedNotifier)) {
        ReadDropText(true);
        sADMItem.Invalidate(Item(10));
    }
    const int32_t id = ChangedItem(notifier, 4);
    switch (id) {
    case kOk:
        repeat.tileType = dropHorizontal ? 1 : 0;
        // A ratio is stored as the whole numbers shown in the field. A length is converted to
        // pixels, clamped and stored with a denominator of 0, which is how Init recognises it next
        // time.
        if (dropDenominator != 0.0) {
            repeat.offsetNum = RoundToInt32Field(std::trunc(dropValue));
            repeat.offsetDen = RoundToInt32Field(std::trunc(dropDenominator));
        } else {
            const double pixels = ClampRepeatValue(ToPixels(dropValue, Resolution(), Reference(), dropUnits),
                                                   -double(limit), double(limit));
            repeat.offsetNum = RoundToInt32Field(pixels);
            repeat.offsetDen = 0;
        }
        End(kOk);
        break;
    case kCancel:
        End(kCancel);
        break;
    case 4:
        ReadDropText(false);
        sADMItem.Invalidate(Item(10));
        break;
    case 5:
    case 6:
        dropHorizontal = id == 5;
        sADMItem.SetBooleanValue(Item(5), dropHorizontal ? 1 : 0);
        sADMItem.SetBooleanValue(Item(6), dropHorizontal ? 0 : 1);
        sADMItem.Invalidate(Item(10));
        break;
    case 7: {
        const int32_t next = PopupIndex(7);
        if (next < 0 || next > kLengthRepeats)
            break;
        const double doc = Resolution();
        // A length is simply converted. A ratio becomes a length once a unit other than repeats is
        // picked: 1/4 of a reference of 300 is 75 pixels, which are then converted. Picking
        // repeats again leaves the ratio as it stands.
        if (dropDenominator == 0.0) {
            dropValue =
                ConvertUnitValue(dropValue, doc, Reference() > 0.0 ? Reference() : 1.0, dropUnits, next);
        } else if (next != dropUnits) {
            const double pixels = Reference() * dropValue / dropDenominator;
            dropValue =
                ConvertUnitValue(pixels, doc, Reference() > 0.0 ? Reference() : 1.0, kLengthPixels, next);
            dropDenominator = 0.0;
        }
        dropUnits = next;
        if (dropDenominator == 0.0) {
            // Limits first, then the value, so that the number is clamped in the new unit and not
            // the old one.
            SetNumberItemLimits();
            ShowDrop();
        }
        ActivateAndSelect(4);
        sADMItem.Invalidate(Item(10));
        break;
    }
    default:
        break;
    }
    BaseADMDialog::Notify(notifier);
}

void RapportDialog::OnDestroy()
{
    // Init created this item itself, so it is destroyed here, while the dialog is still at hand.
    // The pointer is then cleared, so a second call skips it.
    if (m_numberItem && m_dialog)
        sADMDialog.DestroyItem(m_dialog, m_numberItem);
    m_numberItem = nullptr;
    RepeatFamilyDialog::OnDestroy();
}
