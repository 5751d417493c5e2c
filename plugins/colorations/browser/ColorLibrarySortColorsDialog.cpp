#include "plugins/colorations/browser/ColorLibrarySortColorsDialog.h"

#include <utility>

namespace {

SortColorsDialogRunner& Replacement()
{
    static SortColorsDialogRunner runner;
    return runner;
}

} // namespace

void ReplaceSortColorsDialog(SortColorsDialogRunner runner)
{
    Replacement() = std::move(runner);
}

int32_t RunSortColorsDialog(SPPlugin* plugin, int32_t& method)
{
    if (Replacement())
        return Replacement()(plugin, method);
    return kSortColorsCancel;
}
