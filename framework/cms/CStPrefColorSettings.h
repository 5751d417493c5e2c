#pragma once
// The colour settings: the process-wide choices every colour conversion falls back on
// (working profile of each colour type, black-point compensation, soft-proof options,
// gamut warning), their defaults and their stored form in a data container; and the
// functions that turn a profile name into a profile.
//
// The settings are process-wide values; CStPrefColorSettings objects only count their
// users. The first user of a process (and the first after the count fell back to 0)
// resets every setting to its default except the proof rendering intent. Before that
// the settings hold their load-time values: empty names, black-point compensation,
// paper white and black ink on, gamut colour 255, 0, 0, 0, everything else 0.
//
// Stored form (SaveColorSettings, one data-container entry per setting, index 0):
//   'rgbP' "RGBProfile", 'cmyP' "CMYKProfile", 'labP' "LabProfile", 'gryP' "GrayProfile",
//   'prfP' "ProofProfile": the name zero-padded to 256 bytes (cut to 255 bytes);
//   'pCNm' "PreserveColorNumbers", 'bPtC' "BlackPtCompensation", 'prWP' "ProofWhitePaper",
//   'prBI' "ProofBlackInk", 'gMSw' "GamutMonitorShow", 'gPSw' "GamutPrinterShow":
//   "Y" or "N" with its terminator (2 bytes);
//   'rgPR' "RGBPrinterRenderingIntents", 'labR' "LabRenderingIntents",
//   'rgMR' "RGBMonitorRenderingIntents", 'cmyR' "CMYKRenderingIntents",
//   'gClr' "GamutFilterColor": 8 upper-case hex digits, no terminator;
//   'prfR' "ProofRenderingIntent": 2 hex digits in an 8-byte field.

#include "libs/utilities/NString.h"
#include "platform/cmm/jovCMM.h"

#include <cstdint>

class CDataContainer;

class CStPrefColorSettings
{
public:
    CStPrefColorSettings();
    virtual ~CStPrefColorSettings();
    CStPrefColorSettings(const CStPrefColorSettings&) = delete;
    CStPrefColorSettings& operator=(const CStPrefColorSettings&) = delete;

    static int32_t GetUserCount();
};

// Every setting but the proof rendering intent back to its default.
void InitColorSettingsDefaults();

void SaveColorSettings(CDataContainer& container);
void LoadColorSettings(CDataContainer& container);

void GetRGBProfileName(NString& name);
void GetCMYKProfileName(NString& name);
void GetLabProfileName(NString& name);
void GetGrayProfileName(NString& name);
void GetProofProfileName(NString& name);
void SetRGBProfileName(const NString& name);
void SetCMYKProfileName(const NString& name);
void SetLabProfileName(const NString& name);
void SetGrayProfileName(const NString& name);
void SetProofProfileName(const NString& name);
void SetRGBProfileName(const char* name);
void SetCMYKProfileName(const char* name);
void SetLabProfileName(const char* name);
void SetGrayProfileName(const char* name);
void SetProofProfileName(const char* name);

bool GetBlackPointCompensation();
void SetBlackPointCompensation(bool on);
bool GetPreserveColorNumbers();
void SetPreserveColorNumbers(bool on);
int32_t GetProofRenderingIntent(); // sign-extended
void SetProofRenderingIntent(int8_t intent);
bool GetProofWhitePaper();
void SetProofWhitePaper(bool on);
bool GetProofBlackInk();
void SetProofBlackInk(bool on);
bool GetGamutMonitorShow();
void SetGamutMonitorShow(bool on);
bool GetGamutPrinterShow();
void SetGamutPrinterShow(bool on);
void GetGamutFilterColor(uint8_t color[4]);
void SetGamutFilterColor(const uint8_t color[4]);
// The four intents of one intent table ('rgPR', 'labR', 'rgMR', 'cmyR'); other codes
// change nothing (Get leaves the output alone and answers false).
bool GetRenderingIntents(uint32_t code, uint8_t intents[4]);
bool SetRenderingIntents(uint32_t code, const uint8_t intents[4]);

// The working-profile name of types 0, 2, 3, 4; other types leave the output alone.
void GetWorkingProfileName(int16_t colorType, NString& name);
// A non-empty name is copied; an empty one becomes the working-profile name of the type
// (empty for a type without one). The C form takes null as empty.
void ResolveProfileName(const NString& name, int16_t colorType, NString& resolved);
void ResolveProfileNameC(const char* name, int16_t colorType, NString& resolved);
// The generic names to their built-in aliases, without regard to case.
void ProfileNameToAlias(NString& name);
void ProfileNameToAliasInPlace(char* name);
// The generic names to the names of the profiles they stand for, without regard to case.
void MapGenericProfileName(NString& name);
// The profile behind a name (the working profile of the type for an empty one); the
// caller closes it. Null when none.
jovCMMProfile OpenProfileByName(const NString& name, int16_t colorType);
// The library's suggested intent of the pair (0, 1, 2 or 3), cached per pair of names
// and types for the life of the process.
int32_t GetDefaultRenderingIntent(const NString& sourceName, int16_t sourceType,
                                  const NString& destinationName, int16_t destinationType);

// Upper-case hex of count bytes as a length-prefixed text, cut at 255 characters.
void BytesToHexText(const uint8_t* bytes, uint32_t count, unsigned char* pascal);
// count bytes from digit pairs of a length-prefixed text; either case; any other
// character, and every position past the text, counts as 0.
void HexTextToBytes(const unsigned char* pascal, uint8_t* bytes, uint32_t count);
