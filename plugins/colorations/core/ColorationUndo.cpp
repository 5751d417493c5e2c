/*
 * Connects the coloration views' undo operations to per-coloration histories of whole copies. The
 * provider looks up the current registry on every call, fetches the coloration's history by serial
 * number and records, discards or swaps states there; the static registry calls reach the same
 * histories. Constructing a registry makes it current and hooks coloration destruction, so a
 * history goes when its coloration does. The provider itself is one static object that holds the
 * shared texture list between install and removal.
 */
#include "plugins/colorations/core/ColorationUndo.h"

#include "framework/extensions/ColorationUndoHook.h"
#include "framework/host/stages/CPIFileSharedList.h"
#include "libs/color/NColorations.h"

namespace {

ColorationUndoRegistry* g_current = nullptr;

class RegistryUndoProvider : public ColorationUndoProvider
{
public:
    CPIFileSharedList* textures = nullptr;

    // Answers 0 when the copy was recorded and 1 when there is no current registry or no
    // coloration.
    int16_t RecordStep(NColoration* coloration, bool clearRedo) override
    {
        NUndo<NColoration>* history = HistoryOf(coloration);
        if (!history)
            return 1;
        history->Push(*coloration, clearRedo);
        return 0;
    }
    int16_t DiscardStep(NColoration* coloration) override
    {
        NUndo<NColoration>* history = HistoryOf(coloration);
        // An empty history also answers 1, as DiscardLast then has nothing to drop.
        return history && history->DiscardLast() ? 0 : 1;
    }
    int16_t Undo(NColoration* coloration) override { return Step(coloration, false); }
    int16_t Redo(NColoration* coloration) override { return Step(coloration, true); }
    void ClearRedo(NColoration* coloration) override
    {
        if (NUndo<NColoration>* history = HistoryOf(coloration))
            history->ClearRedo();
    }

private:
    static NUndo<NColoration>* HistoryOf(NColoration* coloration)
    {
        ColorationUndoRegistry* registry = ColorationUndoRegistry::GetCurrent();
        return coloration && registry ? &registry->GetUndo(*coloration) : nullptr;
    }
    // With undo states A, B and current state C, an undo writes B into the coloration and keeps C
    // for redo; a redo then brings C back and returns B to the undo list.
    int16_t Step(NColoration* coloration, bool redo)
    {
        NUndo<NColoration>* history = HistoryOf(coloration);
        if (!history)
            return 1;
        // The files stay listed while the coloration that names them changes: released
        // for the old state, acquired for the new one.
        if (textures)
            ReleaseOrAcquireColorationTextures(*coloration, *textures, false);
        // On an empty list NUndo hands back a default-constructed state, and copying that would
        // wipe the coloration. Having nothing to step to still answers 0.
        if (redo ? history->CanRedo() : history->CanUndo()) {
            const NColoration state = redo ? history->Redo(*coloration) : history->Undo(*coloration);
            coloration->CopyFrom(state);
        }
        if (textures)
            ReleaseOrAcquireColorationTextures(*coloration, *textures, true);
        return 0;
    }
};

RegistryUndoProvider g_provider;

void ForgetDestroyed(const NColoration& coloration)
{
    ColorationUndoRegistry::Forget(&coloration);
}

} // namespace

ColorationUndoRegistry::ColorationUndoRegistry()
{
    g_current = this;
    SetColorationDestroyedHook(ForgetDestroyed);
}

ColorationUndoRegistry::~ColorationUndoRegistry()
{
    // A newer registry may have become current meanwhile; its pointer and hook must survive the
    // end of this one.
    if (g_current == this) {
        // Cleared before the member map is destroyed, so the dying history copies do not call back
        // into it.
        g_current = nullptr;
        SetColorationDestroyedHook(nullptr);
    }
}

NUndo<NColoration>& ColorationUndoRegistry::GetUndo(const NColoration& coloration)
{
    // operator[] inserts a null pointer for an unknown serial, which is filled at once, so the
    // returned reference is always valid. It ends with Forget or the registry.
    auto& history = m_histories[coloration.GetSerial()];
    if (!history)
        history = std::make_unique<NUndo<NColoration>>();
    return *history;
}

void ColorationUndoRegistry::Forget(const NColoration& coloration)
{
    const auto found = m_histories.find(coloration.GetSerial());
    if (found == m_histories.end())
        return;
    // The history's copies are colorations too: they die after the entry has gone, so
    // their own calls here find nothing to erase.
    std::unique_ptr<NUndo<NColoration>> history = std::move(found->second);
    m_histories.erase(found);
}

bool ColorationUndoRegistry::PushState(NColoration* coloration, bool trimRedo)
{
    ColorationUndoRegistry* registry = g_current;
    if (!registry || !coloration)
        return false;
    registry->GetUndo(*coloration).Push(*coloration, trimRedo);
    return true;
}

void ColorationUndoRegistry::DiscardState(NColoration* coloration)
{
    if (g_current && coloration)
        g_current->GetUndo(*coloration).DiscardLast();
}

void ColorationUndoRegistry::KeepState(NColoration* coloration)
{
    if (g_current && coloration)
        g_current->GetUndo(*coloration).ClearRedo();
}

void ColorationUndoRegistry::Forget(const NColoration* coloration)
{
    if (g_current && coloration)
        g_current->Forget(*coloration);
}

ColorationUndoRegistry* ColorationUndoRegistry::GetCurrent()
{
    return g_current;
}

void InstallColorationsUndo(CPIFileSharedList* textures)
{
    // The list is set before the provider becomes reachable, and removal runs in the opposite
    // order. The list is not owned here.
    g_provider.textures = textures;
    InstallColorationUndoProvider(&g_provider);
}

void RemoveColorationsUndo()
{
    InstallColorationUndoProvider(nullptr);
    g_provider.textures = nullptr;
}
