/* AutoRapport: the 7448-byte record of the automatic repeat with 128 per-layer slots
   (document resource 'RapL', big-endian there). This is the older record, versions
   0x10 to 0x30; the host port keeps its own, larger current record. */
#ifndef RAPPORT_AUTORAPPORT_H
#define RAPPORT_AUTORAPPORT_H

#include "libs/rapport/RapportRecordAssert.h"

#define AUTORAPPORT_VERSION_10 0x10
#define AUTORAPPORT_VERSION_20 0x20
#define AUTORAPPORT_CURRENT_VERSION 0x30
#define AUTORAPPORT_VERSION_10_SIZE 516
#define AUTORAPPORT_SLOTS 128
#define AUTORAPPORT_VALUES_PER_SLOT 6
#define AUTORAPPORT_TEXT1_SIZE 256
#define AUTORAPPORT_TEXT2_SIZE 14
#define AUTORAPPORT_RESERVED_SIZE 512
#define AUTORAPPORT_FREE_SLOT (-1)

typedef struct AutoRapport
{
    int32_t version;
    uint8_t flag;
    char text1[AUTORAPPORT_TEXT1_SIZE];
    char text2[AUTORAPPORT_TEXT2_SIZE];
    uint8_t padding[5];
    double layerValues[AUTORAPPORT_SLOTS][AUTORAPPORT_VALUES_PER_SLOT];
    int32_t layerIDs[AUTORAPPORT_SLOTS]; /* owner of each slot; -1 = free */
    uint8_t reserved[AUTORAPPORT_RESERVED_SIZE];
} AutoRapport;

RAPPORT_LAYOUT(sizeof(AutoRapport) == 7448, "AutoRapport is 7448 bytes");
RAPPORT_LAYOUT(offsetof(AutoRapport, version) == 0, "AutoRapport.version");
RAPPORT_LAYOUT(offsetof(AutoRapport, flag) == 4, "AutoRapport.flag");
RAPPORT_LAYOUT(offsetof(AutoRapport, text1) == 5, "AutoRapport.text1");
RAPPORT_LAYOUT(offsetof(AutoRapport, text2) == 261, "AutoRapport.text2");
RAPPORT_LAYOUT(offsetof(AutoRapport, padding) == 275, "AutoRapport.padding");
RAPPORT_LAYOUT(offsetof(AutoRapport, layerValues) == 280, "AutoRapport.layerValues");
RAPPORT_LAYOUT(offsetof(AutoRapport, layerIDs) == 6424, "AutoRapport.layerIDs");
RAPPORT_LAYOUT(offsetof(AutoRapport, reserved) == 6936, "AutoRapport.reserved");

#endif
