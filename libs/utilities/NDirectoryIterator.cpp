/*
 * Walks a folder depth-first and hands its entries to a callback until one call returns non-zero.
 * Iterate checks the path and the callback, then builds a Walk that WalkFolder carries through the
 * recursion. Exceptions from any level, including those thrown by the callback, end in Iterate's
 * catch and become -1.
 */
#include "libs/utilities/NDirectoryIterator.h"
#include "libs/utilities/Boundary.h"

#include <Poco/DirectoryIterator.h>
#include <Poco/Path.h>

#include <cerrno>
#include <set>
#include <sys/stat.h>
#include <utility>

namespace {

using FolderId = std::pair<dev_t, ino_t>;

struct Walk
{
    NDirectoryIterator::Callback callback;
    bool reportDirectories;
    void* context;
    // Device and inode identify a folder whatever path led to it, so a second link to the same
    // folder is skipped as well as one to an ancestor.
    std::set<FolderId> entered;
};

bool Enter(Walk& walk, const std::string& utf8)
{
    struct stat info
    {
    };
    if (::stat(utf8.c_str(), &info) != 0)
        return true; // let the directory iterator report the error
    return walk.entered.insert({info.st_dev, info.st_ino}).second;
}

// With depth 1, sub-folders are entered with 0, and theirs are reported if asked for but not
// entered; a depth of -1 counts down, away from 0.
int WalkFolder(Walk& walk, const std::string& utf8, bool recurse, int depth)
{
    if (!Enter(walk, utf8))
        return 0;
    int result = 0;
    for (Poco::DirectoryIterator it(utf8), end; result == 0 && it != end; ++it) {
        NFile entry(it.path().toString(), NString::kEncodingUTF8);
        if (entry.IsShortcut()) {
            NPath target(entry.GetPathWithBOM());
            target.ResolveShortcut();
            entry.SetPath(target);
        }
        if (entry.IsFile()) {
            result = walk.callback(&entry, walk.context);
        } else if (entry.IsDirectory()) {
            if (walk.reportDirectories)
                result = walk.callback(&entry, walk.context);
            // A stop the callback asked for on the folder itself ends the walk here.
            if (result == 0 && recurse && depth != 0)
                result = WalkFolder(walk, entry.GetPath().GetUtf8(), recurse, depth - 1);
        }
    }
    return result;
}

} // namespace

NDirectoryIterator::NDirectoryIterator(Callback cb, bool report) : reportDirectories(report), callback(cb) {}

NDirectoryIterator::NDirectoryIterator(bool report) : reportDirectories(report), callback(nullptr) {}

NDirectoryIterator::~NDirectoryIterator() = default;

int NDirectoryIterator::Iterate(const NFile& folder, bool recurse, void* context, int depth)
{
    const std::string path = folder.GetPath().GetUtf8();
    if (path.empty())
        return 0;
    if (callback == nullptr)
        return -1;
    // A folder that is not there is an answer (nothing to walk), not a failure to tell.
    struct stat info
    {
    };
    // Other stat errors fall through, so that the directory iterator can throw and the failure is
    // told.
    if (::stat(path.c_str(), &info) != 0 && errno == ENOENT)
        return -1;
    Walk walk{callback, reportDirectories, context, {}};
    try {
        return WalkFolder(walk, path, recurse, depth);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return -1;
    }
}
