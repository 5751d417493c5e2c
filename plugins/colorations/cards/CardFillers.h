#pragma once
// What the card fillers share: host image modes as colour-space codes and the
// "Location" field's numbers.

#include <cstdint>
#include <memory>
#include <string>

class CCard;
class NColorations;
class NInkScheme;
class NString;

// 1 (grayscale) 4, 3 (RGB) 0, 4 (CMYK) 2, 5 5, 6 1, 9 (Lab) 3; any other mode -1.
int32_t HostModeToSpaceCode(int32_t mode);
// A coloration's "Location" as the number a field shows: "Local" 1, "Remote" 2,
// "Binary" 4, anything else 0; and back, any other number "Embeded" (the stored word).
int32_t LocationFieldNumber(const NString& text);
std::string LocationFieldText(int32_t number);

// The colour profile a card's cells share: over the filter items and then the envelopes
// with a data index whose coloration the set holds, the coloration's space (its view
// bits left out) and its profile's "ProfileName". All agreeing: those, value1 -1, value2
// 255, mixed false; else space 3 (Lab), no name, value1 2, value2 1, mixed true; no
// coloration at all: space 0, no name, value1 -1, value2 255, mixed false.
void GetCardProfile(const CCard& card, NColorations* set, int32_t& space, std::string& profileName,
                    int32_t& value1, int32_t& value2, bool& mixed);
// The ink scheme the card's pictures share: when every filter item with a coloration of
// the set names the same ink setting and the process-wide ink-scheme folder holds it,
// that scheme; otherwise (no such item, another or no name, an unknown scheme) null.
NInkScheme* GetCardInkScheme(const CCard& card, NColorations* set);

// The print scheme (RIP settings) a card's pictures are processed with. A coloration's
// processing settings are its ink setting: "Enable" on and "Name" the print scheme of
// the process-wide list (CStRipSettings::FindHostScheme). Over the filter items with a
// data index, in order: every coloration must use one, of the same engine version (1 or
// 2), input colour space and "BaseConfig" (1) or "Configuration" (2) text, or none may;
// a mix or a difference gives no settings and consistent false. A coloration enabled on
// a scheme the list does not hold takes no part; the first scheme met is the one chosen. With no settings
// chosen and noDefault false, settings are a new scheme of the defaults (owned by made). 0, or -36 when an
// item names a coloration the set does not have; without the list, 0 and nothing chosen.
struct CardRipSettings
{
    NInkScheme* settings = nullptr;
    std::unique_ptr<NInkScheme> made;
    bool consistent = true;
};
int16_t GetCardRipSettings(const CCard& card, NColorations* set, CardRipSettings& out, bool noDefault);
