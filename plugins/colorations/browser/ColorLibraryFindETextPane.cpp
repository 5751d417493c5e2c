/*
 * Holds the text criterion of a search and reports it as it is edited. Typed text goes from Notify
 * to TextChanged and out as a broadcast, while text set by the program goes through ShowText,
 * which keeps quiet. m_text is the last text seen and serves both to drop repeated notifiers and
 * to answer a request to send again. Messages supply the table first and the field afterwards;
 * SetField needs both to decide whether the pane is shown.
 */
#include "plugins/colorations/browser/ColorLibraryFindETextPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "libs/adm/jovADMBasicSuite4.h"
#include "libs/adm/jovADMNotifier.h"
#include "libs/adm/jovADMNotifierSuite2.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/adm/jovADMTrackerSuite.h"
#include "plugins/colorations/browser/ColorLibrarySearchFields.h"
#include "plugins/colorations/browser/ColorLibrarySearchGroup.h"
#include "plugins/colorations/library/CVDBMarked.h"
#include "plugins/colorations/library/LibraryTransfer.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

constexpr uint16_t kKeypadEnter = 3;

// Accepts the intermediate notifier as well as the final one, so the search can follow the typing.
bool IsChangeNotifier(jovADMNotifier* notifier)
{
    jovADMNotifierSuite2 notifiers;
    return notifiers.IsNotifierType(notifier, kADMUserChangedNotifier) != 0 ||
           notifiers.IsNotifierType(notifier, kADMIntermediateChangedNotifier) != 0;
}

} // namespace

ColorLibraryFindETextPane::ColorLibraryFindETextPane(wxControl* item, CMemoryController* controller)
    : EditTextStringValuePane(item, nullptr), CCommander(controller)
{
    // The base pane's value message is replaced, so listeners hear text changes under this pane's
    // own number.
    ReplaceMessage(kPaneValueChanged, kTextChanged);
}

ColorLibraryFindETextPane::~ColorLibraryFindETextPane() = default;

void ColorLibraryFindETextPane::Draw(NDrawer* drawer)
{
    if (m_searchEnabled)
        EditTextStringValuePane::Draw(drawer);
}

bool ColorLibraryFindETextPane::Track(jovADMTracker* tracker)
{
    if (!m_searchEnabled)
        return true;
    jovADMTrackerSuite trackers;
    if (trackers.GetAction(tracker) == kADMKeyDownAction) {
        const uint32_t modifiers = trackers.GetModifiers(tracker);
        const uint16_t key = trackers.GetCharacter(tracker);
        // Alt is tested before Control, so a key with both is handled here and never reaches the
        // copy, paste and cut test.
        if (modifiers & kADMAltKeyModifier) {
            if (key == kKeypadEnter)
                sADMItem.SelectAll(m_item);
            return true;
        }
        if (modifiers & kADMControlKeyModifier) {
            // Copy, paste and cut only.
            const int upper = key < 128 ? std::toupper(key) : 0;
            return upper != 'C' && upper != 'V' && upper != 'X';
        }
    }
    return EditTextStringValuePane::Track(tracker);
}

void ColorLibraryFindETextPane::Notify(jovADMNotifier* notifier)
{
    if (!m_searchEnabled)
        return;
    if (!IsChangeNotifier(notifier)) {
        EditTextStringValuePane::Notify(notifier);
        return;
    }
    const std::string text = ItemText();
    // An intermediate and a final notifier for the same text are reported once. m_text is updated
    // before the broadcast, so a listener that asks for the text again gets the new one.
    if (text != m_text) {
        m_text = text;
        TextChanged(m_text.c_str());
    }
    BaseADMItem::Notify(notifier);
}

void ColorLibraryFindETextPane::TextChanged(const char* text)
{
    if (m_reportChanges)
        BroadcastText(text);
}

void ColorLibraryFindETextPane::ShowText(const char* text)
{
    // Setting the item's text may itself raise a change notifier; the flag keeps TextChanged
    // silent until the text is in place.
    m_reportChanges = 0;
    m_text = colorlib::CutUtf8(text ? text : "", 255);
    sADMItem.SetText(m_item, m_text.c_str());
    m_reportChanges = 1;
}

void ColorLibraryFindETextPane::Clear()
{
    ShowText("");
}

void ColorLibraryFindETextPane::SetText(const char* text)
{
    ShowText(text);
}

void ColorLibraryFindETextPane::GetText(char* buffer, size_t size)
{
    if (!buffer || size == 0)
        return;
    // One byte is kept for the terminator: "abcdef" into a buffer of 4 gives "abc".
    const std::string kept = colorlib::CutUtf8(m_text, size - 1);
    std::memcpy(buffer, kept.c_str(), kept.size() + 1);
}

void ColorLibraryFindETextPane::SetField(const char* name)
{
    // Text search is the default, used also with no table or an unknown field; only a colour or
    // gradient field hides the pane. Given the same table, this is the reverse of the colour
    // swatch's test, so one of the two shows.
    m_searchEnabled = 1;
    if (m_table) {
        const uint16_t index = FindSearchField(m_table, name);
        m_searchEnabled = index == 0 || !IsColorOrGradientType(VDBGetFieldType(m_table, index));
    }
    Show(m_searchEnabled != 0);
    if (m_searchEnabled) {
        sADMItem.Activate(m_item, 1);
        sADMItem.SelectAll(m_item);
    }
    sADMItem.Invalidate(m_item);
    sADMBasic.YieldInstance();
}

bool ColorLibraryFindETextPane::ObeyCommand(uint32_t command, void*)
{
    // The command carries the key in its upper 16 bits and the modifiers in its lower 16.
    const auto key = uint16_t(command >> 16);
    const auto modifiers = uint16_t(command & 0xFFFFu);
    if ((key == 'F' || key == 'f') && (modifiers & kADMControlKeyModifier)) {
        sADMItem.Activate(m_item, 1);
        sADMItem.SelectAll(m_item);
        return true;
    }
    return false;
}

void ColorLibraryFindETextPane::ListenToMessage(int32_t message, void* parameter)
{
    switch (message) {
    case ColorLibrarySearchGroup::kFieldChosen:
        SetField(static_cast<const char*>(parameter));
        return;
    case ColorLibrarySearchGroup::kCurrentLibrary:
    case ColorLibrarySearchGroup::kCurrentViewInAll: {
        const auto* records = static_cast<const CVDBMarked*>(parameter);
        // Only the table is taken here; whether the pane is shown changes with the next field
        // message.
        m_table = records ? records->GetColorTable() : VDBTableRef();
        return;
    }
    case ColorLibrarySearchGroup::kLibrariesInAll:
    case ColorLibrarySearchGroup::kLibrariesInAllToo: {
        const auto* list = static_cast<const ColorLibrarySearchGroup::RecordSets*>(parameter);
        const CVDBMarked* first = list && !list->empty() ? list->front() : nullptr;
        m_table = first ? first->GetColorTable() : VDBTableRef();
        return;
    }
    case ColorLibrarySearchGroup::kSendAgain:
        if (m_searchEnabled)
            TextChanged(m_text.c_str());
        return;
    case ColorLibrarySearchGroup::kReset:
    case ColorLibrarySearchGroup::kClearCriterion:
        if (m_searchEnabled) {
            // Clear sends nothing, so the empty text is reported separately.
            Clear();
            TextChanged("");
        }
        return;
    default:
        EditTextStringValuePane::ListenToMessage(message, parameter);
        return;
    }
}
