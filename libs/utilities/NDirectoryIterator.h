#pragma once
// Walks the entries of a folder, optionally through its sub-folders, handing
// each to a callback. Symbolic links are followed to their targets; a folder
// already entered in the walk (a link back to an ancestor) is not entered again.
#include <cstdint>

#include "libs/utilities/NFile.h"

class NDirectoryIterator
{
public:
    // 0 continues the walk; anything else stops it and becomes Iterate's result.
    using Callback = int (*)(NFile* entry, void* context);

    NDirectoryIterator(Callback callback, bool reportDirectories);
    explicit NDirectoryIterator(bool reportDirectories);
    virtual ~NDirectoryIterator();

    // depth: levels below the folder that may be entered (0 none, negative no
    // limit). Returns the first non-zero callback result, 0 at the end, -1 on an
    // error (a missing folder, a throwing callback, or no callback at all); every error
    // but the missing folder is told.
    int Iterate(const NFile& folder, bool recurse, void* context, int depth);

private:
    bool reportDirectories;
    Callback callback;
};
