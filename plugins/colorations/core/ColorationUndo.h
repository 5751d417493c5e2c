#pragma once
// Undo and redo of coloration edits while the main window is open. Each coloration has
// its own history of whole copies, unbounded both ways, in the run's registry; the
// editors record a copy before a change, then clear redo when the change is accepted or
// discard the copy when it is cancelled or changes nothing.
//
// The registry is keyed by the coloration object, through the serial number every
// NColoration object carries, so that a coloration created later at the address of a
// deleted one starts with an empty history. Host thread only.

#include "libs/color/NColoration.h"
#include "libs/utilities/NBaseObject.h"

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class CPIFileSharedList;

template <class State> class NUndo : public NBaseObject
{
public:
    NUndo() = default;
    NUndo(const NUndo& other) : NBaseObject() { Assign(other); }
    NUndo& operator=(const NUndo&) = delete;
    ~NUndo() override = default;

    void AssertValid() const override {}

    // Both lists become copies of other's, in the same order.
    virtual void Assign(const NUndo& other)
    {
        if (this == &other)
            return;
        m_undo = CopyOf(other.m_undo);
        m_redo = CopyOf(other.m_redo);
    }

    bool Push(const State& state, bool clearRedo)
    {
        m_undo.push_back(std::make_unique<State>(state));
        if (clearRedo)
            m_redo.clear();
        return true;
    }
    bool DiscardLast()
    {
        if (m_undo.empty())
            return false;
        m_undo.pop_back();
        return true;
    }
    // The newest undo state, with current kept for redo; a new empty state when there is
    // nothing to undo.
    State Undo(const State& current) { return Step(m_undo, m_redo, current); }
    State Redo(const State& current) { return Step(m_redo, m_undo, current); }
    bool CanUndo() const { return !m_undo.empty(); }
    bool CanRedo() const { return !m_redo.empty(); }
    void ClearRedo() { m_redo.clear(); }

    // Oldest first.
    size_t UndoCount() const { return m_undo.size(); }
    size_t RedoCount() const { return m_redo.size(); }
    const State& UndoAt(size_t i) const { return *m_undo[i]; }
    const State& RedoAt(size_t i) const { return *m_redo[i]; }

private:
    using States = std::vector<std::unique_ptr<State>>;

    static States CopyOf(const States& states)
    {
        States copies;
        copies.reserve(states.size());
        for (const auto& s : states)
            copies.push_back(std::make_unique<State>(*s));
        return copies;
    }
    static State Step(States& from, States& to, const State& current)
    {
        if (from.empty())
            return State();
        std::unique_ptr<State> taken = std::move(from.back());
        from.pop_back();
        to.push_back(std::make_unique<State>(current));
        return State(*taken);
    }

    States m_undo;
    States m_redo;
};

class ColorationUndoRegistry
{
public:
    // The run's registry: constructing one makes it the current one; deleting it (with
    // every history) leaves none.
    ColorationUndoRegistry();
    ~ColorationUndoRegistry();
    ColorationUndoRegistry(const ColorationUndoRegistry&) = delete;
    ColorationUndoRegistry& operator=(const ColorationUndoRegistry&) = delete;

    // The coloration's history, created empty on first use.
    NUndo<NColoration>& GetUndo(const NColoration& coloration);
    // Drops the coloration's history (the coloration is being deleted).
    void Forget(const NColoration& coloration);
    size_t Size() const { return m_histories.size(); }

    // The calls of the dialogs and the list, on the current registry: PushState records
    // the coloration's state in its history (dropping the redo part when trimRedo is
    // set); false without a current registry or a coloration. Forget drops its history;
    // every coloration's destructor calls it while a registry is current, so an object
    // made later at the same address never meets an earlier one's history.
    static bool PushState(NColoration* coloration, bool trimRedo = false);
    // The ends of such an edit: DiscardState drops the copy recorded last (cancelled or
    // nothing changed), KeepState clears the redo part (accepted). Nothing without a
    // current registry or a coloration.
    static void DiscardState(NColoration* coloration);
    static void KeepState(NColoration* coloration);
    static void Forget(const NColoration* coloration);

    static ColorationUndoRegistry* GetCurrent();

private:
    std::map<uint64_t, std::unique_ptr<NUndo<NColoration>>> m_histories;
};

// Puts the run's histories behind the marked coloration views' undo operations (at
// "Reload"); textures is the shared image-file list whose files an undo releases and
// re-acquires around the change (may be null). Without a current registry the views
// answer "not supported" as before.
void InstallColorationsUndo(CPIFileSharedList* textures);
// Back to "not supported" (at "Unload").
void RemoveColorationsUndo();
