#pragma once
// The one routine through which plug-ins ask the user for a colour. The preference
// "ColorPicker.PickerType" (0 when absent) chooses: not 0, the host's own picker; 0, the
// colour picker (17060) and the ink picker (17061) in turn until one of them ends with
// "Ok" or "Cancel". Before the ink picker opens from the colour picker's "Device"
// button, the picked colour becomes ink levels through the engine of the given kind
// (InkLevelEngine: 1 a separation recipe, engine text 1 the recipe file and text 2
// extra recipe text; 2 a transform from the profile file of text 1 to that of text 2;
// any other kind none, and only when levels are given and the kind is not 0 are they
// reset).
//
// Colours travel as four float components (ColorSpec.h). The caller's space may be
// changed to the space the picker ended in when the pickers can show the caller's space
// (RGB, CMYK, Lab); HSB, gray, HSL and XYZ callers get their colour back in their own
// space. The host picker never changes the caller's space.
//
// Result: 0 when a colour was accepted, 1 when the user cancelled one of the system's
// pickers (components and space untouched, edits of the ink levels kept), or the host
// picker's own result.

#include "libs/color/InkSchemeTable.h"
#include "libs/color/NInkLevels.h"

#include <cstdint>

class CListener;
class CProfileInfo;
class CProofingInfo;

// profileName: null or longer than 256 bytes is none. gamut: out, the host picker's
// gamut flag, or 1 after the system's pickers (may be null). listener: follows the
// colour live (may be null). inkPicker: in, non-zero starts with the ink picker; out, 1
// when the ink picker ran last, 0 when the colour picker did (may be null). Without an
// ink table the colour picker shows no "Device" button. reserved is not used.
int16_t PickColor(float components[4], int16_t* space, const char* profileName, uint8_t* gamut,
                  CListener* listener, CProfileInfo* colorSettings, CProofingInfo* proofingSettings,
                  uint8_t* inkPicker, const InkSchemeTable* inkTable, InkLevelTable* inkLevels,
                  int32_t engineKind, int16_t reserved, const char* engineText1, const char* engineText2);

// The same on four 16-bit values and on 4 bytes (8-bit convention of the space). The
// values are packed back by the space the routine left, also when no colour was
// accepted.
int16_t PickColor16(uint16_t color[4], int16_t* space, const char* profileName, uint8_t* gamut,
                    CListener* listener, CProfileInfo* colorSettings, CProofingInfo* proofingSettings,
                    uint8_t* inkPicker, const InkSchemeTable* inkTable, InkLevelTable* inkLevels,
                    int32_t engineKind, int16_t reserved, const char* engineText1, const char* engineText2);
int16_t PickColor8(uint8_t color[4], int16_t* space, const char* profileName, uint8_t* gamut,
                   CListener* listener, CProfileInfo* colorSettings, CProofingInfo* proofingSettings,
                   uint8_t* inkPicker, const InkSchemeTable* inkTable, InkLevelTable* inkLevels,
                   int32_t engineKind, int16_t reserved, const char* engineText1, const char* engineText2);

// A coloration channel's colour: PickColor with the channel's ink levels. hasLevels: in,
// non-zero when the channel holds ink levels (the ink picker opens first); out, 1 when
// the ink picker was the last one shown, so the accepted colour is the levels'. The
// engine of the ink picker is the ink scheme's: configuration version 1 a separation
// recipe, 2 a profile transform (texts 1 and 2 as PickColor's). inputMode is not used
// by the pickers. Result as PickColor's.
int16_t PickChannelColor(float components[4], int16_t* mode, const char* profileName, uint8_t* hasLevels,
                         CListener* listener, CProfileInfo* colorSettings, CProofingInfo* proofingSettings,
                         const InkSchemeTable* inkTable, InkLevelTable* inkLevels, int32_t configVersion,
                         int16_t inputMode, const char* configText1, const char* configText2);
