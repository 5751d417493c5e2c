#include "libs/utilities/CSerializer.h"

#include <cstring>

CSerializer::~CSerializer() = default;

CSerializer& CSerializer::WriteInt32(int value)
{
    const auto bits = static_cast<uint32_t>(value);
    unsigned char* p = *m_cursor;
    p[0] = static_cast<unsigned char>(bits >> 24);
    p[1] = static_cast<unsigned char>(bits >> 16);
    p[2] = static_cast<unsigned char>(bits >> 8);
    p[3] = static_cast<unsigned char>(bits);
    *m_cursor = p + 4;
    return *this;
}

CSerializer& CSerializer::WriteBytes(const void* source, int n)
{
    if (n > 0)
        std::memcpy(*m_cursor, source, static_cast<size_t>(n));
    *m_cursor += n;
    return *this;
}

CSerializer& CSerializer::ReadInt32(int& value)
{
    const unsigned char* p = *m_cursor;
    const uint32_t bits = (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
    value = static_cast<int>(bits);
    *m_cursor += 4;
    return *this;
}

CSerializer& CSerializer::ReadBytes(void* target, int n)
{
    if (n > 0)
        std::memcpy(target, *m_cursor, static_cast<size_t>(n));
    *m_cursor += n;
    return *this;
}
