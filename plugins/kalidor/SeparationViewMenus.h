#pragma once
// The menus of the separation list and of the filter list: the same entries in the menu
// button and in the list's context menu, each label with its shortcut in front ("Ctrl+N -
// Nuevo"). The entry index is the command the list runs.

#include <cstdint>
#include <functional>

class jovADMList;
struct SPPlugin;

struct MenuEntrySpec
{
    int32_t text = 0; // plug-in string of the label; 0 for a separator
    const char* key = nullptr;
    int32_t keyString = 0; // plug-in string of the key name when key is null
    int32_t modifiers = 0; // 0x40 Ctrl, 0x80 Alt, 0x20 Shift
};

enum class ListMenu { Separation, Filter };

// Replaces the list's entries by the menu's; every entry for which enabled answers false
// is disabled (separators stay as they are).
void FillListMenu(jovADMList* list, SPPlugin* plugin, ListMenu menu,
                  const std::function<bool(int32_t)>& enabled);
// Enables every entry for which enabled answers true and disables the others (separators
// are left alone).
void EnableListMenuEntries(jovADMList* list, const std::function<bool(int32_t)>& enabled);
