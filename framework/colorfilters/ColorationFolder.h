#pragma once
// The folders of colorations, coloration sets and their extensions are directory paths;
// none stays an empty path.

#include "libs/utilities/NPath.h"

inline NPath ColorationFolder(const NPath& folder)
{
    NPath path(folder);
    if (!path.IsEmpty())
        path.MakeDirectory();
    return path;
}
