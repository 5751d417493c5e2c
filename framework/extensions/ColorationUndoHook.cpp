/*
 * Keeps one process-wide undo provider for the coloration views and falls back to a default that
 * supports nothing; a helper moves a coloration's texture files in or out of the shared list.
 */
#include "framework/extensions/ColorationUndoHook.h"

#include "framework/host/stages/CPIFileSharedList.h"
#include "libs/color/NColorations.h"

namespace {

// Stands in while g_installed is null, so callers get a usable reference and need no null test.
ColorationUndoProvider g_unsupported;
ColorationUndoProvider* g_installed = nullptr;

} // namespace

ColorationUndoProvider::~ColorationUndoProvider() = default;

int16_t ColorationUndoProvider::RecordStep(NColoration*, bool)
{
    return 1;
}

int16_t ColorationUndoProvider::DiscardStep(NColoration*)
{
    return 1;
}

int16_t ColorationUndoProvider::Undo(NColoration*)
{
    return 1;
}

int16_t ColorationUndoProvider::Redo(NColoration*)
{
    return 1;
}

void ColorationUndoProvider::ClearRedo(NColoration*) {}

void InstallColorationUndoProvider(ColorationUndoProvider* provider)
{
    g_installed = provider;
}

ColorationUndoProvider& CurrentColorationUndoProvider()
{
    return g_installed ? *g_installed : g_unsupported;
}

void ReleaseOrAcquireColorationTextures(const NColoration& coloration, CPIFileSharedList& files, bool acquire)
{
    for (auto it = coloration.ItemsBegin(); it != coloration.ItemsEnd(); ++it) {
        NString path;
        if (!(*it)->GetTexture().GetString("Path", path))
            continue;
        // Resolved the same way for release and acquire, so both name the same file as long as the
        // path and the set's folder have not changed in between.
        if (NColorations* owner = coloration.GetOwner())
            owner->MakeAbsolutePath(path);
        if (path.IsEmpty())
            continue;
        if (acquire)
            files.Open(NPath(path));
        else
            files.Release(NPath(path));
    }
}
