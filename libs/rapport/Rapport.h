/* Rapport: the old 32-byte repeat description with 16-bit fields (document resource
   'Rapp', big-endian there). jovRapp_Rapport2VRapport widens it into a VRapport. */
#ifndef RAPPORT_RAPPORT_H
#define RAPPORT_RAPPORT_H

#include "libs/rapport/RapportRecordAssert.h"

/* Byte fields come in pairs, which keeps the 16-bit fields on even offsets: 4 single bytes and 14
   two-byte fields make 32 bytes with no padding. A field added or widened would break the match
   with the stored resource. */
typedef struct Rapport
{
    uint8_t tileType; /* 1 = brick by row, 0 = drop by column */
    uint8_t unused;
    int16_t offsetNum;
    int16_t offsetDen;
    uint8_t extraByte1;
    uint8_t extraByte2;
    /* Vertical comes before horizontal here and in the pairs below, so copying by position into an
       x, y order would swap the axes. */
    int16_t tileTop;
    int16_t tileLeft;
    int16_t tileBottom;
    int16_t tileRight;
    int16_t secondTop;
    int16_t secondLeft;
    int16_t secondBottom;
    int16_t secondRight;
    int16_t extentV;
    int16_t extentH;
    int16_t originV;
    int16_t originH;
} Rapport;

/* Size and offsets are pinned to the stored form; the size alone would miss two swapped fields of
   the same width. */
RAPPORT_LAYOUT(sizeof(Rapport) == 32, "Rapport is 32 bytes");
RAPPORT_LAYOUT(offsetof(Rapport, tileType) == 0, "Rapport.tileType");
RAPPORT_LAYOUT(offsetof(Rapport, unused) == 1, "Rapport.unused");
RAPPORT_LAYOUT(offsetof(Rapport, offsetNum) == 2, "Rapport.offsetNum");
RAPPORT_LAYOUT(offsetof(Rapport, offsetDen) == 4, "Rapport.offsetDen");
RAPPORT_LAYOUT(offsetof(Rapport, extraByte1) == 6, "Rapport.extraByte1");
RAPPORT_LAYOUT(offsetof(Rapport, extraByte2) == 7, "Rapport.extraByte2");
RAPPORT_LAYOUT(offsetof(Rapport, tileTop) == 8, "Rapport.tileTop");
RAPPORT_LAYOUT(offsetof(Rapport, tileLeft) == 10, "Rapport.tileLeft");
RAPPORT_LAYOUT(offsetof(Rapport, tileBottom) == 12, "Rapport.tileBottom");
RAPPORT_LAYOUT(offsetof(Rapport, tileRight) == 14, "Rapport.tileRight");
RAPPORT_LAYOUT(offsetof(Rapport, secondTop) == 16, "Rapport.secondTop");
RAPPORT_LAYOUT(offsetof(Rapport, secondLeft) == 18, "Rapport.secondLeft");
RAPPORT_LAYOUT(offsetof(Rapport, secondBottom) == 20, "Rapport.secondBottom");
RAPPORT_LAYOUT(offsetof(Rapport, secondRight) == 22, "Rapport.secondRight");
/* Two rectangles of four 16-bit fields fill bytes 8 to 23, so the extent pair starts at 24. */
RAPPORT_LAYOUT(offsetof(Rapport, extentV) == 24, "Rapport.extentV");
RAPPORT_LAYOUT(offsetof(Rapport, extentH) == 26, "Rapport.extentH");
RAPPORT_LAYOUT(offsetof(Rapport, originV) == 28, "Rapport.originV");
RAPPORT_LAYOUT(offsetof(Rapport, originH) == 30, "Rapport.originH");

#endif
