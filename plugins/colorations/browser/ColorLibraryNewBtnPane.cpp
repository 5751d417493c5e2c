/*
 * Turns menu choices and shortcuts into command numbers for a library view, and keeps the one
 * instrument reading that all such buttons share. Messages about the library, the marked swatches
 * and the clipboard update a few flags, from which EntryStates works out the menu when the button
 * is pressed. Most choices are broadcast as they are; starting and stopping a reading go through
 * the shared state first, which then sends the command from the pane that owns the reading.
 */
#include "plugins/colorations/browser/ColorLibraryNewBtnPane.h"

#include "framework/cms/CStSpectrometer.h"
#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PopupFunctions.h"
#include "framework/panes/SpectrometerDialogs.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/adm/jovADMTrackerSuite.h"
#include "plugins/colorations/browser/ColorLibraryCountSTextPane.h"
#include "plugins/colorations/core/ColorationsProcessSettings.h"
#include "plugins/colorations/core/SpectrometerClaim.h"
#include "plugins/colorations/library/CVDBMarked.h"
#include "plugins/colorations/library/LibraryPassword.h"
#include "plugins/colorations/library/VDBLibrary.h"

#include <cctype>
#include <utility>
#include <wx/control.h>

namespace {

using Grid = ColorLibraryViewContainerPane;

constexpr uint16_t kBackspaceKey = 8, kDeleteKey = 127;
// The same bits serve the shortcuts shown in the menu and the low half of the commands that
// ObeyCommand takes apart.
constexpr int32_t kShift = 0x20, kCtrl = 0x40, kAlt = 0x80;

struct MenuEntry
{
    int32_t text; // 0: a separator
    const char* key;
    int32_t modifiers;
};
// A row's position is the number that gets sent, so inserting or moving a row shifts the codes of
// the rows after it; the grid's command codes and kEntryCount have to change with it.
constexpr MenuEntry kMenu[ColorLibraryNewBtnPane::kEntryCount] = {
    {16090, "N", kCtrl | kAlt},
    {16091, "X", kCtrl | kAlt},
    {16092, "C", kCtrl | kAlt},
    {16093, "C", kCtrl | kAlt | kShift},
    {16094, "V", kCtrl | kAlt},
    {16095, "D", kCtrl | kAlt},
    {16096, "Del", kAlt},
    {0, nullptr, 0},
    {16170, "", 0},
    {16171, "", 0},
    {0, nullptr, 0},
    {16172, "", 0},
    {16173, "", 0},
    {0, nullptr, 0},
    {16174, "", 0},
    {16175, "", 0},
    {0, nullptr, 0},
    {16176, "", 0},
};

// The one colour reading of the process.
struct Reading
{
    // Not owned. It can be null while a reading is active, since StartReading accepts a null pane.
    ColorLibraryNewBtnPane* pane = nullptr;
    bool active = false;
    // An empty hook means that the real instrument function is used.
    ColorLibraryNewBtnPane::Ready ready;
    ColorLibraryNewBtnPane::Ready modeSwitch;
    ColorLibraryNewBtnPane::Calibrate calibrate;
};

Reading& TheReading()
{
    // Built on first use, so it does not depend on the order in which the module's static objects
    // are initialised.
    static Reading reading;
    return reading;
}

// The dialogs below the browser take the instrument over through these.
[[maybe_unused]] const bool kClaimInstalled = [] {
    // This runs once during static initialisation; the constant exists to trigger it.
    SpectrometerClaimOperations operations;
    operations.isReading = [] { return ColorLibraryNewBtnPane::IsReading(); };
    operations.readingPane = []() -> void* { return ColorLibraryNewBtnPane::GetReadingPane(); };
    operations.startReading = [](void* pane) {
        // The void pointer must have been made from a ColorLibraryNewBtnPane pointer. The class
        // has two bases, so one made from a base pointer could carry a different address, which
        // this cast would not correct.
        ColorLibraryNewBtnPane::StartReading(static_cast<ColorLibraryNewBtnPane*>(pane));
    };
    operations.stopReading = [] { ColorLibraryNewBtnPane::StopReading(); };
    InstallSpectrometerClaim(operations);
    return true;
}();

bool InstrumentReady()
{
    const Reading& r = TheReading();
    return r.ready ? r.ready() : StSpectrometerGetState() == 1;
}

} // namespace

ColorLibraryNewBtnPane::ColorLibraryNewBtnPane(wxControl* item, CMemoryController* controller,
                                               int32_t normalPicture, int32_t pressedPicture,
                                               int32_t disabledPicture, std::string temporaryCopyPassword)
    : PictureMenuButtonPane(item, normalPicture, pressedPicture, disabledPicture, nullptr, true, false),
      CCommander(controller), m_copyPassword(std::move(temporaryCopyPassword)), m_controller(controller)
{
    if (m_copyPassword.empty())
        m_copyPassword = ColorationsProcessSettings::Module().GetTemporaryLockPassword();
    jovADMList* list = sADMItem.GetList(m_item);
    if (!list)
        return;
    SPPlugin* plugin = sADMItem.GetPluginRef(m_item);
    jovADMListSuite lists;
    // Removing entry 0 each time avoids skipping entries, as the rest move up after every removal.
    while (lists.NumberOfEntries(list) > 0)
        lists.RemoveEntry(list, 0);
    for (int32_t i = 0; i < kEntryCount; ++i) {
        const MenuEntry& e = kMenu[size_t(i)];
        if (e.text == 0) {
            ListInsertSeparator(list, i);
            // Separators take up a position too, which keeps i equal to the command code of the
            // entries that follow.
            continue;
        }
        const std::string label = GetPluginString(plugin, e.text);
        ListInsertEntryText(list, plugin, label.c_str(), i, e.key, e.modifiers);
    }
    jovADMEntrySuite entries;
    for (const int32_t off : {Grid::kAddToCopy, Grid::kPaste})
        if (jovADMEntry* entry = lists.IndexEntry(list, off))
            entries.Enable(entry, 0);
}

ColorLibraryNewBtnPane::~ColorLibraryNewBtnPane()
{
    // Otherwise the shared reading would keep a pointer to a destroyed pane. It is stopped here in
    // the body, while this object can still send the stop command.
    if (TheReading().pane == this)
        StopReading();
}

// The lock decides the editing entries, while copying and exporting are set outside that branch.
// For a locked library with 3 marked swatches and a filled clipboard, Copy, Add to copy and Export
// are on, plus Unprotect unless the lock is the browser's own for temporary copies.
std::array<bool, ColorLibraryNewBtnPane::kEntryCount> ColorLibraryNewBtnPane::EntryStates() const
{
    std::array<bool, kEntryCount> on{};
    const bool marked = m_markedCount != 0;
    if (m_locked) {
        on[Grid::kUnprotect] = !m_copyLocked;
    } else {
        on[Grid::kNewColor] = true;
        on[Grid::kCut] = on[Grid::kDuplicate] = on[Grid::kDelete] = marked;
        on[Grid::kPaste] = m_clipboardFilled != 0;
        on[Grid::kImport] = on[Grid::kProtect] = true;
        const Reading& r = TheReading();
        // While another view reads, all three reading entries stay off here, because there is one
        // reading for the process.
        if (!r.active || r.pane == this) {
            on[Grid::kStartReading] = !m_reading;
            on[Grid::kStopReading] = m_reading != 0;
            on[Grid::kReadStripe] = !m_reading;
        }
    }
    on[Grid::kCopy] = marked;
    on[Grid::kAddToCopy] = m_clipboardFilled && marked;
    on[Grid::kExport] = true;
    return on;
}

void ColorLibraryNewBtnPane::UpdateEntries()
{
    jovADMList* list = sADMItem.GetList(m_item);
    if (!list)
        return;
    const std::array<bool, kEntryCount> on = EntryStates();
    jovADMListSuite lists;
    jovADMEntrySuite entries;
    for (int32_t i = 0; i < lists.NumberOfEntries(list) && i < kEntryCount; ++i)
        if (jovADMEntry* entry = lists.IndexEntry(list, i); entry && !entries.IsSeparator(entry))
            entries.Enable(entry, on[size_t(i)] ? 1 : 0);
}

ItemPane* ColorLibraryNewBtnPane::Clone()
{
    int32_t normal = 0, pressed = 0, disabled = 0;
    GetPictureIDs(&normal, &pressed, &disabled);
    // Only the pictures, the controller and the password carry over. The clone starts unlocked,
    // with nothing marked and no view, so it needs its own SetView and library message.
    return new ColorLibraryNewBtnPane(CloneADMItem(), m_controller, normal, pressed, disabled,
                                      m_copyPassword);
}

bool ColorLibraryNewBtnPane::Track(jovADMTracker* tracker)
{
    // The states are refreshed before the base class handles the press, so message handlers can
    // change the flags without touching the menu.
    if (jovADMTrackerSuite().GetAction(tracker) == kADMButtonDownAction)
        UpdateEntries();
    return PictureMenuButtonPane::Track(tracker);
}

void ColorLibraryNewBtnPane::Broadcast(int32_t index)
{
    MenuChosen(index);
}

void ColorLibraryNewBtnPane::Send(int32_t command)
{
    BroadcastMessage(kCommandMessage, &command);
}

void ColorLibraryNewBtnPane::MenuChosen(int32_t index)
{
    switch (index) {
    case Grid::kStartReading:
        if (InstrumentReady()) {
            StartReading(this);
            // StartReading gives up when the calibration fails, so the flag is taken from the
            // shared state and not assumed.
            m_reading = TheReading().active && TheReading().pane == this;
        }
        return;
    case Grid::kStopReading:
        StopReading();
        m_reading = 0;
        return;
    case Grid::kReadStripe:
        if (InstrumentReady())
            Send(Grid::kReadStripe);
        return;
    default:
        Send(index);
        return;
    }
}

void ColorLibraryNewBtnPane::ListenToMessage(int32_t message, void* parameter)
{
    switch (message) {
    case kSelectionCountChanged:
        // The parameter is a difference, not a total: with 2 marked, +1 gives 3 and -2 gives 0.
        if (parameter)
            m_markedCount += *static_cast<const int32_t*>(parameter);
        return;
    case kLibraryChanged:
    case kVisibleSetChanged: {
        // The count starts afresh here, replacing whatever the differences had added up to.
        m_markedCount = 0;
        auto* records = static_cast<CVDBMarked*>(parameter);
        sADMItem.Enable(m_item, records ? 1 : 0);
        if (!records)
            return;
        // The marked swatches that the search leaves visible, as the count text counts them.
        m_markedCount = CountMarkedAmongFound(records->GetMarkedSet().get(), records->GetSortedView().get());
        const VDBDatabaseRef database = records->GetDatabase();
        NString stored;
        bool hasStored = false;
        try {
            // Locked means that a password was read and is not empty; an exception while reading
            // it counts as unlocked.
            hasStored = database && VDBGetPassword(database, stored) && !stored.GetUtf8().empty();
        } catch (const fbl::xException&) {
            hasStored = false;
        }
        m_locked = hasStored;
        if (m_locked) {
            // Tells a copy locked by the browser from a library the user protected; EntryStates
            // withholds Unprotect for the former.
            m_copyLocked = VerifyLibraryPassword(m_copyPassword, stored.GetUtf8());
            m_reading = 0;
        } else {
            m_copyLocked = 0;
        }
        return;
    }
    case kSwatchesCut:
    case kSwatchesCopied:
        // Nothing in this class clears the flag again, so Paste stays on offer for an unlocked
        // library from the first cut or copy onwards.
        m_clipboardFilled = 1;
        return;
    default:
        PictureMenuButtonPane::ListenToMessage(message, parameter);
        return;
    }
}

bool ColorLibraryNewBtnPane::ObeyCommand(uint32_t command, void* parameter)
{
    // A target other than this button's view gets nothing from here; the command goes on along the
    // chain.
    const ItemPane* target = GetTarget();
    if (target && target != m_view)
        return CCommander::ObeyCommand(command, parameter);
    // The key is in the upper 16 bits and the modifiers in the lower. 0x006300C0 gives key 0x63
    // ('c', raised to 'C') and modifiers 0xC0, Ctrl with Alt, hence Copy; 0x006300E0 adds Shift
    // and gives Add to copy.
    const uint16_t key = uint16_t(command >> 16);
    const int32_t modifiers = int32_t(command & 0xFFFF);
    const bool ctrlAlt = (modifiers & kCtrl) && (modifiers & kAlt);
    const int letter = key < 128 ? std::toupper(key) : 0;
    int32_t index = -1;
    if ((key == kBackspaceKey || key == kDeleteKey) && (modifiers & kAlt)) {
        // On a locked library the index stays -1, so the key is passed on and not swallowed.
        if (!m_locked)
            index = Grid::kDelete;
    } else if (ctrlAlt && letter == 'C') {
        index = (modifiers & kShift) ? Grid::kAddToCopy : Grid::kCopy; // a locked library still copies
    } else if (ctrlAlt && !m_locked) {
        switch (letter) {
        case 'D':
            index = Grid::kDuplicate;
            break;
        case 'N':
            index = Grid::kNewColor;
            break;
        case 'V':
            index = Grid::kPaste;
            break;
        case 'X':
            index = Grid::kCut;
            break;
        default:
            break;
        }
    }
    if (index < 0)
        return CCommander::ObeyCommand(command, parameter);
    Send(index);
    return true;
}

// --- The process-wide colour reading ---------------------------------------------------

bool ColorLibraryNewBtnPane::IsReading()
{
    return TheReading().active;
}

ColorLibraryNewBtnPane* ColorLibraryNewBtnPane::GetReadingPane()
{
    return TheReading().pane;
}

void ColorLibraryNewBtnPane::ResetReading()
{
    TheReading().pane = nullptr;
    TheReading().active = false;
}

void ColorLibraryNewBtnPane::StartReading(ColorLibraryNewBtnPane* pane)
{
    Reading& r = TheReading();
    const bool switched =
        r.modeSwitch ? r.modeSwitch() : StSpectrometerSetMode(GetSpectrometerMeasuringMode(), 0);
    // A failed mode switch leads to calibration only when there is a pane to show it for. If
    // calibration fails too, the return leaves the shared state as it was.
    if (!switched && pane) {
        const int16_t calibrated =
            r.calibrate ? r.calibrate(pane) : CalibrateSpectrometer(sADMItem.GetPluginRef(pane->m_item));
        if (calibrated != 0)
            return;
    }
    // The state is set before the command goes out, so a listener that asks IsReading during the
    // message already gets true.
    r.pane = pane;
    r.active = true;
    if (pane)
        pane->Send(Grid::kStartReading);
}

void ColorLibraryNewBtnPane::StopReading()
{
    Reading& r = TheReading();
    // The pane is taken out before it is told, so a StopReading called from within that message
    // finds none and the command is not sent twice.
    ColorLibraryNewBtnPane* pane = std::exchange(r.pane, nullptr);
    r.active = false;
    if (pane)
        pane->Send(Grid::kStopReading);
}

void ColorLibraryNewBtnPane::SetInstrumentHooks(Ready ready, Ready modeSwitch, Calibrate calibrate)
{
    // Passing empty functions brings the real instrument back, as each hook is tested before it is
    // used.
    Reading& r = TheReading();
    r.ready = std::move(ready);
    r.modeSwitch = std::move(modeSwitch);
    r.calibrate = std::move(calibrate);
}
