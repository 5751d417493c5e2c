#pragma once
// Older writers of information and colour-library entries used other type codes for
// the same values; the data length tells which value a stored code stands for.

#include <cstdint>

// 6 → 8 and 7 → 9 unless 3 bytes; 9 → 13 unless 4; 10 → 19 unless 8; 12 → 16; 13 → 17
// unless 8; 14 → 18 unless 10; 15 → 18; 21 → 23; 27 → 10 and 28 → 11 when 8 bytes.
uint8_t RenumberInfoValueType(uint8_t storedType, uint32_t length);
