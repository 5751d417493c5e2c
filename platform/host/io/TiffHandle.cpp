/*
 * Opens TIFF files through libtiff and keeps its messages in the handle that opened them. Each
 * constructor passes its own address to libtiff as the callbacks' user data, so messages from the
 * open and from later calls reach that object, which therefore has to stay at one address. For
 * files reached through a TiffClientFile, the Client functions cast libtiff's opaque pointer back
 * and forward the call. Closing may still report errors, so the handle and its file must be alive
 * until TIFFClose returns.
 */
#include "platform/host/io/TiffHandle.h"

#include <tiffio.h>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace tvrk::host {

// Each error replaces the one before. The nonzero result tells libtiff the message is handled, so
// its global handler does not print it too.
int TiffHandle::OnError(tiff*, void* self, const char* module, const char* fmt, va_list ap)
{
    char buf[512];
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    auto* h = static_cast<TiffHandle*>(self);
    h->error_ = (module && *module ? std::string(module) + ": " : std::string()) + buf;
    return 1;
}

int TiffHandle::OnWarning(tiff*, void* self, const char* module, const char* fmt, va_list ap)
{
    char buf[512];
    std::vsnprintf(buf, sizeof buf, fmt, ap);
    auto* h = static_cast<TiffHandle*>(self);
    // Other warnings (unknown private tags, defaults assumed) leave the image as stored.
    const std::string text = buf;
    // The match is on libtiff's own message wording, and the first match is kept: a later one does
    // not replace it.
    if (h->m_droppedTag.empty() && (text.find("tag ignored") != std::string::npos ||
                                    text.find("IO error during reading") != std::string::npos))
        h->m_droppedTag = (module && *module ? std::string(module) + ": " : std::string()) + text;
    return 1;
}

namespace {

// The caller frees the result, which it may do right after the open because libtiff copies the
// settings.
TIFFOpenOptions* NewOptions(void* handle, TIFFErrorHandlerExtR onError, TIFFErrorHandlerExtR onWarning)
{
    TIFFOpenOptions* o = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(o, onError, handle);
    TIFFOpenOptionsSetWarningHandlerExtR(o, onWarning, handle);
    // A damaged file must not make libtiff allocate without bound.
    TIFFOpenOptionsSetMaxSingleMemAlloc(o, tmsize_t(1) << 31);
    return o;
}

tmsize_t ClientRead(thandle_t file, void* data, tmsize_t size)
{
    return static_cast<TiffClientFile*>(file)->Read(data, size);
}

tmsize_t ClientWrite(thandle_t file, void* data, tmsize_t size)
{
    return static_cast<TiffClientFile*>(file)->Write(data, size);
}

toff_t ClientSeek(thandle_t file, toff_t offset, int whence)
{
    return static_cast<TiffClientFile*>(file)->Seek(offset, whence);
}

int ClientClose(thandle_t)
{
    return 0;
}

toff_t ClientSize(thandle_t file)
{
    return static_cast<TiffClientFile*>(file)->Size();
}

// Zero means no mapping, so libtiff falls back on the read and seek calls.
int ClientMap(thandle_t, void**, toff_t*)
{
    return 0;
}

void ClientUnmap(thandle_t, void*, toff_t) {}

// Positioned reads of one descriptor: the position is this file's own, so handles on
// several threads can read the same descriptor at once. Writes fail.
class PositionedReadFile final : public TiffClientFile
{
public:
    explicit PositionedReadFile(int fd) : m_fd(fd) {}

    int64_t Read(void* data, int64_t size) override
    {
        int64_t done = 0;
        while (done < size) {
            const ssize_t n =
                ::pread(m_fd, static_cast<char*>(data) + done, size_t(size - done), off_t(m_at + done));
            if (n < 0 && errno == EINTR)
                continue;
            // An error after some bytes have arrived gives the short count instead: 60 of 100
            // bytes read, then a failure, returns 60 and moves the position by 60.
            if (n < 0 && done == 0)
                return -1;
            if (n <= 0)
                break; // the end of the file: libtiff says what came short
            done += n;
        }
        m_at += uint64_t(done);
        return done;
    }
    int64_t Write(const void*, int64_t) override { return -1; }
    uint64_t Seek(uint64_t offset, int whence) override
    {
        // A step backwards arrives as a wrapped unsigned offset, and the unsigned sum undoes it:
        // from 100, an offset of 2^64 - 10 gives 90.
        const uint64_t from = whence == SEEK_CUR ? m_at : whence == SEEK_END ? Size() : 0;
        m_at = from + offset;
        return m_at;
    }
    uint64_t Size() override
    {
        struct stat st;
        return ::fstat(m_fd, &st) == 0 && st.st_size > 0 ? uint64_t(st.st_size) : 0;
    }

private:
    int m_fd;
    uint64_t m_at = 0;
};

} // namespace

TiffHandle::TiffHandle(int fd, const std::string& name, PositionedReads)
    : m_own(std::make_unique<PositionedReadFile>(fd))
{
    TIFFOpenOptions* o = NewOptions(this, &TiffHandle::OnError, &TiffHandle::OnWarning);
    tif_ = TIFFClientOpenExt(name.c_str(), "r", m_own.get(), &ClientRead, &ClientWrite, &ClientSeek,
                             &ClientClose, &ClientSize, &ClientMap, &ClientUnmap, o);
    TIFFOpenOptionsFree(o);
}

TiffHandle::TiffHandle(const std::string& path, const char* mode)
{
    TIFFOpenOptions* o = NewOptions(this, &TiffHandle::OnError, &TiffHandle::OnWarning);
    tif_ = TIFFOpenExt(path.c_str(), mode, o);
    TIFFOpenOptionsFree(o);
}

TiffHandle::TiffHandle(TiffClientFile& file, const std::string& name, const char* mode)
{
    TIFFOpenOptions* o = NewOptions(this, &TiffHandle::OnError, &TiffHandle::OnWarning);
    tif_ = TIFFClientOpenExt(name.c_str(), mode, &file, &ClientRead, &ClientWrite, &ClientSeek, &ClientClose,
                             &ClientSize, &ClientMap, &ClientUnmap, o);
    TIFFOpenOptionsFree(o);
}

bool TiffHandle::Close()
{
    if (!tif_)
        return error_.empty();
    const std::string before = error_;
    // Cleared so that the result tells of errors during the close alone; an earlier message is put
    // back when the close succeeds.
    error_.clear();
    TIFFClose(tif_);
    tif_ = nullptr;
    const bool ok = error_.empty();
    if (ok)
        error_ = before;
    return ok;
}

// The body runs before the members are destroyed, so m_own still exists while libtiff closes.
TiffHandle::~TiffHandle()
{
    if (tif_)
        TIFFClose(tif_);
}

} // namespace tvrk::host
