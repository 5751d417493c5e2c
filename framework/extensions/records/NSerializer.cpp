/*
 * Reads, writes and skips first pass through Require and then leave the byte work to m_bytes. The
 * serializer and m_bytes hold the same pointer to the caller's cursor, so both see each move, and
 * the cursor variable must outlive them. When a call in a chain throws, the cursor stays at the
 * value that failed, but the earlier calls of the chain have already taken effect.
 */
#include "framework/extensions/records/NSerializer.h"

#include "libs/utilities/NException.h"

#include <cstdint>
#include <string>

N_IMPLEMENT_CLASSINFO(NSerializer, NBaseObject)

NSerializer::NSerializer(unsigned char** cursor) : m_cursor(cursor), m_end(nullptr), m_bytes(cursor) {}

// The end is one past the last usable byte; a null end gives the unbounded form.
NSerializer::NSerializer(unsigned char** cursor, const unsigned char* end)
    : m_cursor(cursor), m_end(end), m_bytes(cursor)
{
}

NSerializer::~NSerializer() = default;

void NSerializer::Require(int n) const
{
    // Tested before the unbounded return, so a negative length throws in both forms.
    if (n < 0) {
        throw NException("NSerializer: negative length " + std::to_string(n), kEndOfData);
    }
    if (m_end == nullptr) {
        return;
    }
    // Measured from the cursor's present position, so moves the caller makes itself count too.
    // With 3 bytes left ReadInt32 wants 4 and throws, while ReadBytes of 3 passes and lands
    // exactly on the end.
    const auto left = static_cast<intptr_t>(m_end - *m_cursor);
    // A cursor already past the end gives a negative difference: even a length of 0 is refused
    // then, and the message reports 0 left.
    if (left < n) {
        throw NException("NSerializer: " + std::to_string(n) + " bytes wanted, " +
                             std::to_string(left < 0 ? 0 : left) + " left",
                         kEndOfData);
    }
}

NSerializer& NSerializer::ReadInt8(char& value)
{
    Require(1);
    m_bytes.ReadInt8(value);
    return *this;
}

NSerializer& NSerializer::ReadUInt8(unsigned char& value)
{
    Require(1);
    m_bytes.ReadUInt8(value);
    return *this;
}

NSerializer& NSerializer::ReadInt16(short& value)
{
    Require(2);
    m_bytes.ReadInt16(value);
    return *this;
}

NSerializer& NSerializer::ReadUInt16(unsigned short& value)
{
    Require(2);
    m_bytes.ReadUInt16(value);
    return *this;
}

NSerializer& NSerializer::ReadInt32(int& value)
{
    Require(4);
    m_bytes.ReadInt32(value);
    return *this;
}

NSerializer& NSerializer::ReadUInt32(unsigned int& value)
{
    Require(4);
    m_bytes.ReadUInt32(value);
    return *this;
}

NSerializer& NSerializer::ReadFloat(float& value)
{
    Require(4);
    m_bytes.ReadFloat(value);
    return *this;
}

NSerializer& NSerializer::ReadDouble(double& value)
{
    Require(8);
    m_bytes.ReadDouble(value);
    return *this;
}

// Only the cursor's side is checked; the target must have room for n bytes.
NSerializer& NSerializer::ReadBytes(void* target, int n)
{
    Require(n);
    m_bytes.ReadBytes(target, n);
    return *this;
}

NSerializer& NSerializer::WriteInt8(char value)
{
    Require(1);
    m_bytes.WriteInt8(value);
    return *this;
}

NSerializer& NSerializer::WriteUInt8(unsigned char value)
{
    Require(1);
    m_bytes.WriteUInt8(value);
    return *this;
}

NSerializer& NSerializer::WriteInt16(short value)
{
    Require(2);
    m_bytes.WriteInt16(value);
    return *this;
}

NSerializer& NSerializer::WriteUInt16(unsigned short value)
{
    Require(2);
    m_bytes.WriteUInt16(value);
    return *this;
}

NSerializer& NSerializer::WriteInt32(int value)
{
    Require(4);
    m_bytes.WriteInt32(value);
    return *this;
}

NSerializer& NSerializer::WriteUInt32(unsigned int value)
{
    Require(4);
    m_bytes.WriteUInt32(value);
    return *this;
}

NSerializer& NSerializer::WriteFloat(float value)
{
    Require(4);
    m_bytes.WriteFloat(value);
    return *this;
}

NSerializer& NSerializer::WriteDouble(double value)
{
    Require(8);
    m_bytes.WriteDouble(value);
    return *this;
}

NSerializer& NSerializer::WriteBytes(const void* source, int n)
{
    Require(n);
    m_bytes.WriteBytes(source, n);
    return *this;
}

// A negative n throws in Require, so stepping back takes Rewind.
NSerializer& NSerializer::Skip(int n)
{
    Require(n);
    m_bytes.Skip(n);
    return *this;
}

// Require is not consulted here: the caller keeps n within the bytes already passed.
NSerializer& NSerializer::Rewind(int n)
{
    m_bytes.Back(n);
    return *this;
}
