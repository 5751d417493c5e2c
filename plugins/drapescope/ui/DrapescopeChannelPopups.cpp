/*
 * Fills a popup with fixed rows and the document's alpha channels, then translates both ways
 * between a popup row and the name and index kept in a panel. The base class does the translating
 * and reaches the panel through StoredName and Store, which the mask and shadows classes supply
 * along with their fixed rows. The popup starts disabled on row 0, and a choice goes nowhere until
 * a current-panel message has brought a panel. Row texts and stored names both pass through
 * UnmarkedText before they are compared, so a new comparison has to do the same.
 */
#include "plugins/drapescope/ui/DrapescopeChannelPopups.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PopupFunctions.h"
#include "libs/adm/jovADMEntry.h"
#include "libs/adm/jovADMList.h"
#include "libs/geometric/CDrapescopePanel.h"
#include "plugins/drapescope/CPILayerDrapescope.h"
#include "plugins/drapescope/DrapescopeChannels.h"
#include "plugins/drapescope/DrapescopeChecks.h"

#include <cstdio>

namespace {

constexpr int32_t kNameCapacity = 256;

// A missing item, list or entry gives an empty string, so callers need no checks of their own.
std::string EntryText(wxControl* item, int32_t index)
{
    jovADMList* list = item ? sADMItem.GetList(item) : nullptr;
    jovADMEntry* entry = list ? list->IndexEntry(index) : nullptr;
    if (!entry)
        return {};
    char text[kNameCapacity] = {};
    entry->GetText(text, sizeof text);
    return UnmarkedText(text);
}

} // namespace

DrapescopeChannelPopupPane::DrapescopeChannelPopupPane(wxControl* item,
                                                       std::span<const PSChannelInfo> channels,
                                                       std::vector<Fixed> fixed, int32_t message)
    : PopupPane(item, 0, nullptr), m_channels(channels.begin(), channels.end()), m_fixed(std::move(fixed)),
      m_message(message)
{
    ClearPopupEntries(m_item);
    int32_t index = 0;
    for (const Fixed& entry : m_fixed)
        if (entry.stringID)
            InsertPopupEntryFromResource(m_item, entry.stringID, index++, nullptr, 0);
        else
            InsertPopupSeparator(m_item, index++);
    // The separator waits for the first alpha channel, so a document without one gets no dangling
    // line. It also shifts the rows: with one fixed entry, the first alpha channel is row 2.
    bool any = false;
    for (const PSChannelInfo& channel : m_channels)
        if (channel.isAlpha) {
            if (!any)
                InsertPopupSeparator(m_item, index++);
            any = true;
            AppendPopupEntryText(m_item, UnmarkedText(channel.name).c_str(), index++, nullptr, 0);
        }
    SelectPopupEntry(m_item, 0);
    sADMItem.Enable(m_item, 0);
}

void DrapescopeChannelPopupPane::ListenToMessage(int32_t message, void* parameter)
{
    if (message != drapescope_messages::kCurrentPanel) {
        PopupPane::ListenToMessage(message, parameter);
        return;
    }
    // A null panel is remembered too, which makes Broadcast ignore choices until a real one
    // arrives.
    m_panel = static_cast<CDrapescopePanel*>(parameter);
    if (!m_panel)
        return;
    const std::string stored = UnmarkedText(StoredName(*m_panel).c_str());
    // Row 0 stands for an empty name and for a name found nowhere, such as a channel the document
    // no longer has.
    int32_t selected = 0;
    for (size_t k = 0; k < m_fixed.size(); ++k)
        if (m_fixed[k].stringID && !stored.empty() && stored == m_fixed[k].name)
            selected = int32_t(k);
    if (selected == 0 && !stored.empty())
        for (int32_t k = int32_t(m_fixed.size()); k < GetPopupEntryCount(m_item); ++k)
            if (EntryText(m_item, k) == stored) {
                selected = k;
                break;
            }
    SelectPopupEntry(m_item, selected);
    sADMItem.Enable(m_item, 1);
}

void DrapescopeChannelPopupPane::Broadcast(int32_t index)
{
    if (!m_panel || index < 0)
        return;
    std::string name;
    int16_t channel = -1;
    // The constructor inserts the fixed entries first and in order, so a row below their count is
    // also the place in m_fixed.
    if (size_t(index) < m_fixed.size()) {
        if (!m_fixed[size_t(index)].stringID)
            return; // a separator
        name = m_fixed[size_t(index)].name;
        channel = m_fixed[size_t(index)].index;
    } else {
        // With three colour channels ahead of the first alpha channel, the mask popup shows that
        // channel on row 2 but stores index 3.
        name = EntryText(m_item, index);
        // The place in the document's channel list, not in the popup.
        channel = int16_t(drapescope::FindChannelByName(name, m_channels));
    }
    // The panel is changed before the message goes out, so a listener that reads it back finds the
    // new choice.
    Store(*m_panel, name, channel);
    char stored[kNameCapacity] = {};
    std::snprintf(stored, sizeof stored, "%s", name.c_str());
    BroadcastQuietly(m_message, stored);
}

// The fixed entry's name is empty, so it is never matched by name; the base class reaches it
// through its default of row 0.
DrapescopeMaskPopupPane::DrapescopeMaskPopupPane(wxControl* item, std::span<const PSChannelInfo> channels)
    : DrapescopeChannelPopupPane(item, channels, {{17050, "", -1}}, kMessage)
{
}

std::string DrapescopeMaskPopupPane::StoredName(const CDrapescopePanel& panel) const
{
    char name[kNameCapacity] = {};
    panel.GetMaskName(name, sizeof name);
    return name;
}

void DrapescopeMaskPopupPane::Store(CDrapescopePanel& panel, const std::string& name, int16_t index) const
{
    panel.SetMaskName(name.c_str());
    panel.SetMaskIndex(index);
}

// The middle entry has string 0 and becomes a separator on row 1, which puts the image entry on
// row 2.
DrapescopeShadowsPopupPane::DrapescopeShadowsPopupPane(wxControl* item,
                                                       std::span<const PSChannelInfo> channels)
    : DrapescopeChannelPopupPane(item, channels,
                                 {{17051, kShadowsNoneName, -2}, {0, "", 0}, {16081, kShadowsImageName, -1}},
                                 kMessage)
{
}

std::string DrapescopeShadowsPopupPane::StoredName(const CDrapescopePanel& panel) const
{
    char name[kNameCapacity] = {};
    panel.GetShadowsName(name, sizeof name);
    return name;
}

void DrapescopeShadowsPopupPane::Store(CDrapescopePanel& panel, const std::string& name, int16_t index) const
{
    panel.SetShadowsName(name.c_str());
    panel.SetShadowsIndex(index);
}
