/*
 * Diagnostics of jovCMM for tests: the number of live profile, transform and
 * transform-cache objects (the library's own references included). Counted only in
 * builds made with JOVCMM_COUNT_HANDLES (every build type but Release); elsewhere the
 * function answers kJovCMMErr.
 */
#ifndef JOVCMM_DEBUG_H
#define JOVCMM_DEBUG_H

#include "platform/cmm/jovCMM.h"

#ifdef __cplusplus
extern "C" {
#endif

JOVCMM_API int jovCMM_DebugHandleCounts(int* profiles, int* transforms, int* caches);

#ifdef __cplusplus
}
#endif

#endif
