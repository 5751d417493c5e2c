/*
 * Packs four characters into one 32-bit code at compile time, so kinds compare as plain integers
 * and can serve as case labels. The two predicates look at the upper two characters alone, which
 * lets a new container or root code be recognised without changing them.
 */
#pragma once
// The kind codes of layout elements (four characters, most significant byte first).
// A code beginning "LC" is a container, "LL" a layout root.

#include <cstdint>

constexpr uint32_t LayoutKind(char a, char b, char c, char d)
{
    // The step through uint8_t keeps a char above 0x7F from sign-extending into the bytes of its
    // neighbours.
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) << 24 |
           static_cast<uint32_t>(static_cast<uint8_t>(b)) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(d));
}

constexpr uint32_t kLayoutKindLayout = LayoutKind('L', 'L', ' ', ' ');
constexpr uint32_t kLayoutKindContainer = LayoutKind('L', 'C', ' ', ' ');
constexpr uint32_t kLayoutKindHeader = LayoutKind('L', 'C', 'H', ' ');
constexpr uint32_t kLayoutKindBody = LayoutKind('L', 'C', 'B', ' ');
constexpr uint32_t kLayoutKindRules = LayoutKind('L', 'C', 'R', ' ');
constexpr uint32_t kLayoutKindRepeat = LayoutKind('L', 'C', 'L', ' ');
constexpr uint32_t kLayoutKindItem = LayoutKind('L', 'I', ' ', ' ');
constexpr uint32_t kLayoutKindText = LayoutKind('L', 'I', 'T', ' ');
constexpr uint32_t kLayoutKindField = LayoutKind('L', 'I', 'F', ' ');
constexpr uint32_t kLayoutKindIcon = LayoutKind('L', 'I', 'I', 'c');
constexpr uint32_t kLayoutKindFilterColor = LayoutKind('L', 'I', 'C', ' ');
constexpr uint32_t kLayoutKindGradient = LayoutKind('L', 'I', 'G', ' ');
constexpr uint32_t kLayoutKindImage = LayoutKind('L', 'I', 'I', ' ');
constexpr uint32_t kLayoutKindSharedImage = LayoutKind('L', 'I', 'S', 'I');

constexpr bool IsContainerKind(uint32_t kind)
{
    // 'LCH ' is 0x4C434820 and shifts down to 0x4C43, the same as 'LC  ', so it counts; 'LIC '
    // gives 0x4C49 and does not.
    return (kind >> 16) == (kLayoutKindContainer >> 16);
}
constexpr bool IsLayoutKind(uint32_t kind)
{
    return (kind >> 16) == (kLayoutKindLayout >> 16);
}
