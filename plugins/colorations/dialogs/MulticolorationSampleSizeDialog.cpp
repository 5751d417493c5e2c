/*
 * Runs a modal dialog that edits the sample origin, sample size and scale of a sheet settings
 * record. RunSampleSizeDialog copies those values into a block, and the dialog works on that block
 * instead of on the record. Init fills the controls from the block, and Notify writes changed
 * edits back into it and broadcasts it, so a listener can follow while the dialog is still open. A
 * small table ties each length edit to its unit popup, resolution and reference side, and the
 * limits and unit conversions all go through it. When the dialog ends with anything but Ok, the
 * values saved at the start go back into the record.
 */
#include "plugins/colorations/dialogs/MulticolorationSampleSizeDialog.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/PopupFunctions.h"
#include "framework/panes/PopupPane.h"
#include "framework/panes/PushButtonPane.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/geometric/LengthUnits.h"
#include "plugins/colorations/dialogs/ColorationDialogLook.h"

#include <wx/dialog.h>

#include <algorithm>
#include <cmath>

namespace {

// A side in pixels, truncated as the dialog shows it; a side that is no number is 0.
int32_t WholeSide(double pixels)
{
    // The cap comes before the cast because converting a double beyond the int32_t range is
    // undefined. 1200.9 gives 1200, 3000000000.0 gives 2147483647, and NaN, infinity or a negative
    // side gives 0.
    return std::isfinite(pixels) && pixels > 0 ? static_cast<int32_t>(std::min(pixels, 2147483647.0)) : 0;
}

} // namespace

// One value edit with its unit popup: which resolution and reference it converts with and
// its smallest value in pixels.
struct MulticolorationSampleSizeDialog::Field
{
    int32_t edit;
    int32_t unitPopup;
    bool origin; // converts at the source resolution, else at the output resolution
    bool across; // the source width is its repeats reference, else the source height
    double minimumPixels;
};

namespace {

using Dialog = MulticolorationSampleSizeDialog;

// Init walks this list and uses the position as the index into m_units, so each unit pane sits in
// the slot of its edit.
constexpr Dialog::Item kEdits[] = {Dialog::kOriginH, Dialog::kOriginV, Dialog::kWidth, Dialog::kHeight};

} // namespace

SheetSampleSizeBlock SheetSampleSizeBlock::Of(const MulticolorationSheetSettings& s)
{
    SheetSampleSizeBlock b;
    b.sampleScale = s.sampleScale;
    // The resolution travels one way: it is taken here for converting the width and height, and
    // StoreInto does not write it back.
    b.outputResolution = s.RecordResolution();
    b.sampleOriginHPos = s.sampleOriginHPos;
    b.sampleOriginVPos = s.sampleOriginVPos;
    b.sampleWidthSize = s.sampleWidthSize;
    b.sampleHeightSize = s.sampleHeightSize;
    b.sampleOriginHUnits = s.sampleOriginHUnits;
    b.sampleOriginVUnits = s.sampleOriginVUnits;
    b.sampleWidthUnits = s.sampleWidthUnits;
    b.sampleHeightUnits = s.sampleHeightUnits;
    return b;
}

// Writes back the scale, the four lengths and their units together, since a length means nothing
// without its unit. outputResolution stays out, so restoring a block leaves the record's
// resolution alone.
void SheetSampleSizeBlock::StoreInto(MulticolorationSheetSettings& s) const
{
    s.sampleScale = sampleScale;
    s.sampleOriginHPos = sampleOriginHPos;
    s.sampleOriginVPos = sampleOriginVPos;
    s.sampleWidthSize = sampleWidthSize;
    s.sampleHeightSize = sampleHeightSize;
    s.sampleOriginHUnits = sampleOriginHUnits;
    s.sampleOriginVUnits = sampleOriginVUnits;
    s.sampleWidthUnits = sampleWidthUnits;
    s.sampleHeightUnits = sampleHeightUnits;
}

MulticolorationSampleSizeDialog::MulticolorationSampleSizeDialog() : CBroadcaster(GetGlobalDataController())
{
}

MulticolorationSampleSizeDialog::~MulticolorationSampleSizeDialog()
{
    DeletePanes();
}

// Called from OnDestroy and again from the destructor. Each pointer is set to null after its
// delete, which makes the second call do nothing.
void MulticolorationSampleSizeDialog::DeletePanes()
{
    delete m_okPane;
    delete m_cancelPane;
    m_okPane = m_cancelPane = nullptr;
    for (PopupPane*& pane : m_units) {
        delete pane;
        pane = nullptr;
    }
}

// Finds the row by the id of either the edit or its popup, so Notify can use one lookup for both.
// Other ids, such as those of the buttons and the factor, give null. Init dereferences the result
// unchecked, which holds as long as every entry of kEdits has a row here. Origins may go down to 0
// pixels, while a width or height needs at least 1.
const MulticolorationSampleSizeDialog::Field* MulticolorationSampleSizeDialog::FieldOf(int32_t id) const
{
    static const Field fields[] = {
        {kOriginH, kOriginHUnit, true, true, 0},
        {kOriginV, kOriginVUnit, true, false, 0},
        {kWidth, kWidthUnit, false, true, 1},
        {kHeight, kHeightUnit, false, false, 1},
    };
    for (const Field& field : fields)
        if (field.edit == id || field.unitPopup == id)
            return &field;
    return nullptr;
}

// Returns a reference into the block, so assigning through it changes what the next broadcast
// carries. The default case stands for kHeight, and a new row in the table would need its own case
// here and in UnitOf.
double& MulticolorationSampleSizeDialog::ValueOf(const Field& field)
{
    switch (field.edit) {
    case kOriginH:
        return block.sampleOriginHPos;
    case kOriginV:
        return block.sampleOriginVPos;
    case kWidth:
        return block.sampleWidthSize;
    default:
        return block.sampleHeightSize;
    }
}

int32_t& MulticolorationSampleSizeDialog::UnitOf(const Field& field)
{
    switch (field.edit) {
    case kOriginH:
        return block.sampleOriginHUnits;
    case kOriginV:
        return block.sampleOriginVUnits;
    case kWidth:
        return block.sampleWidthUnits;
    default:
        return block.sampleHeightUnits;
    }
}

double MulticolorationSampleSizeDialog::ResolutionOf(const Field& field) const
{
    const double resolution = field.origin ? sourceResolution : block.outputResolution;
    // A zero, negative or non-finite resolution is replaced by 72, so conversions always get a
    // positive number.
    return std::isfinite(resolution) && resolution > 0 ? resolution : 72.0;
}

double MulticolorationSampleSizeDialog::ReferenceOf(const Field& field) const
{
    const int32_t side = field.across ? sourceWidth : sourceHeight;
    // An unknown side arrives as 0 from WholeSide; 1 takes its place so that the reference is
    // never zero.
    return side > 0 ? side : 1;
}

// The bounds are kept in pixels and converted to the field's current unit, so the numbers in the
// edit change with the unit while the permitted length stays the same. It must run again after
// each unit change.
void MulticolorationSampleSizeDialog::SetLimits(const Field& field)
{
    wxControl* edit = sADMDialog.GetItem(m_dialog, field.edit);
    if (!edit)
        return;
    const int32_t unit = UnitOf(field);
    const double resolution = ResolutionOf(field);
    const double reference = ReferenceOf(field);
    const double low = ConvertUnitValue(field.minimumPixels, resolution, reference, kLengthPixels, unit);
    const double high = ConvertUnitValue(largestSide, resolution, reference, kLengthPixels, unit);
    sADMItem.SetMinFloatValue(edit, static_cast<float>(low));
    sADMItem.SetMaxFloatValue(edit, static_cast<float>(high));
}

int32_t MulticolorationSampleSizeDialog::Init()
{
    const GlobalsADMItem globals; // the panel colours and scale are read while held
    ApplyDialogLook(m_dialog, {12, 13, 14, 15, 16}, kSeparator, kDialogSeparatorColor);
    for (size_t i = 0; i < std::size(kEdits); ++i) {
        const Field& field = *FieldOf(kEdits[i]);
        if (wxControl* edit = sADMDialog.GetItem(m_dialog, field.edit)) {
            sADMItem.ShowUnits(edit, 0);
            sADMItem.SetPrecision(edit, 2);
            SetLimits(field);
            sADMItem.SetFloatValue(edit, static_cast<float>(ValueOf(field)));
        }
        if (wxControl* popup = sADMDialog.GetItem(m_dialog, field.unitPopup)) {
            FillUnitsPopup(popup, 1);
            SelectPopupEntry(popup, UnitOf(field));
            // The pane is owned by this dialog through m_units and released in DeletePanes.
            m_units[i] = new PopupPane(popup, UnitOf(field), nullptr);
        }
    }
    if (wxControl* factor = sADMDialog.GetItem(m_dialog, kFactor)) {
        sADMItem.ShowUnits(factor, 0);
        sADMItem.SetPrecision(factor, 2);
        sADMItem.SetMinFloatValue(factor, 1);
        sADMItem.SetMaxFloatValue(factor, 100);
        // The block holds the scale as a fraction and the edit shows a percentage: 0.25 appears as
        // 25, and the limits of 1 and 100 stand for 0.01 and 1.
        sADMItem.SetFloatValue(factor, static_cast<float>(block.sampleScale * 100));
    }
    SetDialogButtons(m_dialog, m_okPane, m_cancelPane);
    const int32_t tabs[] = {kOriginH, kOriginV, kWidth, kHeight, kFactor};
    sADMDialog.SetTabOrder(m_dialog, tabs, 5);
    RestoreDialogBounds(m_dialog, kSampleSizePositionKey);
    return BaseADMDialog::Init();
}

void MulticolorationSampleSizeDialog::BroadcastSize()
{
    // Listeners get a pointer to the dialog's own block with all its fields, not just the changed
    // one. The block goes away with the dialog, so a listener that needs the values later must
    // copy them.
    BroadcastMessage(kSampleSizeMessage, &block);
}

void MulticolorationSampleSizeDialog::Notify(jovADMNotifier* notifier)
{
    jovADMNotifierSuite2 notifiers;
    wxControl* item = notifiers.GetItem(notifier);
    // A notification without an item gets id 0.
    const int32_t id = item ? sADMItem.GetID(item) : 0;
    if (notifiers.IsNotifierType(notifier, kADMShowWindowNotifier)) {
        if (wxControl* first = sADMDialog.GetItem(m_dialog, kOriginH)) {
            sADMItem.Activate(first, 1);
            sADMItem.SelectAll(first);
        }
    } else if (notifiers.IsNotifierType(notifier, kADMUserChangedNotifier)) {
        const Field* field = FieldOf(id);
        if (id == kOk) {
            sADMDialog.EndModal(m_dialog, kOk, 0);
        } else if (id == kCancel) {
            sADMDialog.EndModal(m_dialog, kCancel, 1);
        } else if (id == kFactor) {
            // The percentage is turned back into a fraction before comparing, so 50 is checked as
            // 0.5, and an unchanged scale sends no broadcast.
            if (const double scale = HeldFloatValue(item) / 100; scale != block.sampleScale) {
                block.sampleScale = scale;
                BroadcastSize();
            }
        } else if (field && id == field->edit) {
            // An edit that loses the focus unchanged tells nothing new.
            if (const double value = HeldFloatValue(item); value != ValueOf(*field)) {
                ValueOf(*field) = value;
                BroadcastSize();
            }
        } else if (field && id == field->unitPopup) {
            const int32_t unit = ChosenPopupEntry(item);
            wxControl* edit = sADMDialog.GetItem(m_dialog, field->edit);
            // A negative entry means no unit was chosen, and picking the current unit again needs
            // no conversion.
            if (unit >= 0 && unit != UnitOf(*field) && edit) {
                // The conversion has to come before UnitOf is overwritten, because it still needs
                // the old unit to read the number in the edit.
                const double value = ConvertUnitValue(sADMItem.GetFloatValue(edit), ResolutionOf(*field),
                                                      ReferenceOf(*field), UnitOf(*field), unit);
                // The block keeps value and unit together, so a later broadcast of another
                // field carries this one in the unit it now shows.
                UnitOf(*field) = unit;
                // SetLimits reads the unit just stored, and the new bounds must be in place before
                // the converted value is set, or that value would meet bounds meant for the old
                // unit.
                SetLimits(*field);
                sADMItem.SetFloatValue(edit, static_cast<float>(value));
                // The value is read back from the edit instead of taken from the conversion, so
                // the block matches what the control really holds after its float rounding.
                ValueOf(*field) = sADMItem.GetFloatValue(edit);
                sADMItem.Activate(edit, 1);
                sADMItem.SelectAll(edit);
            }
        }
    }
    BaseADMDialog::Notify(notifier);
}

void MulticolorationSampleSizeDialog::OnDestroy()
{
    // The OK pane shows that Init got as far as setting up the buttons. The bounds must be saved
    // before DeletePanes, which clears that pointer.
    if (m_dialog && m_okPane)
        SaveDialogBounds(m_dialog, kSampleSizePositionKey);
    DeletePanes();
}

// The record is changed during the run only through the listener, which receives the block. On Ok
// nothing is written here and the record stays as the listener left it.
int32_t RunSampleSizeDialog(SPPlugin* plugin, MulticolorationSheetSettings& record, CListener* listener,
                            const std::function<void()>& refresh)
{
    MulticolorationSampleSizeDialog dialog;
    dialog.sourceWidth = WholeSide(record.documentInfo.width);
    dialog.sourceHeight = WholeSide(record.documentInfo.height);
    dialog.sourceResolution = record.documentInfo.resolution;
    dialog.block = SheetSampleSizeBlock::Of(record);
    // Taken before the dialog opens, because the listener may alter the record at any broadcast.
    const SheetSampleSizeBlock saved = dialog.block;
    if (listener)
        dialog.AddListener(listener);
    const int32_t result = dialog.Modal(plugin, nullptr, kSampleSizeDialogID, 0, 0, nullptr);
    if (result != MulticolorationSampleSizeDialog::kOk) {
        // Covers every result other than Ok, including a dialog that failed to run. The restore
        // comes before the refresh so that the refresh works with the old values again.
        saved.StoreInto(record);
        if (refresh)
            refresh();
    }
    return result;
}
