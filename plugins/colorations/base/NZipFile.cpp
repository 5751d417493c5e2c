/*
 * Builds a zip archive with minizip in a staged temporary file and commits it to the target when
 * the object is destroyed. The constructor opens the archive, on a copy of the existing one when
 * appending. Add turns a path into entry names and goes on to AddFile, or to AddTree for a folder,
 * which calls itself and AddFile. A failed Add sets m_failed for good, and the destructor then
 * closes the archive without committing it.
 */
#include "plugins/colorations/base/NZipFile.h"

#include "libs/utilities/Boundary.h"
#include "libs/utilities/NErrorHandler.h"
#include "libs/utilities/NException.h"

#include <minizip/zip.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <exception>
#include <filesystem>
#include <new>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The archive's entry time: the file's local modification time as DOS date and time.
void DosTime(const std::string& path, zip_fileinfo& info)
{
    struct stat st = {};
    // Without a readable time the fields stay zero and the file is still added.
    if (::stat(path.c_str(), &st) != 0)
        return;
    std::tm local = {};
    const time_t t = st.st_mtime;
    if (::localtime_r(&t, &local) == nullptr)
        return;
    info.tmz_date.tm_sec = static_cast<uInt>(local.tm_sec);
    info.tmz_date.tm_min = static_cast<uInt>(local.tm_min);
    info.tmz_date.tm_hour = static_cast<uInt>(local.tm_hour);
    info.tmz_date.tm_mday = static_cast<uInt>(local.tm_mday);
    // minizip counts months from 0 but takes the full year: March 2024 is stored as 2 and 2024.
    info.tmz_date.tm_mon = static_cast<uInt>(local.tm_mon);
    info.tmz_date.tm_year = static_cast<uInt>(local.tm_year + 1900);
}

// A name that unpacks inside its folder: relative, no "..", no empty part.
bool SafeEntryName(const std::string& name)
{
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos)
        return false;
    size_t start = 0;
    // Running up to and including the size catches a trailing slash: 'a/' leaves an empty last
    // part and is refused. 'a..b' passes, since just a whole part of '..' climbs.
    while (start <= name.size()) {
        size_t slash = name.find('/', start);
        if (slash == std::string::npos)
            slash = name.size();
        const std::string part = name.substr(start, slash - start);
        if (part.empty() || part == "..")
            return false;
        start = slash + 1;
    }
    return true;
}

int32_t Report(const std::string& text, int32_t code)
{
    NErrorHandler::Handle(JovRuntimeException(text));
    return code;
}

} // namespace

NZipFile::NZipFile(const std::string& path, bool append)
{
    m_buffer = new (std::nothrow) unsigned char[kCopyBufferSize];
    std::error_code ec;
    const bool exists = append && fs::is_regular_file(path, ec);
    try {
        m_save = std::make_unique<tvrk::base::AtomicFile::Staged>(path);
    } catch (const std::exception&) {
        return;
    }
    const std::string& temp = m_save->TemporaryPath();
    // Appending works on the copy, so a failure part-way leaves the existing archive untouched.
    if (exists && !fs::copy_file(path, temp, fs::copy_options::overwrite_existing, ec)) {
        m_save.reset();
        return;
    }
    m_archive = zipOpen64(temp.c_str(), exists ? APPEND_STATUS_ADDINZIP : APPEND_STATUS_CREATE);
    // With no archive handle, later AddFile calls answer ZIP_PARAMERROR.
    if (m_archive == nullptr)
        m_save.reset();
}

NZipFile::~NZipFile()
{
    delete[] m_buffer;
    if (m_archive == nullptr)
        return;
    // zipClose stands first so that it runs even after a failed Add; it writes the central
    // directory and frees the handle, and so must precede Commit.
    if (zipClose(m_archive, nullptr) == ZIP_OK && !m_failed) {
        try {
            m_save->Commit();
        } catch (const std::exception&) {
            // The target stays as it was.
        }
    }
}

int32_t NZipFile::AddFile(const std::string& fullPath, const std::string& entryName, int32_t level)
{
    try {
        if (m_buffer == nullptr)
            return -104;
        if (m_archive == nullptr)
            return ZIP_PARAMERROR;
        zip_fileinfo info = {};
        DosTime(fullPath, info);
        // Level 0 stores the bytes uncompressed; other levels deflate, and the negative window
        // bits below ask for raw deflate without a zlib header, as zip entries hold it.
        const int method = level != 0 ? Z_DEFLATED : 0;
        const int opened = zipOpenNewFileInZip4_64(m_archive, entryName.c_str(), &info, nullptr, 0, nullptr,
                                                   0, nullptr, method, level != 0 ? level : 0, 0, -MAX_WBITS,
                                                   8, Z_DEFAULT_STRATEGY, nullptr, 0, 0, 0x800, 1);
        if (opened != ZIP_OK)
            return opened;
        std::FILE* file = std::fopen(fullPath.c_str(), "rb");
        if (file == nullptr) {
            // The entry is already open at this point and has to be closed before the archive can
            // go on.
            zipCloseFileInZip(m_archive);
            return -1;
        }
        int32_t result = 0;
        for (;;) {
            const size_t n = std::fread(m_buffer, 1, static_cast<size_t>(m_bufferSize), file);
            if (n < static_cast<size_t>(m_bufferSize) && std::ferror(file)) {
                result = -1;
                break;
            }
            if (n > 0 && zipWriteInFileInZip(m_archive, m_buffer, static_cast<unsigned>(n)) != ZIP_OK) {
                result = -1;
                break;
            }
            // A short read without an error is the end of the file. A file of exactly one buffer
            // takes a second read of 0 bytes to get here, which the n > 0 test keeps from being
            // written.
            if (n < static_cast<size_t>(m_bufferSize))
                break;
        }
        std::fclose(file);
        const int closed = zipCloseFileInZip(m_archive);
        return result != 0 ? result : closed;
    } catch (...) {
        tvrk::TellCurrentFailure("NZipFile::AddFile");
        return -36;
    }
}

int32_t NZipFile::AddTree(const std::string& folder, const std::string& prefix, int32_t level,
                          std::set<std::pair<uint64_t, uint64_t>>& visited)
{
    struct stat st = {};
    if (::stat(folder.c_str(), &st) != 0)
        return -1;
    // A link back to a folder on the way (or one met before) is walked once.
    if (!visited.insert({static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino)}).second)
        return 0;
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    // Directory order is up to the file system; sorting makes the entry order repeatable.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        const std::string full = folder + "/" + name;
        const std::string entry = prefix + "/" + name;
        if (!SafeEntryName(entry))
            return Report("NZipFile: Refused entry name: " + entry + "\n", -50);
        std::error_code e;
        int32_t result = 0;
        // Both tests follow links. Folders get no entry of their own, so an empty one leaves
        // nothing in the archive, and whatever is neither folder nor regular file is passed over.
        if (fs::is_directory(full, e))
            result = AddTree(full, entry, level, visited);
        else if (fs::is_regular_file(full, e))
            result = AddFile(full, entry, level);
        if (result != 0)
            return result;
    }
    return 0;
}

int32_t NZipFile::Add(const std::string& path, int32_t level)
{
    int32_t result = 0;
    try {
        // Entries are named relative to the folder holding the item; files are opened by
        // their full paths, so the process's working directory is never changed.
        fs::path item = fs::path(path).lexically_normal();
        // '/data/set/' has an empty last part, so its parent '/data/set' is taken and the entries
        // start with 'set/'. The root stays as it is and is refused below for its empty name.
        if (item.filename().empty() && item.has_parent_path() && item != item.root_path())
            item = item.parent_path();
        fs::path parent = item.parent_path();
        if (parent.empty())
            parent = ".";
        std::error_code ec;
        const std::string name = item.filename().string();
        if (!fs::is_directory(parent, ec))
            result = Report("NZipFile: Unable to locate the directory: " + parent.string() + "\n", -36);
        else if (!SafeEntryName(name))
            result = Report("NZipFile: Refused entry name: " + name + "\n", -50);
        else if (fs::is_directory(item, ec)) {
            // A new set for each call, so adding the same folder twice is not mistaken for a loop.
            std::set<std::pair<uint64_t, uint64_t>> visited;
            result = AddTree(item.string(), name, level, visited);
        } else {
            // A missing item also comes here and fails with -1 when AddFile cannot open it.
            result = AddFile(item.string(), name, level);
        }
    } catch (const NException& e) {
        NErrorHandler::Handle(e);
        result = -36;
    } catch (...) {
        tvrk::TellCurrentFailure("NZipFile::Add");
        result = -36;
    }
    if (result != 0)
        m_failed = true;
    return result;
}
