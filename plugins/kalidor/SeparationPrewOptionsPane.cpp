/*
 * Fills a popup from a fixed table, keeps one mode entry checked and turns each choice into a
 * quiet broadcast that carries the preview's client id. A new mode goes from Notify through the
 * check marks to OnMenuChoice, which also sets the preview's profile name. The simulation is a
 * separate flag with its own path, ToggleSimulation, which the menu and the key command share.
 * Init sends the starting mode once, and Notify makes sure that has happened before it handles a
 * choice.
 */
#include "plugins/kalidor/SeparationPrewOptionsPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/panes/PopupFunctions.h"
#include "framework/panes/PreviewPane.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "plugins/kalidor/KalidorMessages.h"

#include <cctype>
#include <cstring>

namespace {

using M = KalidorMessages;

// Text and broadcast code of each entry; a text of 0 is a separator.
struct Entry
{
    int32_t text;
    int32_t message;
};
// The position in this table is both the popup index and the mode number, so moving a row changes
// what a mode number means. IsModeEntry also relies on the simulation coming after all modes.
constexpr Entry kEntries[SeparationPrewOptionsPane::kEntryCount] = {
    {16010, M::kViewOriginal},
    {16011, M::kViewSeparatedColors},
    {16012, M::kViewUnseparatedColors},
    {0, 0},
    {16013, M::kViewColor},
    {16014, M::kViewGray},
    {16015, M::kViewMask},
    {16016, M::kViewPlainMask},
    {0, 0},
    {16017, M::kViewSimulate},
};

constexpr int32_t kCtrl = 0x40;

} // namespace

SeparationPrewOptionsPane::SeparationPrewOptionsPane(wxControl* item, int32_t mode, PreviewPane* preview,
                                                     const char* profileName)
    : ArrowMenuButtonPane(item, nullptr, true, false), CCommander(GetGlobalDataController()),
      m_mode(IsModeEntry(mode) ? mode : kNoMode), m_preview(preview)
{
    // The strict comparison leaves room for the closing NUL: 255 characters fit, 256 leave the
    // buffer empty.
    if (profileName && std::strlen(profileName) < sizeof m_profileName)
        std::strcpy(m_profileName, profileName);
    // During construction this virtual call reaches this class's BuildMenu, not an override in a
    // derived class.
    BuildMenu();
}

SeparationPrewOptionsPane::~SeparationPrewOptionsPane() = default;

bool SeparationPrewOptionsPane::IsModeEntry(int32_t index)
{
    // Rows 3 and 8 have text 0, so the modes are 0 to 2 and 4 to 7.
    return index >= 0 && index < kSimulateEntry && kEntries[index].text != 0;
}

int32_t SeparationPrewOptionsPane::MessageOfEntry(int32_t index)
{
    return index >= 0 && index < kEntryCount ? kEntries[index].message : 0;
}

void SeparationPrewOptionsPane::BuildMenu()
{
    // Emptied first, so a second call does not double the entries.
    ClearPopupEntries(m_item);
    for (int32_t i = 0; i < kEntryCount; ++i) {
        if (kEntries[i].text != 0)
            InsertPopupEntryFromResource(m_item, kEntries[i].text, -1, nullptr, 0);
        else
            InsertPopupSeparator(m_item, -1);
    }
    UpdateChecks();
}

void SeparationPrewOptionsPane::UpdateChecks()
{
    jovADMList* list = sADMItem.GetList(m_item);
    if (!list)
        return;
    jovADMListSuite lists;
    jovADMEntrySuite entries;
    for (int32_t i = 0; i < kEntryCount; ++i)
        if (kEntries[i].text != 0)
            if (jovADMEntry* entry = lists.IndexEntry(list, i))
                entries.Check(entry, i == kSimulateEntry ? m_simulate : i == m_mode);
}

int32_t SeparationPrewOptionsPane::Init()
{
    // The first draw and the first notification both ask; the stages hear the mode once.
    if (!m_started) {
        // Set before the broadcast, so a listener that leads back here cannot send the mode twice.
        m_started = true;
        if (m_mode != kNoMode) {
            UpdateChecks();
            OnMenuChoice(m_mode);
        }
    }
    return ArrowMenuButtonPane::Init();
}

void SeparationPrewOptionsPane::Notify(jovADMNotifier* notifier)
{
    if (!m_started)
        Init();
    int32_t index = 0;
    if (!GetChosenEntry(notifier, index) || index < 0 || index >= kEntryCount || kEntries[index].text == 0)
        return;
    if (index == kSimulateEntry) {
        ToggleSimulation();
        return;
    }
    const bool same = index == m_mode;
    m_mode = index;
    // The menu may have toggled the chosen entry itself: the marks are set again either way.
    UpdateChecks();
    // Choosing the current mode again only restores the marks; the stages hear nothing.
    if (!same)
        OnMenuChoice(index);
}

void SeparationPrewOptionsPane::ToggleSimulation()
{
    m_simulate = m_simulate ? 0 : 1;
    UpdateChecks();
    OnMenuChoice(kSimulateEntry);
}

void SeparationPrewOptionsPane::OnMenuChoice(int32_t index)
{
    const int32_t message = MessageOfEntry(index);
    if (message == 0)
        return;
    int32_t id = m_preview ? m_preview->GetClientID() : -1;
    // The id is a local variable, so a listener has to copy it during the call. It is -1 when
    // there is no preview.
    BroadcastQuietly(message, &id);
    if (index == kSimulateEntry || !m_preview)
        return;
    // The original is shown through the document's profile, the other modes without one;
    // the pane redraws only when that changes.
    m_preview->SetProfileName(index == 0 ? m_profileName : "");
}

bool SeparationPrewOptionsPane::ObeyCommand(uint32_t command, void* parameter)
{
    // The key is in the high 16 bits and the modifiers in the low 16: 0x00590040 gives key 0x59,
    // 'Y', with kCtrl. The bound of 128 keeps large key codes away from toupper, which is defined
    // only for unsigned char values and EOF.
    const uint16_t key = uint16_t(command >> 16);
    const int32_t modifiers = int32_t(command & 0xFFFF);
    if ((modifiers & kCtrl) && key < 128 && std::toupper(key) == 'Y')
        ToggleSimulation();
    // Never claimed: the other preview's options take the same key.
    return CCommander::ObeyCommand(command, parameter);
}
