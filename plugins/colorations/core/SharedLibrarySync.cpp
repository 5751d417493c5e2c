#include "plugins/colorations/core/SharedLibrarySync.h"

#include "libs/utilities/Boundary.h"
#include "libs/utilities/NFile.h"
#include "libs/utilities/NPath.h"
#include "libs/utilities/NXML.h"
#include "plugins/colorations/core/ColorationsPrefKeys.h"
#include "plugins/colorations/core/ColorationsPrefs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <dirent.h>

#include <cerrno>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <vector>

namespace {

namespace K = ColorationsKeys;
namespace P = ColorationsPrefs;

std::string WithSeparator(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    return folder;
}

bool IsInside(const std::string& path, const std::string& folder)
{
    const std::string root = WithSeparator(folder);
    return root.size() > 1 && path.size() > root.size() && path.compare(0, root.size(), root) == 0;
}

// Removes the regular files and folders below path (never following a link); what else
// it holds stays.
void RemoveContent(const std::string& path)
{
    DIR* dir = ::opendir(path.c_str());
    if (!dir)
        return;
    std::vector<std::string> names;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    for (const std::string& name : names) {
        const std::string child = path + "/" + name;
        struct stat info
        {
        };
        if (::lstat(child.c_str(), &info) != 0)
            continue;
        if (S_ISDIR(info.st_mode)) {
            RemoveContent(child);
            ::rmdir(child.c_str());
        } else if (S_ISREG(info.st_mode)) {
            ::unlink(child.c_str());
        }
    }
}

bool ReadHash(const std::string& path, uint32_t& hash)
{
    NXML xml;
    if (!xml.LoadFile(path, true) || xml.GetRootName() != "Hash")
        return false;
    const std::string text = xml.GetRootValue();
    char* end = nullptr;
    errno = 0;
    const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
    if (text.empty() || end == text.c_str() || *end != '\0' || errno != 0 || value > UINT32_MAX)
        return false;
    hash = uint32_t(value);
    return true;
}

bool SaveText(const std::string& path, const std::string& text)
{
    try {
        WriteFileReplacing(path, text);
        return true;
    } catch (...) {
        tvrk::TellCurrentFailure("SaveText");
        return false;
    }
}

// The user's own libraries among entries 0 .. 19, up to the first missing one.
std::vector<P::LibraryEntry> OwnLibraries()
{
    std::vector<P::LibraryEntry> own;
    for (int32_t n = 0; n < P::kMaxLibraries; ++n) {
        const std::optional<std::string> file = P::FindText(P::LibraryEntryKey(K::kFilePath, n));
        if (!file)
            break;
        if (P::ReadFlag(P::LibraryEntryKey(K::kSharedFlag, n), false))
            continue;
        own.push_back({*file, P::ReadText(P::LibraryEntryKey(K::kLayoutPath, n)), false});
    }
    return own;
}

} // namespace

bool IsSharedLibraryFolderSafe(const std::string& folder)
{
    if (folder.empty())
        return false;
    const std::string marked = WithSeparator(folder);
    if (marked.front() != '/' || marked.find("/../") != std::string::npos ||
        marked.find("/./") != std::string::npos)
        return false;
    std::string path = folder;
    while (path.size() > 1 && path.back() == '/')
        path.pop_back();
    if (path == "/")
        return false;
    struct stat info
    {
    };
    if (::lstat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode))
        return false; // a link or a file
    return IsInside(path, NPath::GetDocumentsFolder().GetStdString()) ||
           IsInside(path, NPath::GetAppDataFolder().GetStdString());
}

std::string SyncSharedColorLibraries(const SharedLibrarySyncSettings& settings, SharedLibraryService& service,
                                     bool checkHash)
{
    if (!IsSharedLibraryFolderSafe(settings.folder))
        return {};
    const std::string folder = WithSeparator(settings.folder);
    const std::string hashFile = folder + kSharedLibrariesHashFile;
    const auto report = [&](int32_t code, const std::string& message, const std::string& address) {
        if (settings.report)
            settings.report(code, message, address);
    };
    const auto expand = [&](std::string& address) { return settings.expand ? settings.expand(address) : 0; };

    if (checkHash) {
        std::string address = settings.hashAddress;
        if (expand(address) != 0)
            return {};
        uint32_t hash = 0;
        std::string message;
        const int32_t status = service.GetHash(address, settings.timeout, settings.progress, hash, message);
        report(status, message, address);
        if (status != 0 || hash == 0)
            return {};
        uint32_t last = 0;
        if (ReadHash(hashFile, last) && last == hash)
            return {};
    }

    std::string address = settings.downloadAddress;
    if (expand(address) != 0)
        return {};
    NXML reply;
    std::string message;
    int32_t status = service.GetLibraries(address, settings.timeout, settings.progress, reply, message);
    // Only the expected document is kept: anything else changes nothing.
    if (status == 0 && reply.GetRootName() != "ColorLibraries")
        status = kSharedLibrariesUnexpectedReply;
    std::string dataPath;
    std::string text;
    if (status == 0) {
        std::ostringstream stream;
        if (reply.SaveStream(stream, NDataContainer::kXMLDeclaration))
            text = stream.str();
        else
            status = -36;
    }
    if (status == 0) {
        // The folder emptied and made again (one level).
        const std::string dir = folder.substr(0, folder.size() - 1);
        RemoveContent(dir);
        ::rmdir(dir.c_str());
        ::mkdir(dir.c_str(), 0700);

        const std::vector<P::LibraryEntry> own = OwnLibraries();
        P::Remove(P::Composite(K::kLibrary, K::kFilePath));
        P::Remove(P::Composite(K::kLibrary, K::kLayoutPath));
        P::Remove(P::Composite(K::kLibrary, K::kSharedFlag));
        for (size_t n = 0; n < own.size(); ++n)
            P::WriteLibraryEntry(int32_t(n), own[n]);

        NXML hashNode;
        if (reply.GetNode("ColorLibraries.Hash", &hashNode, -1) && !hashNode.GetRootValue().empty()) {
            NXML hash;
            hash.CreateDocument("Hash");
            hash.SetValue("Hash", hashNode.GetRootValue());
            std::ostringstream stream;
            if (hash.SaveStream(stream, NDataContainer::kXMLDeclaration))
                SaveText(hashFile, stream.str());
        }
        if (SaveText(folder + kSharedLibrariesDataFile, text))
            dataPath = folder + kSharedLibrariesDataFile;
        else
            status = -36;
    }
    report(status, message, address);
    return dataPath;
}
