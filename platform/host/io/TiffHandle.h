#pragma once
// An open libtiff file whose error and warning messages are collected instead of being
// printed, closed when the handle goes.

#include <cstdarg>
#include <cstdint>
#include <memory>
#include <string>

struct tiff;

namespace tvrk::host {

// A file that libtiff reaches through its owner's code instead of a descriptor. The
// calls come from inside libtiff: they must not throw (a failure is -1 from Read or
// Write, which libtiff reports as an error of the call that made it).
class TiffClientFile
{
public:
    virtual ~TiffClientFile() = default;
    virtual int64_t Read(void* data, int64_t size) = 0;
    virtual int64_t Write(const void* data, int64_t size) = 0;
    // whence: SEEK_SET, SEEK_CUR or SEEK_END; the new position.
    virtual uint64_t Seek(uint64_t offset, int whence) = 0;
    virtual uint64_t Size() = 0;
};

class TiffHandle
{
public:
    TiffHandle(const std::string& path, const char* mode);
    // The client's file, which must outlive the handle; name is for messages.
    TiffHandle(TiffClientFile& file, const std::string& name, const char* mode);
    // The file open on fd (which stays the caller's) for reading, with positioned reads
    // from a place of this handle's own: several handles read one descriptor at once, on
    // different threads, and all see the same file however its path changes meanwhile.
    struct PositionedReads
    {
    };
    TiffHandle(int fd, const std::string& name, PositionedReads);
    ~TiffHandle();
    TiffHandle(const TiffHandle&) = delete;
    TiffHandle& operator=(const TiffHandle&) = delete;

    tiff* Get() const { return tif_; }
    explicit operator bool() const { return tif_ != nullptr; }
    // The last error libtiff reported (empty when none).
    const std::string& LastError() const { return error_; }
    // The first warning that a tag could not be read and was left out (empty when
    // none): libtiff goes on without the tag, which would give a different document.
    const std::string& DroppedTag() const { return m_droppedTag; }
    // Flushes and closes; false when libtiff reported an error on the way.
    bool Close();

private:
    static int OnError(tiff*, void* self, const char* module, const char* fmt, va_list ap);
    static int OnWarning(tiff*, void* self, const char* module, const char* fmt, va_list ap);
    tiff* tif_ = nullptr;
    std::unique_ptr<TiffClientFile> m_own; // the file of a handle that reads by position
    std::string error_;
    std::string m_droppedTag;
};

} // namespace tvrk::host
