/*
 * Fills the separation and filter menus from two static tables and switches their entries on or
 * off. A table row's position becomes its entry index, and that same index is handed to the
 * caller's predicate, so separators take up an index too. Filling clears the list, inserts the
 * rows in order and then runs the enabling pass, which can also be run alone on a list already
 * filled.
 */
#include "plugins/kalidor/SeparationViewMenus.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/PaneText.h"
#include "framework/panes/PopupFunctions.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"

#include <string>
#include <vector>

namespace {

constexpr int32_t kCtrl = kShortcutCtrl, kAlt = kShortcutAlt, kShift = kShortcutShift;
constexpr int32_t kDeleteKey = 16019; // the label of the delete entry and nothing else
constexpr int32_t kHome = 16075, kUp = 16076, kDown = 16077, kEnd = 16078;

const std::vector<MenuEntrySpec>& Entries(ListMenu menu)
{
    // Row order must match SeparationViewListPane::Command, blank rows included: the blank row at
    // 3 puts undo at 4, and the one at 6 puts the move to the start at 7. Inserting or removing a
    // row shifts every later command.
    static const std::vector<MenuEntrySpec> separation = {
        {16020, "N", 0, kCtrl},
        {16021, "D", 0, kCtrl},
        {kDeleteKey, "Del", 0, 0},
        {},
        {17154, "Z", 0, kCtrl},
        {17155, "Z", 0, kCtrl | kShift},
        {},
        {16023, nullptr, kHome, kCtrl},
        {16022, nullptr, kUp, kCtrl},
        {16024, nullptr, kDown, kCtrl},
        {16025, nullptr, kEnd, kCtrl},
        {},
        {16026, "O", 0, kCtrl},
        {16027, "S", 0, kCtrl},
        {},
        {16028, "A", 0, kCtrl | kShift},
        {16029, "M", 0, kCtrl | kShift},
    };
    static const std::vector<MenuEntrySpec> filter = {
        {16031, "D", 0, kCtrl | kAlt},
        {kDeleteKey, "Del", 0, kAlt},
        {},
        {16030, "C", 0, kCtrl},
        {16032, "V", 0, kCtrl},
        {},
        {16034, nullptr, kHome, kCtrl | kAlt},
        {16033, nullptr, kUp, kCtrl | kAlt},
        {16035, nullptr, kDown, kCtrl | kAlt},
        {16036, nullptr, kEnd, kCtrl | kAlt},
        {},
        {16045, "E", 0, kCtrl | kAlt},
        {16037, "L", 0, kCtrl | kAlt},
        {16038, "B", 0, kCtrl | kAlt},
        {16039, "C", 0, kCtrl | kAlt},
        {16040, "K", 0, kCtrl | kAlt},
        {16041, "W", 0, kCtrl | kAlt},
        {16042, "H", 0, kCtrl | kAlt},
        {16043, "S", 0, kCtrl | kAlt},
        {16044, "I", 0, kCtrl | kAlt},
    };
    return menu == ListMenu::Separation ? separation : filter;
}

} // namespace

void FillListMenu(jovADMList* list, SPPlugin* plugin, ListMenu menu,
                  const std::function<bool(int32_t)>& enabled)
{
    if (!list)
        return;
    jovADMListSuite lists;
    // Removing entry 0 until the count reaches zero needs no index bookkeeping while the list
    // shrinks.
    while (lists.NumberOfEntries(list) > 0)
        lists.RemoveEntry(list, 0);
    const std::vector<MenuEntrySpec>& entries = Entries(menu);
    for (int32_t i = 0; i < int32_t(entries.size()); ++i) {
        const MenuEntrySpec& e = entries[size_t(i)];
        // A default-constructed row has text 0; it is inserted at its own index so the entries
        // after it keep their command numbers.
        if (e.text == 0) {
            ListInsertSeparator(list, i);
            continue;
        }
        const std::string label = GetPluginString(plugin, e.text);
        // Letter keys are spelled in the table, while rows with a null key, such as the arrow
        // moves, take the name from the plug-in's strings.
        const std::string key = e.key ? std::string(e.key) : GetPluginString(plugin, e.keyString);
        ListInsertEntryText(list, plugin, label.c_str(), i, key.c_str(), e.modifiers);
    }
    // With an empty function the entries stay as inserted.
    if (enabled)
        EnableListMenuEntries(list, enabled);
}

void EnableListMenuEntries(jovADMList* list, const std::function<bool(int32_t)>& enabled)
{
    if (!list || !enabled)
        return;
    jovADMListSuite lists;
    jovADMEntrySuite entries;
    // Separators are skipped but still counted, so enabled is asked with the command's own index.
    for (int32_t i = 0; i < lists.NumberOfEntries(list); ++i)
        if (jovADMEntry* entry = lists.IndexEntry(list, i); entry && !entries.IsSeparator(entry))
            entries.Enable(entry, enabled(i) ? 1 : 0);
}
