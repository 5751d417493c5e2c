/*
 * Keeps one flag per document id in a function-local list that both calls search from the front,
 * so setting a known id overwrites its pair and the list grows only when an id is new.
 */
#include "plugins/repeatfamily/DocumentAutoRapportFlags.h"

#include <utility>
#include <vector>

namespace {

std::vector<std::pair<int32_t, bool>>& Flags()
{
    static std::vector<std::pair<int32_t, bool>> flags;
    return flags;
}

} // namespace

void SetDocumentAutoRapportFlag(int32_t documentId, bool active)
{
    for (auto& [id, flag] : Flags())
        if (id == documentId) {
            flag = active;
            return;
        }
    Flags().emplace_back(documentId, active);
}

bool GetDocumentAutoRapportFlag(int32_t documentId, bool* active)
{
    for (const auto& [id, flag] : Flags())
        if (id == documentId) {
            if (active)
                *active = flag;
            return true;
        }
    return false;
}
