/*
 * Lets the user edit automatic-separation settings in a modal dialog without touching the caller's
 * record until OK. The constructor copies the record and adjusts the copy, Init fills the controls
 * from it, and Notify writes each control change back into it. Only the OK branch copies the
 * settings to the caller, so the record must outlive the dialog. The panes made in Init belong to
 * the dialog and go in OnDestroy or, at the latest, in the destructor.
 */
#include "plugins/kalidor/SeparationAutomaticDialog.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/CheckBoxPane.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/ItemTextFunctions.h"
#include "framework/panes/PanelDialogLook.h"
#include "framework/panes/PushButtonPane.h"
#include "framework/panes/RadioButtonPane.h"
#include "framework/panes/SliderPane.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"

#include <algorithm>

namespace {

constexpr int32_t kTitleFont = 6;
constexpr int32_t kRightJustify = 2;
// These two limits serve both as the ranges of the controls in Init and as the clamps in Notify,
// so a change here reaches both.
constexpr int32_t kIntensitiesMax = 4;
constexpr int32_t kToleranceMax = 16;
// The items only the gradients mode uses.
constexpr int32_t kGradientItems[] = {
    SeparationAutomaticDialog::kIntensitySlider, SeparationAutomaticDialog::kIntensityField,
    SeparationAutomaticDialog::kOverprint, SeparationAutomaticDialog::kToleranceField,
    SeparationAutomaticDialog::kToleranceSlider};

} // namespace

SeparationAutomaticDialog::SeparationAutomaticDialog(AutomaticSeparationParams& params)
    : m_params(params), m_working(params)
{
    // Only the working copy is adjusted here. A record with 0 intensities opens showing 1, and
    // Cancel still leaves the caller's 0 in place.
    if (m_working.intensities == 0)
        m_working.intensities = 1;
    // With 32 colours the stored mode stands and plain ink can be chosen; with 33 the mode is
    // forced to 1 and Init disables the plain-ink button.
    if (m_working.colorCount > kPlainInkColors) {
        m_working.mode = 1;
        m_plainInkAllowed = false;
    }
}

SeparationAutomaticDialog::~SeparationAutomaticDialog()
{
    DeletePanes();
}

void SeparationAutomaticDialog::DeletePanes()
{
    // Deleting a null pointer does nothing, so panes that Init never made need no check.
    delete m_okPane;
    delete m_cancelPane;
    delete m_plainInkPane;
    delete m_gradientsPane;
    delete m_intensityPane;
    delete m_tolerancePane;
    delete m_overprintPane;
    delete m_whitePane;
    // The pointers are cleared because this runs from OnDestroy and again from the destructor;
    // without it the second run would delete the same panes twice.
    m_okPane = m_cancelPane = nullptr;
    m_plainInkPane = m_gradientsPane = nullptr;
    m_intensityPane = m_tolerancePane = nullptr;
    m_overprintPane = m_whitePane = nullptr;
}

void SeparationAutomaticDialog::SetItemValue(int32_t id, int32_t value)
{
    // Items missing from the dialog are skipped, here and in the other helpers, so a resource
    // lacking one still works.
    if (wxControl* item = sADMDialog.GetItem(m_dialog, id))
        sADMItem.SetIntValue(item, value);
}

void SeparationAutomaticDialog::EnableGradientItems(bool enable)
{
    // The separate-white box is not in this list, so it is left as it is in both modes.
    for (int32_t id : kGradientItems)
        if (wxControl* item = sADMDialog.GetItem(m_dialog, id))
            sADMItem.Enable(item, enable);
}

void SeparationAutomaticDialog::FocusIntensities()
{
    // Selecting the whole text after activating the field lets the first typed digit replace the
    // old value.
    if (wxControl* field = sADMDialog.GetItem(m_dialog, kIntensityField)) {
        sADMItem.Activate(field, 1);
        sADMItem.SelectAll(field);
    }
}

int32_t SeparationAutomaticDialog::Init()
{
    // The panel colours are read while this holds them.
    const GlobalsADMItem globals;
    ScaleDialogToScreen(m_dialog);
    StyleDialogItems(m_dialog);
    StyleSeparatorLine(sADMDialog.GetItem(m_dialog, kOptionsRule));
    StyleSeparatorLine(sADMDialog.GetItem(m_dialog, kBottomRule));
    if (wxControl* title = sADMDialog.GetItem(m_dialog, kOptionsTitle)) {
        sADMItem.SetFont(title, ADMFont(kTitleFont));
        FitItemToTextAndAlignNext(title, sADMDialog.GetItem(m_dialog, kOptionsRule));
    }
    for (int32_t id : {kIntensityLabel, kToleranceLabel})
        if (wxControl* label = sADMDialog.GetItem(m_dialog, id))
            sADMItem.SetJustify(label, ADMJustify(kRightJustify));

    // Taken from the working copy, after the constructor may have forced the gradients mode, so
    // the buttons and the enabled items agree with it.
    const bool plainInk = m_working.mode == 0;
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kPlainInk)) {
        m_plainInkPane = new RadioButtonPane(item, plainInk, nullptr);
        sADMItem.Enable(item, m_plainInkAllowed);
    }
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kGradients))
        m_gradientsPane = new RadioButtonPane(item, !plainInk, nullptr);
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kOverprint))
        m_overprintPane = new CheckBoxPane(item, m_working.overprint != 0, nullptr);
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kSeparateWhite))
        m_whitePane = new CheckBoxPane(item, m_working.separateWhite != 0, nullptr);

    // Each value appears twice, once for its slider and once for its field, so both controls open
    // with the same range and number. The rows pair an item with its maximum; the minimum is 0 for
    // all of them.
    const struct
    {
        int32_t id, maximum, value;
    } ranges[] = {{kIntensityField, kIntensitiesMax, m_working.intensities},
                  {kIntensitySlider, kIntensitiesMax, m_working.intensities},
                  {kToleranceSlider, kToleranceMax, m_working.tolerance},
                  {kToleranceField, kToleranceMax, m_working.tolerance}};
    for (const auto& r : ranges) {
        if (wxControl* item = sADMDialog.GetItem(m_dialog, r.id)) {
            sADMItem.SetMinIntValue(item, 0);
            sADMItem.SetMaxIntValue(item, r.maximum);
            sADMItem.SetIntValue(item, r.value);
        }
    }
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kIntensitySlider))
        m_intensityPane = new SliderPane(item, nullptr);
    if (wxControl* item = sADMDialog.GetItem(m_dialog, kToleranceSlider))
        m_tolerancePane = new SliderPane(item, nullptr);

    // In plain-ink mode the gradient items start disabled, so the focus is set only when the
    // intensities field can be used.
    if (plainInk)
        EnableGradientItems(false);
    else
        FocusIntensities();

    sADMDialog.SetDefaultItemID(m_dialog, kOK);
    sADMDialog.SetCancelItemID(m_dialog, kCancel);
    if (wxControl* ok = sADMDialog.GetItem(m_dialog, kOK))
        m_okPane = new PushButtonPane(ok, nullptr);
    if (wxControl* cancel = sADMDialog.GetItem(m_dialog, kCancel))
        m_cancelPane = new PushButtonPane(cancel, nullptr);
    // The count passed below must match the length of this array.
    const int32_t tabOrder[] = {kIntensityField, kToleranceField};
    sADMDialog.SetTabOrder(m_dialog, tabOrder, 2);
    // Reads the bounds that OnDestroy stores under the same key, so the dialog reopens where it
    // was left.
    RestoreDialogBounds(m_dialog, kPositionKey);
    SetPanelBackground(m_dialog);
    return BaseADMDialog::Init();
}

void SeparationAutomaticDialog::Notify(jovADMNotifier* notifier)
{
    jovADMNotifierSuite2 notifiers;
    // Init runs before the window is visible, so the focus is set again once it is shown.
    if (notifiers.IsNotifierType(notifier, kADMShowWindowNotifier))
        FocusIntensities();
    wxControl* item = notifiers.GetItem(notifier);
    // Intermediate notifiers come while a control is still being changed, for example during a
    // slider drag. Accepting them beside the final ones is what makes slider and field follow each
    // other live.
    if (item && (notifiers.IsNotifierType(notifier, kADMUserChangedNotifier) ||
                 notifiers.IsNotifierType(notifier, kADMIntermediateChangedNotifier))) {
        switch (sADMItem.GetID(item)) {
        case kPlainInk:
            m_working.mode = 0;
            // Switching the mode only disables the items. Their values stay in the working copy,
            // so going back to gradients finds them unchanged.
            EnableGradientItems(false);
            break;
        case kGradients:
            m_working.mode = 1;
            EnableGradientItems(true);
            break;
        case kIntensitySlider:
            // The clamped number goes to the working copy and to the partner control. A reading of
            // 9 becomes 4, one of -1 becomes 0. The field case below does the same in the other
            // direction.
            m_working.intensities = std::clamp(sADMItem.GetIntValue(item), 0, kIntensitiesMax);
            SetItemValue(kIntensityField, m_working.intensities);
            break;
        case kIntensityField:
            m_working.intensities = std::clamp(sADMItem.GetIntValue(item), 0, kIntensitiesMax);
            SetItemValue(kIntensitySlider, m_working.intensities);
            break;
        case kToleranceField:
            // Same pairing as for the intensities, with the larger limit: 20 is stored and shown
            // on the slider as 16.
            m_working.tolerance = std::clamp(sADMItem.GetIntValue(item), 0, kToleranceMax);
            SetItemValue(kToleranceSlider, m_working.tolerance);
            break;
        case kToleranceSlider:
            m_working.tolerance = std::clamp(sADMItem.GetIntValue(item), 0, kToleranceMax);
            SetItemValue(kToleranceField, m_working.tolerance);
            break;
        case kOverprint:
            m_working.overprint = sADMItem.GetBooleanValue(item) ? 1 : 0;
            break;
        case kSeparateWhite:
            m_working.separateWhite = sADMItem.GetBooleanValue(item) ? 1 : 0;
            break;
        case kOK:
            // Only a completed click counts for the buttons; without this test an intermediate
            // notifier could close the dialog early.
            if (notifiers.IsNotifierType(notifier, kADMUserChangedNotifier)) {
                // The fields are copied one by one and colorCount is left out, as it is an input
                // that the dialog only reads. A new setting must be added here too, or OK will
                // drop it.
                m_params.mode = m_working.mode;
                m_params.intensities = m_working.intensities;
                m_params.tolerance = m_working.tolerance;
                m_params.overprint = m_working.overprint;
                m_params.reserved = m_working.reserved;
                m_params.separateWhite = m_working.separateWhite;
                sADMDialog.EndModal(m_dialog, kOK, 0);
            }
            break;
        case kCancel:
            // Closes without writing to m_params, so the edits are discarded along with the
            // working copy.
            if (notifiers.IsNotifierType(notifier, kADMUserChangedNotifier))
                sADMDialog.EndModal(m_dialog, kCancel, 1);
            break;
        default:
            break;
        }
    }
    // The base class gets every notifier, including those handled above.
    BaseADMDialog::Notify(notifier);
}

void SeparationAutomaticDialog::OnDestroy()
{
    // The window handle is still needed after the panes are gone, because the bounds are read from
    // it for the next opening.
    DeletePanes();
    SaveDialogBounds(m_dialog, kPositionKey);
}
