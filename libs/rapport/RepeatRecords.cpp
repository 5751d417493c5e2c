/*
 * Fills, rescales, converts and byte-swaps the repeat records, and manages the layer slots of an
 * AutoRapport. A stored Rapport or Repeat is first swapped in place to native order; a Rapport can
 * then be widened into a VRapport, and the update functions fit the native values to a new tile or
 * reference size. CopyAutoRapport takes stored bytes and swaps them itself, so its input must not
 * be swapped beforehand. The functions share no state beyond the record passed in, and none of
 * them checks its pointers.
 */
#include "libs/rapport/RepeatRecords.h"

#include "libs/rapport/RapportArithmetic.h"

#include <algorithm>
#include <bit>
#include <cstring>

// The resources are big-endian and the records are used natively, so the swap is an
// unconditional byte reversal on this (little-endian) platform.
static_assert(std::endian::native == std::endian::little, "the repeat records assume a little-endian host");

namespace rapport {
namespace {

// Swaps go through memcpy so that no field is ever loaded as a number: a double whose
// stored bytes form a signalling NaN must come back bit for bit.
void Swap2(void* field)
{
    uint16_t v;
    std::memcpy(&v, field, 2);
    // Stored bytes 00 10 load here as 0x1000 (4096) and come out as 0x0010 (16). Swapping twice
    // restores the field, so the same call serves reading and writing.
    v = __builtin_bswap16(v);
    std::memcpy(field, &v, 2);
}

// The void pointer carries no width, so the compiler cannot catch a mismatch: the caller must pass
// a field of exactly four bytes.
void Swap4(void* field)
{
    uint32_t v;
    std::memcpy(&v, field, 4);
    v = __builtin_bswap32(v);
    std::memcpy(field, &v, 4);
}

void Swap8(void* field)
{
    uint64_t v;
    std::memcpy(&v, field, 8);
    v = __builtin_bswap64(v);
    std::memcpy(field, &v, 8);
}

int32_t ScaleRounded(int32_t value, double ratio)
{
    return RoundHalfAway(value * ratio);
}

// Copies NUL-terminated text into a fixed field: at most size - 1 characters, the rest
// of the field cleared, so the field always ends with a NUL.
void CopyBoundedText(char* destination, const unsigned char* source, size_t size)
{
    // Testing n + 1 rather than size - 1 keeps the unsigned comparison right even for size 0. With
    // size 8 and ten characters of text, n stops at 7 and the last byte is left for the NUL.
    size_t n = 0;
    while (n + 1 < size && source[n] != 0)
        ++n;
    std::memmove(destination, source, n);
    std::memset(destination + n, 0, size - n);
}

// A field that already holds a NUL is left alone; a completely full one loses its last character.
void TerminateText(char* field, size_t size)
{
    if (std::memchr(field, 0, size) == nullptr)
        field[size - 1] = 0;
}

void ResetSlot(AutoRapport* record, int index)
{
    for (double& value : record->layerValues[index])
        value = 0.0;
    // The ID alone marks a slot as free; the searches below never look at its values.
    record->layerIDs[index] = AUTORAPPORT_FREE_SLOT;
}

} // namespace

void ResetVRapport(VRapport* record, int width, int height, int maximum)
{
    // A nonzero denominator makes the offset a fraction, which UpdateVRapport leaves unscaled when
    // the tile size changes.
    record->tileType = 1;
    record->offsetNum = 1;
    record->offsetDen = 1;
    record->extraByte1 = 128;
    record->extraByte2 = 0;
    record->tileTop = 0;
    record->tileLeft = 0;
    record->tileBottom = height;
    record->tileRight = width;
    record->secondTop = 0;
    record->secondLeft = 0;
    record->secondBottom = 0;
    record->secondRight = 0;
    // Three tiles, capped at maximum: with maximum 1200, height 300 gives 900 and height 500 gives
    // 1200. The product is formed in 64 bits because three times a large int would overflow.
    record->extentV = ClampToInt32(std::min<int64_t>(maximum, 3 * static_cast<int64_t>(height)));
    record->extentH = ClampToInt32(std::min<int64_t>(maximum, 3 * static_cast<int64_t>(width)));
    record->originV = 0;
    record->originH = 0;
    std::memset(record->reserved, 0, sizeof record->reserved);
}

// Fits the record to a new tile size. The extents and the second rectangle keep their values.
void UpdateVRapport(VRapport* record, int width, int height)
{
    // The old size has to be read before the tile fields are overwritten below. Widening first
    // keeps the subtraction from overflowing.
    const int64_t oldWidth = static_cast<int64_t>(record->tileRight) - record->tileLeft;
    const int64_t oldHeight = static_cast<int64_t>(record->tileBottom) - record->tileTop;
    // An empty old tile gives no ratio to scale by: keep the shift and origin.
    if (oldWidth > 0 && oldHeight > 0) {
        const double rh = static_cast<double>(width) / static_cast<double>(oldWidth);
        const double rv = static_cast<double>(height) / static_cast<double>(oldHeight);
        // With a zero denominator offsetNum is a length, so it scales with the tile: by width for
        // a nonzero tileType, otherwise by height. Going from width 100 to 150, an offset of 20
        // becomes 30.
        if (record->offsetDen == 0)
            record->offsetNum = ScaleRounded(record->offsetNum, record->tileType != 0 ? rh : rv);
        record->originH = ScaleRounded(record->originH, rh);
        record->originV = ScaleRounded(record->originV, rv);
    }
    record->tileTop = 0;
    record->tileLeft = 0;
    record->tileBottom = height;
    record->tileRight = width;
}

// Widens the 16-bit fields to 32 bits by value, so a stored source must go through EndianRapport
// first; swapping after the widening would give wrong numbers.
void Rapport2VRapport(VRapport* destination, const Rapport* source)
{
    destination->tileType = source->tileType;
    destination->offsetNum = source->offsetNum;
    destination->offsetDen = source->offsetDen;
    destination->extraByte1 = source->extraByte1;
    destination->extraByte2 = source->extraByte2;
    destination->tileTop = source->tileTop;
    destination->tileLeft = source->tileLeft;
    destination->tileBottom = source->tileBottom;
    destination->tileRight = source->tileRight;
    destination->secondTop = source->secondTop;
    destination->secondLeft = source->secondLeft;
    destination->secondBottom = source->secondBottom;
    destination->secondRight = source->secondRight;
    destination->extentV = source->extentV;
    destination->extentH = source->extentH;
    destination->originV = source->originV;
    destination->originH = source->originH;
    std::memset(destination->reserved, 0, sizeof destination->reserved);
}

void EndianRapport(Rapport* record)
{
    Swap2(&record->offsetNum);
    Swap2(&record->offsetDen);
    // The typed pointer array makes the compiler reject a field that is not 16 bits wide, which
    // Swap2 itself could not notice.
    int16_t* const fields[] = {&record->tileTop,      &record->tileLeft,    &record->tileBottom,
                               &record->tileRight,    &record->secondTop,   &record->secondLeft,
                               &record->secondBottom, &record->secondRight, &record->extentV,
                               &record->extentH,      &record->originV,     &record->originH};
    for (int16_t* field : fields)
        Swap2(field);
}

void EndianVRapport(VRapport* record)
{
    Swap4(&record->offsetNum);
    Swap4(&record->offsetDen);
    int32_t* const fields[] = {&record->tileTop,      &record->tileLeft,    &record->tileBottom,
                               &record->tileRight,    &record->secondTop,   &record->secondLeft,
                               &record->secondBottom, &record->secondRight, &record->extentV,
                               &record->extentH,      &record->originV,     &record->originH};
    for (int32_t* field : fields)
        Swap4(field);
}

void ResetRepeat(Repeat* record, double size)
{
    record->version = REPEAT_CURRENT_VERSION;
    record->value1 = 0;
    record->value2 = 0;
    record->value3 = 0;
    record->colorSpace = 0;
    record->color[0] = 255;
    record->color[1] = 255;
    record->color[2] = 255;
    record->color[3] = 0;
    record->enabled = 1;
    record->blendMode = REPEAT_BLEND_NORMAL;
    // Lengths and percentages are set to agree: size 200 gives 200 and 50, at 100 and 25 percent.
    // The nonzero percentages then decide in a later UpdateRepeat.
    record->length1 = size;
    record->length2 = size * 0.25;
    record->percent1 = 100.0;
    record->percent2 = 25.0;
}

void UpdateRepeat(Repeat* record, double size)
{
    // A percentage once set wins over the stored length (a NaN counts as set); a zero
    // percentage lets the length stand within its cap and is recomputed from it.
    if (!(record->percent1 == 0.0)) {
        record->length1 = record->percent1 * size / 100.0;
    } else {
        if (record->length1 > size)
            record->length1 = size;
        // Storing the percentage means a nonzero length follows the size from the next call on.
        // The division needs a nonzero size.
        record->percent1 = record->length1 / size * 100.0;
    }
    if (!(record->percent2 == 0.0)) {
        record->length2 = record->percent2 * size / 100.0;
    } else {
        // The second length is capped at half the size: 300 at size 400 becomes 200, stored as 50
        // percent.
        if (record->length2 > size * 0.5)
            record->length2 = size * 0.5;
        record->percent2 = record->length2 / size * 100.0;
    }
}

// The colour, enabled and padding members are single bytes and have no order to swap.
void EndianRepeat(Repeat* record)
{
    Swap4(&record->version);
    Swap2(&record->value1);
    Swap2(&record->value2);
    Swap2(&record->value3);
    Swap2(&record->colorSpace);
    Swap4(&record->blendMode);
    Swap8(&record->length1);
    Swap8(&record->length2);
    Swap8(&record->percent1);
    Swap8(&record->percent2);
}

void ResetAutoRapport(AutoRapport* record)
{
    record->version = AUTORAPPORT_CURRENT_VERSION;
    record->flag = 0;
    // A leading NUL is enough to empty the text; the bytes after it keep their old content.
    record->text1[0] = 0;
    record->text2[0] = 0;
    for (int i = 0; i < AUTORAPPORT_SLOTS; ++i)
        ResetSlot(record, i);
    std::memset(record->reserved, 0, sizeof record->reserved);
}

void EndianAutoRapport(AutoRapport* record)
{
    Swap4(&record->version);
    for (auto& slot : record->layerValues)
        for (double& value : slot)
            Swap8(&value);
    for (int32_t& id : record->layerIDs)
        Swap4(&id);
}

void CopyAutoRapport(AutoRapport* destination, const void* storedSource)
{
    const auto* source = static_cast<const unsigned char*>(storedSource);
    // Assembled byte by byte, the big-endian version is read without altering the source or
    // needing it aligned. A record already in native order would not be recognised.
    const uint32_t version = (uint32_t{source[0]} << 24) | (uint32_t{source[1]} << 16) |
                             (uint32_t{source[2]} << 8) | uint32_t{source[3]};
    switch (version) {
    case AUTORAPPORT_VERSION_10:
    case AUTORAPPORT_VERSION_20: {
        // Only the header fields are taken (a version 0x10 source is 516 bytes long); the
        // slots start free. The header is copied out first, so source and destination
        // may be the same record.
        unsigned char header[offsetof(AutoRapport, padding)];
        std::memcpy(header, source, sizeof header);
        destination->version = AUTORAPPORT_CURRENT_VERSION;
        destination->flag = header[offsetof(AutoRapport, flag)];
        CopyBoundedText(destination->text1, header + offsetof(AutoRapport, text1), AUTORAPPORT_TEXT1_SIZE);
        CopyBoundedText(destination->text2, header + offsetof(AutoRapport, text2), AUTORAPPORT_TEXT2_SIZE);
        for (int i = 0; i < AUTORAPPORT_SLOTS; ++i)
            ResetSlot(destination, i);
        break;
    }
    case AUTORAPPORT_CURRENT_VERSION:
        // The memmove allows overlapping records, and swapping only the destination leaves a
        // separate source in stored order.
        std::memmove(destination, source, sizeof(AutoRapport));
        EndianAutoRapport(destination);
        // A stored text without its NUL would run into the next field.
        TerminateText(destination->text1, AUTORAPPORT_TEXT1_SIZE);
        TerminateText(destination->text2, AUTORAPPORT_TEXT2_SIZE);
        break;
    default:
        break; // unknown layout: nothing is taken
    }
}

// Answers the lowest matching index, or -1. Passing AUTORAPPORT_FREE_SLOT finds the first free
// slot.
int GetAutoRapportLayerIDIndex(const AutoRapport* record, int layerID)
{
    for (int i = 0; i < AUTORAPPORT_SLOTS; ++i)
        if (record->layerIDs[i] == layerID)
            return i;
    return -1;
}

// Does not look for layerID first: an ID already present gets a second slot, and lookups then find
// the lower one. Answers -1 when no slot is free.
int AddAutoRapportLayerIDIndex(AutoRapport* record, int layerID)
{
    const int index = GetAutoRapportLayerIDIndex(record, AUTORAPPORT_FREE_SLOT);
    if (index < 0)
        return -1;
    // A free slot in a record loaded from storage may still carry values, so they are cleared
    // again here.
    for (double& value : record->layerValues[index])
        value = 0.0;
    record->layerIDs[index] = layerID;
    return index;
}

// Frees the first slot holding layerID and moves no others, so indices held for other layers stay
// valid. An unknown ID changes nothing.
void RemoveAutoRapportLayerIDIndex(AutoRapport* record, int layerID)
{
    const int index = GetAutoRapportLayerIDIndex(record, layerID);
    if (index >= 0)
        ResetSlot(record, index);
}

} // namespace rapport
