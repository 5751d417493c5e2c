#pragma once
// The process-wide ink-scheme list of the library: schemes held by value under one
// mutex, filled from a folder of scheme files; callers only ever get copies.
#include "libs/color/NInkScheme.h"
#include "libs/utilities/NMutex.h"

#include <memory>
#include <string>
#include <vector>

struct InkSchemeInfo;

namespace tvrk::color {

class InkSchemeList
{
public:
    static InkSchemeList& Get();

    void Clear();
    // Walks folder and its subfolders (each folder once, by device and inode) and
    // appends a copy of every valid scheme of an "xml" file (any case). 0, or -1
    // when the walk failed; the schemes appended before stay.
    int LoadFolder(const std::string& folder, int options);
    // A copy of the first scheme whose "Name" is name without regard to case; null
    // when none is.
    NInkScheme* CopyByName(const std::string& name);

private:
    NMutex m_mutex;
    std::vector<std::unique_ptr<NInkScheme>> m_schemes;
};

// The record of jovColor_GetInkSchemeInformation: 0, or -1 for an "RGB" value that
// is not a list of integers (the inks filled before stay).
int FillInkSchemeInfo(const NInkScheme& scheme, InkSchemeInfo& info);

} // namespace tvrk::color
