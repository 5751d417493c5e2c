/* jovRapportDLL: the repeat-records library's exported functions. Plain C, C linkage,
   prefix jovRapp_. The functions catch nothing and return plain results, not status
   codes; the record functions check no pointers.

   Records (caller-owned, native byte order in memory, big-endian in the document
   resources 'Rapp', 'VRap', 'RapD' and 'RapL'): Rapport, VRapport, Repeat, AutoRapport.

   Iteration: jovRapp_InitRapport, then any number of walks (jovRapp_InitRepeat, then
   jovRapp_GetNextRect until it returns 0), then jovRapp_EndRapport. Each piece is
   written as source x, y, width, height (inside the tile) and destination x, y, width,
   height (in the plane of the walk, moved by the set-up origin). */
#ifndef JOVRAPPORTDLL_H
#define JOVRAPPORTDLL_H

#include "libs/rapport/AutoRapport.h"
#include "libs/rapport/Rapport.h"
#include "libs/rapport/RapportRect.h"
#include "libs/rapport/Repeat.h"
#include "libs/rapport/VRapport.h"

#define JOVRAPP_API __attribute__((visibility("default")))

#ifdef __cplusplus
class NRapport;
extern "C" {
#else
typedef struct NRapport NRapport;
#endif

JOVRAPP_API void jovRapp_ResetVRapport(VRapport* record, int width, int height, int maximum);
JOVRAPP_API void jovRapp_UpdateVRapport(VRapport* record, int width, int height);
JOVRAPP_API void jovRapp_Rapport2VRapport(VRapport* destination, const Rapport* source);
JOVRAPP_API void jovRapp_EndianRapport(Rapport* record);
JOVRAPP_API void jovRapp_EndianVRapport(VRapport* record);
JOVRAPP_API void jovRapp_ResetRepeat(Repeat* record, double size);
JOVRAPP_API void jovRapp_UpdateRepeat(Repeat* record, double size);
JOVRAPP_API void jovRapp_EndianRepeat(Repeat* record);
JOVRAPP_API void jovRapp_ResetAutoRapport(AutoRapport* record);
JOVRAPP_API void jovRapp_EndianAutoRapport(AutoRapport* record);
/* storedSource: a record in stored form, whose first four bytes are its version,
   big-endian: 0x10 (516 bytes are read), 0x20 or 0x30 (7448 bytes). */
JOVRAPP_API void jovRapp_CopyAutoRapport(AutoRapport* destination, const void* storedSource);
JOVRAPP_API int jovRapp_GetAutoRapportLayerIDIndex(const AutoRapport* record, int layerID);
JOVRAPP_API int jovRapp_AddAutoRapportLayerIDIndex(AutoRapport* record, int layerID);
JOVRAPP_API void jovRapp_RemoveAutoRapportLayerIDIndex(AutoRapport* record, int layerID);

/* brick: non-zero = brick by row, 0 = drop by column. offsetDen 0: offsetNum is a
   shift in pixels. p1, p2, p8 and p9 are kept and never read. Null when memory runs
   out. */
JOVRAPP_API NRapport* jovRapp_InitRapport(int p1, int p2, int tileWidth, int tileHeight, int brick,
                                          int offsetNum, int offsetDen, int p8, int p9, int originH,
                                          int originV);
/* 1 with the first piece, 0 (outputs unchanged) when there is none. */
JOVRAPP_API int jovRapp_InitRepeat(NRapport* rapport, int x, int y, int width, int height, int* srcX,
                                   int* srcY, int* srcWidth, int* srcHeight, int* dstX, int* dstY,
                                   int* dstWidth, int* dstHeight);
/* 1 with the next piece; 0 at the end, with no walk in progress, or for a null handle. */
JOVRAPP_API int jovRapp_GetNextRect(NRapport* rapport, int* srcX, int* srcY, int* srcWidth, int* srcHeight,
                                    int* dstX, int* dstY, int* dstWidth, int* dstHeight);
/* Mask of the written pieces (1, 3, 7 or 15); 0 for a null handle or an empty tile. */
JOVRAPP_API int jovRapp_CalculateSrc4VRects(NRapport* rapport, const RapportRect* destination,
                                            RapportRect sources[4]);
/* Ends the object and frees it; a null handle is ignored. */
JOVRAPP_API void jovRapp_EndRapport(NRapport* rapport);

#ifdef __cplusplus
}
#endif

#endif
