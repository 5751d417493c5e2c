/*
 * Counts the living holders and keeps one shared list for them: the first constructor creates it,
 * and the destructor that finds the count at one deletes it. LoadServerActions fills that list
 * from the settings file of a folder, so a holder must exist before it is called; without one it
 * returns silently.
 */
#include "plugins/colorations/web/CStServerActions.h"

#include "libs/utilities/NPath.h"
#include "plugins/colorations/web/CServerActions.h"

#include <filesystem>

namespace {

int32_t g_count = 0;
CServerActions* g_list = nullptr;

} // namespace

CStServerActions::CStServerActions()
{
    if (g_list == nullptr)
        g_list = new CServerActions(nullptr);
    ++g_count;
}

CStServerActions::~CStServerActions()
{
    if (g_count == 1) {
        delete g_list;
        g_list = nullptr;
    }
    if (g_count > 0)
        --g_count;
}

CServerActions* CStServerActions::List()
{
    return g_list;
}

int32_t CStServerActions::GetInstanceCount()
{
    return g_count;
}

int32_t CStServerActions::GetCount() const
{
    return g_list != nullptr ? g_list->Count() : 0;
}

void LoadServerActions(const NPath& folder)
{
    CServerActions* list = CStServerActions::List();
    if (list == nullptr || folder.IsEmpty())
        return;
    const NPath path(folder, kServerSettingsFileName);
    // With an error_code a failed check counts as "not there" instead of throwing.
    std::error_code error;
    if (std::filesystem::exists(std::filesystem::path(path.GetUtf8()), error))
        ReadServerActions(*list, path);
}
