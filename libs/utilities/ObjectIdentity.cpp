/*
 * Writes an object's address and serial as two records of a data container and reads them back as
 * a pair. Entry64 accepts a record only at its exact size, and IdentityEntry needs both halves at
 * the same id and ordinal.
 */
#include "libs/utilities/ObjectIdentity.h"

#include "libs/utilities/CDataContainer.h"

#include <atomic>

uint64_t NewObjectSerial()
{
    // 64 bits do not wrap in a process's life, so no serial comes back.
    static std::atomic<uint64_t> last{0};
    // fetch_add returns the value before the addition, so the first serial is 1. Relaxed order is
    // enough because only uniqueness matters.
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

std::optional<uint64_t> Entry64(CDataContainer& container, uint32_t tag, int16_t id, int32_t ordinal)
{
    unsigned char name[256];
    int32_t stored = 0;
    if (container.GetRecordInfo(tag, id, ordinal, name, &stored) != 0 || stored != sizeof(uint64_t))
        return std::nullopt;
    uint64_t value = 0;
    // Passed in as the room available and checked afterwards as the length delivered.
    uint32_t length = sizeof value;
    if (container.GetRecordData(tag, id, ordinal, &value, &length) != 0 || length != sizeof value)
        return std::nullopt;
    return value;
}

std::optional<ObjectIdentity> IdentityEntry(CDataContainer& container, uint32_t addressTag,
                                            uint32_t serialTag, int16_t id, int32_t ordinal)
{
    const auto address = Entry64(container, addressTag, id, ordinal);
    const auto serial = Entry64(container, serialTag, id, ordinal);
    if (!address || !serial)
        return std::nullopt;
    return ObjectIdentity{*address, *serial};
}

int16_t PutIdentity(CDataContainer& container, uint32_t addressTag, uint32_t serialTag, const char* label,
                    const void* object, uint64_t serial, int16_t id)
{
    // The pointer's own value is stored, widened so that the record is 8 bytes whatever the
    // pointer size.
    const uint64_t address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(object));
    if (const int16_t status = container.AddRecord(addressTag, id, label, &address, sizeof address))
        return status;
    return container.AddRecord(serialTag, id, "Serial", &serial, sizeof serial);
}
