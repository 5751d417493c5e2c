#pragma once
// History of one document: states recorded before each change as whole-document copies
// (cheap: the copies share tiles until one side writes), named snapshots, and stepping
// back to the previous state.

#include "platform/host/doc/Document.h"

#include <cstddef>
#include <string>
#include <vector>

namespace tvrk::host {

class DocumentHistory
{
public:
    explicit DocumentHistory(size_t maxStates = 20) : maxStates_(maxStates) {}

    // Records the document as a new state named after the change that follows. The
    // oldest states are dropped beyond the limit; snapshots stay.
    void Record(const std::string& name, const Document& doc);
    size_t StateCount() const { return states_.size(); }
    const std::string& StateName(size_t i) const { return states_.at(i).name; }

    // Returns the document to the state recorded last (the one before the latest change)
    // and removes that state. False when there is none.
    bool PreviousState(Document& doc);

    // A snapshot of the document's current state under a name (a second one of the same
    // name replaces the first).
    void MakeSnapshot(const std::string& name, const Document& doc);
    // Returns the document to the named snapshot; the current state is recorded first,
    // so that PreviousState undoes the return. False when no snapshot has the name.
    bool SelectSnapshot(const std::string& name, Document& doc);
    bool HasSnapshot(const std::string& name) const;
    std::vector<std::string> SnapshotNames() const;
    void Clear();

private:
    struct State
    {
        std::string name;
        Document doc;
    };
    size_t maxStates_;
    std::vector<State> states_;
    std::vector<State> snapshots_;
};

} // namespace tvrk::host
