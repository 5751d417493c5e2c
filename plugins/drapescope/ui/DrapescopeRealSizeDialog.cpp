/*
 * Asks how long a measured line is in reality and turns the answer into the model's rate.
 * AskRealSize measures the line, fills the dialog's public fields and runs it; Init builds the
 * controls from those fields, so they must be set before Modal. Notify keeps realSize and unit in
 * step with the number field and the popup, and after OK RealSizeRate works out the rate from
 * them. The model is touched only once a usable rate exists.
 */
#include "plugins/drapescope/ui/DrapescopeRealSizeDialog.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PanelDialogLook.h"
#include "framework/panes/PopupFunctions.h"
#include "framework/panes/PopupPane.h"
#include "framework/panes/PushButtonPane.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/geometric/CDrapescopeData.h"
#include "libs/geometric/LengthUnits.h"
#include "plugins/drapescope/DrapescopeDialogItems.h"
#include "plugins/drapescope/ui/DrapescopeBars.h"

#include <cmath>
#include <limits>

namespace {

// String resource of unit 0; the other names follow in code order, so cm, code 4, is 17005.
constexpr int32_t kFirstUnitName = 17001;
constexpr uint32_t kPanelLineColor = 11;

void SelectField(wxDialog* dialog)
{
    if (wxControl* field = sADMDialog.GetItem(dialog, DrapescopeRealSizeDialog::kRealSize)) {
        sADMItem.Activate(field, 1);
        sADMItem.SelectAll(field);
    }
}

} // namespace

DrapescopeRealSizeDialog::~DrapescopeRealSizeDialog()
{
    DeletePanes();
}

void DrapescopeRealSizeDialog::DeletePanes()
{
    delete m_ok;
    delete m_cancel;
    delete m_units;
    // Cleared because the destructor calls this again after OnDestroy.
    m_ok = m_cancel = nullptr;
    m_units = nullptr;
}

int32_t DrapescopeRealSizeDialog::Init()
{
    const GlobalsADMItem globals;
    StyleDialogItems(m_dialog, {kOK, kCancel, kRealSize, kUnit, kMeasured, 6, 7, kLine});
    for (const int32_t id : {int32_t(kOK), int32_t(kCancel), int32_t(kUnit), int32_t(kMeasured), 6, 7})
        if (wxControl* item = sADMDialog.GetItem(m_dialog, id))
            ColorPanelItem(item);
    for (const int32_t id : {6, 7})
        if (wxControl* label = sADMDialog.GetItem(m_dialog, id))
            sADMItem.SetJustify(label, ADMJustify(2));
    if (wxControl* line = sADMDialog.GetItem(m_dialog, kLine))
        sADMItem.SetItemBackgroundColour(line, *GetPanelColor(kPanelLineColor));
    // The field takes the full float range, zero and negative numbers included; RealSizeRate turns
    // those down after OK. lowest() is needed for the lower end, as min() is the smallest positive
    // float.
    SetUpField(m_dialog, kRealSize, realSize, std::numeric_limits<float>::lowest(),
               std::numeric_limits<float>::max());
    SelectField(m_dialog);
    if (wxControl* popup = sADMDialog.GetItem(m_dialog, kUnit)) {
        FillUnitsPopup(popup, 0);
        SelectPopupEntry(popup, unit);
        m_units = new PopupPane(popup, unit, nullptr);
    }
    if (wxControl* text = sADMDialog.GetItem(m_dialog, kMeasured))
        SetItemTextUTF8(text, DecimalText(measured) + " " +
                                  GetPluginString(sADMDialog.GetPluginRef(m_dialog), kFirstUnitName + unit));
    MakeButtonPanes(m_dialog, m_ok, m_cancel);
    RestoreDialogBounds(m_dialog, kPositionKey);
    SetPanelBackground(m_dialog);
    return BaseADMDialog::Init();
}

void DrapescopeRealSizeDialog::Notify(jovADMNotifier* notifier)
{
    jovADMNotifierSuite2 notifiers;
    if (notifiers.IsNotifierType(notifier, kADMShowWindowNotifier))
        SelectField(m_dialog);
    wxControl* item = notifiers.GetItem(notifier);
    // The number field is tried first; the popup and the buttons are looked at only when
    // ChangedValue answers false.
    if (!ChangedValue(notifier, kRealSize, realSize) && item &&
        notifiers.IsNotifierType(notifier, kADMUserChangedNotifier)) {
        const int32_t id = sADMItem.GetID(item);
        if (id == kUnit) {
            const int32_t chosen = PopupSelection(item);
            if (chosen >= 0 && chosen != unit) {
                // Converted before unit is overwritten, as the old unit is the one to convert
                // from: 2 inches become 5.08 cm. The field is then refilled to show the same
                // length.
                realSize = ConvertUnitValue(realSize, resolution, 0, unit, chosen);
                unit = chosen;
                if (wxControl* field = sADMDialog.GetItem(m_dialog, kRealSize))
                    sADMItem.SetFloatValue(field, float(realSize));
            }
            SelectField(m_dialog);
        } else {
            EndOnButton(m_dialog, notifier);
        }
    }
    BaseADMDialog::Notify(notifier);
}

void DrapescopeRealSizeDialog::OnDestroy()
{
    DeletePanes();
    SaveDialogBounds(m_dialog, kPositionKey);
}

float MeasuredLineLength(const Point32& start, const Point32& end)
{
    // A line from (10, 20) to (40, 60) gives 30 and 40, so a length of 50.
    const float dh = float(end.h - start.h), dv = float(end.v - start.v);
    return std::sqrt(dh * dh + dv * dv);
}

bool RealSizeRate(double realSize, int32_t unit, double resolution, double length, double& rate)
{
    // Written as a negated comparison so that NaN is rejected too; x <= 0 would let it through.
    if (!(realSize > 0) || !(length > 0))
        return false;
    // The real size is rounded to whole pixels before the division: 10 cm at 72 pixels per inch is
    // 283.46, taken as 283, and a line of 100 pixels then gives a rate of 2.83.
    const double pixels = std::round(ConvertUnitValue(realSize, resolution, 0, unit, 0));
    const double quotient = pixels / length;
    // Catches a real size under half a pixel, which rounds to 0, and a quotient that overflows to
    // infinity.
    if (!(quotient > 0) || !std::isfinite(quotient))
        return false;
    rate = quotient;
    return true;
}

bool AskRealSize(SPPlugin* plugin, CDrapescopeData& model, const Point32& start, const Point32& end,
                 double resolution, int32_t unit)
{
    const float length = MeasuredLineLength(start, end);
    DrapescopeRealSizeDialog dialog;
    dialog.resolution = resolution;
    dialog.unit = unit;
    dialog.measured = ConvertUnitValue(length, resolution, 0, 0, unit);
    // Proposes what the present rate implies: at a rate of 2, a line of 5 cm is offered as 10 cm.
    // Accepting it unchanged gives the same rate back, apart from the rounding to whole pixels.
    dialog.realSize = model.GetRate() * dialog.measured;
    if (dialog.Modal(plugin, nullptr, DrapescopeRealSizeDialog::kDialogID, 0, 0, nullptr) != 1)
        return false;
    double rate = model.GetRate();
    // The model never takes a rate of 0 or less: a length of 0 or a real size of 0 or
    // less keeps the rate it had.
    if (!RealSizeRate(dialog.realSize, dialog.unit, resolution, length, rate)) {
        sADMBasic.Beep();
        return false;
    }
    model.SetRate(rate, true);
    // The line becomes the model's rule only together with an accepted rate; both early returns
    // leave the old rule in place.
    model.SetRule(start, end);
    return true;
}
