/*
 * Keeps whole-document copies in two lists: states_ works as a stack of earlier states, and
 * snapshots_ holds one copy per name. Stepping back moves the newest state into the document and
 * drops it, while selecting a snapshot copies it and first pushes the current document. Both ways
 * back keep the document's own file path and mark it dirty.
 */
#include "platform/host/doc/DocumentHistory.h"

#include <algorithm>

namespace tvrk::host {

void DocumentHistory::Record(const std::string& name, const Document& doc)
{
    states_.push_back({name, doc});
    // A limit of 0 keeps every state; with a limit of 20, the 21st state pushes out the one at the
    // front.
    if (maxStates_ > 0 && states_.size() > maxStates_)
        states_.erase(states_.begin(), states_.begin() + std::ptrdiff_t(states_.size() - maxStates_));
}

bool DocumentHistory::PreviousState(Document& doc)
{
    if (states_.empty())
        return false;
    const std::string path = doc.FilePath();
    doc = std::move(states_.back().doc);
    doc.SetFilePath(path);
    doc.SetDirty(true);
    states_.pop_back();
    return true;
}

void DocumentHistory::MakeSnapshot(const std::string& name, const Document& doc)
{
    for (auto& s : snapshots_)
        if (s.name == name) {
            s.doc = doc;
            return;
        }
    snapshots_.push_back({name, doc});
}

bool DocumentHistory::SelectSnapshot(const std::string& name, Document& doc)
{
    auto it =
        std::find_if(snapshots_.begin(), snapshots_.end(), [&](const State& s) { return s.name == name; });
    if (it == snapshots_.end())
        return false;
    // Record changes states_ and not snapshots_, so the iterator stays valid.
    Record("Snapshot " + name, doc);
    const std::string path = doc.FilePath();
    doc = it->doc;
    doc.SetFilePath(path);
    doc.SetDirty(true);
    return true;
}

bool DocumentHistory::HasSnapshot(const std::string& name) const
{
    return std::any_of(snapshots_.begin(), snapshots_.end(), [&](const State& s) { return s.name == name; });
}

std::vector<std::string> DocumentHistory::SnapshotNames() const
{
    std::vector<std::string> names;
    for (const auto& s : snapshots_)
        names.push_back(s.name);
    return names;
}

void DocumentHistory::Clear()
{
    states_.clear();
    snapshots_.clear();
}

} // namespace tvrk::host
