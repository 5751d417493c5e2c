/* VRapport: the current repeat description with 32-bit fields (document resource
   'VRap', big-endian there). Its payload is 517 bytes; the plug-ins reserve 520 for it
   and the last three bytes (tail) are never touched by this library, nor are the two
   padding fields. */
#ifndef RAPPORT_VRAPPORT_H
#define RAPPORT_VRAPPORT_H

#include "libs/rapport/RapportRecordAssert.h"

#define VRAPPORT_RESERVED_SIZE 453
#define VRAPPORT_PAYLOAD_SIZE 517

typedef struct VRapport
{
    uint8_t tileType; /* 1 = brick by row (rows shifted sideways), 0 = drop by column */
    uint8_t padding1[3];
    int32_t offsetNum; /* shift as offsetNum / offsetDen of the tile; pixels when offsetDen is 0 */
    int32_t offsetDen;
    uint8_t extraByte1; /* carried along, not interpreted here */
    uint8_t extraByte2;
    uint8_t padding2[2];
    int32_t tileTop;
    int32_t tileLeft;
    int32_t tileBottom;
    int32_t tileRight;
    int32_t secondTop;
    int32_t secondLeft;
    int32_t secondBottom; /* the repeater takes secondRight, secondBottom as its grid origin */
    int32_t secondRight;
    int32_t extentV;
    int32_t extentH;
    int32_t originV;
    int32_t originH;
    uint8_t reserved[VRAPPORT_RESERVED_SIZE];
    uint8_t tail[3];
} VRapport;

RAPPORT_LAYOUT(sizeof(VRapport) == 520, "VRapport occupies 520 bytes");
RAPPORT_LAYOUT(offsetof(VRapport, tileType) == 0, "VRapport.tileType");
RAPPORT_LAYOUT(offsetof(VRapport, padding1) == 1, "VRapport.padding1");
RAPPORT_LAYOUT(offsetof(VRapport, offsetNum) == 4, "VRapport.offsetNum");
RAPPORT_LAYOUT(offsetof(VRapport, offsetDen) == 8, "VRapport.offsetDen");
RAPPORT_LAYOUT(offsetof(VRapport, extraByte1) == 12, "VRapport.extraByte1");
RAPPORT_LAYOUT(offsetof(VRapport, extraByte2) == 13, "VRapport.extraByte2");
RAPPORT_LAYOUT(offsetof(VRapport, padding2) == 14, "VRapport.padding2");
RAPPORT_LAYOUT(offsetof(VRapport, tileTop) == 16, "VRapport.tileTop");
RAPPORT_LAYOUT(offsetof(VRapport, tileLeft) == 20, "VRapport.tileLeft");
RAPPORT_LAYOUT(offsetof(VRapport, tileBottom) == 24, "VRapport.tileBottom");
RAPPORT_LAYOUT(offsetof(VRapport, tileRight) == 28, "VRapport.tileRight");
RAPPORT_LAYOUT(offsetof(VRapport, secondTop) == 32, "VRapport.secondTop");
RAPPORT_LAYOUT(offsetof(VRapport, secondLeft) == 36, "VRapport.secondLeft");
RAPPORT_LAYOUT(offsetof(VRapport, secondBottom) == 40, "VRapport.secondBottom");
RAPPORT_LAYOUT(offsetof(VRapport, secondRight) == 44, "VRapport.secondRight");
RAPPORT_LAYOUT(offsetof(VRapport, extentV) == 48, "VRapport.extentV");
RAPPORT_LAYOUT(offsetof(VRapport, extentH) == 52, "VRapport.extentH");
RAPPORT_LAYOUT(offsetof(VRapport, originV) == 56, "VRapport.originV");
RAPPORT_LAYOUT(offsetof(VRapport, originH) == 60, "VRapport.originH");
RAPPORT_LAYOUT(offsetof(VRapport, reserved) == 64, "VRapport.reserved");
RAPPORT_LAYOUT(offsetof(VRapport, tail) == VRAPPORT_PAYLOAD_SIZE, "VRapport payload is 517 bytes");

#endif
