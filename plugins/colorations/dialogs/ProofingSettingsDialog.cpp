/*
 * Edits the soft-proof settings held in the dialog's public fields. Init fills the controls from
 * those fields and clears black point compensation for the absolute intent, Notify writes user
 * changes straight back, and OnDestroy drops the panes and stores the window's place. Because the
 * fields change while the dialog is open, Cancel does not restore them; the result of Modal tells
 * the opener whether to use them. The gamut swatch works outside Notify, through two static
 * procedures that find the dialog by the item's user data.
 */
#include "plugins/colorations/dialogs/ProofingSettingsDialog.h"

#include "framework/cms/CStProfileList.h"
#include "framework/cms/CStSpectrometer.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/CheckBoxPane.h"
#include "framework/panes/DialogPlacement.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/ItemTextFunctions.h"
#include "framework/panes/PanelDialogLook.h"
#include "framework/panes/PickColor.h"
#include "framework/panes/PopupFunctions.h"
#include "framework/panes/PopupPane.h"
#include "framework/panes/PushButtonPane.h"
#include "framework/panes/SpectrometerDialogs.h"
#include "libs/adm/jovADMDrawerSuite5.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/adm/jovADMTrackerSuite.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/dialogs/ColorationDialogLook.h"

#include <wx/dialog.h>

namespace {

constexpr int32_t kFirstIntentText = 17055;
// The index is also the popup entry and the offset of its string from kFirstIntentText, so the
// order must match the strings; Notify relies on the absolute intent being entry 3.
constexpr uint32_t kIntents[] = {kIntentCodePerceptual, kIntentCodeSaturation, kIntentCodeRelative,
                                 kIntentCodeAbsolute};
constexpr int32_t kCaptions[] = {12, 13, 14, 15};

// The swatch acts when the button comes up from a single click; Alt asks for a reading.
constexpr uint32_t kMeasureModifier = kADMAltKeyModifier;
// GamutColorTrackProc turns away a release that carries either of these, so a double click does
// not start a second pick.
constexpr uint32_t kIgnoredModifiers = kADMDoubleClickModifier | kADMTripleClickModifier;

void SetCheck(wxDialog* dialog, int32_t id, bool on)
{
    if (wxControl* box = sADMDialog.GetItem(dialog, id))
        sADMItem.SetBooleanValue(box, on ? 1 : 0);
}

void EnableItem(wxDialog* dialog, int32_t id, bool on)
{
    if (wxControl* item = sADMDialog.GetItem(dialog, id))
        sADMItem.Enable(item, on ? 1 : 0);
}

} // namespace

void FillRenderingIntentPopup(wxControl* popup, uint32_t intent)
{
    if (popup == nullptr)
        return;
    ClearPopupEntries(popup);
    for (int32_t i = 0; i < 4; ++i) {
        InsertPopupEntryFromResource(popup, kFirstIntentText + i, i, nullptr, 0);
        if (kIntents[i] == intent)
            SelectPopupEntry(popup, i);
    }
    sADMItem.Enable(popup, 1);
}

ProofingSettingsDialog::ProofingSettingsDialog() = default;

ProofingSettingsDialog::~ProofingSettingsDialog() = default;

int32_t ProofingSettingsDialog::Modal(SPPlugin* plugin, const char* name, int32_t dialogID, int32_t style,
                                      int32_t options, wxDialog* parent)
{
    // Kept before the base runs the dialog, because the swatch's measuring calls need the plugin
    // while the dialog is modal.
    m_plugin = plugin;
    return BaseADMDialog::Modal(plugin, name, dialogID, style, options, parent);
}

int32_t ProofingSettingsDialog::SelectPopupEntryByText(int32_t itemID, NString& text, bool copyBack)
{
    wxControl* popup = sADMDialog.GetItem(m_dialog, itemID);
    const std::string wanted = text.GetStdString(NString::kEncodingUTF8);
    // The loop stops at the first match, so of two profiles with the same name the earlier one is
    // selected. An empty text skips the loop, since it would otherwise match a separator, which
    // m_profiles stores as an empty string.
    const std::vector<std::string>& entries = m_profiles;
    int32_t found = -1;
    for (size_t i = 0; !wanted.empty() && i < entries.size() && found < 0; ++i)
        if (entries[i] == wanted)
            found = static_cast<int32_t>(i);
    if (found < 0) {
        found = 0;
        if (copyBack)
            text = NString(entries.empty() ? std::string() : entries[0]);
    }
    if (popup)
        SelectPopupEntry(popup, found);
    return found;
}

int32_t ProofingSettingsDialog::Init()
{
    const GlobalsADMItem globals; // the panel colours and scale are read while held
    ApplyDialogLook(m_dialog, {kCaptions[0], kCaptions[1], kCaptions[2], kCaptions[3]}, kTitleLine,
                    kDialogSeparatorColor);
    if (wxControl* line = sADMDialog.GetItem(m_dialog, kButtonsLine))
        StyleSeparatorLine(line);
    if (wxControl* line = sADMDialog.GetItem(m_dialog, kTitleLine))
        StyleSeparatorLine(line);
    if (wxControl* title = sADMDialog.GetItem(m_dialog, kTitle))
        FitItemToTextAndAlignNext(title, sADMDialog.GetItem(m_dialog, kTitleLine));

    // The RGB, CMYK and Lab profiles, each group followed by a separator when it added
    // one, then the print settings' output profiles; no separator ends the list.
    if (wxControl* popup = sADMDialog.GetItem(m_dialog, kProfile)) {
        ClearPopupEntries(popup);
        // m_profiles and the popup grow in step, a separator taking an index in both; Notify and
        // SelectPopupEntryByText use one index for the two.
        m_profiles.clear();
        for (int32_t list : {kProfileListRGB, kProfileListCMYK, kProfileListLab, kProfileListOutput}) {
            bool added = false;
            for (const TProfileEntry& entry : CStProfileList::GetList(list)) {
                m_profiles.push_back(entry.m_name);
                AppendPopupEntryText(popup, entry.m_name.c_str(), -1, nullptr, 0);
                added = true;
            }
            if (added && list != kProfileListOutput) {
                m_profiles.emplace_back();
                InsertPopupSeparator(popup, -1);
            }
        }
        // With two RGB profiles, one CMYK profile and the other lists empty, m_profiles holds "a",
        // "b", "", "c", "". The last separator goes from both sides; its popup index is the size
        // after pop_back, here 4.
        if (!m_profiles.empty() && m_profiles.back().empty()) {
            m_profiles.pop_back();
            RemovePopupEntry(popup, static_cast<int32_t>(m_profiles.size()));
        }
        m_panes.push_back(std::make_unique<PopupPane>(popup, 0, nullptr));
        // copyBack is true, so a name that is not in the lists is replaced in profileName by the
        // first entry, and Ok returns what the popup shows.
        const int32_t selected = SelectPopupEntryByText(kProfile, profileName, true);
        m_panes.back()->Init();
        // The pane was constructed with 0, so the entry found above is selected once more after
        // its Init.
        SelectPopupEntry(popup, selected);
    }
    if (wxControl* box = sADMDialog.GetItem(m_dialog, kPreserveColors))
        m_panes.push_back(std::make_unique<CheckBoxPane>(box, preserveColors, nullptr));
    if (wxControl* popup = sADMDialog.GetItem(m_dialog, kIntent)) {
        FillRenderingIntentPopup(popup, intent);
        // An unknown intent code gives the pane entry 0, while the intent field keeps its value
        // until the user chooses.
        int32_t selected = 0;
        for (int32_t i = 0; i < 4; ++i)
            if (kIntents[i] == intent)
                selected = i;
        m_panes.push_back(std::make_unique<PopupPane>(popup, selected, nullptr));
        m_panes.back()->Init();
    }
    // Done before the check box pane is made, so that it starts unchecked for the absolute intent
    // even if the opener passed blackPoint set.
    if (intent == kIntentCodeAbsolute)
        blackPoint = 0;
    if (wxControl* box = sADMDialog.GetItem(m_dialog, kBlackPoint))
        m_panes.push_back(std::make_unique<CheckBoxPane>(box, blackPoint, nullptr));
    EnableItem(m_dialog, kBlackPoint, intent != kIntentCodeAbsolute);
    if (wxControl* box = sADMDialog.GetItem(m_dialog, kShowGamut))
        m_panes.push_back(std::make_unique<CheckBoxPane>(box, showGamut, nullptr));
    if (wxControl* swatch = sADMDialog.GetItem(m_dialog, kGamutColor)) {
        // The static procedures receive only the item; this pointer is how they reach the dialog's
        // fields.
        sADMItem.SetUserData(swatch, this);
        sADMItem.SetDrawProc(swatch, GamutColorDrawProc);
        sADMItem.SetTrackProc(swatch, GamutColorTrackProc);
    }
    if (wxControl* box = sADMDialog.GetItem(m_dialog, kWhitePaper))
        m_panes.push_back(std::make_unique<CheckBoxPane>(box, whitePaper, nullptr));
    if (wxControl* box = sADMDialog.GetItem(m_dialog, kBlackInk))
        m_panes.push_back(std::make_unique<CheckBoxPane>(box, blackInk, nullptr));
    EnableItem(m_dialog, kBlackInk, whitePaper == 0);

    PushButtonPane* ok = nullptr;
    PushButtonPane* cancel = nullptr;
    SetDialogButtons(m_dialog, ok, cancel);
    // m_panes takes ownership of both button panes, so clearing it in OnDestroy deletes them.
    m_panes.emplace_back(ok);
    m_panes.emplace_back(cancel);
    RestoreDialogBounds(m_dialog, ColorationsKeys::kPlaceProofingSettings);
    SetPanelBackground(m_dialog);
    return BaseADMDialog::Init();
}

void ProofingSettingsDialog::Notify(jovADMNotifier* notifier)
{
    jovADMNotifierSuite2 notifiers;
    if (notifiers.IsNotifierType(notifier, kADMShowWindowNotifier)) {
        if (wxControl* focus = sADMDialog.GetItem(m_dialog, kFocusHolder)) {
            sADMItem.Activate(focus, 1);
            sADMItem.SelectAll(focus);
        }
    }
    wxControl* item = notifiers.GetItem(notifier);
    if (item != nullptr && notifiers.IsNotifierType(notifier, kADMUserChangedNotifier)) {
        const bool checked = sADMItem.GetBooleanValue(item) != 0;
        switch (sADMItem.GetID(item)) {
        case kOk:
            sADMDialog.EndModal(m_dialog, kOk, 0);
            break;
        case kCancel:
            sADMDialog.EndModal(m_dialog, kCancel, 1);
            break;
        case kProfile: {
            const int32_t entry = ChosenPopupEntry(item);
            if (entry >= 0 && entry < static_cast<int32_t>(m_profiles.size()))
                profileName = NString(m_profiles[entry]);
            break;
        }
        case kPreserveColors:
            preserveColors = checked;
            break;
        case kIntent: {
            const int32_t entry = ChosenPopupEntry(item);
            // Coming back from the absolute intent only enables the box again; blackPoint stays 0
            // until the user checks it, as the earlier value was not kept.
            if (entry >= 0 && entry < 3) {
                intent = kIntents[entry];
                EnableItem(m_dialog, kBlackPoint, true);
            } else if (entry == 3) {
                intent = kIntentCodeAbsolute;
                blackPoint = 0;
                SetCheck(m_dialog, kBlackPoint, false);
                EnableItem(m_dialog, kBlackPoint, false);
            }
            break;
        }
        case kBlackPoint:
            blackPoint = checked;
            break;
        case kShowGamut:
            showGamut = checked;
            break;
        case kBlackInk:
            blackInk = checked;
            break;
        case kWhitePaper:
            whitePaper = checked;
            // Paper white is simulated with its black ink; without it black ink starts off.
            blackInk = checked;
            SetCheck(m_dialog, kBlackInk, checked);
            // Locked while paper white is on, so that blackInk cannot be switched off separately;
            // Init applies the same test.
            EnableItem(m_dialog, kBlackInk, !checked);
            break;
        default:
            break;
        }
    }
    BaseADMDialog::Notify(notifier);
}

void ProofingSettingsDialog::OnDestroy()
{
    m_panes.clear();
    SaveDialogBounds(m_dialog, ColorationsKeys::kPlaceProofingSettings);
}

void ProofingSettingsDialog::GamutColorDrawProc(wxControl* item, NDrawer* drawer)
{
    sADMItem.DefaultDraw(item, drawer);
    auto* dialog = static_cast<ProofingSettingsDialog*>(sADMItem.GetUserData(item));
    if (dialog == nullptr)
        return;
    jovADMDrawerSuite5 drawers;
    _t_ADMRect rect{};
    sADMItem.GetLocalRect(item, &rect);
    // A rectangle from 0 to 20 becomes 1 to 19 for the ADMColor(0) fill and then 2 to 18 for the
    // colour, which leaves a frame one unit wide.
    rect.left += 1, rect.top += 1, rect.right -= 1, rect.bottom -= 1;
    drawers.SetADMColor(drawer, ADMColor(0));
    drawers.FillRect(drawer, &rect);
    rect.left += 1, rect.top += 1, rect.right -= 1, rect.bottom -= 1;
    // Shifting widens each 8-bit component to 16 bits, 255 becoming 65280; the fourth byte of
    // gamutColor is not drawn.
    const _t_ADMRGBColor color{static_cast<uint16_t>(dialog->gamutColor[0] << 8),
                               static_cast<uint16_t>(dialog->gamutColor[1] << 8),
                               static_cast<uint16_t>(dialog->gamutColor[2] << 8)};
    drawers.SetRGBColor(drawer, &color);
    drawers.FillRect(drawer, &rect);
}

int ProofingSettingsDialog::GamutColorTrackProc(wxControl* item, jovADMTracker* tracker)
{
    auto* dialog = static_cast<ProofingSettingsDialog*>(sADMItem.GetUserData(item));
    jovADMTrackerSuite trackers;
    // m_tracking blocks re-entry: the picker or the measurement may run its own event loop, in
    // which another release on the swatch could arrive.
    if (tracker == nullptr || dialog == nullptr || dialog->m_tracking ||
        trackers.GetAction(tracker) != kADMButtonUpAction ||
        (trackers.GetModifiers(tracker) & kIgnoredModifiers) != 0)
        return 1;
    dialog->m_tracking = true;
    // Read before Abort and DefaultTrack, since the choice between picker and instrument is made
    // after the tracker has ended.
    const uint32_t modifiers = trackers.GetModifiers(tracker);
    trackers.Abort(tracker);
    sADMItem.DefaultTrack(item, tracker);
    // Both paths work on a copy, so a cancelled pick or a failed measurement leaves gamutColor as
    // it was.
    std::array<uint8_t, 4> copy = dialog->gamutColor;
    int16_t space = 0;
    // Stays -1 when Alt was held and the instrument's state is not 1, so nothing is stored.
    int16_t status = -1;
    if ((modifiers & kMeasureModifier) != 0) {
        if (StSpectrometerGetState() == 1) {
            // Calibration runs only when the instrument reports that it lacks one, and a failed
            // calibration skips the measurement.
            if (!StSpectrometerIsCalibrated(2, 0) && CalibrateSpectrometer(dialog->m_plugin) != 0)
                status = -1;
            else
                status = MeasureSpotColors(dialog->m_plugin, copy.data(), 8, 1, 0, 1, true);
        }
    } else {
        status = PickColor8(copy.data(), &space, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, 0, 0, nullptr, nullptr);
    }
    if (status == 0) {
        dialog->gamutColor = copy;
        dialog->gamutSpace = 0;
    }
    sADMItem.Invalidate(item);
    dialog->m_tracking = false;
    return 1;
}
