/*
 * Names, reserves and fills the file of a repeat preview. A caller takes a stamp from the clock,
 * reserves a path with it and then writes the picture to that path; reserving creates the folders
 * on the way.
 */
#include "plugins/ondavel/PreviewFile.h"

#include "platform/base/AtomicFile.h"
#include "platform/base/PrivateTemp.h"

#include <cerrno>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace {

constexpr uint64_t kGregorianOffset = 122192928000000000ull;

// The part "<folder>/<name>": made when missing, else used only while it is a real
// folder of this user that nobody else may write.
std::string OwnFolder(const std::string& folder, const std::string& name)
{
    try {
        return tvrk::base::PrivateTemp::MakeFolder(folder, name);
    } catch (const std::system_error& e) {
        // Only an existing entry leads on to the checks below; any other failure goes to the
        // caller.
        if (e.code().value() != EEXIST)
            throw;
    }
    const std::string path = folder + "/" + name;
    struct stat info
    {
    };
    // lstat does not follow a link, so a link fails the folder test below even when its target is
    // a proper folder.
    if (lstat(path.c_str(), &info) != 0)
        throw std::system_error(errno, std::generic_category(), "cannot inspect " + path);
    if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        throw std::system_error(EPERM, std::generic_category(), "refusing the preview folder " + path);
    return path;
}

} // namespace

uint64_t RepeatPreviewStamp(std::chrono::system_clock::time_point now)
{
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count();
    // Times before 1970 count as 1970. One second after it gives 10,000,000 ticks plus the offset,
    // 122192928010000000.
    return static_cast<uint64_t>(micros < 0 ? 0 : micros) * 10 + kGregorianOffset;
}

std::string RepeatPreviewFolder()
{
    return OwnFolder(OwnFolder(tvrk::base::PrivateTemp::Folder(), "Corvana"), "Cv Ondavel");
}

std::string ReserveRepeatPreviewFile(uint64_t stamp)
{
    int fd = -1;
    const std::string path = tvrk::base::PrivateTemp::CreateNumberedFile(
        RepeatPreviewFolder(), "jovRepeatPreview_" + std::to_string(stamp), ".png", fd);
    // The empty file stays behind and holds the name until the picture replaces it.
    close(fd);
    return path;
}

void WriteRepeatPreviewFile(const std::string& path, const std::vector<uint8_t>& png)
{
    tvrk::base::AtomicFile::Write(path, png);
}
