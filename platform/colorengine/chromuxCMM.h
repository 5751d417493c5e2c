/*
 * chromuxCMM: the colour-engine transforms of the suite. A transform converts pixels
 * from an input colour space into the channels of an output profile or device link.
 *
 * Conventions
 * - A transform is an opaque handle made by cmxCreateTransform or cmxCreateTransformW and
 *   released exactly once by cmxCloseTransform, which sets the caller's variable to null;
 *   closing a null handle does nothing.
 * - Nothing throws across this interface. A create function that fails answers null and
 *   writes its reason to standard error (and to cmxGetLastError of the calling thread).
 * - A transform may be used from several threads at once.
 * - Paths are zero-terminated UTF-8 (cmxCreateTransform) or UTF-16 in host byte order
 *   (cmxCreateTransformW). A profile path may also be a built-in profile of the
 *   colour-management library ("@sRGB", "@GRAY", "@CIELAB", "@EuroscaleCoated", ...).
 *
 * Samples
 * - One pixel is its channels interleaved; 8-bit samples are bytes, 16-bit samples
 *   host-order words. Grey, RGB and Lab follow the ICC encodings of their depth; CMYK and
 *   the channels of n-colour profiles are ink amounts (0 = no ink), on input and output.
 *
 * Configuration file of cmxCreateTransform: UTF-8 text, one "key = value" per line,
 * blank lines and lines starting with "#" ignored, keys compared exactly. The
 * variables file has the same form; each of its entries replaces the entry of the same
 * key. Keys (every key not marked optional is required; an unknown key is refused):
 *   version        1
 *   input.space    RGB, CMYK, GRAY or Lab
 *   input.bits     8 or 16
 *   input.profile  optional: profile of the input; the built-in of the space by default
 *   output.profile or output.link (exactly one): the output profile, or a device link
 *                  from the input space (input.profile is then not used)
 *   output.bits    8 or 16
 *   output.order   optional: the output channels as comma-separated indices of the
 *                  profile's channels ("3,0,1,2" puts black first); at most 16
 *   intent         optional: 0 perceptual (default), 1 saturation, 2 relative, 3 absolute
 *   recipe         in place of output.profile / output.link: a separation recipe (a
 *                  built-in parameter set name or a recipe file); input.space must be
 *                  RGB, and input.profile and intent do not go with it. The output is the
 *                  recipe's ink amounts (0 = no ink); output.order picks its channels
 *   recipe.extra   optional, with recipe only: extra parameters laid over the recipe
 * A relative profile or recipe path is taken from the configuration file's folder.
 */
#ifndef CHROMUX_CMM_H
#define CHROMUX_CMM_H

#include <stdint.h>
#ifndef __cplusplus
#include <uchar.h>
#endif

#if defined(CHROMUXCMM_BUILDING)
#define CHROMUXCMM_API __attribute__((visibility("default")))
#else
#define CHROMUXCMM_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct cmxTransformRec* cmxTransform;

/* Status codes. */
enum cmxStatus {
    kCmxNoErr = 0,
    kCmxErr = -1,        /* a null handle or buffer, a zero width or height, a bad stride */
    kCmxException = -109 /* an unexpected internal error was caught */
};

/* A transform from a configuration file and a variables file of overrides (null or ""
 * for none); null when either cannot be read or the configuration is incomplete. */
CHROMUXCMM_API cmxTransform cmxCreateTransform(const char* configurationPath, const char* variablesPath);
/* A transform between two ICC profiles, perceptual, 8 bits in and out; the output
 * channels in the destination profile's order. */
CHROMUXCMM_API cmxTransform cmxCreateTransformW(const char16_t* sourceProfilePath,
                                                const char16_t* destinationProfilePath);
/* Bits per sample (8 or 16) and channels per pixel; 0 for a null handle. */
CHROMUXCMM_API int cmxGetInBPC(cmxTransform transform);
CHROMUXCMM_API int cmxGetInChannels(cmxTransform transform);
CHROMUXCMM_API int cmxGetOutBPC(cmxTransform transform);
CHROMUXCMM_API int cmxGetOutChannels(cmxTransform transform);
/* Converts width x height pixels. inStride and outStride are the bytes from one row to
 * the next; 0 means rows follow each other without a gap. */
CHROMUXCMM_API int cmxConvertColors(cmxTransform transform, const void* input, void* output, int32_t width,
                                    int32_t height, int32_t inStride, int32_t outStride);
CHROMUXCMM_API void cmxCloseTransform(cmxTransform* transform);
/* The reason of the last failed create function on this thread ("" when none). */
CHROMUXCMM_API const char* cmxGetLastError(void);

#ifdef __cplusplus
}
#endif

#endif
