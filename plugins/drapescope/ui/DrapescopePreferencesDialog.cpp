/*
 * Edits a working copy of the preferences in a modal dialog. Init loads the stored values into the
 * public fields and builds the controls from them. Changes then reach the fields by two routes:
 * Notify for the number fields and popups, and ListenToMessage for the colour swatches, which the
 * dialog listens to. The settings are stored only in the OK branch of Notify. The resolution has
 * to be set before the run, because the size limits and unit changes are converted with it; after
 * OK, BroadcastDrapescopePreferences passes the fields on to the preview.
 */
#include "plugins/drapescope/ui/DrapescopePreferencesDialog.h"

#include "framework/cms/CStPrefFileXML.h"
#include "framework/cms/ColorConversion.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/ColorPane.h"
#include "framework/panes/ColorSpec.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/ItemTextFunctions.h"
#include "framework/panes/PanelDialogLook.h"
#include "framework/panes/PopupFunctions.h"
#include "framework/panes/PopupPane.h"
#include "framework/panes/PushButtonPane.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/geometric/LengthUnits.h"
#include "plugins/drapescope/CPILayerDrapescope.h"
#include "plugins/drapescope/DrapescopeDialogItems.h"
#include "plugins/drapescope/ui/DrapescopePreferences.h"

#include <cstring>

namespace {

// The smallest and largest zoom factors bound the default scale.
constexpr double kSmallestZoom = 0.002;
constexpr double kLargestZoom = 16;
// The side's limits are fixed in pixels and converted to the unit shown: at 72 pixels per inch, 10
// pixels become about 0.353 cm.
constexpr double kMinimumSide = 10;   // pixels
constexpr double kMaximumSide = 4096; // pixels

void SetUpNumber(wxControl* item, int32_t precision, double minimum, double maximum, double value)
{
    if (!item)
        return;
    sADMItem.SetUnits(item, ADMUnits(0));
    sADMItem.SetPrecision(item, precision);
    // The range goes in before the value: after a unit change the field still holds the limits of
    // the old unit.
    sADMItem.SetMinFloatValue(item, float(minimum));
    sADMItem.SetMaxFloatValue(item, float(maximum));
    sADMItem.SetFloatValue(item, float(value));
}

void ActivateAndSelect(wxControl* item)
{
    if (item) {
        sADMItem.Activate(item, 1);
        sADMItem.SelectAll(item);
    }
}

// The popup refilled with the strings, its pane opening on the entry.
PopupPane* MakePopup(wxControl* item, std::initializer_list<int32_t> strings, int32_t selected)
{
    if (!item)
        return nullptr;
    ClearPopupEntries(item);
    int32_t index = 0;
    // Entries are numbered from 0 in list order, and selected is such a position. The stored
    // picker, repeat and screen numbers are these positions, so reordering the ids passed by Init
    // changes what saved preferences mean.
    for (const int32_t id : strings)
        InsertPopupEntryFromResource(item, id, index++, nullptr, 0);
    // The caller owns the pane; the dialog keeps it in a member and frees it in DeletePanes.
    auto* pane = new PopupPane(item, selected, nullptr);
    SelectPopupEntry(item, selected);
    return pane;
}

// A colour record's bytes and space, when it carries them.
bool SpecBytes(void* parameter, std::array<uint8_t, 4>& bytes, int16_t& space)
{
    if (!parameter)
        return false;
    const auto& spec = *static_cast<const ColorSpec*>(parameter);
    // Converted into a local first, so a record without usable bytes leaves the caller's colour
    // and space as they were.
    uint8_t read[4] = {};
    if (!ColorSpecToBytes(spec, read))
        return false;
    std::memcpy(bytes.data(), read, 4);
    space = spec.space;
    return true;
}

} // namespace

DrapescopePreferencesDialog::DrapescopePreferencesDialog(CStPrefFileXML* file)
    : CBroadcaster(GetGlobalDataController()), CListener(GetGlobalDataController()), m_file(file)
{
}

DrapescopePreferencesDialog::~DrapescopePreferencesDialog()
{
    // Finds nothing left to free when OnDestroy has already run, since DeletePanes nulls each
    // pointer it deletes.
    DeletePanes();
}

void DrapescopePreferencesDialog::DeletePanes()
{
    // std::ref makes the list hold references to the members; a list of plain pointers would null
    // copies and leave the members dangling.
    for (PushButtonPane*& pane : {std::ref(m_ok), std::ref(m_cancel)}) {
        delete pane;
        pane = nullptr;
    }
    for (PopupPane*& pane : {std::ref(m_units), std::ref(m_picker), std::ref(m_repeat), std::ref(m_screen)}) {
        delete pane;
        pane = nullptr;
    }
    for (ColorPane*& pane : m_swatches) {
        delete pane;
        pane = nullptr;
    }
}

ColorPane* DrapescopePreferencesDialog::Swatch(int32_t item) const
{
    // Items 5, 6 and 7 map to indexes 0, 1 and 2, so the three swatch ids must stay consecutive.
    return item >= kColor1 && item <= kSelection ? m_swatches[item - kColor1] : nullptr;
}

void DrapescopePreferencesDialog::SetSizeLimits()
{
    // Refills the field from squareSize, so size and unit must already agree when this is called,
    // both from Init and after a unit change.
    SetUpNumber(sADMDialog.GetItem(m_dialog, kSize), 3,
                ConvertUnitValue(kMinimumSide, resolution, 0, 0, squareUnit),
                ConvertUnitValue(kMaximumSide, resolution, 0, 0, squareUnit), squareSize);
    ActivateAndSelect(sADMDialog.GetItem(m_dialog, kSize));
}

int32_t DrapescopePreferencesDialog::Init()
{
    const GlobalsADMItem globals;
    // The readers' results can be ignored: each fills its outputs with defaults when something is
    // missing.
    ReadSquareSize(m_file, squareSize, squareUnit);
    ReadSquareColor1(m_file, color1.data(), space1);
    ReadSquareColor2(m_file, color2.data(), space2);
    ReadSelectionColor(m_file, selection.data());
    // The swatch shows 8-bit colour, so it takes the high byte of each 16-bit value: 0x8000 gives
    // 0x80 and 0xFFFF gives 0xFF.
    selectionSwatch = {uint8_t(selection[0] >> 8), uint8_t(selection[1] >> 8), uint8_t(selection[2] >> 8),
                       255};
    selectionSpace = 0;
    // Missing numbers stay 0.
    for (auto [key, value] : {std::pair{kPickerKey, &pickerType}, std::pair{kRepeatKey, &repeatPreview},
                              std::pair{kScreenKey, &previewScreen}}) {
        int32_t read = 0;
        *value = m_file && PrefGetLong(key, &read) ? read : 0;
    }
    double scale = 0;
    defaultScale = m_file && PrefGetDouble(kScaleKey, &scale) ? scale : 0.25;
    // Units the popup does not offer (repeats, metres) are shown in pixels.
    if (squareUnit < 0 || squareUnit > 5) {
        // The size is converted while squareUnit still names the old unit; resetting the unit
        // first would lose what to convert from. At 72 pixels per inch, 1 metre becomes about
        // 2834.6 pixels.
        squareSize = ConvertUnitValue(squareSize, resolution, 0, squareUnit, 0);
        squareUnit = 0;
    }

    ScaleDialogToScreen(m_dialog);
    StyleDialogItems(m_dialog);
    for (const int32_t id : {8, 9, 10, 17, 22, 23, 28})
        if (wxControl* item = sADMDialog.GetItem(m_dialog, id))
            sADMItem.SetJustify(item, ADMJustify(2));
    for (const int32_t id : {12, 14, 19, 26, 15})
        StyleSeparatorLine(sADMDialog.GetItem(m_dialog, id));
    for (const auto& [title, rule] :
         {std::pair{11, 12}, std::pair{13, 14}, std::pair{18, 19}, std::pair{25, 26}})
        FitItemToTextAndAlignNext(sADMDialog.GetItem(m_dialog, title), sADMDialog.GetItem(m_dialog, rule));

    SetSizeLimits();
    if (wxControl* units = sADMDialog.GetItem(m_dialog, kUnits)) {
        FillUnitsPopup(units, 0);
        // The unit code doubles as the popup position, which holds for codes 0 to 5 only; the
        // check above has ruled out the others.
        m_units = new PopupPane(units, squareUnit, nullptr);
        SelectPopupEntry(units, squareUnit);
    }
    // Factors are shown as percentages: the limits 0.002 and 16 appear as 0.2 and 1600, and a
    // scale of 0.25 as 25.
    SetUpNumber(sADMDialog.GetItem(m_dialog, kScale), 2, 100 * kSmallestZoom, 100 * kLargestZoom,
                defaultScale * 100);

    // The selection colour is stored as RGB, so its swatch starts from the 8-bit copy with space
    // 0, while the square colours bring their own space.
    const struct
    {
        int32_t item, message;
        const uint8_t* bytes;
        int16_t space;
    } swatches[3] = {{kColor1, kColor1Message, color1.data(), space1},
                     {kColor2, kColor2Message, color2.data(), space2},
                     {kSelection, kSelectionMessage, selectionSwatch.data(), 0}};
    for (const auto& s : swatches)
        if (wxControl* item = sADMDialog.GetItem(m_dialog, s.item)) {
            ColorPane* pane = new ColorPane(item, nullptr);
            m_swatches[s.item - kColor1] = pane;
            // Each swatch gets a message number of its own, by which ListenToMessage tells which
            // colour has changed.
            pane->ChangeMessage(kPaneColorMessage, s.message);
            pane->SetColor8(s.bytes, s.space, nullptr, nullptr, nullptr);
            // Listening starts after the starting colour is set, so that setting it does not
            // arrive here as a change by the user.
            pane->AddListener(this);
        }

    m_picker = MakePopup(sADMDialog.GetItem(m_dialog, kPicker), {16132, 16131}, pickerType);
    m_repeat = MakePopup(sADMDialog.GetItem(m_dialog, kRepeat), {16201, 16202, 16203}, repeatPreview);
    m_screen = MakePopup(sADMDialog.GetItem(m_dialog, kScreen), {16146, 16147}, previewScreen);

    MakeButtonPanes(m_dialog, m_ok, m_cancel);
    const int32_t tabs[2] = {kSize, kScale};
    sADMDialog.SetTabOrder(m_dialog, tabs, 2);
    RestoreDialogBounds(m_dialog, kPositionKey);
    SetPanelBackground(m_dialog);
    return BaseADMDialog::Init();
}

void DrapescopePreferencesDialog::Notify(jovADMNotifier* notifier)
{
    jovADMNotifierSuite2 notifiers;
    wxControl* item = notifiers.GetItem(notifier);
    if (notifiers.IsNotifierType(notifier, kADMShowWindowNotifier))
        ActivateAndSelect(sADMDialog.GetItem(m_dialog, kSize));
    if (item && notifiers.IsNotifierType(notifier, kADMUserChangedNotifier)) {
        switch (sADMItem.GetID(item)) {
        case kOK:
            WriteSquareSize(m_file, squareSize, squareUnit);
            WriteSquareColor1(m_file, color1.data(), space1);
            WriteSquareColor2(m_file, color2.data(), space2);
            WriteSelectionColor(m_file, selection.data());
            // The Write functions above test the file themselves; these direct calls need the test
            // here.
            if (m_file) {
                PrefSetULong(kPickerKey, uint32_t(pickerType));
                PrefSetULong(kRepeatKey, uint32_t(repeatPreview));
                PrefSetULong(kScreenKey, uint32_t(previewScreen));
                PrefSetDouble(kScaleKey, defaultScale);
            }
            sADMDialog.EndModal(m_dialog, kOK, 0);
            break;
        case kCancel:
            sADMDialog.EndModal(m_dialog, kCancel, 1);
            break;
        case kSize:
            squareSize = sADMItem.GetFloatValue(item);
            break;
        case kUnits: {
            const int32_t unit = PopupSelection(item);
            // No selection, or the same unit again, changes nothing, so the size is not converted
            // needlessly.
            if (unit >= 0 && unit != squareUnit) {
                // Order matters: convert from the old unit, store the new one, then let
                // SetSizeLimits refill the field. Going from cm to mm turns 10 into 100, with the
                // limits moved to mm as well.
                squareSize = ConvertUnitValue(squareSize, resolution, 0, squareUnit, unit);
                squareUnit = unit;
                SetSizeLimits();
            }
            break;
        }
        case kPicker:
            pickerType = PopupSelection(item);
            break;
        case kScreen:
            previewScreen = PopupSelection(item);
            break;
        case kRepeat:
            repeatPreview = PopupSelection(item);
            break;
        case kScale:
            // Back from percent to a factor, the reverse of Init: 25 gives 0.25.
            defaultScale = sADMItem.GetFloatValue(item) / 100.0;
            break;
        default:
            break;
        }
    }
    BaseADMDialog::Notify(notifier);
}

void DrapescopePreferencesDialog::OnDestroy()
{
    // The dialog object outlives its window, since the caller reads the fields after the run, so
    // the panes on the window's controls are freed here and not left to the destructor.
    DeletePanes();
    SaveDialogBounds(m_dialog, kPositionKey);
}

void DrapescopePreferencesDialog::ListenToMessage(int32_t message, void* parameter)
{
    // The swatches broadcast a colour record, not bare bytes: take its bytes and space.
    switch (message) {
    case kColor1Message:
        // The space is stored along with the bytes, unconverted; a record without bytes changes
        // neither.
        SpecBytes(parameter, color1, space1);
        break;
    case kColor2Message:
        SpecBytes(parameter, color2, space2);
        break;
    case kSelectionMessage:
        if (!SpecBytes(parameter, selectionSwatch, selectionSpace))
            break;
        // A colour already in RGB skips the conversion; otherwise the swatch's bytes are converted
        // and the space code goes back to 0.
        if (selectionSpace != 0 &&
            StConvertColor8(selectionSwatch.data(), ColorConversionArgs(selectionSpace, 0)))
            selectionSpace = 0;
        // Widened by a shift, so 0x80 gives 0x8000 and 0xFF gives 0xFF00, not 0xFFFF. Init's shift
        // down returns the same byte. Until the swatch sends a colour, the 16-bit value read from
        // the file keeps its low byte.
        for (int k = 0; k < 3; ++k)
            selection[size_t(k)] = uint16_t(selectionSwatch[size_t(k)] << 8);
        break;
    default:
        break;
    }
}

bool RunDrapescopePreferences(SPPlugin* plugin, DrapescopePreferencesDialog& dialog)
{
    // The dialog belongs to the caller, so its fields can still be read once the window has
    // closed. Any answer other than OK gives false.
    return dialog.Modal(plugin, nullptr, DrapescopePreferencesDialog::kDialogID, 0, 0, nullptr) ==
           DrapescopePreferencesDialog::kOK;
}

void BroadcastDrapescopePreferences(const DrapescopePreferencesDialog& dialog, CBroadcaster& to)
{
    // The messages carry pointers to locals of this function, so a listener that needs a value
    // later has to copy it while it is being told.
    DrapescopeSquareSize size{dialog.squareSize, dialog.squareUnit};
    to.BroadcastMessage(drapescope_messages::kSquareSize, &size);
    DrapescopeColor color1{dialog.color1, dialog.space1};
    to.BroadcastMessage(drapescope_messages::kSquareColor1, &color1);
    DrapescopeColor color2{dialog.color2, dialog.space2};
    to.BroadcastMessage(drapescope_messages::kSquareColor2, &color2);
    // Copied out because the dialog is const here and its own array cannot be handed on as a
    // writable parameter.
    uint16_t rgb[3] = {dialog.selection[0], dialog.selection[1], dialog.selection[2]};
    to.BroadcastMessage(18042, rgb);
    double scale = dialog.defaultScale;
    to.BroadcastMessage(18001, &scale);
}
