/*
 * Walks and writes length-prefixed records in a caller's buffer, holding just a position and a
 * size between calls. RecordAt is the shared check: reading, skipping and searching go through it
 * before they trust a record's lengths. Writing advances the position and then stores it at the
 * head as the total length, so records are meant to be appended in order. A usual read is
 * FindRecord, which stops at a record's start, followed by ReadRecord, which returns its data and
 * moves on.
 */
#include "libs/geometric/CStreamData.h"

#include "libs/utilities/CSerializer.h"

#include <cstring>

namespace {
constexpr int kHeaderSize = 4;
}

CStreamData::CStreamData() = default;

CStreamData::CStreamData(int size) : m_size(size) {}

CStreamData::~CStreamData() = default;

void CStreamData::Rewind()
{
    m_position = kHeaderSize;
}

void CStreamData::SeekToEnd()
{
    m_position = m_size;
}

bool CStreamData::Seek(int offset, char mode, const unsigned char*)
{
    // The sum is formed in 64 bits so that a large offset cannot overflow before the range test.
    // An unknown mode leaves target at the position, which still has to pass that test.
    int64_t target = m_position;
    if (mode == 1)
        target = int64_t{kHeaderSize} + offset;
    else if (mode == 2)
        target = int64_t{m_position} + offset;
    if (target < kHeaderSize || target > m_size)
        return false;
    m_position = static_cast<int>(target);
    return true;
}

bool CStreamData::RecordAt(int64_t pos, const unsigned char* buffer, int* nameLength,
                           uint32_t* dataLength) const
{
    // The type and name length bytes must lie within the size before the length byte is read.
    if (pos < kHeaderSize || pos + 2 > m_size)
        return false;
    const int n = buffer[pos + 1];
    // The fixed 6 bytes are type, name length and the 4-byte data length, so this makes the data
    // length readable.
    if (pos + n + 6 > m_size)
        return false;
    // The serializer takes a pointer to a writable cursor, hence the cast; the buffer is only read
    // here.
    unsigned char* cursor = const_cast<unsigned char*>(buffer) + pos + 2 + n;
    unsigned int d = 0;
    CSerializer(&cursor).ReadUInt32(d);
    // d can be as large as 32 unsigned bits allow, so the sum stays in 64 bits. At pos 4 with n =
    // 3 and d = 10 the record ends at 23.
    if (pos + n + 6 + int64_t{d} > m_size)
        return false;
    *nameLength = n;
    *dataLength = d;
    return true;
}

bool CStreamData::SkipRecords(int count, char fromStart, const unsigned char* buffer)
{
    const int start = m_position;
    int64_t pos = fromStart == 1 ? kHeaderSize : m_position;
    for (int i = 0; i < count; ++i) {
        int n = 0;
        uint32_t d = 0;
        if (!RecordAt(pos, buffer, &n, &d)) {
            m_position = start;
            return false;
        }
        // The position is not touched until all records have been passed; a count of 0 with
        // fromStart 1 just moves it to the first record.
        pos += n + 6 + int64_t{d};
    }
    m_position = static_cast<int>(pos);
    return true;
}

bool CStreamData::FindRecord(const unsigned char* name, char fromStart, const unsigned char* buffer)
{
    const int start = m_position;
    int64_t pos = fromStart == 1 ? kHeaderSize : m_position;
    int n = 0;
    uint32_t d = 0;
    // A record that does not fit ends the search as if the name were absent, since its lengths
    // cannot lead to a next one.
    while (pos < m_size && RecordAt(pos, buffer, &n, &d)) {
        // Lengths are compared first, so a name that is merely a prefix of another does not match.
        if (n == name[0] && std::memcmp(buffer + pos + 2, name + 1, static_cast<size_t>(n)) == 0) {
            // Searching on from here finds the same record again; read or skip it first to reach a
            // later one of that name.
            m_position = static_cast<int>(pos);
            return true;
        }
        pos += n + 6 + int64_t{d};
    }
    m_position = start;
    return false;
}

int CStreamData::GetPosition() const
{
    return m_position;
}

void CStreamData::SetSize(int size)
{
    m_size = size;
}

int CStreamData::GetSize() const
{
    return m_size;
}

bool CStreamData::IsAtEnd() const
{
    return m_position >= m_size;
}

int CStreamData::GetHeaderSize() const
{
    return kHeaderSize;
}

int CStreamData::GetRecordSize(const unsigned char* name, int dataLength) const
{
    return name[0] + dataLength + 6;
}

unsigned char* CStreamData::Reserve(int n, unsigned char* buffer)
{
    // The total length at the head is left as it was; AppendBlock is the form that updates it.
    if (n < 0 || m_position < kHeaderSize || int64_t{m_position} + n > m_size)
        return nullptr;
    unsigned char* data = buffer + m_position;
    m_position += n;
    return data;
}

unsigned char* CStreamData::ReadRecord(char& type, unsigned char* name, int& dataLength,
                                       unsigned char* buffer)
{
    int n = 0;
    uint32_t d = 0;
    if (!RecordAt(m_position, buffer, &n, &d))
        return nullptr;
    unsigned char* record = buffer + m_position;
    type = static_cast<char>(record[0]);
    // Copies the length byte together with the name, at most 256 bytes.
    std::memcpy(name, record + 1, static_cast<size_t>(n) + 1);
    dataLength = static_cast<int>(d);
    // The cast cannot lose anything, because RecordAt has shown that d fits within the int size.
    m_position += n + 6 + static_cast<int>(d);
    return record + n + 6;
}

void CStreamData::WriteTotalLength(unsigned char* buffer) const
{
    unsigned char* cursor = buffer;
    // The position counts the 4 header bytes too. Writing at an earlier position therefore lowers
    // the total to the end of that write.
    CSerializer(&cursor).WriteInt32(m_position);
}

unsigned char* CStreamData::AppendBlock(int n, unsigned char* buffer)
{
    unsigned char* data = Reserve(n, buffer);
    if (data)
        WriteTotalLength(buffer);
    return data;
}

unsigned char* CStreamData::WriteRecord(char type, const unsigned char* name, int dataLength,
                                        unsigned char* buffer)
{
    const int n = name[0];
    if (dataLength < 0 || m_position < kHeaderSize || int64_t{m_position} + n + dataLength + 6 > m_size)
        return nullptr;
    unsigned char* cursor = buffer + m_position;
    // The serializer advances cursor past the header, which leaves it at the data area. A first
    // record with a 3-byte name puts its data at offset 13.
    CSerializer(&cursor).WriteInt8(type).WriteBytes(name, n + 1).WriteInt32(dataLength);
    unsigned char* data = cursor;
    m_position += n + 6 + dataLength;
    WriteTotalLength(buffer);
    return data;
}

int CountStreamRecords(int size, unsigned char* buffer)
{
    CStreamData stream(size);
    char type = 0;
    unsigned char name[256];
    int dataLength = 0;
    int count = 0;
    // The end is judged by the size passed in, not by the total length stored at the head.
    while (!stream.IsAtEnd() && stream.ReadRecord(type, name, dataLength, buffer))
        ++count;
    return count;
}
