#pragma once
// The decimal text of a signed 32-bit value, "-" first when negative, into a caller's
// buffer of length + 1 bytes: at most length characters, followed by a terminating zero
// only when the whole text fits; a text that does not fit is cut to its first length
// characters without a terminator.

#include <cstdint>

void IntToDecimal(int32_t value, char* buffer, int32_t length);
