#pragma once
// What the card fillers share: host image modes as colour-space codes and the
// "Location" field's numbers.

#include <cstdint>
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
