/*
 * Fills a popup menu with the composite, a separator and the channels, and turns the chosen entry
 * into a record of channel masks for its listeners. Clicks, Ctrl+digit keys and the initial entry
 * all end in ChooseEntry, which moves the check mark, builds the record and sends it in five
 * messages. Entry numbers tie the parts together: 0 is the composite, 1 the separator, and channel
 * i sits at entry i + 2.
 */
#include "plugins/repeatfamily/OndavelPrewOptionsPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PopupFunctions.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "platform/psapi/ImageModes.h"

namespace {

constexpr uint64_t kAllChannels = 0x1ffffffffffffffull;
constexpr int32_t kModeNames = 17065;
constexpr int32_t kCtrl = 64;
// Keypad digits as the key commands give them.
constexpr int32_t kKeypadZero = 224;
constexpr int32_t kKeypadNine = 233;
// "Ctrl+N - " in front of the shortcut entries.
constexpr size_t kShortcutPrefix = 9;
constexpr int32_t kLastEntryWithPrefix = 10;

} // namespace

OndavelPrewOptionsPane::OndavelPrewOptionsPane(wxControl* item, const std::vector<std::string>& channelNames,
                                               int32_t mode, int32_t initialEntry)
    : ArrowMenuButtonPane(item, nullptr, true, false), CCommander(GetGlobalDataController()),
      m_channelNames(channelNames), m_currentEntry(initialEntry), m_mode(mode),
      m_channelCount(int32_t(channelNames.size()))
{
    // During construction a virtual call stays in this class, so a derived FillMenu would not run
    // here.
    FillMenu();
}

OndavelPrewOptionsPane::~OndavelPrewOptionsPane() = default;

void OndavelPrewOptionsPane::FillMenu()
{
    ClearPopupEntries(m_item);
    const std::string composite = GetPluginString(sADMItem.GetPluginRef(m_item), kModeNames + m_mode);
    AppendPopupEntryText(m_item, ("Ctrl+0 - " + composite).c_str(), -1, nullptr, 0);
    InsertPopupSeparator(m_item, -1);
    for (int32_t i = 0; i < m_channelCount; ++i) {
        const int32_t entry = kFirstChannelEntry + i;
        std::string text = m_channelNames[size_t(i)];
        // Only nine digits are left for channels: i = 0 is entry 2 and gets "Ctrl+1 - ", i = 8 is
        // entry 10 and gets "Ctrl+9 - ". The limit must agree with kLastEntryWithPrefix, by which
        // ChooseEntry cuts the prefix off again.
        if (entry <= 10)
            text = "Ctrl+" + std::to_string(entry - 1) + " - " + text;
        AppendPopupEntryText(m_item, text.c_str(), -1, nullptr, 0);
    }
}

int32_t OndavelPrewOptionsPane::Init()
{
    const int32_t result = ArrowMenuButtonPane::Init();
    if (m_currentEntry != -1) {
        const int32_t entry = m_currentEntry;
        // ChooseEntry ignores the entry that is already current, so without this reset the initial
        // choice would be neither checked nor broadcast.
        m_currentEntry = -1;
        ChooseEntry(entry);
    }
    return result;
}

void OndavelPrewOptionsPane::Notify(jovADMNotifier* notifier)
{
    int32_t index = 0;
    if (GetChosenEntry(notifier, index))
        ChooseEntry(index);
}

void OndavelPrewOptionsPane::ChooseEntry(int32_t entry)
{
    const int32_t entries = kFirstChannelEntry + m_channelCount;
    // Entry 1 is the separator. With three channels, entries is 5 and the valid choices are 0, 2,
    // 3 and 4.
    if (entry == m_currentEntry || entry < 0 || entry >= entries || entry == 1)
        return;
    jovADMListSuite lists;
    jovADMEntrySuite entrySuite;
    jovADMList* list = sADMItem.GetList(m_item);
    if (list) {
        if (m_currentEntry >= 0)
            if (jovADMEntry* old = lists.IndexEntry(list, m_currentEntry))
                entrySuite.Check(old, 0);
        if (jovADMEntry* now = lists.IndexEntry(list, entry))
            entrySuite.Check(now, 1);
    }
    m_currentEntry = entry;

    RepeatChannelChoice choice;
    choice.mode = m_mode;
    choice.selection.mode = m_mode;
    // A mode past the host's table counts three colour channels, as an RGB one does.
    const bool known = m_mode >= psapi::kImageModeBitmap && m_mode <= psapi::kImageModeRGB32;
    const int32_t colors = known ? psapi::ColorChannelCount(m_mode) : 3;
    if (entry >= kFirstChannelEntry) {
        // Colour channels come first, the extra ones after them. With three colours, entry 4 is
        // channel 2 and sets bit 2 of the colour mask, while entry 5 is channel 3 and sets bit 0
        // of the extra mask.
        const int32_t channel = entry - kFirstChannelEntry;
        // Channels past 57 bits have no mask bit: nothing is shown rather than a wrapped bit.
        if (channel < colors)
            choice.selection.mask[kChoiceColorMask] = channel < 57 ? uint64_t(1) << channel : 0;
        else if (channel - colors < 57)
            choice.selection.mask[kChoiceExtraMask] = uint64_t(1) << (channel - colors);
    } else {
        choice.composite = 1;
        choice.selection.mask[kChoiceAllMask] = kAllChannels;
        if (colors > 0) {
            choice.selection.mask[kChoiceColorMask] = kAllChannels;
        } else {
            // Only the record changes to mode 3; m_mode keeps the document's mode, from which the
            // next choice starts again.
            choice.mode = 3;
            choice.selection.mode = 3;
            choice.asRGB = 1;
            choice.selection.mask[kChoiceRGBMask] = 7;
        }
    }
    // Stored before the first message, because four of the messages point into this member and a
    // listener may also call GetChoice.
    m_choice = choice;

    std::string name;
    if (list)
        if (jovADMEntry* now = lists.IndexEntry(list, entry))
            name = GetEntryTextUTF8(now);
    // Only the entries that carry a shortcut lose it: entry 11 (the tenth channel) has none
    // and keeps its whole name.
    if (entry <= kLastEntryWithPrefix && name.size() >= kShortcutPrefix)
        name = name.substr(kShortcutPrefix);

    // The text belongs to a local string, so a listener that needs the name later must copy it.
    BroadcastQuietly(kNameMessage, const_cast<char*>(name.c_str()));
    BroadcastQuietly(kAsRGBMessage, &m_choice.asRGB);
    BroadcastQuietly(kSelectionMessage, &m_choice.selection);
    BroadcastQuietly(kModeMessage, &m_choice.mode);
    BroadcastQuietly(kChoiceMessage, &m_choice);
}

bool OndavelPrewOptionsPane::ObeyCommand(uint32_t command, void* parameter)
{
    // The key sits in the upper 16 bits of the command and the modifiers in the lower 16.
    const int32_t key = int32_t(command >> 16);
    const int32_t modifiers = int32_t(command & 0xFFFF);
    int32_t digit = -1;
    if (key >= '0' && key <= '9')
        digit = key - '0';
    else if (key >= kKeypadZero && key <= kKeypadNine)
        digit = key - kKeypadZero;
    if (digit < 0 || (modifiers & kCtrl) == 0)
        return CCommander::ObeyCommand(command, parameter);
    // Digit n means channel n at entry n + 1, so Ctrl+3 chooses entry 4. A digit past the last
    // channel chooses nothing but still counts as handled.
    if (digit == 0)
        ChooseEntry(kCompositeEntry);
    else if (digit <= m_channelCount)
        ChooseEntry(digit + 1);
    return true;
}
