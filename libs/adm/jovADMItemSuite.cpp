/*
 * Keeps the per-item tables consistent while suites are copied, moved and destroyed and while
 * controls die. The tables are keyed by control address, and a set of watched controls records
 * whose destruction event is bound to this suite. Such a binding names one particular suite
 * object, so it cannot travel with the tables: copies and moves bind again for the new holder.
 * When a watched control is destroyed, its entries are erased here, and a suite that goes away
 * first unbinds itself so that no control calls into it later.
 */
#include "libs/adm/jovADMItemSuite.h"

#include <wx/control.h>
#include <wx/event.h>

#include <iterator>
#include <set>

int32_t jovADMItemSuite::m_fontSizeSmall = 7;
int32_t jovADMItemSuite::m_fontSizeNormal = 10;
int32_t jovADMItemSuite::m_fontSizeLarge = 12;

jovADMItemSuite::jovADMItemSuite(jovADMDialogSuite5* dialogSuite) : m_dialogSuite(dialogSuite) {}

// The tables start out empty, so the assignment finds nothing to unwatch and simply fills them.
jovADMItemSuite::jovADMItemSuite(const jovADMItemSuite& other) : m_dialogSuite(other.m_dialogSuite)
{
    *this = other;
}

jovADMItemSuite::jovADMItemSuite(jovADMItemSuite&& other) noexcept : m_dialogSuite(other.m_dialogSuite)
{
    // The source keeps empty tables.
    TakeTables(other);
}

jovADMItemSuite& jovADMItemSuite::operator=(const jovADMItemSuite& other)
{
    if (this != &other) {
        // This must come before the new items are watched, since it empties the set that they are
        // added to.
        UnwatchItems();
        m_trackProcs = other.m_trackProcs;
        m_drawProcs = other.m_drawProcs;
        // Only the pointers are copied, so both suites then refer to the same user and custom
        // data.
        m_userData = other.m_userData;
        m_customData = other.m_customData;
        m_lastKeys = other.m_lastKeys;
        m_precisions = other.m_precisions;
        m_limits = other.m_limits;
        m_notifyProcs = other.m_notifyProcs;
        m_currentItems = other.m_currentItems;
        m_smallIncrements = other.m_smallIncrements;
        m_largeIncrements = other.m_largeIncrements;
        // The copy hears the destruction of the items it now holds entries of.
        for (wxControl* item : other.m_watchedItems)
            WatchItem(item);
    }
    m_dialogSuite = other.m_dialogSuite;
    return *this;
}

jovADMItemSuite& jovADMItemSuite::operator=(jovADMItemSuite&& other) noexcept
{
    if (this != &other) {
        // Emptying this suite first means the swap hands empty tables to the source.
        ClearTables();
        TakeTables(other);
    }
    m_dialogSuite = other.m_dialogSuite;
    return *this;
}

jovADMItemSuite::~jovADMItemSuite()
{
    UnwatchItems();
}

void jovADMItemSuite::ClearTables()
{
    m_trackProcs.clear();
    m_drawProcs.clear();
    m_userData.clear();
    m_customData.clear();
    m_lastKeys.clear();
    m_precisions.clear();
    m_limits.clear();
    m_notifyProcs.clear();
    m_currentItems.clear();
    m_smallIncrements.clear();
    m_largeIncrements.clear();
    UnwatchItems();
}

// The watched set is left out on purpose, because the event bindings behind it belong to one
// suite. TakeTables moves those separately.
void jovADMItemSuite::SwapTables(jovADMItemSuite& other)
{
    m_trackProcs.swap(other.m_trackProcs);
    m_drawProcs.swap(other.m_drawProcs);
    m_userData.swap(other.m_userData);
    m_customData.swap(other.m_customData);
    m_lastKeys.swap(other.m_lastKeys);
    m_precisions.swap(other.m_precisions);
    m_limits.swap(other.m_limits);
    m_notifyProcs.swap(other.m_notifyProcs);
    m_currentItems.swap(other.m_currentItems);
    m_smallIncrements.swap(other.m_smallIncrements);
    m_largeIncrements.swap(other.m_largeIncrements);
}

void jovADMItemSuite::TakeTables(jovADMItemSuite& other)
{
    // A copy is needed because UnwatchItems clears the source's set before the loop below runs.
    const std::set<wxControl*> items = other.m_watchedItems;
    other.UnwatchItems();
    SwapTables(other);
    for (wxControl* item : items)
        WatchItem(item);
}

void jovADMItemSuite::WatchItem(wxControl* item)
{
    // The insertion succeeds only the first time, so an item gets one binding however many entries
    // it has.
    if (item && m_watchedItems.insert(item).second)
        item->Bind(wxEVT_DESTROY, &jovADMItemSuite::HandleDestroyEvent, this);
}

void jovADMItemSuite::UnwatchItems()
{
    // Every watched item still lives: a destroyed one has left the set.
    for (wxControl* item : m_watchedItems)
        item->Unbind(wxEVT_DESTROY, &jovADMItemSuite::HandleDestroyEvent, this);
    m_watchedItems.clear();
}

void jovADMItemSuite::HandleDestroyEvent(wxWindowDestroyEvent& event)
{
    event.Skip();
    // Compared as addresses only: the window is already partly destroyed, and a child's
    // destruction may reach its parent's handlers too.
    const void* const object = event.GetEventObject();
    for (wxControl* item : m_watchedItems) {
        if (static_cast<const void*>(item) == object) {
            // ForgetItem erases from the set being walked, so the loop must end here.
            ForgetItem(item);
            return;
        }
    }
}

void jovADMItemSuite::ForgetItem(wxControl* item)
{
    m_trackProcs.erase(item);
    m_drawProcs.erase(item);
    m_userData.erase(item);
    m_customData.erase(item);
    m_lastKeys.erase(item);
    m_precisions.erase(item);
    m_limits.erase(item);
    m_notifyProcs.erase(item);
    m_smallIncrements.erase(item);
    m_largeIncrements.erase(item);
    // This table is keyed by dialog, so the item is searched for among the values, and more than
    // one dialog may name it.
    for (auto it = m_currentItems.begin(); it != m_currentItems.end();)
        it = it->second == item ? m_currentItems.erase(it) : std::next(it);
    m_watchedItems.erase(item);
}
