/*
 * Runs a modal dialog that edits a rectangle's origin, size, units and orientation together with
 * the guide colour and visibility. The opener fills the public fields first; Init builds the panes
 * from them, and Notify then writes each edit straight into page. After an edit, UpdateLimits sets
 * new limits and reads the values back from the items, so page follows what the items hold. Size
 * changes go out by BroadcastSize, and sizes chosen in the popup come in through ListenToMessage.
 * The edits stay in page after Cancel as well, so only the result code tells the opener which case
 * it has.
 */
#include "plugins/colorations/dialogs/ColorationPagSetupDialog.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/CheckBoxPane.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/HostColorPicker.h"
#include "framework/panes/PopupFunctions.h"
#include "framework/panes/PopupPane.h"
#include "framework/panes/PushButtonPane.h"
#include "framework/panes/RadioButtonPane.h"
#include "libs/adm/jovADMDrawerSuite5.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/adm/jovADMTrackerSuite.h"
#include "libs/geometric/LengthUnits.h"
#include "platform/psapi/PSSuites.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/dialogs/ColorationDialogLook.h"
#include "plugins/colorations/panes/PageRecord.h"
#include "plugins/colorations/panes/PopupPagSetupPane.h"

#include <wx/dialog.h>

#include <algorithm>

namespace {

// The sizes come before the origins because the origin limits are worked out from the sizes:
// UpdateLimits must have read back a shortened width or height before it reaches the origins.
constexpr int32_t kValueIds[] = {ColorationPagSetupDialog::kWidth, ColorationPagSetupDialog::kHeight,
                                 ColorationPagSetupDialog::kOriginH, ColorationPagSetupDialog::kOriginV};
// The distance from a value's item to its unit popup, 6 for all four: item 4 has its unit in item
// 10, item 7 in item 13.
constexpr int32_t kUnitOffset = ColorationPagSetupDialog::kOriginHUnit - ColorationPagSetupDialog::kOriginH;

std::string GuideKey(const char* component)
{
    return ColorationsPrefs::Composite(ColorationsKeys::kGuidesColor, component);
}

} // namespace

ColorationPagSetupDialog::ColorationPagSetupDialog()
    : CBroadcaster(GetGlobalDataController()), CListener(GetGlobalDataController())
{
}

ColorationPagSetupDialog::~ColorationPagSetupDialog()
{
    DeletePanes();
}

// Runs from OnDestroy and again from the destructor; the pointers are cleared so that the second
// run deletes nothing.
void ColorationPagSetupDialog::DeletePanes()
{
    delete m_ok;
    delete m_cancel;
    // The popup writes the pages the user saved as it goes.
    delete m_sizePopup;
    m_sizePopup = nullptr;
    for (PopupPane*& popup : m_unitPopups) {
        delete popup;
        popup = nullptr;
    }
    delete m_horizontal;
    delete m_vertical;
    delete m_showGuides;
    m_ok = m_cancel = nullptr;
    m_horizontal = m_vertical = nullptr;
    m_showGuides = nullptr;
}

double& ColorationPagSetupDialog::ValueOf(int32_t id)
{
    switch (id) {
    case kOriginH:
        return page.left;
    case kOriginV:
        return page.top;
    case kWidth:
        return page.width;
    // Every id other than the three above lands on the height, so callers must pass only items 4
    // to 7. UnitOf has the same rule.
    default:
        return page.height;
    }
}

int32_t& ColorationPagSetupDialog::UnitOf(int32_t id)
{
    switch (id) {
    case kOriginH:
        return page.leftUnit;
    case kOriginV:
        return page.topUnit;
    case kWidth:
        return page.widthUnit;
    default:
        return page.heightUnit;
    }
}

double ColorationPagSetupDialog::ReferenceOf(int32_t id) const
{
    // The reference goes by the value's name and not by the orientation: a width is measured
    // against the reference width even when the rectangle lies turned.
    return id == kOriginH || id == kWidth ? referenceWidth : referenceHeight;
}

double ColorationPagSetupDialog::ToPixels(int32_t id) const
{
    // ValueOf and UnitOf return writable references and so are not const; the cast is only for
    // reading through them here.
    auto* self = const_cast<ColorationPagSetupDialog*>(this);
    return ConvertUnitValue(self->ValueOf(id), resolution, ReferenceOf(id), self->UnitOf(id), kLengthPixels);
}

// With hMin 0, hMax 1000, a width of 300 and a height of 400 pixels, the horizontal origin may run
// from 0 to 700 upright and from 0 to 600 turned. When the rectangle is longer than the area, the
// maximum drops to the minimum and leaves one position. The size limits ignore the origin, which
// gives way to the size instead.
PagSetupRange ColorationPagSetupDialog::LimitsInPixels(int32_t id) const
{
    const bool horizontal = page.swapped != 0;
    // Lying turned, the rectangle's height value runs along the horizontal axis.
    const double extentH = horizontal ? ToPixels(kHeight) : ToPixels(kWidth);
    const double extentV = horizontal ? ToPixels(kWidth) : ToPixels(kHeight);
    switch (id) {
    case kWidth:
        return {1, std::max(1.0, double(horizontal ? largestHeight : largestWidth))};
    case kHeight:
        return {1, std::max(1.0, double(horizontal ? largestWidth : largestHeight))};
    case kOriginH:
        return {double(hMin), std::max(double(hMin), double(hMax) - extentH)};
    default:
        return {double(vMin), std::max(double(vMin), double(vMax) - extentV)};
    }
}

void ColorationPagSetupDialog::SetItemLimits(int32_t id)
{
    wxControl* item = sADMDialog.GetItem(m_dialog, id);
    if (!item)
        return;
    // Limits are worked out in pixels and only then converted, so all four values can have
    // different units and still be compared.
    const PagSetupRange range = LimitsInPixels(id);
    const int32_t unit = UnitOf(id);
    sADMItem.SetMinFloatValue(
        item, float(ConvertUnitValue(range.minimum, resolution, ReferenceOf(id), kLengthPixels, unit)));
    sADMItem.SetMaxFloatValue(
        item, float(ConvertUnitValue(range.maximum, resolution, ReferenceOf(id), kLengthPixels, unit)));
}

void ColorationPagSetupDialog::UpdateLimits()
{
    // Each value is read back right after its own limits are set, so the limits of the later items
    // already use it.
    for (int32_t id : kValueIds) {
        SetItemLimits(id);
        if (wxControl* item = sADMDialog.GetItem(m_dialog, id))
            ValueOf(id) = HeldFloatValue(item);
    }
}

void ColorationPagSetupDialog::ShowValue(int32_t id)
{
    if (wxControl* item = sADMDialog.GetItem(m_dialog, id))
        sADMItem.SetFloatValue(item, float(ValueOf(id)));
}

int32_t ColorationPagSetupDialog::Init()
{
    const ColorationsPrefs::GuideRGB color = ColorationsPrefs::ReadGuideColor();
    // Replaces whatever the opener put into the guide fields, whereas page and the ranges must be
    // filled in before this call.
    guideColor = {color.red, color.green, color.blue};
    guidesVisible = ColorationsPrefs::ReadFlag(ColorationsKeys::kGuidesVisible, true);

    const GlobalsADMItem globals; // the panel colours and scale are read while held
    ApplyDialogLook(m_dialog, {14, 15, 16, 17, 18, 19, 20}, 27, kDialogSeparatorColor);
    if (wxControl* popup = sADMDialog.GetItem(m_dialog, kSizePopup)) {
        const PageRecord current =
            MakePageRecord("", page.width, page.height, page.widthUnit, page.heightUnit);
        m_sizePopup = new PopupPagSetupPane(popup, referenceWidth, referenceHeight, resolution, current,
                                            nullptr, 0, nullptr);
        // Both directions are needed: the popup hears the dialog's sizes and the dialog hears the
        // popup's.
        AddListener(m_sizePopup);
        m_sizePopup->AddListener(this);
    }
    for (int32_t id = kOriginH; id <= kHeight; ++id) {
        if (wxControl* item = sADMDialog.GetItem(m_dialog, id)) {
            sADMItem.SetUnits(item, ADMUnits(0));
            sADMItem.SetPrecision(item, 2);
        }
        ShowValue(id);
        if (wxControl* popup = sADMDialog.GetItem(m_dialog, id + kUnitOffset)) {
            FillUnitsPopup(popup, 1);
            // The unit popups are stored from index 0 in item order, so the horizontal origin's is
            // 0 and the height's is 3.
            m_unitPopups[size_t(id - kOriginH)] = new PopupPane(popup, UnitOf(id), nullptr);
        }
    }
    if (wxControl* radio = sADMDialog.GetItem(m_dialog, kHorizontal))
        m_horizontal = new RadioButtonPane(radio, page.swapped ? 1 : 0, nullptr);
    if (wxControl* radio = sADMDialog.GetItem(m_dialog, kVertical))
        m_vertical = new RadioButtonPane(radio, page.swapped ? 0 : 1, nullptr);
    // Must follow the loop that shows the values, because it overwrites page with what the items
    // hold.
    UpdateLimits();
    if (wxControl* swatch = sADMDialog.GetItem(m_dialog, kGuideColor)) {
        // The two static procedures reach the dialog only through this pointer and return early
        // when it is null.
        sADMItem.SetUserData(swatch, this);
        sADMItem.SetDrawProc(swatch, &DrawGuideColorSwatch);
        sADMItem.SetTrackProc(swatch, &TrackGuideColorSwatch);
    }
    if (wxControl* box = sADMDialog.GetItem(m_dialog, kShowGuides))
        m_showGuides = new CheckBoxPane(box, guidesVisible ? 1 : 0, nullptr);
    SetDialogButtons(m_dialog, m_ok, m_cancel);
    RestoreDialogBounds(m_dialog, kPagSetupDialogPositionKey);
    return BaseADMDialog::Init();
}

void ColorationPagSetupDialog::ChangeUnit(int32_t valueId, int32_t unit)
{
    // A negative entry leaves the value and its unit as they were.
    if (unit < 0)
        return;
    int32_t& code = UnitOf(valueId);
    double& value = ValueOf(valueId);
    // The conversion needs the old unit, so the code is replaced only afterwards; the rectangle
    // keeps its size and position and only the number changes. The new limits then go in before
    // the new number is shown, since the former ones were in the old unit.
    value = ConvertUnitValue(value, resolution, ReferenceOf(valueId), code, unit);
    code = unit;
    SetItemLimits(valueId);
    ShowValue(valueId);
    FocusItemSelected(m_dialog, valueId);
}

void ColorationPagSetupDialog::BroadcastSize()
{
    // The record lives on the stack, so a listener may use the pointer only during the broadcast.
    PageRecord size = MakePageRecord("", page.width, page.height, page.widthUnit, page.heightUnit);
    // ListenToMessage itself ends in a broadcast, so a size answered by the popup at this point
    // would otherwise send the two round in circles.
    listening = false;
    BroadcastMessage(kPagSetupSizeMessage, &size);
    listening = true;
}

void ColorationPagSetupDialog::Notify(jovADMNotifier* notifier)
{
    jovADMNotifierSuite2 notifiers;
    if (notifiers.IsNotifierType(notifier, kADMShowWindowNotifier)) {
        FocusItemSelected(m_dialog, kOriginH);
    } else if (notifiers.IsNotifierType(notifier, kADMUserChangedNotifier)) {
        wxControl* item = notifiers.GetItem(notifier);
        const int32_t id = item ? sADMItem.GetID(item) : 0;
        switch (id) {
        case kOk:
            // Preferences are written before the dialog ends, and only for the guides; the
            // rectangle is left in page for the opener.
            ColorationsPrefs::WriteFlag(ColorationsKeys::kGuidesVisible, guidesVisible);
            ColorationsPrefs::WriteUShort(GuideKey(ColorationsKeys::kRed), guideColor.red);
            ColorationsPrefs::WriteUShort(GuideKey(ColorationsKeys::kGreen), guideColor.green);
            ColorationsPrefs::WriteUShort(GuideKey(ColorationsKeys::kBlue), guideColor.blue);
            sADMDialog.EndModal(m_dialog, 1, 0);
            break;
        case kCancel:
            sADMDialog.EndModal(m_dialog, 2, 1);
            break;
        case kOriginH:
        case kOriginV:
            ValueOf(id) = HeldFloatValue(item);
            // A moved origin changes no size, so nothing is broadcast here.
            UpdateLimits();
            break;
        case kWidth:
        case kHeight:
            ValueOf(id) = HeldFloatValue(item);
            UpdateLimits();
            BroadcastSize();
            break;
        case kHorizontal:
        case kVertical:
            // Both buttons are set from this one value, whichever was clicked, so exactly one is
            // on. Turning exchanges the largest width and height, so UpdateLimits can shorten the
            // size, and the broadcast passes that on.
            page.swapped = id == kHorizontal ? 1 : 0;
            if (wxControl* radio = sADMDialog.GetItem(m_dialog, kHorizontal))
                sADMItem.SetBooleanValue(radio, page.swapped);
            if (wxControl* radio = sADMDialog.GetItem(m_dialog, kVertical))
                sADMItem.SetBooleanValue(radio, !page.swapped);
            UpdateLimits();
            BroadcastSize();
            break;
        case kOriginHUnit:
        case kOriginVUnit:
        case kWidthUnit:
        case kHeightUnit:
            // The chosen entry's index serves directly as the unit code; item 12 minus 6 addresses
            // the width.
            ChangeUnit(id - kUnitOffset, ChosenPopupEntry(item));
            if (id == kWidthUnit || id == kHeightUnit)
                BroadcastSize();
            break;
        case kShowGuides:
            guidesVisible = sADMItem.GetBooleanValue(item) != 0;
            break;
        default:
            break;
        }
    }
    // The base class gets every notification, including those handled above.
    BaseADMDialog::Notify(notifier);
}

void ColorationPagSetupDialog::ListenToMessage(int32_t message, void* parameter)
{
    if (message != kPagSetupSizeMessage || !parameter || !m_dialog)
        return;
    const auto& preset = *static_cast<const PageRecord*>(parameter);
    // The preset arrives in its own units and is converted to those the dialog shows, so picking a
    // page size does not change the unit popups.
    page.width =
        ConvertUnitValue(preset.widthSize, resolution, referenceWidth, preset.widthUnits, page.widthUnit);
    page.height =
        ConvertUnitValue(preset.heightSize, resolution, referenceHeight, preset.heightUnits, page.heightUnit);
    ShowValue(kWidth);
    ShowValue(kHeight);
    // The preset may exceed the largest size; the values are read back under the limits first, and
    // the broadcast then tells the popup the size actually held.
    UpdateLimits();
    BroadcastSize();
}

void ColorationPagSetupDialog::OnDestroy()
{
    DeletePanes();
    // The bounds are read from the window, so this comes before the base class handles the
    // destruction.
    SaveDialogBounds(m_dialog, kPagSetupDialogPositionKey);
    BaseADMDialog::OnDestroy();
}

void ColorationPagSetupDialog::DrawGuideColorSwatch(wxControl* item, NDrawer* drawer)
{
    sADMItem.DefaultDraw(item, drawer);
    auto* self = static_cast<ColorationPagSetupDialog*>(sADMItem.GetUserData(item));
    if (!self)
        return;
    jovADMDrawerSuite5 drawers;
    _t_ADMRect r{};
    sADMItem.GetLocalRect(item, &r);
    // The frame lies one unit inside the item and the fill one further: an item from 0 to 20 gets
    // a frame from 1 to 19 and colour from 2 to 18.
    const _t_ADMRect frame{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
    const _t_ADMRGBColor black{0, 0, 0};
    drawers.SetRGBColor(drawer, &black);
    drawers.DrawRect(drawer, &frame, 1.0f, 0);
    const _t_ADMRect inside{frame.left + 1, frame.top + 1, frame.right - 1, frame.bottom - 1};
    drawers.SetRGBColor(drawer, &self->guideColor);
    drawers.FillRect(drawer, &inside);
}

int ColorationPagSetupDialog::TrackGuideColorSwatch(wxControl* item, jovADMTracker* tracker)
{
    auto* self = static_cast<ColorationPagSetupDialog*>(sADMItem.GetUserData(item));
    jovADMTrackerSuite trackers;
    const uint32_t modifiers = trackers.GetModifiers(tracker);
    // Only the release of a single click opens the picker; repeated clicks, and clicks while a
    // host picker is already active, are taken without effect.
    if (!self || trackers.GetAction(tracker) != kADMButtonUpAction || (modifiers & kADMDoubleClickModifier) ||
        (modifiers & kADMTripleClickModifier) || HostPickerActive)
        return 1;
    // The picker works on bytes: the high byte of each value goes in, a picked byte comes
    // back as the high byte.
    _t_ADMRGBColor& color = self->guideColor;
    uint8_t rgb[4] = {uint8_t(color.red >> 8), uint8_t(color.green >> 8), uint8_t(color.blue >> 8), 0};
    uint8_t gamut = 0;
    // The colour changes only when the picker returns 0. A 65535 goes in as 255, and a picked 255
    // comes back as 65280.
    if (HostPickColor8(rgb, kColorServicesRGB, &gamut) == 0)
        color = {uint16_t(rgb[0] * 256), uint16_t(rgb[1] * 256), uint16_t(rgb[2] * 256)};
    sADMItem.Activate(item, 1);
    // Has the swatch drawn again, which is when a new colour becomes visible.
    sADMItem.Invalidate(item);
    return 1;
}
