/*
 * Chromux: the separation engine of the suite. It turns RGB colours into ink amounts
 * for the channels of a printing device.
 *
 * Conventions
 * - An engine is an opaque handle made by jov_InitChromux or jov_InitChromuxWithConfig
 *   and ended exactly once by jov_EndChromux; ending a null handle does nothing.
 * - Nothing throws across this interface. A failed initialiser answers null and writes
 *   its reason to standard error (and to jov_GetLastError of the calling thread); the
 *   other calls answer a non-zero status for a null handle, a null buffer or a zero
 *   pixel count and leave the output untouched.
 * - One handle serves one thread at a time; different handles may run at once.
 * - Texts are zero-terminated UTF-8.
 *
 * Configuration
 * - The base configuration names what the engine separates with (a built-in parameter
 *   set such as "HUE_PARAM_CMYK", or a recipe file); the extra parameters are entries
 *   laid over it ("MAXINK=300;"). jov_InitChromux has no configuration and, like an
 *   empty, unknown or unreadable base configuration, gives no engine.
 * - The engine is the separation recipe engine, a provider library that this library
 *   loads from its own folder at the first initialisation; without it every
 *   initialiser gives no engine, with the reason.
 *
 * Samples
 * - jov_RGB2Multichannel reads 16-bit RGB triples (0..65535, host byte order) and writes
 *   jov_GetChannels 16-bit values per pixel, where 65535 is no ink and 0 full ink.
 */
#ifndef JOV_CHROMUX_H
#define JOV_CHROMUX_H

#include <stdint.h>

#if defined(CHROMUX_BUILDING)
#define CHROMUX_API __attribute__((visibility("default")))
#else
#define CHROMUX_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef struct jovChromuxRec* jovChromux;

/* Status codes. */
enum jovChromuxStatus {
    kJovChromuxNoErr = 0,
    kJovChromuxErr = -1,        /* a null handle or buffer, or a zero pixel count */
    kJovChromuxException = -109 /* an unexpected internal error was caught */
};

/* No configuration: always null (the reason is recorded). */
CHROMUX_API jovChromux jov_InitChromux(void);
/* An engine on the base configuration with the extra parameters laid over it (null
 * counts as none); null when the base configuration is empty or cannot be used, or the
 * separation engine cannot be found. */
CHROMUX_API jovChromux jov_InitChromuxWithConfig(const char* baseConfig, const char* extraParams);
/* Keeps the flags for the engine; 0 or kJovChromuxErr for a null handle. No flag has a
 * meaning yet. */
CHROMUX_API int jov_SetFlags(jovChromux engine, int flags);
/* The number of ink channels the engine writes per pixel; 0 for a null handle. */
CHROMUX_API int16_t jov_GetChannels(jovChromux engine);
/* Separates count pixels: input 3 x count values, output jov_GetChannels x count values. */
CHROMUX_API int jov_RGB2Multichannel(jovChromux engine, const uint16_t* input, uint16_t* output,
                                     int32_t count);
CHROMUX_API void jov_EndChromux(jovChromux engine);
/* The reason of the last failed initialiser on this thread ("" when none). */
CHROMUX_API const char* jov_GetLastError(void);

#ifdef __cplusplus
}
#endif

#endif
