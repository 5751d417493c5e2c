/*
 * The separation engine behind the face: a provider library in the face's own folder
 * exports one C entry that hands out this table. The face and the transform library
 * stand below the recipe engine and cannot link it; the recipe engine installs itself
 * here instead.
 *
 * Samples are 16-bit: n pixels of R, G, B in, n x channels values out, 65535 = no ink.
 */
#ifndef CHROMUX_PROVIDER_H
#define CHROMUX_PROVIDER_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The table's layout; a provider of another version is not used. */
#define CHROMUX_PROVIDER_VERSION 1u
/* The file the face looks for in its own folder, and its one exported entry. */
#define CHROMUX_PROVIDER_FILE "libChromuxRecipe.so"
#define CHROMUX_PROVIDER_ENTRY "tvrk_chromux_provider"

typedef struct ChromuxProviderEngine ChromuxProviderEngine;

typedef struct ChromuxProvider
{
    uint32_t version;   /* CHROMUX_PROVIDER_VERSION */
    uint32_t tableSize; /* sizeof(ChromuxProvider) */
    /* An engine on the base configuration (a built-in set name or a recipe file) with the
     * extra parameters laid over it (null: none). Null, with the reason written into
     * `reason` (capacity bytes, zero-terminated), when it cannot be used. */
    ChromuxProviderEngine* (*create)(const char* baseConfig, const char* extraParams, char* reason,
                                     size_t capacity);
    /* The ink channels per pixel. */
    int32_t (*channels)(ChromuxProviderEngine* engine);
    /* count pixels: 3 x count values in, channels x count values out; 0 on success. */
    int32_t (*separate)(ChromuxProviderEngine* engine, const uint16_t* rgb, uint16_t* out, uint32_t count);
    void (*destroy)(ChromuxProviderEngine* engine);
} ChromuxProvider;

/* The type of the exported entry. */
typedef const ChromuxProvider* (*ChromuxProviderEntry)(void);

#ifdef __cplusplus
}
#endif

#endif
