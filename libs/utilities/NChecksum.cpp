#include "libs/utilities/NChecksum.h"

#include <Poco/Checksum.h>

#include <algorithm>
#include <memory>

// Our numbering and POCO's agree on 0 and 1; anything else has no meaning.
NChecksum::State NChecksum::Make(uint32_t type)
{
    auto checksum = std::make_unique<Poco::Checksum>(type == kAdler32 ? Poco::Checksum::TYPE_ADLER32
                                                                      : Poco::Checksum::TYPE_CRC32);
    auto* pending = new char8_t[kBuffer];
    return {checksum.release(), pending};
}

void NChecksum::Destroy(Poco::Checksum* checksum, char8_t* pending)
{
    delete checksum;
    delete[] pending;
}

// Poco's update only runs zlib's checksum over the bytes: nothing in it throws.
size_t NChecksum::Feed(Poco::Checksum& checksum, const char8_t* pending, size_t count, const char* data,
                       size_t size) noexcept
{
    if (count > 0)
        checksum.update(reinterpret_cast<const char*>(pending), static_cast<unsigned>(count));
    // Pieces past 4 GiB go in pieces the checksum's length can hold.
    for (size_t done = 0; done < size;) {
        const size_t piece = std::min<size_t>(size - done, 1u << 30);
        checksum.update(data + done, static_cast<unsigned>(piece));
        done += piece;
    }
    return 0;
}

uint32_t NChecksum::Value(const Poco::Checksum& checksum)
{
    return checksum.checksum();
}
