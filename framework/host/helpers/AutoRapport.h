#pragma once
// The current automatic-repeat record (document resource 'RapL', tag 0x40, 256 slots,
// 14104 bytes stored big-endian). The repeat-records library keeps the older 7448-byte
// record of the same name (versions 0x10 to 0x30, 128 slots) as a C struct in the
// global namespace; this one lives in the framework's namespace so the two never meet.
// It is read and written field by field, never by casting bytes.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tvrk::framework {

struct AutoRapport
{
    static constexpr int32_t kVersion = 0x40;
    static constexpr int32_t kSlots = 256;
    static constexpr int32_t kValuesPerSlot = 6;
    static constexpr int32_t kText1Size = 256;
    static constexpr int32_t kText2Size = 19;
    static constexpr int32_t kReservedSize = 512;
    static constexpr int32_t kFreeSlot = -1;
    static constexpr size_t kStoredSize = 14104;
    // The older stored forms it is converted from.
    static constexpr size_t kStoredSize30 = 7448; // tags 0x20 and 0x30
    static constexpr size_t kStoredSize10 = 516;  // tag 0x10

    int32_t version;
    uint8_t flag;
    char text1[kText1Size];
    char text2[kText2Size];
    double values[kSlots][kValuesPerSlot];
    int32_t layerIds[kSlots]; // owner of each slot; kFreeSlot when free
    uint8_t reserved[kReservedSize];
};
static_assert(offsetof(AutoRapport, flag) == 4);
static_assert(offsetof(AutoRapport, text1) == 5);
static_assert(offsetof(AutoRapport, text2) == 261);
static_assert(offsetof(AutoRapport, values) == 280);
static_assert(offsetof(AutoRapport, layerIds) == 12568);
static_assert(offsetof(AutoRapport, reserved) == 13592);
static_assert(sizeof(AutoRapport) == AutoRapport::kStoredSize);

// Tag 0x40, flag 0, empty texts, every slot free with zero values, reserved bytes zero.
void ResetAutoRapport(AutoRapport& record);

// Whether a stored record's tag (its first four bytes, big-endian) is one this version
// reads (0x10, 0x20, 0x30, 0x40); any other is a later version's record.
bool IsKnownRapLTag(int32_t tag);

// Converts a stored record into the current one by its tag read big-endian. A stored
// record must have the size of its tag (14104 for 0x40, 7448 for 0x20 and 0x30, 516 for
// 0x10); any other tag or size is unknown: false, and the record is left as it is. The
// older tags keep the caller's last 512 bytes; 0x30 brings its 128 slots and frees the
// other 128; 0x20 and 0x10 bring only the flag and the texts and free every slot.
bool ConvertRapL(const uint8_t* stored, size_t size, AutoRapport& record);

// The stored (big-endian) form of the current record: 14104 bytes.
std::vector<uint8_t> SwapAutoRapport(const AutoRapport& record);

} // namespace tvrk::framework
