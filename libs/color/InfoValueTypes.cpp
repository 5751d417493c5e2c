/*
 * Maps an older type code and its data length to the code now used for that value.
 */
#include "libs/color/InfoValueTypes.h"

// Apply it once: at length 5, code 9 becomes 13, and a second pass would give 17.
uint8_t RenumberInfoValueType(uint8_t storedType, uint32_t length)
{
    switch (storedType) {
    case 6:
        return length == 3 ? 6 : 8;
    case 7:
        return length == 3 ? 7 : 9;
    case 9:
        return length == 4 ? 9 : 13;
    case 10:
        return length == 8 ? 10 : 19;
    case 12:
        return 16;
    case 13:
        return length == 8 ? 13 : 17;
    case 14:
        return length == 10 ? 14 : 18;
    case 15:
        return 18;
    case 21:
        return 23;
    case 27:
        return length == 8 ? 10 : 27;
    case 28:
        return length == 8 ? 11 : 28;
    default:
        return storedType;
    }
}
