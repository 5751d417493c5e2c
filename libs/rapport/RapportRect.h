/* A rectangle of the repeat records and of the repeat iteration: top, left, bottom,
   right; bottom and right are exclusive, so width = right - left. */
#ifndef RAPPORT_RAPPORTRECT_H
#define RAPPORT_RAPPORTRECT_H

#include "libs/rapport/RapportRecordAssert.h"

typedef struct RapportRect
{
    int32_t top;
    int32_t left;
    int32_t bottom;
    int32_t right;
} RapportRect;

RAPPORT_LAYOUT(sizeof(RapportRect) == 16, "RapportRect is four int32");
RAPPORT_LAYOUT(offsetof(RapportRect, left) == 4, "RapportRect.left");
RAPPORT_LAYOUT(offsetof(RapportRect, bottom) == 8, "RapportRect.bottom");
RAPPORT_LAYOUT(offsetof(RapportRect, right) == 12, "RapportRect.right");

#endif
