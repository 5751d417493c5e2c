#include "framework/extensions/ColorationUndoHook.h"

namespace {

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
