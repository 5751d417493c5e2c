#include "platform/host/io/TiffHandle.h"

#include <tiffio.h>

#include <cstdio>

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

int ClientMap(thandle_t, void**, toff_t*)
{
    return 0;
}

void ClientUnmap(thandle_t, void*, toff_t) {}

} // namespace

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
