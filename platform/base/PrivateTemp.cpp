#include "platform/base/PrivateTemp.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace tvrk::base {

namespace {

[[noreturn]] void Throw(int error, const std::string& what, const std::string& path)
{
    throw std::system_error(error, std::generic_category(), what + " \"" + path + "\"");
}

// A name of one folder entry that cannot reach outside its folder.
void CheckName(const std::string& name, const char* what)
{
    if (name.empty() || name == "." || name == ".." || name.find('/') != std::string::npos ||
        name.find('\0') != std::string::npos || name.size() > PrivateTemp::kMaxName)
        Throw(EINVAL, std::string("not a plain ") + what + ':', name);
}

std::string Join(const std::string& folder, const std::string& name)
{
    if (!folder.empty() && folder.back() == '/')
        return folder + name;
    return folder + '/' + name;
}

std::string Base()
{
    const char* env = std::getenv("TMPDIR");
    std::string base = env && env[0] == '/' ? std::string(env) : std::string("/tmp");
    while (base.size() > 1 && base.back() == '/')
        base.pop_back();
    return base == "/" ? std::string() : base;
}

// Why a folder at path is not ours to use, or an empty text when it is; a folder of
// ours that others may read or enter is tightened to 0700 on the way. The checks run
// on the opened folder, so that nothing can be swapped in between check and change.
std::string Refusal(const std::string& path, int& error)
{
    error = 0;
    const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0)
            return "it cannot be created";
        if (S_ISLNK(st.st_mode))
            return "it is a link";
        if (!S_ISDIR(st.st_mode))
            return "it is not a folder";
        return "it cannot be opened";
    }
    struct stat st;
    std::string why;
    if (::fstat(fd, &st) != 0) {
        error = errno;
        why = "it cannot be examined";
    } else if (!S_ISDIR(st.st_mode)) {
        why = "it is not a folder";
    } else if (st.st_uid != ::geteuid()) {
        why = "it belongs to user " + std::to_string(st.st_uid);
    } else if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        why = "other users may write into it";
    } else if ((st.st_mode & 07777) != 0700 && ::fchmod(fd, 0700) != 0) {
        error = errno;
        why = "its permissions cannot be set";
    }
    ::close(fd);
    return why;
}

class Chooser
{
public:
    std::string Folder()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        int error = 0;
        if (!m_folder.empty() && Refusal(m_folder, error).empty())
            return m_folder;
        if (m_base.empty() && m_folder.empty())
            m_base = Base();
        if (!m_fallback) {
            const std::string own = m_base + "/tvrk-" + std::to_string(::geteuid());
            if (::mkdir(own.c_str(), 0700) != 0 && errno != EEXIST)
                Throw(errno, "cannot create the temporary folder", own);
            const std::string why = Refusal(own, error);
            if (why.empty()) {
                m_folder = own;
                return m_folder;
            }
            m_fallback = true;
            m_folder = MakeFallback();
            std::fprintf(stderr, "tvrk: the temporary folder \"%s\" is not used because %s; using \"%s\"\n",
                         own.c_str(), why.c_str(), m_folder.c_str());
            return m_folder;
        }
        // The fallback went away (a cleaner of the temporary folder): a new one.
        m_folder = MakeFallback();
        return m_folder;
    }

private:
    std::string MakeFallback()
    {
        std::string pattern = m_base + "/tvrk-" + std::to_string(::geteuid()) + "-XXXXXX";
        if (!::mkdtemp(pattern.data()))
            Throw(errno, "cannot create a temporary folder in", m_base.empty() ? "/" : m_base);
        return pattern;
    }

    std::mutex m_mutex;
    std::string m_base;
    std::string m_folder;
    bool m_fallback = false;
};

// Never destroyed: objects with static storage made before the first call (a cache,
// a job list) remove their folders in their destructors, which run after those of
// statics made later. A function-local chooser would be gone by then, and its texts
// freed under them.
Chooser& TheChooser()
{
    static Chooser* const chooser = new Chooser;
    return *chooser;
}

// Removes the entry name of the open folder dir, and everything below it when it is
// a folder, never following a link.
void RemoveAt(int dir, const std::string& name, const std::string& shown)
{
    struct stat st;
    if (::fstatat(dir, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        if (errno == ENOENT)
            return;
        Throw(errno, "cannot examine", shown);
    }
    if (S_ISDIR(st.st_mode)) {
        const int sub = ::openat(dir, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0) {
            // Swapped for a link or a file since it was examined: removed as such below.
            if (errno != ELOOP && errno != ENOTDIR) {
                if (errno == ENOENT)
                    return;
                Throw(errno, "cannot open", shown);
            }
        } else {
            DIR* listing = ::fdopendir(sub);
            if (!listing) {
                const int error = errno;
                ::close(sub);
                Throw(error, "cannot list", shown);
            }
            // The names are read first: removing while listing may skip entries.
            std::vector<std::string> names;
            errno = 0;
            while (const dirent* entry = ::readdir(listing)) {
                const std::string entryName = entry->d_name;
                if (entryName != "." && entryName != "..")
                    names.push_back(entryName);
            }
            const int listError = errno;
            try {
                if (listError != 0)
                    Throw(listError, "cannot list", shown);
                for (const std::string& n : names)
                    RemoveAt(::dirfd(listing), n, shown + '/' + n);
            } catch (...) {
                ::closedir(listing);
                throw;
            }
            ::closedir(listing);
            if (::unlinkat(dir, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
                Throw(errno, "cannot remove", shown);
            return;
        }
    }
    if (::unlinkat(dir, name.c_str(), 0) != 0 && errno != ENOENT)
        Throw(errno, "cannot remove", shown);
}

// The entry names of path below root, or false when path is not strictly inside it
// (".." anywhere counts as outside).
bool PartsBelow(const std::string& root, const std::string& path, std::vector<std::string>& parts)
{
    if (path.size() <= root.size() || path.compare(0, root.size(), root) != 0 || path[root.size()] != '/')
        return false;
    std::string::size_type begin = root.size();
    while (begin < path.size()) {
        const std::string::size_type slash = path.find('/', begin);
        const std::string::size_type end = slash == std::string::npos ? path.size() : slash;
        const std::string part = path.substr(begin, end - begin);
        if (part == "..")
            return false;
        if (!part.empty() && part != ".")
            parts.push_back(part);
        begin = end + 1;
    }
    return !parts.empty();
}

} // namespace

std::string PrivateTemp::Folder()
{
    return TheChooser().Folder();
}

std::string PrivateTemp::MakeUniqueFolder(const std::string& prefix)
{
    CheckName(prefix, "folder prefix");
    if (prefix.size() + 6 > kMaxName)
        Throw(EINVAL, "folder prefix too long:", prefix);
    std::string pattern = Join(Folder(), prefix + "XXXXXX");
    if (!::mkdtemp(pattern.data()))
        Throw(errno, "cannot create a folder like", pattern);
    return pattern;
}

std::string PrivateTemp::MakeFolder(const std::string& folder, const std::string& name)
{
    CheckName(name, "folder name");
    const std::string path = Join(folder, name);
    if (::mkdir(path.c_str(), 0700) != 0)
        Throw(errno, "cannot create the folder", path);
    return path;
}

int PrivateTemp::CreateFile(const std::string& folder, const std::string& name)
{
    CheckName(name, "file name");
    const std::string path = Join(folder, name);
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        Throw(errno, "cannot create the file", path);
    return fd;
}

std::string PrivateTemp::CreateNumberedFile(const std::string& folder, const std::string& stem,
                                            const std::string& extension, int& fd)
{
    CheckName(stem, "file stem");
    for (int number = 1; number <= 9999; ++number) {
        const std::string name =
            number == 1 ? stem + extension : stem + '-' + std::to_string(number) + extension;
        try {
            fd = CreateFile(folder, name);
            return Join(folder, name);
        } catch (const std::system_error& e) {
            if (e.code() != std::errc::file_exists)
                throw;
        }
    }
    Throw(EEXIST, "no free numbered name for", Join(folder, stem + extension));
}

void PrivateTemp::RemoveTree(const std::string& path)
{
    const std::string root = Folder();
    std::vector<std::string> parts;
    if (!PartsBelow(root, path, parts))
        Throw(EPERM, "not inside the temporary folder:", path);
    // Each folder on the way is opened without following a link, so that a link
    // inside our folder cannot lead the removal elsewhere.
    int dir = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir < 0)
        Throw(errno, "cannot open", root);
    for (size_t i = 0; i + 1 < parts.size(); ++i) {
        const int next = ::openat(dir, parts[i].c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int error = errno;
        ::close(dir);
        if (next < 0) {
            if (error == ENOENT)
                return;
            Throw(error, "cannot open a folder on the way to", path);
        }
        dir = next;
    }
    try {
        RemoveAt(dir, parts.back(), path);
    } catch (...) {
        ::close(dir);
        throw;
    }
    ::close(dir);
}

} // namespace tvrk::base
