/*
 * Holds two borrowed pointers in module variables; setting replaces both together and deletes
 * neither, so passing nulls clears them.
 */
#include "framework/host/stages/SharedLists.h"

namespace {

CPIFileSharedList* g_files = nullptr;
CPIImageRectSharedList* g_rectangles = nullptr;

} // namespace

void SetSharedLists(CPIFileSharedList* files, CPIImageRectSharedList* rectangles)
{
    g_files = files;
    g_rectangles = rectangles;
}

CPIFileSharedList* GetSharedFileList()
{
    return g_files;
}

CPIImageRectSharedList* GetImageRectSharedList()
{
    return g_rectangles;
}
