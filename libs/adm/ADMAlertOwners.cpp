/*
 * Keeps one list of weak window references and picks an alert's parent from it, the newest shown
 * window first.
 */
#include "libs/adm/ADMAlertOwners.h"

#include <algorithm>
#include <vector>
#include <wx/weakref.h>
#include <wx/window.h>

namespace {

// Oldest first; the entry of a destroyed window turns null.
std::vector<wxWeakRef<wxWindow>>& Owners()
{
    static std::vector<wxWeakRef<wxWindow>> owners;
    return owners;
}

} // namespace

void AddAlertOwner(wxWindow* window)
{
    RemoveAlertOwner(window);
    if (window)
        Owners().emplace_back(window);
}

void RemoveAlertOwner(wxWindow* window)
{
    auto& owners = Owners();
    // Entries of destroyed windows go along with the given one, so a null window only purges
    // those.
    owners.erase(
        std::remove_if(owners.begin(), owners.end(),
                       [window](const wxWeakRef<wxWindow>& owner) { return !owner || owner == window; }),
        owners.end());
}

wxWindow* AlertParentFor(wxWindow* parent)
{
    if (parent)
        return parent;
    const auto& owners = Owners();
    // With A then B added and B hidden, the answer is A.
    for (auto owner = owners.rbegin(); owner != owners.rend(); ++owner)
        if (*owner && (*owner)->IsShown())
            return owner->get();
    return nullptr;
}
