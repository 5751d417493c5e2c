/*
 * Gives C callers access to libvips: a counted start and stop, metadata lookups, a copied block of
 * Photoshop resources, and pixel regions. Failures come back as -1, null or 0, and the libvips
 * error buffer is cleared after a failed call so that its text does not leak into later messages.
 * Start-up state is shared by the process under one lock, while resource handles and regions
 * belong to the caller, who releases each with its matching function. Pixels are read by creating
 * a region, preparing a rectangle and using the resulting view before the region is prepared again
 * or freed.
 */
#include "platform/vips/jovVips.h"

#include <vips/vips.h>

#include <cstring>
#include <mutex>
#include <new>
#include <vector>

namespace {

// Guards worldCount and vipsStarted, which must change together with the libvips calls that depend
// on them.
std::mutex worldLock;
int worldCount = 0;
bool vipsStarted = false;

} // namespace

struct JovRsrcCtrl
{
    std::vector<unsigned char> bytes;
};

extern "C" {

int jov_vips_init_world(size_t maxMemoryBytes, int maxOperations)
{
    std::lock_guard<std::mutex> guard(worldLock);
    // libvips cannot start again once shut down, so it stays up for the life of the
    // process; the count only decides when its caches are dropped.
    if (!vipsStarted) {
        if (VIPS_INIT("jovVips") != 0) {
            vips_error_clear();
            return -1;
        }
        vipsStarted = true;
    }
    // Limits apply to the whole process, and the latest non-zero value wins, even when other
    // callers have already started.
    if (maxMemoryBytes > 0)
        vips_cache_set_max_mem(maxMemoryBytes);
    if (maxOperations > 0)
        vips_cache_set_max(maxOperations);
    // Reached only on success, so a caller that got -1 must not call jov_vips_terminate for that
    // attempt.
    ++worldCount;
    return 0;
}

void jov_vips_terminate(void)
{
    std::lock_guard<std::mutex> guard(worldLock);
    // A surplus stop is ignored, which keeps the count from going below zero.
    if (worldCount == 0)
        return;
    // After two starts the first stop only lowers the count to 1; the second reaches 0 and empties
    // the cache.
    if (--worldCount == 0) {
        // Emptying the operation cache frees the images it holds; libvips' own drop-all
        // would tear the cache down for good.
        const int operations = vips_cache_get_max();
        // A limit of 0 evicts the cached operations at once; the saved limit is then restored so
        // that a later start finds the same setting.
        vips_cache_set_max(0);
        vips_cache_set_max(operations);
    }
}

int jov_vips_world_count(void)
{
    std::lock_guard<std::mutex> guard(worldLock);
    return worldCount;
}

void jov_vips_block_untrusted_loaders(void)
{
    std::lock_guard<std::mutex> guard(worldLock);
    // libvips marks its loader classes, so it must run first; once up it stays up.
    if (!vipsStarted) {
        if (VIPS_INIT("jovVips") != 0) {
            vips_error_clear();
            return;
        }
        // Set here too, so a later jov_vips_init_world skips the start. worldCount is left alone,
        // so this call needs no matching stop.
        vipsStarted = true;
    }
    vips_block_untrusted_set(TRUE);
}

int jov_meta_get_blob(VipsImage* image, const char* name, const void** data, size_t* size)
{
    if (image == nullptr || name == nullptr || data == nullptr || size == nullptr)
        return -1;
    // A missing field has type 0 and fails here along with fields of other types, before libvips
    // would record an error.
    if (vips_image_get_typeof(image, name) != VIPS_TYPE_BLOB)
        return -1;
    // The pointer given back refers to memory the image owns, so the caller must not free it or
    // use it after the image is gone.
    if (vips_image_get_blob(image, name, data, size) != 0) {
        vips_error_clear();
        return -1;
    }
    return 0;
}

int jov_image_get_int(VipsImage* image, const char* name, int* out)
{
    if (image == nullptr || name == nullptr || out == nullptr)
        return -1;
    if (vips_image_get_typeof(image, name) != G_TYPE_INT)
        return -1;
    if (vips_image_get_int(image, name, out) != 0) {
        vips_error_clear();
        return -1;
    }
    return 0;
}

// Copies the resource block into the handle, which therefore stays usable after the image closes.
// A null image, a missing block or one above JOV_RSRC_MAX_BYTES gives null.
JovRsrcCtrl* jov_RsrcCtrl_Init(VipsImage* image)
{
    const void* data = nullptr;
    size_t size = 0;
    if (jov_meta_get_blob(image, "photoshop-data", &data, &size) != 0 || size > JOV_RSRC_MAX_BYTES)
        return nullptr;
    auto* handle = new (std::nothrow) JovRsrcCtrl;
    if (handle == nullptr)
        return nullptr;
    try {
        const auto* bytes = static_cast<const unsigned char*>(data);
        handle->bytes.assign(bytes, bytes + size);
    } catch (...) { // no exception leaves the C face: no handle is its answer
        delete handle;
        return nullptr;
    }
    return handle;
}

// The pointer handed out lies inside the handle and ends with jov_RsrcCtrl_Dispose; an empty block
// answers 0 with size 0 and null data.
int jov_RsrcCtrl_GetRsrcData(JovRsrcCtrl* handle, size_t* size, const void** data)
{
    if (handle == nullptr || size == nullptr || data == nullptr)
        return -1;
    *size = handle->bytes.size();
    *data = handle->bytes.empty() ? nullptr : handle->bytes.data();
    return 0;
}

void jov_RsrcCtrl_Dispose(JovRsrcCtrl* handle)
{
    delete handle;
}

VipsRegion* jov_region_create(VipsImage* image)
{
    if (image == nullptr)
        return nullptr;
    VipsRegion* region = vips_region_new(image);
    if (region == nullptr)
        vips_error_clear();
    return region;
}

int jov_region_prepare(VipsRegion* region, const JovRect* rect, JovRegionView* view)
{
    if (region == nullptr || rect == nullptr || view == nullptr)
        return -1;
    const VipsImage* image = region->im;
    // 64-bit arithmetic: a rectangle near INT_MAX must not wrap into the image.
    if (rect->left < 0 || rect->top < 0 || rect->width <= 0 || rect->height <= 0 ||
        int64_t(rect->left) + rect->width > image->Xsize || int64_t(rect->top) + rect->height > image->Ysize)
        return -1;
    // The rectangle now lies wholly inside the image: with a width of 100 and left 90, at most 10
    // columns can be asked for.
    VipsRect r{rect->left, rect->top, rect->width, rect->height};
    if (vips_region_prepare(region, &r) != 0) {
        vips_error_clear();
        return -1;
    }
    // Points into memory held by the region, not a copy, so a later prepare may move or overwrite
    // it.
    view->data = reinterpret_cast<unsigned char*>(VIPS_REGION_ADDR_TOPLEFT(region));
    // Rows must be stepped by this value, since it can exceed width times bytesPerPixel when the
    // region looks into a larger buffer.
    view->bytesPerLine = size_t(VIPS_REGION_LSKIP(region));
    view->bytesPerPixel = size_t(VIPS_IMAGE_SIZEOF_PEL(image));
    // The address above is that of the valid area's top left, so left and top name the pixel data
    // points at.
    view->left = region->valid.left;
    view->top = region->valid.top;
    return 0;
}

void jov_region_free(VipsRegion* region)
{
    if (region != nullptr)
        g_object_unref(region);
}

size_t jov_format_sizeof(int bandFormat)
{
    // The libvips lookup does not check its argument, so values outside the enumeration are
    // answered with 0 here; kFormatUShort, for example, gives 2.
    if (bandFormat < 0 || bandFormat >= VIPS_FORMAT_LAST)
        return 0;
    return vips_format_sizeof_unsafe(static_cast<VipsBandFormat>(bandFormat));
}

} // extern "C"
