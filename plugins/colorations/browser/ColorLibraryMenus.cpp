/*
 * Reads a menu's entries back from the host's list and picks a starting folder for file dialogs.
 * The two menu readers walk the list in the same order, so position i in one result describes the
 * same entry as position i in the other.
 */
#include "plugins/colorations/browser/ColorLibraryMenus.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "libs/adm/jovADMBasicSuite4.h"
#include "libs/adm/jovADMEntrySuite.h"
#include "libs/adm/jovADMListSuite.h"
#include "platform/base/Utf.h"
#include "plugins/colorations/core/ColorationsPrefs.h"

#include <filesystem>

std::vector<std::string> MenuEntryTexts(wxControl* item)
{
    std::vector<std::string> texts;
    // Without an item or a list the loop ends at once and the result is empty.
    jovADMList* list = item ? sADMItem.GetList(item) : nullptr;
    jovADMListSuite lists;
    jovADMEntrySuite entries;
    for (int32_t i = 0; list && i < lists.NumberOfEntries(list); ++i) {
        jovADMEntry* entry = lists.IndexEntry(list, i);
        if (entries.IsSeparator(entry)) {
            texts.emplace_back("-");
            continue;
        }
        char text[256] = {};
        entries.GetText(entry, text, sizeof text);
        texts.emplace_back(tvrk::base::Utf::Unmarked(text));
    }
    return texts;
}

std::vector<bool> MenuEntryStates(wxControl* item, bool checked)
{
    std::vector<bool> states;
    jovADMList* list = item ? sADMItem.GetList(item) : nullptr;
    jovADMListSuite lists;
    jovADMEntrySuite entries;
    for (int32_t i = 0; list && i < lists.NumberOfEntries(list); ++i) {
        jovADMEntry* entry = lists.IndexEntry(list, i);
        // Separators get a state as well, which keeps the positions in step with MenuEntryTexts.
        states.push_back((checked ? entries.IsChecked(entry) : entries.IsEnabled(entry)) != 0);
    }
    return states;
}

std::string StoredFolderOrPluginFolder(const char* key, SPPlugin* plugin)
{
    const std::string stored = ColorationsPrefs::ReadText(key, "");
    // With an error code is_directory returns false instead of throwing, so a folder that is gone
    // or unreadable falls through to the plug-in's folder.
    std::error_code ec;
    if (!stored.empty() && std::filesystem::is_directory(stored, ec))
        return stored;
    if (!plugin)
        return std::string();
    const SPPlatformFileSpecification spec = jovADMBasicSuite4::GetPluginFileSpec(plugin);
    return std::filesystem::path(spec.path).parent_path().string();
}
