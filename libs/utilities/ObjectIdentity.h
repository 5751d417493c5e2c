#pragma once
// An object of this process as a data container names it, for drags and copies that
// carry their source by address: the address under one tag and the object's serial under
// another, 8 bytes each in the writer's byte order, at the same id and ordinal. A
// container may also come from the clipboard, a file or a peer that sends only the
// address, and once an object is destroyed the next one may be made at its address: an
// address alone names no object. Each object takes a serial that no other object of the
// process gets (NewObjectSerial), and a reader turns an identity back into an object only
// when the address and the serial both equal a live object's, compared as numbers and
// never dereferenced first.

#include <cstdint>
#include <optional>

class CDataContainer;

struct ObjectIdentity
{
    uint64_t address = 0;
    uint64_t serial = 0;
};

// A serial no object of this process had before; never 0, so 0 stands for none. Any
// thread.
uint64_t NewObjectSerial();

// The 8 bytes of a record, when it is there and exactly that long.
std::optional<uint64_t> Entry64(CDataContainer& container, uint32_t tag, int16_t id = 0, int32_t ordinal = 1);
// The identity both records carry; none when either is missing or not 8 bytes long.
std::optional<ObjectIdentity> IdentityEntry(CDataContainer& container, uint32_t addressTag,
                                            uint32_t serialTag, int16_t id = 0, int32_t ordinal = 1);
// Appends the object's address under addressTag (with the label) and its serial under
// serialTag ("Serial"); the first failing append's code, else 0. Appending identities one
// after another keeps the address and serial of each at the same ordinal.
int16_t PutIdentity(CDataContainer& container, uint32_t addressTag, uint32_t serialTag, const char* label,
                    const void* object, uint64_t serial, int16_t id = 0);
