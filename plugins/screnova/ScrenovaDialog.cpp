/*
 * Runs the settings dialog on a working copy of the caller's parameters. Init loads the copy and
 * fills the controls, Notify keeps the copy in step with what the user changes, and OK alone
 * writes it back, so Cancel leaves the parameters untouched. The parameters hold resolution and
 * frequency per inch, while the copy holds them in the unit chosen in the dialog, so OK converts
 * them. The pane objects made in Init belong to the dialog and are deleted when it is destroyed.
 */
#include "plugins/screnova/ScrenovaDialog.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/CheckBoxPane.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PanelDialogLook.h"
#include "framework/panes/PopupFunctions.h"
#include "framework/panes/PopupPane.h"
#include "framework/panes/PushButtonPane.h"
#include "libs/adm/jovADMEntry.h"
#include "libs/adm/jovADMList.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/utilities/gui/FileDialogs.h"

#include <wx/dialog.h>

#include <cstdio>
#include <cstring>

namespace {

// A code's position is the number of its popup entry, so this order must match the order of the
// method strings put into the popup. The same goes for the shapes below.
constexpr uint32_t kMethods[] = {FourCC("Thrh"), FourCC("PtnD"), FourCC("DfnD"), FourCC("HlfS")};
constexpr uint32_t kShapes[] = {FourCC("Rnd "), FourCC("Dmnd"), FourCC("Elps"),
                                FourCC("Ln  "), FourCC("Sqr "), FourCC("Crs ")};
constexpr int32_t kRightJustify = 2;
constexpr const char* kVersionText = "v8.5";

// Gives -1 when the control, its list or an active entry is missing. Callers either ignore that or
// let it fall back to the first entry.
int32_t PopupEntry(wxControl* item)
{
    jovADMList* list = item ? sADMItem.GetList(item) : nullptr;
    jovADMEntry* entry = list ? list->GetActiveEntry() : nullptr;
    return entry ? entry->GetID() : -1;
}

// A null control is accepted, because SetFrequencyRange passes on its lookup unchecked.
void SetRange(wxControl* item, double low, double high)
{
    if (!item)
        return;
    sADMItem.SetMinFloatValue(item, float(low));
    sADMItem.SetMaxFloatValue(item, float(high));
}

void ActivateWithText(wxControl* item)
{
    if (!item)
        return;
    sADMItem.Activate(item, 1);
    sADMItem.SelectAll(item);
}

} // namespace

// The parameters are kept by reference, so the caller's object must outlive the dialog.
ScrenovaDialog::ScrenovaDialog(ScrenovaParameters& parameters, double documentResolution)
    : m_parameters(parameters), m_documentResolution(documentResolution)
{
}

ScrenovaDialog::~ScrenovaDialog()
{
    DeletePanes();
}

// Anything outside 0 to 3, including the -1 of PopupEntry, gives the first method.
uint32_t ScrenovaDialog::MethodOfEntry(int32_t entry)
{
    return entry >= 0 && entry < 4 ? kMethods[entry] : kMethods[0];
}

// The reverse of MethodOfEntry: 'HlfS' gives 3. A code not in the table gives 0, so the popup
// still has an entry to select.
int32_t ScrenovaDialog::EntryOfMethod(uint32_t method)
{
    for (int32_t i = 0; i < 4; ++i)
        if (kMethods[i] == method)
            return i;
    return 0;
}

uint32_t ScrenovaDialog::ShapeOfEntry(int32_t entry)
{
    return entry >= 0 && entry < 6 ? kShapes[entry] : kShapes[0];
}

int32_t ScrenovaDialog::EntryOfShape(uint32_t shape)
{
    for (int32_t i = 0; i < 6; ++i)
        if (kShapes[i] == shape)
            return i;
    return 0;
}

// Runs from both OnDestroy and the destructor. The loops take the pointers by reference, so each
// slot is really set to null and a second run deletes nothing twice.
void ScrenovaDialog::DeletePanes()
{
    for (PushButtonPane*& pane : m_buttons) {
        delete pane;
        pane = nullptr;
    }
    for (PopupPane*& pane : m_popups) {
        delete pane;
        pane = nullptr;
    }
    for (CheckBoxPane*& pane : m_checks) {
        delete pane;
        pane = nullptr;
    }
}

// The working copy is loaded before any control is touched, because the helpers called further
// down read the members and not the parameters. Each control is looked up and skipped if it is not
// there.
int32_t ScrenovaDialog::Init()
{
    // The panel colours are read while this holds them.
    const GlobalsADMItem globals;
    // Unit 0 is per inch and unit 1 per centimetre. The dialog opens in unit 0, which is how the
    // parameters are stored, so nothing needs converting here.
    m_resolutionUnit = 0;
    m_resolution = m_parameters.resolution;
    m_method = m_parameters.method;
    m_apply = m_parameters.apply;
    m_frequency = m_parameters.frequency;
    m_frequencyUnit = 0;
    m_angle = m_parameters.angle;
    m_shape = m_parameters.shape;
    m_curvePath = m_parameters.curvePath;
    // A curve counts as switched on only together with a path; a stored flag without one is
    // dropped.
    m_curve = m_parameters.curve && !m_curvePath.empty();

    const auto item = [this](int32_t id) { return sADMDialog.GetItem(m_dialog, id); };
    sADMDialog.SetText(m_dialog, MarkedText(ScrenovaPlugin::kProductName).c_str());
    StyleDialogItems(m_dialog);
    for (int32_t line : {kApplyLine, kMethodLine, kCurveLine, kBottomLine})
        StyleSeparatorLine(item(line));
    for (int32_t caption :
         {kInputCaption, kOutputCaption, kUseCaption, kFrequencyCaption, kAngleCaption, kShapeCaption})
        if (wxControl* c = item(caption))
            sADMItem.SetJustify(c, ADMJustify(kRightJustify));
    if (wxControl* version = item(kVersion))
        SetItemTextUTF8(version, kVersionText);

    if (wxControl* input = item(kInputResolution)) {
        char text[64];
        // Three decimals, as in the editable fields: 72 appears as 72.000.
        std::snprintf(text, sizeof text, "%.3f", m_documentResolution);
        SetItemTextUTF8(input, text);
    }
    if (wxControl* resolution = item(kResolution)) {
        // Range and precision are set before the value, so the value is shown under the limits
        // that belong to it.
        SetRange(resolution, 1.0, kLargestResolution);
        sADMItem.SetPrecision(resolution, 3);
        sADMItem.SetFloatValue(resolution, float(m_resolution));
        ActivateWithText(resolution);
    }
    if (wxControl* unit = item(kResolutionUnit)) {
        InsertPopupEntriesFromStrings(unit, kFirstResolutionUnit, kLastResolutionUnit, -1);
        m_popups[0] = new PopupPane(unit, 0, nullptr);
        SelectPopupEntry(unit, 0);
    }
    if (wxControl* frequency = item(kFrequency)) {
        sADMItem.SetPrecision(frequency, 3);
        // Reads m_frequencyUnit, which has to be set by now.
        SetFrequencyRange();
        sADMItem.SetFloatValue(frequency, float(m_frequency));
    }
    if (wxControl* unit = item(kFrequencyUnit)) {
        InsertPopupEntriesFromStrings(unit, kFirstFrequencyUnit, kLastFrequencyUnit, -1);
        m_popups[1] = new PopupPane(unit, 0, nullptr);
        SelectPopupEntry(unit, 0);
    }
    if (wxControl* apply = item(kApply)) {
        m_checks[0] = new CheckBoxPane(apply, m_apply, nullptr);
        sADMItem.SetBooleanValue(apply, m_apply);
    }
    if (wxControl* angle = item(kAngle)) {
        SetRange(angle, -180.0, 180.0);
        sADMItem.SetPrecision(angle, 3);
        sADMItem.SetFloatValue(angle, float(m_angle));
    }
    if (wxControl* shape = item(kShape)) {
        InsertPopupEntriesFromStrings(shape, kFirstShape, kLastShape, -1);
        m_popups[2] = new PopupPane(shape, EntryOfShape(m_shape), nullptr);
        SelectPopupEntry(shape, EntryOfShape(m_shape));
    }
    if (wxControl* method = item(kMethod)) {
        InsertPopupEntriesFromStrings(method, kFirstMethod, kLastMethod, -1);
        m_popups[3] = new PopupPane(method, EntryOfMethod(m_method), nullptr);
        SelectPopupEntry(method, EntryOfMethod(m_method));
    }
    // Needs m_apply and m_method, both loaded above.
    UpdateEnabling();
    if (wxControl* curve = item(kCurve)) {
        m_checks[1] = new CheckBoxPane(curve, m_curve, nullptr);
        sADMItem.SetBooleanValue(curve, m_curve);
    }
    // The text the dialog comes with is kept as the wording for "no curve". It must be read before
    // ShowCurveName, which may replace it with a path.
    if (wxControl* name = item(kCurveName))
        m_noneText = GetItemTextUTF8(name, 1024);
    ShowCurveName();

    const int32_t tabs[] = {kResolution, kFrequency, kAngle};
    sADMDialog.SetTabOrder(m_dialog, tabs, 3);
    sADMDialog.SetDefaultItemID(m_dialog, kOk);
    sADMDialog.SetCancelItemID(m_dialog, kCancel);
    // The three turns give kOk, kOk + 1 and kChangeCurve, so the second button is found by its id
    // following kOk.
    for (int32_t i = 0; i < 3; ++i)
        if (wxControl* button = item(i == 2 ? kChangeCurve : kOk + i))
            m_buttons[i] = new PushButtonPane(button, nullptr);
    SetPanelBackground(m_dialog);
    return BaseADMDialog::Init();
}

// Resolution, its unit and the method follow the apply switch. The screen fields also need the
// method 'HlfS': with apply on and 'PtnD' chosen, the first group is enabled and the second is
// not.
void ScrenovaDialog::UpdateEnabling()
{
    const bool screen = m_apply && m_method == FourCC("HlfS");
    for (int32_t id : {kResolution, kResolutionUnit, kMethod})
        if (wxControl* item = sADMDialog.GetItem(m_dialog, id))
            sADMItem.Enable(item, m_apply);
    for (int32_t id : {kFrequency, kAngle, kShape, kFrequencyUnit})
        if (wxControl* item = sADMDialog.GetItem(m_dialog, id))
            sADMItem.Enable(item, screen);
}

void ScrenovaDialog::ShowCurveName()
{
    if (wxControl* name = sADMDialog.GetItem(m_dialog, kCurveName))
        SetItemTextUTF8(name, m_curvePath.empty() ? m_noneText : UnmarkedText(m_curvePath.c_str()));
}

// Sets the check box from m_curve, whatever the click has made of it.
void ScrenovaDialog::ShowCurveFlag()
{
    if (wxControl* curve = sADMDialog.GetItem(m_dialog, kCurve))
        sADMItem.SetBooleanValue(curve, m_curve);
}

// The path is written only when a file was chosen; any result of the file dialog other than 0
// returns false and leaves the caller's string alone.
bool ScrenovaDialog::ChooseCurveFile(std::string& path)
{
    FileDialogFilter filters[3] = {};
    const std::pair<const char*, const char*> kinds[] = {{"AMP", "amp"}, {"ACV", "acv"}, {"*", "*"}};
    for (int i = 0; i < 3; ++i) {
        std::snprintf(filters[i].description, sizeof filters[i].description, "%s", kinds[i].first);
        std::snprintf(filters[i].extension, sizeof filters[i].extension, "%s", kinds[i].second);
    }
    const std::string title = GetPluginString(sADMDialog.GetPluginRef(m_dialog), screnova_keys::kChooseCurve);
    std::string chosen;
    if (RunOpenFileDialog(m_dialog, nullptr, chosen, filters, 3, 1, title.c_str()) != 0)
        return false;
    path = UnmarkedText(chosen.c_str());
    return true;
}

// A cancelled file dialog changes neither the path nor the flag. A chosen file also switches the
// curve on, so callers refresh the check box afterwards.
void ScrenovaDialog::ChooseCurve()
{
    if (ChooseCurveFile(m_curvePath)) {
        m_curve = true;
        ShowCurveName();
    }
}

// The limits are defined per inch and scaled to the current unit: the lower limit 1 becomes 1 /
// 2.54, about 0.394, per centimetre.
void ScrenovaDialog::SetFrequencyRange()
{
    const double scale = m_frequencyUnit == 1 ? 1.0 / kCentimetresPerInch : 1.0;
    SetRange(sADMDialog.GetItem(m_dialog, kFrequency), 1.0 * scale, kLargestFrequency * scale);
}

void ScrenovaDialog::ChangeResolutionUnit(int32_t unit)
{
    // No active entry (-1) or the unit already in use changes nothing; without the second check,
    // choosing the same unit again would convert the value twice.
    if (unit < 0 || unit == m_resolutionUnit)
        return;
    // 300 per inch becomes about 118.11 per centimetre, and the way back multiplies by the same
    // factor.
    m_resolution = unit == 1 ? m_resolution / kCentimetresPerInch : m_resolution * kCentimetresPerInch;
    m_resolutionUnit = unit;
    const double scale = unit == 1 ? 1.0 / kCentimetresPerInch : 1.0;
    if (wxControl* resolution = sADMDialog.GetItem(m_dialog, kResolution)) {
        // The new range goes in before the new value: 2 per inch is about 0.787 per centimetre,
        // which is below the old lower limit of 1.
        SetRange(resolution, 1.0 * scale, kLargestResolution * scale);
        sADMItem.SetFloatValue(resolution, float(m_resolution));
        ActivateWithText(resolution);
    }
}

// Changes by the user are sorted by control id and stored in the members; other notifiers skip the
// switch. Whatever the kind, the base class gets the notifier last.
void ScrenovaDialog::Notify(jovADMNotifier* notifier)
{
    if (jovADMNotifierSuite2().IsNotifierType(notifier, kADMShowWindowNotifier))
        ActivateWithText(sADMDialog.GetItem(m_dialog, kResolution));
    wxControl* item = jovADMNotifierSuite2().GetItem(notifier);
    if (item && jovADMNotifierSuite2().IsNotifierType(notifier, kADMUserChangedNotifier)) {
        switch (sADMItem.GetID(item)) {
        case kOk:
            // Values held per centimetre are turned back to per inch: 118.11 x 2.54 gives 300
            // again.
            m_parameters.resolution =
                m_resolutionUnit == 1 ? m_resolution * kCentimetresPerInch : m_resolution;
            m_parameters.method = m_method;
            m_parameters.apply = m_apply;
            m_parameters.frequency = m_frequencyUnit == 1 ? m_frequency * kCentimetresPerInch : m_frequency;
            m_parameters.angle = m_angle;
            m_parameters.shape = m_shape;
            m_parameters.curve = m_curve;
            m_parameters.curvePath = m_curvePath;
            sADMDialog.EndModal(m_dialog, kOk, 0);
            break;
        case kCancel:
            sADMDialog.EndModal(m_dialog, kCancel, 1);
            break;
        case kApply:
            // The member is flipped and then shown, so the member and not the control decides the
            // state. Enabling is updated after that because it reads the member.
            m_apply = !m_apply;
            sADMItem.SetBooleanValue(item, m_apply);
            UpdateEnabling();
            break;
        case kResolution:
            m_resolution = sADMItem.GetFloatValue(item);
            SetFrequencyRange();
            break;
        case kResolutionUnit:
            ChangeResolutionUnit(PopupEntry(item));
            break;
        case kMethod:
            // The screen fields depend on the method, so their enabling is worked out again.
            m_method = MethodOfEntry(PopupEntry(item));
            UpdateEnabling();
            break;
        case kFrequency:
            m_frequency = sADMItem.GetFloatValue(item);
            break;
        case kAngle:
            m_angle = sADMItem.GetFloatValue(item);
            break;
        case kShape:
            m_shape = ShapeOfEntry(PopupEntry(item));
            break;
        case kFrequencyUnit:
            // Without an active entry the old unit stays, since -1 is no unit.
            if (const int32_t unit = PopupEntry(item); unit >= 0) {
                m_frequencyUnit = unit;
                SetFrequencyRange();
            }
            break;
        case kCurve:
            // A click has three outcomes: a curve that is on goes off, one that is off with a path
            // comes on, and with no path the user is asked for a file.
            if (m_curve)
                m_curve = false;
            else if (!m_curvePath.empty())
                m_curve = true;
            else
                ChooseCurve();
            // If that file dialog was cancelled, m_curve is still false and the check box must be
            // set back to match.
            ShowCurveFlag();
            break;
        case kChangeCurve:
            ChooseCurve();
            ShowCurveFlag();
            break;
        default:
            break;
        }
    }
    BaseADMDialog::Notify(notifier);
}

// Deletes the panes while the dialog is being destroyed, not first in the destructor, which then
// finds the slots empty.
void ScrenovaDialog::OnDestroy()
{
    DeletePanes();
}
