#pragma once
// Zip archives of job packages, written with minizip: files or whole folder trees, each
// entry named relative to the folder that holds the added item ("J1/sub/file.xml"), in
// UTF-8 (flag 0x800), stored (level 0) or deflated, with the file's local modification
// time. A new archive is written beside its target and put in place (an atomic save)
// when the object goes, and only when every addition succeeded; an append works on a
// copy in the same way, so a failed package never replaces a good one.

#include "libs/utilities/NBaseObject.h"
#include "platform/base/AtomicFile.h"

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <utility>

class NZipFile : public NBaseObject
{
public:
    static constexpr int32_t kCopyBufferSize = 16384;

    // append: add to the archive at path when it exists, else make a new one. A failure
    // to open leaves the object without an archive; every Add then fails with minizip's
    // parameter error.
    NZipFile(const std::string& path, bool append);
    NZipFile(const NZipFile&) = delete;
    NZipFile& operator=(const NZipFile&) = delete;
    ~NZipFile() override;

    // A file, or a folder with everything below it (links followed, a folder met twice
    // walked once), at a zlib level (0 stores). 0; minizip's code; -1 a file that could
    // not be read; -104 no copy buffer; -36 a missing folder (reported to the error
    // handler); -50 an entry name that would leave its folder (reported too).
    virtual int32_t Add(const std::string& path, int32_t level);
    // One file by its full path under the entry name given (forward slashes).
    int32_t AddFile(const std::string& fullPath, const std::string& entryName, int32_t level);

private:
    int32_t AddTree(const std::string& folder, const std::string& prefix, int32_t level,
                    std::set<std::pair<uint64_t, uint64_t>>& visited);

    void* m_archive = nullptr;
    unsigned char* m_buffer = nullptr;
    int32_t m_bufferSize = kCopyBufferSize;
    // The archive's own save: minizip writes its temporary file by name.
    std::unique_ptr<tvrk::base::AtomicFile::Staged> m_save;
    bool m_failed = false;
};
