/* Repeat: the 56-byte repeat display settings (document resource 'RapD', big-endian
   there): a colour with its colour space, a blend mode and two lengths with their
   percentages of a reference size. */
#ifndef RAPPORT_REPEAT_H
#define RAPPORT_REPEAT_H

#include "libs/rapport/RapportRecordAssert.h"

#define REPEAT_CURRENT_VERSION 16
#define REPEAT_BLEND_NORMAL 0x4E726D6C /* 'Nrml' */

typedef struct Repeat
{
    int32_t version;
    int16_t value1; /* three further 16-bit fields, meaning decided by the plug-ins */
    int16_t value2;
    int16_t value3;
    int16_t colorSpace; /* 0 RGB, 1 HSB, 2 CMYK, 3 Lab, 4 grey, 5 HSL */
    uint8_t color[4];
    uint8_t enabled;
    uint8_t padding[3];
    int32_t blendMode; /* four-character code */
    double length1;
    double length2;
    double percent1; /* 0 = take length1 as it stands */
    double percent2; /* 0 = take length2 as it stands */
} Repeat;

RAPPORT_LAYOUT(sizeof(Repeat) == 56, "Repeat is 56 bytes");
RAPPORT_LAYOUT(offsetof(Repeat, version) == 0, "Repeat.version");
RAPPORT_LAYOUT(offsetof(Repeat, value1) == 4, "Repeat.value1");
RAPPORT_LAYOUT(offsetof(Repeat, value2) == 6, "Repeat.value2");
RAPPORT_LAYOUT(offsetof(Repeat, value3) == 8, "Repeat.value3");
RAPPORT_LAYOUT(offsetof(Repeat, colorSpace) == 10, "Repeat.colorSpace");
RAPPORT_LAYOUT(offsetof(Repeat, color) == 12, "Repeat.color");
RAPPORT_LAYOUT(offsetof(Repeat, enabled) == 16, "Repeat.enabled");
RAPPORT_LAYOUT(offsetof(Repeat, padding) == 17, "Repeat.padding");
RAPPORT_LAYOUT(offsetof(Repeat, blendMode) == 20, "Repeat.blendMode");
RAPPORT_LAYOUT(offsetof(Repeat, length1) == 24, "Repeat.length1");
RAPPORT_LAYOUT(offsetof(Repeat, length2) == 32, "Repeat.length2");
RAPPORT_LAYOUT(offsetof(Repeat, percent1) == 40, "Repeat.percent1");
RAPPORT_LAYOUT(offsetof(Repeat, percent2) == 48, "Repeat.percent2");

#endif
