/* Compile-time layout checks for the repeat records. The records are shared with C
   callers of jovRapportDLL, so their headers stay valid C as well as C++. */
#ifndef RAPPORT_RAPPORTRECORDASSERT_H
#define RAPPORT_RAPPORTRECORDASSERT_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define RAPPORT_LAYOUT(cond, what) static_assert(cond, what)
#else
#define RAPPORT_LAYOUT(cond, what) _Static_assert(cond, what)
#endif

#endif
