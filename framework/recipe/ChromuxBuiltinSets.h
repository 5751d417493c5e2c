#pragma once
// The 57 built-in parameter sets of the recipe engine: CMYK and up to four extra
// inks (O orange, R red, D, B blue, V violet, G green), each a one-line recipe
// text of hue masks and channel contacts with black on channel 3.

#include <cstdint>
#include <string>

class ChromuxBuiltinSets
{
public:
    static constexpr int32_t kCount = 57;

    // The set at a table position (0..56); null outside.
    static const char* Name(int32_t position);
    // The recipe text of the set at a table position; empty outside.
    static const std::string& Text(int32_t position);
    // The table position of a set name (exact, case-sensitive), or -1.
    static int32_t Find(const std::string& name);
};
