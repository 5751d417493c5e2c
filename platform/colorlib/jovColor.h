/* jovColor: the gradient calls of the maker's newer colour library that the layout's
 * gradient item uses to turn one dropped colour into a gradient. A small stand-in:
 * only these four calls exist here.
 *
 * Ownership: jovColor_CreateGradient returns a handle the caller owns and frees with
 * jovColor_DeleteGradient. Handles are independent; the calls keep no shared state and
 * may run on any thread, one thread per handle at a time.
 *
 * Gradient record (jovColor_GetTGradient), 4576 bytes:
 *   offset 0     256 entries of four 32-bit floats in the machine's byte order, in the
 *                gradient's colour space (float convention of the framework: RGB, HSB,
 *                HSL, gray and XYZ 0..1, CMYK and gray as 1 - ink, Lab L 0..100 and
 *                a, b -128..127)
 *   offset 4096  256 stop bytes: 255 the entry is a stop, 0 it is not
 *   offset 4352  224 bytes, all zero
 *
 * Library colour-space codes: 1 RGB, 2 gray, 3 Lab, 4 CMYK, 5 HSL, 6 HSB, 7 XYZ.
 *
 * Codes: jovColor_GetTGradient answers 0 on success and -50 for a null handle, a null
 * buffer or a size below 4576. */
#ifndef JOVCOLOR_H
#define JOVCOLOR_H

#if defined(JOVCOLOR_BUILDING)
#define JOVCOLOR_API __attribute__((visibility("default")))
#else
#define JOVCOLOR_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define JOVCOLOR_GRADIENT_STEPS 256
#define JOVCOLOR_GRADIENT_BYTES 4576

enum {
    jovColorSpaceRGB = 1,
    jovColorSpaceGray = 2,
    jovColorSpaceLab = 3,
    jovColorSpaceCMYK = 4,
    jovColorSpaceHSL = 5,
    jovColorSpaceHSB = 6,
    jovColorSpaceXYZ = 7
};

typedef struct jovColorGradientOpaque* jovColorGradient;

/* The default stop pattern over count bytes: the first and the last 255, the others 0.
 * Nothing for a null buffer or a count below 1. */
JOVCOLOR_API void jovColor_DefaultTGradientType(unsigned char* stops, int count);

/* A gradient of steps entries from the colour (four floats) of the given library space:
 * entry 0 the colour, the last entry the paper colour of the space, linear in between,
 * stops at both ends. Null for a step count other than 256, a null colour, an unknown
 * space code, or memory that runs out. name may be null; flags is reserved (callers pass 0). */
JOVCOLOR_API jovColorGradient jovColor_CreateGradient(int steps, const float* color, int space,
                                                      const char* name, int flags);

/* Copies the gradient into buffer in the 4576-byte record above. */
JOVCOLOR_API int jovColor_GetTGradient(jovColorGradient gradient, void* buffer, int size);

/* Frees *gradient (a null pointer or null handle is allowed) and sets it to null. */
JOVCOLOR_API void jovColor_DeleteGradient(jovColorGradient* gradient);

#ifdef __cplusplus
}
#endif

#endif
