#include "platform/host/io/TiffHandle.h"

#include <tiffio.h>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tvrk::host {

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
    if (h->m_droppedTag.empty() && (text.find("tag ignored") != std::string::npos ||
                                    text.find("IO error during reading") != std::string::npos))
        h->m_droppedTag = (module && *module ? std::string(module) + ": " : std::string()) + text;
    return 1;
}

namespace {

TIFFOpenOptions* NewOptions(void* handle, TIFFErrorHandlerExtR onError, TIFFErrorHandlerExtR onWarning)
{
    TIFFOpenOptions* o = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(o, onError, handle);
    TIFFOpenOptionsSetWarningHandlerExtR(o, onWarning, handle);
    // A damaged file must not make libtiff allocate without bound.
    TIFFOpenOptionsSetMaxSingleMemAlloc(o, tmsize_t(1) << 31);
    return o;
}

using Reads = TiffHandle::PositionedReads;

tmsize_t ReadAt(thandle_t handle, void* buf, tmsize_t size)
{
    auto* r = static_cast<Reads*>(handle);
    size_t done = 0;
    while (size > 0 && done < size_t(size)) {
        const ssize_t n =
            ::pread(r->fd, static_cast<char*>(buf) + done, size_t(size) - done, off_t(r->at + done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && done == 0)
            return -1;
        if (n <= 0)
            break; // the end of the file: libtiff says what came short
        done += size_t(n);
    }
    r->at += done;
    return tmsize_t(done);
}

tmsize_t NoWrite(thandle_t, void*, tmsize_t)
{
    return -1;
}

toff_t FileSize(thandle_t handle)
{
    struct stat st;
    return ::fstat(static_cast<Reads*>(handle)->fd, &st) == 0 && st.st_size > 0 ? toff_t(st.st_size) : 0;
}

toff_t SeekTo(thandle_t handle, toff_t offset, int whence)
{
    auto* r = static_cast<Reads*>(handle);
    const uint64_t from = whence == SEEK_CUR ? r->at : whence == SEEK_END ? FileSize(handle) : 0;
    r->at = from + offset;
    return r->at;
}

int KeepOpen(thandle_t)
{
    return 0;
}

int NoMap(thandle_t, void**, toff_t*)
{
    return 0;
}

void NoUnmap(thandle_t, void*, toff_t) {}

} // namespace

TiffHandle::TiffHandle(int fd, const std::string& name, PositionedReads) : m_reads{fd, 0}
{
    TIFFOpenOptions* o = NewOptions(this, &TiffHandle::OnError, &TiffHandle::OnWarning);
    tif_ = TIFFClientOpenExt(name.c_str(), "r", &m_reads, &ReadAt, &NoWrite, &SeekTo, &KeepOpen, &FileSize,
                             &NoMap, &NoUnmap, o);
    TIFFOpenOptionsFree(o);
}

TiffHandle::TiffHandle(const std::string& path, const char* mode)
{
    TIFFOpenOptions* o = NewOptions(this, &TiffHandle::OnError, &TiffHandle::OnWarning);
    tif_ = TIFFOpenExt(path.c_str(), mode, o);
    TIFFOpenOptionsFree(o);
}

TiffHandle::TiffHandle(int fd, const std::string& name, const char* mode)
{
    // libtiff closes the descriptor it is given with the file: it gets a copy.
    const int own = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (own < 0) {
        error_ = "cannot use the file: out of descriptors";
        return;
    }
    TIFFOpenOptions* o = NewOptions(this, &TiffHandle::OnError, &TiffHandle::OnWarning);
    tif_ = TIFFFdOpenExt(own, name.c_str(), mode, o);
    TIFFOpenOptionsFree(o);
    if (tif_ == nullptr)
        ::close(own);
}

bool TiffHandle::Close()
{
    if (!tif_)
        return error_.empty();
    const std::string before = error_;
    error_.clear();
    TIFFClose(tif_);
    tif_ = nullptr;
    const bool ok = error_.empty();
    if (ok)
        error_ = before;
    return ok;
}

TiffHandle::~TiffHandle()
{
    if (tif_)
        TIFFClose(tif_);
}

} // namespace tvrk::host
