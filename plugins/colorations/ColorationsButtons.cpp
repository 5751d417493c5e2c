/*
 * Turns clicks, menu choices and shortcut keys on five picture buttons into numbered messages or
 * modal dialogs, and passes on what the dialogs return. Incoming messages set each pane's small
 * state (the current coloration, the selection count, the preview mode), and that state decides
 * what is enabled and what the next click uses. Dialogs sit behind std::function members filled by
 * the constructors, so a caller can replace one and still run the code around it. The set-up and
 * card buttons read the plug-in's run state afresh at each click, so the run must outlive the
 * panes. A dialog result of 1 means Ok, and the preferences and set-up buttons drop any other
 * result.
 */
#include "plugins/colorations/ColorationsButtons.h"

#include "framework/extensions/CLayoutFillFromNColoration.h"
#include "framework/host/docport/HostSuites.h"
#include "framework/host/docport/PSApplicationProperties.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/stages/CPILayerNColoration.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PopupFunctions.h"
#include "framework/separation/CContainerMarked.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/colorations/ColorationsCardDocuments.h"
#include "plugins/colorations/ColorationsPreview.h"
#include "plugins/colorations/ColorationsServices.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsProcessSettings.h"
#include "plugins/colorations/core/NColorationSettingsFolder.h"
#include "plugins/colorations/core/NColorationsMarked.h"
#include "plugins/colorations/dialogs/CardPagSetupDialog.h"
#include "plugins/colorations/dialogs/ColorationPagSetupDialog.h"
#include "plugins/colorations/preferences/ColorationsPreferencesDialog.h"
#include "plugins/colorations/preferences/ColorationsSpectrometer.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <wx/control.h>

namespace {

// The parameter's type depends on the message and is cast unchecked, so sender and listener must
// agree: 17116 brings an NColoration or null, 17117 a pointer to an int32_t, and 17119, 17121 and
// 17122 the NColorations set. 17701 goes both ways here: the preferences button sends it and the
// selection set-up button takes it.
constexpr int32_t kListCommand = 17111;
constexpr int32_t kOutput = 17110;
constexpr int32_t kCurrentColoration = 17116;
constexpr int32_t kSelectionCount = 17117;
constexpr int32_t kSetAnnounced = 17119;
constexpr int32_t kDeleted = 17121;
constexpr int32_t kAdded = 17122;
constexpr int32_t kLockChanged = 17315;
constexpr int32_t kRepeatPreviewMode = 17701;
constexpr int32_t kSelectionSetUp = 17650;
constexpr int32_t kGuidesColor = 17502;
constexpr int32_t kGuidesVisible = 17500;
// A bit in the low half of a command word; the key code is in the high half. Ctrl+N is therefore
// 0x004E0040, since 'N' is 0x4E. The menu table uses the same bit as the flag of its shortcuts.
constexpr uint32_t kCtrl = 0x40;
constexpr uint32_t kBackspaceKey = 8, kDeleteKey = 127;

// Only the first character counts, so "Yes" and "y" both lock. A missing or empty LockEdit value
// means unlocked.
bool IsLocked(const NColoration& coloration)
{
    NString value;
    return coloration.GetString("LockEdit", value) && !value.GetUtf8().empty() &&
           (value.GetUtf8()[0] == 'Y' || value.GetUtf8()[0] == 'y');
}

// Sent with the pane's own listening off, so that it does not hear itself.
template <class Pane> void SendQuietly(Pane& pane, int32_t message, void* parameter)
{
    // The former value is put back rather than true, so a pane that was already deaf stays deaf,
    // and nested sends restore correctly.
    const bool was = pane.listening;
    pane.listening = false;
    pane.BroadcastMessage(message, parameter);
    pane.listening = was;
}

} // namespace

// Entries not assigned here stay false. Those are the separators 3, 5, 7 and 9, which
// UpdateEntries skips. A locked current coloration with three rows selected gives Delete on, but
// Hue and Information off.
std::array<bool, kNewButtonEntries> NewButtonEntryStates(bool current, bool currentLocked, int32_t selected,
                                                         bool setHasColorations)
{
    std::array<bool, kNewButtonEntries> on{};
    on[0] = on[10] = true;
    on[1] = current;
    // The lock blocks Delete only for a single selection: locked with selected 1 is off, locked
    // with selected 2 is on.
    on[2] = current && !(selected <= 1 && currentLocked);
    on[8] = current && !currentLocked && selected <= 1;
    // Does not ask for a current coloration, so Information is also on when nothing is selected.
    on[6] = selected < 2;
    for (int32_t entry : {4, 11, 12, 13, 14})
        on[size_t(entry)] = setHasColorations;
    return on;
}

// --- New button -----------------------------------------------------------------------

ColorationsNewBtnPane::ColorationsNewBtnPane(wxControl* item, CMemoryController* controller,
                                             const ButtonPictures& pictures)
    : PictureMenuButtonPane(item, pictures[0], pictures[1], pictures[2], nullptr, true, false),
      CCommander(controller)
{
    // One menu line: the string resource of its label, its shortcut key (null for none) and the
    // key's modifier flags.
    struct Entry
    {
        int32_t text; // 0: a separator
        const char* key;
        int32_t flags;
    };
    // The position in this table is the entry's identity: it is sent with 17111, used by
    // ObeyCommand and used as the index in NewButtonEntryStates. Separators take up a position
    // too. Inserting or moving a line means changing all of these together.
    static constexpr Entry kEntries[kNewButtonEntries] = {
        {16020, "N", int32_t(kCtrl)},
        {16021, "D", int32_t(kCtrl)},
        {16022, "Del", 0},
        {0, nullptr, 0},
        {16023, nullptr, 0},
        {0, nullptr, 0},
        {16024, "I", int32_t(kCtrl)},
        {0, nullptr, 0},
        {16025, nullptr, 0},
        {0, nullptr, 0},
        {16026, nullptr, 0},
        {16027, nullptr, 0},
        {16036, nullptr, 0},
        {16028, nullptr, 0},
        {16037, nullptr, 0},
    };
    jovADMList* list = sADMItem.GetList(m_item);
    SPPlugin* plugin = sADMItem.GetPluginRef(m_item);
    if (list) {
        // The list is emptied first so that the inserted entries get exactly the indices 0 to 14.
        ListRemoveAllEntries(list);
        for (int32_t i = 0; i < kNewButtonEntries; ++i) {
            const Entry& e = kEntries[size_t(i)];
            if (e.text == 0) {
                ListInsertSeparator(list, i);
                continue;
            }
            const std::string label = GetPluginString(plugin, e.text);
            ListInsertEntryText(list, plugin, label.c_str(), i, e.key, e.flags);
        }
    }
    // With no set and no current coloration yet, this leaves New, Information and Load enabled and
    // the other entries off.
    UpdateEntries();
}

ColorationsNewBtnPane::~ColorationsNewBtnPane() = default;

// The lock and the number of colorations are read from the objects at each call, not cached.
// m_current and m_set must therefore point to live objects, or be null, whenever a message leads
// here.
std::array<bool, kNewButtonEntries> ColorationsNewBtnPane::EntryStates() const
{
    return NewButtonEntryStates(m_current != nullptr, m_current && IsLocked(*m_current), m_selected,
                                m_set && m_set->GetColorationCount() > 0);
}

// Runs at the end of construction and after each message that this pane handles itself. The loop
// is bounded both by the list's real length and by the size of the state array, so a list of
// another length cannot index past the array.
void ColorationsNewBtnPane::UpdateEntries()
{
    jovADMList* list = sADMItem.GetList(m_item);
    if (!list)
        return;
    const std::array<bool, kNewButtonEntries> on = EntryStates();
    jovADMListSuite lists;
    jovADMEntrySuite entries;
    for (int32_t i = 0; i < lists.NumberOfEntries(list) && i < kNewButtonEntries; ++i)
        if (jovADMEntry* entry = lists.IndexEntry(list, i); entry && !entries.IsSeparator(entry))
            entries.Enable(entry, on[size_t(i)] ? 1 : 0);
}

// Each handled case changes the stored state and then breaks to the common UpdateEntries at the
// end.
void ColorationsNewBtnPane::ListenToMessage(int32_t message, void* parameter)
{
    switch (message) {
    case kCurrentColoration: {
        auto* coloration = static_cast<NColoration*>(parameter);
        // The current coloration counts as one selected row, so only a change between none and
        // some moves the count. None to A adds 1, A to B changes nothing, and A to none takes 1
        // off but never goes below 0.
        if (!m_current && coloration)
            ++m_selected;
        else if (m_current && !coloration)
            m_selected = std::max(0, m_selected - 1);
        m_current = coloration;
        break;
    }
    case kSelectionCount:
        // The number is a change, not a total: with A current the count is 1, and a message
        // carrying 2 makes it 3.
        if (parameter)
            m_selected += *static_cast<const int32_t*>(parameter);
        break;
    case kSetAnnounced:
    case kAdded:
        m_set = static_cast<NColorations*>(parameter);
        break;
    // The current pointer is cleared together with the count, because EntryStates would otherwise
    // read the lock of a coloration that may be gone. The next current coloration then starts the
    // count again at 1.
    case kDeleted:
        m_set = static_cast<NColorations*>(parameter);
        m_current = nullptr;
        m_selected = 0;
        break;
    // Nothing to store: the break alone is enough, because UpdateEntries reads the lock again from
    // the current coloration.
    case kLockChanged:
        break;
    default:
        // Messages the pane does not know leave its state unchanged, so this case returns without
        // refreshing the entries.
        PictureMenuButtonPane::ListenToMessage(message, parameter);
        return;
    }
    UpdateEntries();
}

void ColorationsNewBtnPane::Broadcast(int32_t index)
{
    // The parameter is the address of a local, valid only until this call returns; a listener has
    // to copy the index.
    BroadcastMessage(kListCommand, &index);
}

// Translates a key into a menu index and sends it the way a menu choice is sent, so the receiver
// needs no separate key handling. Returns true when the key was used; anything else goes on to
// CCommander.
bool ColorationsNewBtnPane::ObeyCommand(uint32_t command, void* parameter)
{
    const uint32_t key = command >> 16;
    const uint32_t modifiers = command & 0xFFFFu;
    int32_t entry = -1;
    // Delete and Backspace count only without any modifier. Ctrl+Delete falls into the Control
    // branch, matches no letter there and is handed on.
    if ((key == kBackspaceKey || key == kDeleteKey) && modifiers == 0)
        entry = 2;
    else if (modifiers & kCtrl) {
        // Only the Control bit counts: Ctrl+Shift+N still makes a coloration.
        switch (key) {
        case 'D':
        case 'd':
            entry = 1;
            break;
        case 'I':
        case 'i':
            entry = 6;
            break;
        case 'N':
        case 'n':
            entry = 0;
            break;
        default:
            break;
        }
    }
    if (entry < 0)
        return CCommander::ObeyCommand(command, parameter);
    Broadcast(entry);
    return true;
}

// --- Play button ----------------------------------------------------------------------

ColorationsPlayBtnPane::ColorationsPlayBtnPane(wxControl* item, const ButtonPictures& pictures)
    : PicturePushButtonPane(item, pictures[0], pictures[1], pictures[2], nullptr, false, false)
{
    // A click now goes out as 17110 itself, which is why this class needs no Broadcast of its own.
    ChangeMessage(kPaneClicked, kOutput);
}

ColorationsPlayBtnPane::~ColorationsPlayBtnPane() = default;

void ColorationsPlayBtnPane::ListenToMessage(int32_t message, void* parameter)
{
    if (message == kCurrentColoration) {
        // Also what the first drawing sets: a coloration made current before the window
        // was first painted keeps the button usable.
        m_initialEnabled = parameter ? 1 : 0;
        sADMItem.Enable(m_item, parameter ? 1 : 0);
        return;
    }
    PicturePushButtonPane::ListenToMessage(message, parameter);
}

// --- Preferences button ---------------------------------------------------------------

ColorationsPreferencesBtnPane::ColorationsPreferencesBtnPane(wxControl* item, CMemoryController* controller,
                                                             const ButtonPictures& pictures,
                                                             NColorationSettingsFolder* settings,
                                                             uint32_t folderFlags)
    : PicturePushButtonPane(item, pictures[0], pictures[1], pictures[2], nullptr, true, false),
      CCommander(controller)
{
    SPPlugin* plugin = sADMItem.GetPluginRef(m_item);
    wxDialog* window = sADMItem.GetDialog(m_item);
    // The settings pointer is captured as it is, so the settings must live as long as this
    // function can be called. The answer is filled after Cancel as well; OpenPreferences is what
    // ignores it then.
    m_dialog = [plugin, window, settings, folderFlags](PreferencesAnswer& answer) {
        // Without the run's presets the dialog edits a default record of its own.
        NColorationSettingsFolder fallback;
        ColorationsPreferencesDialog dialog(plugin, settings ? settings : &fallback, folderFlags,
                                            RunSpectrometerFactory());
        const int32_t result = dialog.Modal(plugin, nullptr, 16011, 0, 0, window);
        answer.colorDelta = dialog.GetColorDelta();
        answer.colorGamma = dialog.GetColorGamma();
        answer.useCompositeChannels = dialog.GetUseCompositeChannels();
        answer.repeatPreview = dialog.GetRepeatPreview();
        answer.repeatPreviewChanged = dialog.RepeatPreviewChanged();
        return result;
    };
}

ColorationsPreferencesBtnPane::~ColorationsPreferencesBtnPane() = default;

// Shared by the click and by Ctrl+K. Nothing is changed unless the dialog returns 1.
int32_t ColorationsPreferencesBtnPane::OpenPreferences()
{
    PreferencesAnswer answer;
    const int32_t result = m_dialog(answer);
    if (result != 1)
        return result;
    ColorationsProcessSettings& process = ColorationsProcessSettings::Module();
    process.SetColorDeltaFormula(answer.colorDelta);
    process.SetRampExponent(answer.colorGamma);
    // Null sets are skipped. The flag is written as "N" too, not just left out, so that switching
    // it off replaces an earlier "Y".
    for (NColorations* set : m_sets)
        if (set)
            set->SetCString("UseCompositeChannels", answer.useCompositeChannels ? "Y" : "N");
    // Sent only when the mode really changed. The selection set-up button copies the value on
    // receipt; the pointer leads into the local answer and ends with this call.
    if (answer.repeatPreviewChanged)
        SendQuietly(*this, kRepeatPreviewMode, &answer.repeatPreview);
    return result;
}

void ColorationsPreferencesBtnPane::Broadcast()
{
    // Overrides the click to open the dialog directly instead of sending a message; the result
    // matters only to direct callers of OpenPreferences.
    OpenPreferences();
}

bool ColorationsPreferencesBtnPane::ObeyCommand(uint32_t command, void* parameter)
{
    const uint32_t key = command >> 16;
    // Only the Control bit is tested, so further modifiers do not matter. The key counts as used
    // even when the dialog is cancelled.
    if ((key == 'K' || key == 'k') && (command & kCtrl)) {
        OpenPreferences();
        return true;
    }
    return CCommander::ObeyCommand(command, parameter);
}

// --- Selection set-up button ----------------------------------------------------------

int32_t LargestDocumentSide(int32_t hostVersion)
{
    return hostVersion >= 8 ? 300000 : 30000;
}

// Origin and size are limited independently: in a document 2000 wide, mode 2 allows a left edge of
// up to 2000 and also a width of up to 2000. Their sum is not checked here.
void SelectionLimits(SelectionSetUp& setUp, int32_t mode, const VRapport& repeat, int32_t documentWidth,
                     int32_t documentHeight, int32_t hostVersion)
{
    // The limits are the tile's own edges, not a range from 0. A tile from 100 to 400 lets the
    // left edge run from 100 to 400 and the width reach 300.
    if (mode == 1) {
        setUp.hMin = repeat.tileLeft;
        setUp.hMax = repeat.tileRight;
        setUp.vMin = repeat.tileTop;
        setUp.vMax = repeat.tileBottom;
        setUp.largestWidth = repeat.tileRight - repeat.tileLeft;
        setUp.largestHeight = repeat.tileBottom - repeat.tileTop;
    } else if (mode == 2) {
        setUp.hMin = setUp.vMin = 0;
        setUp.hMax = setUp.largestWidth = documentWidth;
        setUp.vMax = setUp.largestHeight = documentHeight;
    } else {
        // The origin may be negative or far outside the document, while the size stops at the
        // host's limit: 30000 for version 7, 300000 for version 8.
        setUp.hMin = setUp.vMin = -1000000;
        setUp.hMax = setUp.vMax = 1000000;
        setUp.largestWidth = setUp.largestHeight = LargestDocumentSide(hostVersion);
    }
}

ColorationsPagSetupBtnPane::ColorationsPagSetupBtnPane(wxControl* item, const ButtonPictures& pictures,
                                                       ColorationsPlugin& plugin, int32_t repeatPreviewMode)
    : PicturePushButtonPane(item, pictures[0], pictures[1], pictures[2], nullptr, true, false),
      m_plugin(plugin), m_mode(repeatPreviewMode)
{
    SPPlugin* ref = sADMItem.GetPluginRef(m_item);
    wxDialog* window = sADMItem.GetDialog(m_item);
    // Copies the inputs into a dialog made for this one call. The results come back only on 1, so
    // after Cancel setUp still holds what PrepareSetUp gave it.
    m_dialog = [ref, window](SelectionSetUp& setUp) {
        ColorationPagSetupDialog dialog;
        dialog.page = setUp.selection;
        dialog.resolution = setUp.resolution;
        dialog.referenceWidth = setUp.referenceWidth;
        dialog.referenceHeight = setUp.referenceHeight;
        dialog.hMin = setUp.hMin;
        dialog.hMax = setUp.hMax;
        dialog.vMin = setUp.vMin;
        dialog.vMax = setUp.vMax;
        dialog.largestWidth = setUp.largestWidth;
        dialog.largestHeight = setUp.largestHeight;
        const int32_t result = dialog.Modal(ref, nullptr, kPagSetupDialogID, 0, 0, window);
        if (result == 1) {
            setUp.selection = dialog.page;
            setUp.guides = dialog.guideColor;
            setUp.guidesVisible = dialog.guidesVisible;
        }
        return result;
    };
}

ColorationsPagSetupBtnPane::~ColorationsPagSetupBtnPane() = default;

SelectionSetUp ColorationsPagSetupBtnPane::PrepareSetUp() const
{
    const ColorationsRunState& run = m_plugin.Run();
    SelectionSetUp setUp;
    setUp.selection = run.selectionRectangle;
    // A missing or negative resolution becomes 72, so the dialog is always given a positive one.
    setUp.resolution = run.document.resolution > 0 ? run.document.resolution : 72.0;
    // The reference size is the repeat tile's in every preview mode; only the limits follow the
    // mode.
    setUp.referenceWidth = double(run.repeat.tileRight - run.repeat.tileLeft);
    setUp.referenceHeight = double(run.repeat.tileBottom - run.repeat.tileTop);
    // An unreadable host version counts as the older host: the smaller limit.
    int32_t version = 0;
    // A result other than 0 means failure. Version 0 then leads LargestDocumentSide to 30000,
    // which matters only when the mode is neither 1 nor 2.
    if (PSGetHostVersion(&version) != 0)
        version = 0;
    SelectionLimits(setUp, m_mode, run.repeat, int32_t(run.document.width), int32_t(run.document.height),
                    version);
    // Without a preview the defaults of SelectionSetUp stay: a zeroed guide colour and visible
    // guides.
    if (run.preview) {
        setUp.guides = {run.preview->guideColor.red, run.preview->guideColor.green,
                        run.preview->guideColor.blue};
        setUp.guidesVisible = run.preview->guidesVisible;
    }
    return setUp;
}

void ColorationsPagSetupBtnPane::Broadcast()
{
    SelectionSetUp setUp = PrepareSetUp();
    if (m_dialog(setUp) != 1)
        return;
    // The rectangle is sent as its serialized bytes, not as the struct. The vector must stay alive
    // across the send, and listeners must copy the bytes before it returns.
    std::vector<uint8_t> record = WriteSelectionRectangle(setUp.selection);
    SendQuietly(*this, kSelectionSetUp, record.data());
    SendQuietly(*this, kGuidesColor, &setUp.guides);
    // Visibility goes out as a single byte, so a listener must read a uint8_t and not an int32_t.
    uint8_t visible = setUp.guidesVisible ? 1 : 0;
    SendQuietly(*this, kGuidesVisible, &visible);
}

void ColorationsPagSetupBtnPane::ListenToMessage(int32_t message, void* parameter)
{
    if (message == kRepeatPreviewMode) {
        // A null parameter keeps the old mode. A new mode takes effect at the next click, when
        // PrepareSetUp works out the limits again.
        if (parameter)
            m_mode = *static_cast<const int32_t*>(parameter);
        return;
    }
    PicturePushButtonPane::ListenToMessage(message, parameter);
}

// --- Card output button ---------------------------------------------------------------

ColorationsCardPlayBtnPane::ColorationsCardPlayBtnPane(wxControl* item, const ButtonPictures& pictures,
                                                       ColorationsPlugin& plugin, NColorationsMarked* marked)
    : PicturePushButtonPane(item, pictures[0], pictures[1], pictures[2], nullptr, false, false),
      m_plugin(plugin), m_marked(marked)
{
    SPPlugin* ref = sADMItem.GetPluginRef(m_item);
    wxDialog* window = sADMItem.GetDialog(m_item);
    // Captures this to reach m_plugin, so a copy of this function must not outlive the pane.
    m_dialog = [this, ref, window](NColoration* current, const ColorationsPrefs::GuideRGB& guides,
                                   const std::vector<int32_t>& selected) {
        return RunCardDialog(m_plugin, ref, window, current, guides, selected);
    };
}

void PrepareCardDialog(CardPagSetupDialog& dialog, ColorationsPlugin& plugin, NColoration* current,
                       const ColorationsPrefs::GuideRGB& guides, const std::vector<int32_t>& selected)
{
    ColorationsRunState& run = plugin.Run();
    // Stands in when the plug-in has no services or they have no data controller. It is static
    // because the dialog keeps only a pointer, which must still be valid after this function
    // returns.
    static CNewDataController ownController;
    CNewDataController* controller = plugin.Services() && plugin.Services()->DataController()
                                         ? plugin.Services()->DataController()
                                         : &ownController;
    const double resolution = run.document.resolution > 0 ? run.document.resolution : 72.0;
    dialog.resolution = {resolution, double(run.repeat.tileRight - run.repeat.tileLeft),
                         double(run.repeat.tileBottom - run.repeat.tileTop)};
    const SelectionRectangle& r = run.selectionRectangle;
    dialog.placement = {r.left,    r.top,       r.width,      r.height,      r.leftUnit,
                        r.topUnit, r.widthUnit, r.heightUnit, r.swapped != 0};
    // The dialog gets the address of the run's own colorations, not a copy, so it works on the
    // live set.
    dialog.colorations = &run.current;
    dialog.current = current;
    // The preview's pixels follow the document's mode: RGB, CMYK or Lab.
    dialog.previewKind = run.selection.mode == 4 ? 2 : run.selection.mode == 9 ? 3 : 0;
    dialog.guides = {guides.red, guides.green, guides.blue};
    dialog.selected = selected;
    // These are borrowed pointers into the preview, which keeps ownership and must exist for as
    // long as the dialog is open. Without a preview the dialog keeps the sources it was
    // constructed with.
    if (ColorationsPreview* preview = run.preview.get()) {
        dialog.sources.sourceTable = &preview->rowSourceTable;
        dialog.sources.chain = preview->colorationChain.get();
        dialog.sources.stageIndex = preview->rowColorationIndex;
        dialog.sources.envelopeRenderer = preview->layout.get();
        dialog.sources.colorationFiller = preview->colorationFiller.get();
    }
    dialog.portsSuite = ShellChannelPortsSuite();
    dialog.controller = controller;
    dialog.monitorPath = run.ripMonitorPath;
    dialog.usePhotoshop = ColorationsPrefs::ReadFlag(ColorationsKeys::kUsePhotoshop, false);
    // 8 applies when no output depth is stored in the preferences.
    const int32_t depth = ColorationsPrefs::ReadInt(ColorationsKeys::kOutputDepth, 8);
    BindCardDialogHost(dialog.host, &run.current, run.ripMonitorPath, dialog.systemInfoPath, depth,
                       resolution);
}

int32_t RunCardDialog(ColorationsPlugin& plugin, SPPlugin* ref, wxDialog* window, NColoration* current,
                      const ColorationsPrefs::GuideRGB& guides, const std::vector<int32_t>& selected)
{
    CardPagSetupDialog dialog;
    // Everything has to be filled in before Modal, which runs the dialog with these inputs and
    // returns when it is closed.
    PrepareCardDialog(dialog, plugin, current, guides, selected);
    return dialog.Modal(ref, nullptr, kCardDialogID, 10, 8, window);
}

ColorationsCardPlayBtnPane::~ColorationsCardPlayBtnPane() = default;

void ColorationsCardPlayBtnPane::ListenToMessage(int32_t message, void* parameter)
{
    if (message == kCurrentColoration) {
        // Kept for the next click, which hands it to the dialog; null both disables the button and
        // makes Broadcast return at once.
        m_current = static_cast<NColoration*>(parameter);
        // Also what the first drawing sets: a coloration made current before the window
        // was first painted keeps the button usable.
        m_initialEnabled = m_current ? 1 : 0;
        sADMItem.Enable(m_item, m_current ? 1 : 0);
        return;
    }
    PicturePushButtonPane::ListenToMessage(message, parameter);
}

void ColorationsCardPlayBtnPane::Broadcast()
{
    if (!m_current)
        return;
    // Zero-based rows in ascending order: with rows 0 and 2 of four marked, the list is {0, 2}.
    // Without a marked container it stays empty and the dialog still opens.
    std::vector<int32_t> selected;
    for (int32_t row = 0; m_marked && row < m_marked->GetCount(); ++row)
        if (m_marked->IsMarked(row, CContainerMarked::kSelected))
            selected.push_back(row);
    // Remembers what the preview shows before the dialog can change it; this need not be
    // m_current. The preview, its stage and the shown coloration are held as plain pointers across
    // the dialog, so they must survive it.
    ColorationsPreview* preview = m_plugin.Run().preview.get();
    CPILayerNColoration* stage = preview ? preview->coloration.get() : nullptr;
    NColoration* shown = stage ? stage->GetColoration() : nullptr;
    m_dialog(m_current, ColorationsPrefs::ReadGuideColor(), selected);
    // Whatever the dialog did to the preview, it shows its coloration again.
    if (stage) {
        // The stage is given the coloration and then its own message by a direct call, not a
        // broadcast, so no other listener hears of the restoring. This happens whatever the dialog
        // returned.
        stage->SetColoration(shown);
        stage->ListenToMessage(CPILayerNColoration::kSetColoration, shown);
    }
    // The filler holds a coloration of its own and must be set back separately. With no stage,
    // shown is null and the filler is cleared.
    if (preview && preview->colorationFiller)
        preview->colorationFiller->SetColoration(shown);
}
