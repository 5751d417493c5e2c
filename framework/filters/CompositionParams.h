#pragma once
// The parameter blocks of the composition operators that have one; callers
// write them through GetParameters between runs.

#include <cstdint>

// CBlackWhiteIC: the sum of the two bytes that marks a pixel (510 after construction).
struct TBlackWhiteParams
{
    int32_t targetSum;
};
static_assert(sizeof(TBlackWhiteParams) == 4);

// The transparent-colour operators: byte j is the transparent value of plane j
// (56 is the most planes a record has). Zero after construction.
struct TTransColorParams
{
    uint8_t transparentColor[56];
};
static_assert(sizeof(TTransColorParams) == 56);
