#pragma once
// One undo step of a separation-editor command: the whole separation is pushed before the
// change; afterwards the redo history is cleared when something changed, or the pushed
// state is dropped when nothing did, so a command that finds nothing to do leaves no step.
// A push that failed (no memory for the snapshot) is never dropped: that would throw away
// the step of an earlier command.
//
// Model is anything with the separation's undo interface (CSeparation, CSeparationMarked).

#include <cstdint>

template <class Model> class SeparationUndoStep
{
public:
    SeparationUndoStep(Model* model, bool clearRedo)
        : m_model(model), m_pushed(model && model->SaveUndoState(clearRedo) == 0)
    {
    }
    SeparationUndoStep(const SeparationUndoStep&) = delete;
    SeparationUndoStep& operator=(const SeparationUndoStep&) = delete;
    // An unfinished step counts as "nothing changed".
    ~SeparationUndoStep() { Finish(false); }

    bool Pushed() const { return m_pushed; }

    void Finish(bool changed)
    {
        if (m_done || !m_model)
            return;
        m_done = true;
        if (changed)
            m_model->ClearRedo();
        else if (m_pushed)
            m_model->DropUndoState();
    }
    // The change happened; the redo history goes.
    void Commit() { Finish(true); }
    // Nothing changed; the pushed state goes.
    void Drop() { Finish(false); }

private:
    Model* m_model;
    bool m_pushed;
    bool m_done = false;
};
