/*
 * Keeps the size and the bytes in step, so that a size of 0 goes with no buffer.
 */
#include "framework/colorfilters/NMap.h"

#include <cstring>
#include <new>

NMap::NMap(const NMap& other)
{
    *this = other;
}

NMap& NMap::operator=(const NMap& other)
{
    if (this == &other)
        return *this;
    if (other.m_size == 0) {
        Free();
        return *this;
    }
    // The copy is complete before the old table goes: if new throws, this map is unchanged.
    std::unique_ptr<uint8_t[]> data(new uint8_t[static_cast<size_t>(other.m_size)]);
    std::memcpy(data.get(), other.m_data.get(), static_cast<size_t>(other.m_size));
    m_data = std::move(data);
    m_size = other.m_size;
    return *this;
}

NMap::~NMap() = default;

bool NMap::Allocate(int64_t bytes)
{
    Free();
    // Zero bytes succeed with an empty table; a negative size fails.
    if (bytes <= 0)
        return bytes == 0;
    m_data.reset(new (std::nothrow) uint8_t[static_cast<size_t>(bytes)]());
    if (m_data == nullptr)
        return false;
    m_size = bytes;
    return true;
}

void NMap::Free()
{
    m_data.reset();
    m_size = 0;
}
