/* jovVips: the C face of the suite's image library over libvips, one shared copy per
 * host process. Callers that also need libvips' own C functions (vips_image_get_int,
 * vips_format_sizeof_unsafe, vips_invert) include <vips/vips.h> beside this header:
 * those are libvips' exports, not repeated here. */
#ifndef JOVVIPS_H
#define JOVVIPS_H

#include <stddef.h>
#include <stdint.h>

#if defined(JOVVIPS_BUILDING)
#define JOVVIPS_API __attribute__((visibility("default")))
#else
#define JOVVIPS_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* libvips' own image and region records, opaque here. */
struct _VipsImage;
struct _VipsRegion;

/* Starts the image world: libvips itself, its operation cache limited to maxMemoryBytes
 * and maxOperations (0 keeps libvips' default). Counted: every successful start needs
 * one jov_vips_terminate. Answers 0, or -1 when libvips cannot start. */
JOVVIPS_API int jov_vips_init_world(size_t maxMemoryBytes, int maxOperations);
/* Ends one start; the last one drops libvips' caches. Extra calls do nothing. */
JOVVIPS_API void jov_vips_terminate(void);
/* How many starts are open (0 when the world is stopped). */
JOVVIPS_API int jov_vips_world_count(void);
/* Starts libvips when it is not running yet; from now on, for the whole process, the
 * loaders that libvips itself marks untrusted
 * (its native ".v" format, PPM, CSV, matrix and other rarely used readers that are not
 * hardened against hostile files) refuse every file. Image files that come from users
 * (textures, shared images) are opened only after this. */
JOVVIPS_API void jov_vips_block_untrusted_loaders(void);

/* The bytes of the named blob of an image ("icc-profile-data", "photoshop-data",
 * "photoshop-channel-map"...): 0 with *data and *size set (the bytes belong to the
 * image), -1 when the image has no such blob. */
JOVVIPS_API int jov_meta_get_blob(struct _VipsImage* image, const char* name, const void** data,
                                  size_t* size);
/* The named integer field of an image ("jov-icc-checksum"...): 0 with *out set, -1 when
 * the image has no such integer. */
JOVVIPS_API int jov_image_get_int(struct _VipsImage* image, const char* name, int* out);

/* A copy of an image's document-resource bytes (the TIFF's "photoshop-data"), for a
 * resource controller to parse. Init answers null when the image has none or they are
 * larger than JOV_RSRC_MAX_BYTES. */
#define JOV_RSRC_MAX_BYTES ((size_t)256 * 1024 * 1024)
typedef struct JovRsrcCtrl JovRsrcCtrl;
JOVVIPS_API JovRsrcCtrl* jov_RsrcCtrl_Init(struct _VipsImage* image);
/* 0 with *size and *data set (the bytes live until Dispose); -1 for a null handle. */
JOVVIPS_API int jov_RsrcCtrl_GetRsrcData(JovRsrcCtrl* handle, size_t* size, const void** data);
JOVVIPS_API void jov_RsrcCtrl_Dispose(JovRsrcCtrl* handle);

/* A window on an image's pixels. */
typedef struct JovRect
{
    int left;
    int top;
    int width;
    int height;
} JovRect;
/* Where a prepared region's pixels lie: the sample at (x, y) of the rectangle starts at
 * data + (y - top) * bytesPerLine + (x - left) * bytesPerPixel. */
typedef struct JovRegionView
{
    unsigned char* data;
    size_t bytesPerLine;
    size_t bytesPerPixel;
    int left;
    int top;
} JovRegionView;
/* Null when the image is null or no region can be made on it. */
JOVVIPS_API struct _VipsRegion* jov_region_create(struct _VipsImage* image);
/* 0 with *view set to address the rectangle; -1 when the rectangle leaves the image or
 * the pixels cannot be computed. */
JOVVIPS_API int jov_region_prepare(struct _VipsRegion* region, const JovRect* rect, JovRegionView* view);
JOVVIPS_API void jov_region_free(struct _VipsRegion* region);

/* Bytes per sample of a libvips band format (0 uchar, 2 ushort, 6 float...), 0 for an
 * unknown format. */
JOVVIPS_API size_t jov_format_sizeof(int bandFormat);

/* One tile of an image handed to a tile callback: 8-bit samples, interleaved; the sample
 * (x, y, band) lies at data[(y - top) * bytesPerLine + (x - left) * bands + band]. */
typedef struct JovTile
{
    unsigned char* data;
    size_t bytesPerLine;
    int left;
    int top;
    int width;
    int height;
    int bands;
} JovTile;
/* Renders one tile: in holds the source's samples, out is to be filled (same place and
 * size, its own band count); 0, or a status that stops the rendering. */
typedef int (*JovTileCallback)(const JovTile* in, JovTile* out, void* context);

/* Text. A font map holds what one rendering needs; the font configuration is
 * fontconfig's current one (an FcConfig*). Fonts added to it with addfontfile are used by
 * jovText until FontClear drops them. addfontfile answers 0, or -1 for a null
 * configuration or a path that names no regular font file. */
typedef struct JovFontMap JovFontMap;
JOVVIPS_API JovFontMap* jov_text_newfmap(void);
JOVVIPS_API void* jov_text_fcConfigGetCurrent(void);
JOVVIPS_API int jov_text_addfontfile(void* configuration, const char* path);
JOVVIPS_API void jov_text_fcConfigFontClear(void* configuration);
/* Deletes the map and nulls the caller's pointer (null does nothing). */
JOVVIPS_API void jov_text_deletefmap(JovFontMap** map);
/* The suite's text font ("TTF" 123) as a file: the file fontconfig resolves for "Arial",
 * copied once into the per-user cache folder ($XDG_CACHE_HOME/tvrk, else ~/.cache/tvrk,
 * made 0700) as "Corvana.ttf" (written 0600 under a unique name, then renamed into place).
 * 0 with the path in buffer; -1 when no font resolves or the folder is not the user's
 * own; -36 when the copy cannot be written; -50 when the path does not fit. */
JOVVIPS_API int jov_text_fontfile(char* buffer, size_t size);

/* Draws a rectangle into an image held in memory: filled (fill 1) or its one-pixel
 * outline, with ink one byte per band (8-bit images). 0, or -1 for a null image or ink,
 * a rectangle that does not meet the image, or an image that cannot be drawn into. */
JOVVIPS_API int jov_draw_rect(struct _VipsImage* image, int left, int top, int width, int height, int fill,
                              const unsigned char* ink);

#ifdef __cplusplus
}
#endif

#endif
