/*
 * Lets the user set up a colour conversion: destination space, profile or ink set, rendering
 * intent and black point compensation, with the source shown as plain text. Init turns the
 * constructor's values into control states. Notify then changes the members first, refreshes the
 * dependent controls and finally calls ReportChange to broadcast the result. Choosing automatic
 * mode stores intent -1 and blackPoint 255, and what the controls show in that mode is worked out
 * again at each refresh. The default intent depends on both names and spaces, so these must be up
 * to date before UpdateIntentControls runs.
 */
#include "plugins/colorations/dialogs/ColorLibraryConvertToProfileDialog.h"

#include "framework/cms/CStPrefColorSettings.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/CheckBoxPane.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/ItemTextFunctions.h"
#include "framework/panes/PanelDialogLook.h"
#include "framework/panes/PopupFunctions.h"
#include "framework/panes/PopupPane.h"
#include "framework/panes/PushButtonPane.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/color/NInkSchemeFolder.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"
#include "plugins/colorations/dialogs/ColorLibraryAssingProfileDialog.h"
#include "plugins/colorations/dialogs/ColorationDialogLook.h"
#include "plugins/colorations/dialogs/InksetProfilePopup.h"
#include "plugins/colorations/dialogs/ProofingSettingsDialog.h"

#include <wx/dialog.h>

namespace {

// The destination space popup's entries, by index.
constexpr int16_t kSpaces[] = {0, 2, 3, kInksetSpaceFlag, kInksetSpaceFlag | 2};
// Runs parallel to kSpaces: popup entry 4 shows 16236 and stands for kInksetSpaceFlag | 2. A
// change to either table must be made in both, and also in the entry numbers 3 and 4 and the count
// 5 written out further down.
constexpr int32_t kSpaceTexts[] = {16100, 16101, 16102, 16235, 16236};
constexpr int32_t kIntentAbsolute = 3;

std::string Utf8(const NString& text)
{
    return text.GetStdString(NString::kEncodingUTF8);
}

bool IsEmpty(const NString& text)
{
    return Utf8(text).empty();
}

int16_t ColorType(int16_t space)
{
    // Clears just the ink set flag, so 0x4002 becomes 2 and a plain 2 stays 2.
    return static_cast<int16_t>(space & ~kInksetSpaceFlag);
}

void StyleLine(wxDialog* dialog, int32_t id)
{
    if (wxControl* line = sADMDialog.GetItem(dialog, id))
        sADMItem.SetItemBackgroundColour(line, *GetPanelColor(kDialogSeparatorColor));
}

} // namespace

NString ColorLibraryConvertToProfileDialog::DefaultName(int32_t space)
{
    // A plain space keeps the empty name for its working profile, while an ink set space stores
    // the generic set under its real name. The assign dialog differs here, as it stores an empty
    // name for both.
    if ((space & kInksetSpaceFlag) == 0)
        return NString();
    return NString(GenericInksetName(space), NString::kEncodingUTF8);
}

// Empty names are replaced before they are stored, so an ink set space starts with the name of its
// generic set. DefaultName is called while the members are still being built and must not read any
// of them. Only an intent of exactly -1 switches automatic mode on.
ColorLibraryConvertToProfileDialog::ColorLibraryConvertToProfileDialog(int16_t sourceSpace,
                                                                       const NString& sourceName,
                                                                       int16_t destinationSpace,
                                                                       const NString& destinationName,
                                                                       int32_t intent, int32_t blackPoint)
    : CBroadcaster(GetGlobalDataController()),
      sourceName(IsEmpty(sourceName) ? DefaultName(sourceSpace) : sourceName),
      destinationName(IsEmpty(destinationName) ? DefaultName(destinationSpace) : destinationName),
      sourceSpace(sourceSpace), destinationSpace(destinationSpace), automatic(intent == -1), intent(intent),
      blackPoint(blackPoint)
{
}

// Opens in automatic mode: -1 stands for no fixed intent and 255 for no fixed black point choice.
ColorLibraryConvertToProfileDialog::ColorLibraryConvertToProfileDialog(int16_t sourceSpace,
                                                                       const NString& sourceName,
                                                                       int16_t destinationSpace,
                                                                       const NString& destinationName)
    : ColorLibraryConvertToProfileDialog(sourceSpace, sourceName, destinationSpace, destinationName, -1, 255)
{
}

ColorLibraryConvertToProfileDialog::~ColorLibraryConvertToProfileDialog() = default;

int32_t ColorLibraryConvertToProfileDialog::Modal(SPPlugin* plugin, const char* name, int32_t dialogID,
                                                  int32_t style, int32_t options, wxDialog* parent)
{
    m_plugin = plugin;
    return BaseADMDialog::Modal(plugin, name, dialogID, style, options, parent);
}

int32_t ColorLibraryConvertToProfileDialog::DefaultIntent() const
{
    // The lookup gets the spaces without their ink set flag. Any answer outside 0 to 3 becomes 0,
    // so callers can use the result directly as an entry of the intent popup.
    const int32_t found = GetDefaultRenderingIntent(sourceName, ColorType(sourceSpace), destinationName,
                                                    ColorType(destinationSpace));
    return found >= 0 && found <= 3 ? found : 0;
}

int32_t ColorLibraryConvertToProfileDialog::Init()
{
    m_inkSchemes = NInkSchemeFolder::GetGlobal();
    // Read once per opening and needed by UpdateIntentControls below; a preference changed while
    // the dialog is open has no effect on it.
    m_cmmSetting = ColorationsPrefs::ReadInt(ColorationsKeys::kCMM, 0);

    const GlobalsADMItem globals; // the panel colours and scale are read while held
    ApplyDialogLook(
        m_dialog,
        {kSourceSpaceLabel, kSourceNameLabel, kDestinationSpaceLabel, kDestinationProfileLabel, kIntentLabel},
        kButtonsLine, kDialogSeparatorColor);
    StyleLine(m_dialog, kSourceLine);
    StyleLine(m_dialog, kDestinationLine);
    if (wxControl* title = sADMDialog.GetItem(m_dialog, kSourceTitle))
        FitItemToTextAndAlignNext(title, sADMDialog.GetItem(m_dialog, kSourceLine));
    if (wxControl* title = sADMDialog.GetItem(m_dialog, kDestinationTitle))
        FitItemToTextAndAlignNext(title, sADMDialog.GetItem(m_dialog, kDestinationLine));

    if (wxControl* text = sADMDialog.GetItem(m_dialog, kSourceSpace))
        sADMItem.SetText(text, ProfileDialogSpaceName(m_plugin, sourceSpace).c_str());
    if (wxControl* text = sADMDialog.GetItem(m_dialog, kSourceName)) {
        std::string shown = Utf8(sourceName);
        // Only the shown text is filled in. sourceName itself stays empty, because "Ok" compares
        // it with destinationName, where empty also means the working profile.
        if (shown.empty()) {
            if ((sourceSpace & kInksetSpaceFlag) != 0)
                shown = GenericInksetName(sourceSpace);
            else
                shown = WorkingProfileEntryText(m_plugin, ColorType(sourceSpace));
        }
        SetItemTextEllipsized(text, shown.c_str());
    }

    if (wxControl* popup = sADMDialog.GetItem(m_dialog, kDestinationSpace)) {
        ClearPopupEntries(popup);
        for (int32_t id : kSpaceTexts)
            InsertPopupEntryFromResource(popup, id, -1, nullptr, 0);
        const bool schemes = m_inkSchemes != nullptr && m_inkSchemes->GetCount() > 0;
        // With no ink schemes the two ink set entries are disabled, and a destination that uses
        // one falls back to its plain space, for example 0x4002 to 2. This has to happen before
        // the selection is worked out, or the popup would open on a disabled entry.
        if (!schemes) {
            if (jovADMList* list = sADMItem.GetList(popup))
                for (int32_t i : {3, 4})
                    if (jovADMEntry* entry = jovADMListSuite().IndexEntry(list, i))
                        jovADMEntrySuite().Enable(entry, 0);
            if ((destinationSpace & kInksetSpaceFlag) != 0) {
                destinationSpace = ColorType(destinationSpace);
                if (Utf8(destinationName) == GenericInksetName(destinationSpace))
                    destinationName = DefaultName(destinationSpace);
            }
        }
        // Finds the entry by its code: 3 is at index 2, so entry 2 is selected. Entry 0 is also
        // the answer for a code that the table does not hold.
        int32_t selected = 0;
        for (int32_t i = 0; i < 5; ++i)
            if (kSpaces[i] == destinationSpace)
                selected = i;
        m_panes.push_back(std::make_unique<PopupPane>(popup, selected, nullptr));
        m_panes.back()->Init();
        SelectPopupEntry(popup, selected);
    }
    if (wxControl* popup = sADMDialog.GetItem(m_dialog, kDestinationProfile)) {
        m_panes.push_back(std::make_unique<PopupPane>(popup, 0, nullptr));
        m_panes.back()->Init();
        // Relies on destinationSpace being settled above, since the list is filled for that space.
        FillProfilePopup();
    }
    if (wxControl* box = sADMDialog.GetItem(m_dialog, kAuto))
        m_panes.push_back(std::make_unique<CheckBoxPane>(box, automatic ? 1 : 0, nullptr));
    if (wxControl* popup = sADMDialog.GetItem(m_dialog, kIntent)) {
        FillRenderingIntentPopup(popup, 0);
        m_panes.push_back(std::make_unique<PopupPane>(popup, 0, nullptr));
        m_panes.back()->Init();
    }
    if (wxControl* box = sADMDialog.GetItem(m_dialog, kBlackPoint))
        m_panes.push_back(std::make_unique<CheckBoxPane>(box, 0, nullptr));
    // Must follow the intent popup and both check boxes, as it replaces the zeros that the intent
    // and black point panes were created with by the real state.
    UpdateIntentControls();
    if (wxControl* box = sADMDialog.GetItem(m_dialog, kShow)) {
        m_panes.push_back(std::make_unique<CheckBoxPane>(box, show ? 1 : 0, nullptr));
        sADMItem.Show(box, 0);
    }
    PushButtonPane* ok = nullptr;
    PushButtonPane* cancel = nullptr;
    SetDialogButtons(m_dialog, ok, cancel);
    m_panes.emplace_back(ok);
    m_panes.emplace_back(cancel);
    RestoreDialogBounds(m_dialog, ColorationsKeys::kPlaceConvertToProfile);
    SetPanelBackground(m_dialog);
    return BaseADMDialog::Init();
}

// Runs in Init and again after each change of space, because the list depends on the space. A name
// carried over from the old space that the new list does not contain gives way to the new space's
// default.
void ColorLibraryConvertToProfileDialog::FillProfilePopup()
{
    wxControl* popup = sADMDialog.GetItem(m_dialog, kDestinationProfile);
    NString selected = destinationName;
    // The generic ink set is entry 0 of an ink-set list, so it is found by its text.
    if (FillInksetOrProfilePopup(popup, m_plugin, destinationSpace, selected) == 0)
        destinationName = DefaultName(destinationSpace);
}

void ColorLibraryConvertToProfileDialog::UpdateIntentControls()
{
    // Works on copies: intent and blackPoint are only read here, so a refresh never turns a
    // derived default into a stored choice.
    int32_t shownIntent = intent;
    bool shownBlackPoint = blackPoint == 1;
    if (automatic || intent < 0) {
        shownIntent = DefaultIntent();
        shownBlackPoint = GetBlackPointCompensation();
    }
    if (shownIntent < 0 || shownIntent > 3)
        shownIntent = 0;
    if (wxControl* popup = sADMDialog.GetItem(m_dialog, kIntent)) {
        SelectPopupEntry(popup, shownIntent);
        // In automatic mode the derived intent stays visible but cannot be edited until the Auto
        // box is cleared; the black point box below works the same way.
        sADMItem.Enable(popup, automatic ? 0 : 1);
    }
    if (wxControl* box = sADMDialog.GetItem(m_dialog, kBlackPoint)) {
        // Absolute intent always shows the box off. For the others, a CMM setting of 1 shows it on
        // whatever blackPoint holds, and any other setting follows the black point value. With
        // intent 1 and blackPoint 0, for example, setting 1 gives on and setting 0 gives off.
        const bool on = m_cmmSetting == 1 ? shownIntent != kIntentAbsolute
                                          : shownIntent != kIntentAbsolute && shownBlackPoint;
        sADMItem.SetBooleanValue(box, on ? 1 : 0);
        sADMItem.Enable(box, automatic ? 0 : 1);
    }
    if (wxControl* box = sADMDialog.GetItem(m_dialog, kAuto))
        sADMItem.SetBooleanValue(box, automatic ? 1 : 0);
}

void ColorLibraryConvertToProfileDialog::ReportChange()
{
    if (changeMessage == 0)
        return;
    change.SetColorSpace(destinationSpace);
    change.SetName(destinationName);
    // After Auto has been chosen this sends -1, not the default intent the popup shows, so
    // listeners have to resolve it themselves.
    change.SetRenderingIntent(intent);
    // 255 does not fit in an int8_t, so the undecided state travels as -1, while 0 and 1 pass
    // through unchanged.
    change.SetBlackPointCompensation(static_cast<int8_t>(blackPoint == 255 ? -1 : blackPoint));
    BroadcastMessage(changeMessage, &change);
}

void ColorLibraryConvertToProfileDialog::Notify(jovADMNotifier* notifier)
{
    jovADMNotifierSuite2 notifiers;
    wxControl* item = notifiers.GetItem(notifier);
    if (item != nullptr && notifiers.IsNotifierType(notifier, kADMUserChangedNotifier)) {
        switch (sADMItem.GetID(item)) {
        case kOk: {
            // Only space and name are compared. Going from space 2 to 0 ends with kOk, whereas a
            // new intent or black point alone ends with kCancel.
            const bool differs = destinationSpace != sourceSpace || Utf8(destinationName) != Utf8(sourceName);
            sADMDialog.EndModal(m_dialog, differs ? kOk : kCancel, 0);
            break;
        }
        case kCancel:
            sADMDialog.EndModal(m_dialog, kCancel, 1);
            break;
        case kDestinationSpace: {
            const int32_t entry = ChosenPopupEntry(item);
            if (entry >= 0 && entry < 5) {
                destinationSpace = kSpaces[entry];
                // An empty name may come from a plain space, and if the new space is an ink set
                // one it has to become the generic set's name. Names that are not empty are
                // checked against the new list by FillProfilePopup, which is why it comes before
                // the refresh and the report.
                if (IsEmpty(destinationName))
                    destinationName = DefaultName(destinationSpace);
                FillProfilePopup();
                UpdateIntentControls();
                ReportChange();
            }
            break;
        }
        case kDestinationProfile: {
            const int32_t entry = ChosenPopupEntry(item);
            // Entry 0 is stored through DefaultName and not by its popup text, which gives an
            // empty name for a plain space and the generic set's name for an ink set space.
            if (entry == 0)
                destinationName = DefaultName(destinationSpace);
            else if (entry > 0)
                destinationName = NString(PopupEntryTextAt(item, entry), NString::kEncodingUTF8);
            // The default intent is looked up by destination name, so a new profile can move the
            // intent shown in automatic mode.
            UpdateIntentControls();
            ReportChange();
            break;
        }
        case kShow:
            show = sADMItem.GetBooleanValue(item) != 0;
            break;
        case kIntent: {
            const int32_t entry = ChosenPopupEntry(item);
            // An entry outside 0 to 3 is ignored without a report; a valid one ends automatic
            // mode.
            if (entry >= 0 && entry <= 3) {
                // The black point shown while automatic becomes the stored one.
                if (automatic || blackPoint == 255)
                    blackPoint = GetBlackPointCompensation() ? 1 : 0;
                intent = entry;
                automatic = false;
                UpdateIntentControls();
                ReportChange();
            }
            break;
        }
        case kBlackPoint:
            blackPoint = sADMItem.GetBooleanValue(item) != 0 ? 1 : 0;
            // Fixes the intent at its current default before automatic mode ends. Otherwise -1
            // would stay stored with automatic off, and the popup would be enabled without a
            // chosen intent behind it.
            if (automatic || intent < 0)
                intent = DefaultIntent();
            automatic = false;
            UpdateIntentControls();
            ReportChange();
            break;
        case kAuto:
            automatic = sADMItem.GetBooleanValue(item) != 0;
            // Turning Auto on discards the fixed values. Turning it off stores the defaults in
            // force at that moment, so a default intent of 1 goes from -1 back to 1 and the popup
            // keeps showing the same entry.
            if (automatic) {
                intent = -1;
                blackPoint = 255;
            } else {
                intent = DefaultIntent();
                blackPoint = GetBlackPointCompensation() ? 1 : 0;
            }
            UpdateIntentControls();
            ReportChange();
            break;
        default:
            break;
        }
    }
    // The base class gets every notification, including those already handled above.
    BaseADMDialog::Notify(notifier);
}

void ColorLibraryConvertToProfileDialog::OnDestroy()
{
    // Releases the panes, the two button panes included, before the bounds are saved under the key
    // that Init restores from.
    m_panes.clear();
    SaveDialogBounds(m_dialog, ColorationsKeys::kPlaceConvertToProfile);
}
