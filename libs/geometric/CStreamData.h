#pragma once
// Named records laid one after another in a caller's buffer behind a 4-byte
// total length, so that one block holds several parts found by name. All
// numbers big-endian:
//
//   stream: total length (4; the offset just past the last record, 4 when empty),
//           then the records
//   record: type (1), name length n (1), name (n bytes, no terminator),
//           data length d (4), data (d bytes); n + d + 6 bytes in all
//
// Names are length-prefixed byte strings (length byte, then the bytes) and
// compare as bytes, so "profile" does not find "Profile". The object keeps only
// a position and a size: pass the same buffer to every call. Nothing is ever
// read or written at or past the size; an operation that would pass it returns
// null or false and leaves the position where it was.

#include <cstdint>

class CStreamData
{
public:
    CStreamData();
    explicit CStreamData(int size);
    virtual ~CStreamData();

    // Position back to the first record (4).
    virtual void Rewind();
    virtual void SeekToEnd();
    // mode 1: 4 + offset; mode 2: position + offset; any other mode keeps the
    // position. False, position unchanged, when the new one lies before the
    // first record or past the size.
    virtual bool Seek(int offset, char mode, const unsigned char* buffer);
    // Skips count records (from the first one when fromStart is 1). False, and
    // the position restored, when fewer whole records remain.
    virtual bool SkipRecords(int count, char fromStart, const unsigned char* buffer);
    // Leaves the position at the start of the first record with that name (from
    // the first record when fromStart is 1). False, position restored, when none.
    virtual bool FindRecord(const unsigned char* name, char fromStart, const unsigned char* buffer);
    virtual int GetPosition() const;
    virtual void SetSize(int size);
    virtual int GetSize() const;
    virtual bool IsAtEnd() const;
    virtual int GetHeaderSize() const;
    // n + dataLength + 6 for a name of length n.
    virtual int GetRecordSize(const unsigned char* name, int dataLength) const;
    // buffer + position, and the position moves past n bytes; null when they do not fit.
    virtual unsigned char* Reserve(int n, unsigned char* buffer);
    // The record at the position: its type, its name into a 256-byte buffer
    // (length byte first) and its data length; the position moves past it.
    // Null, position unchanged, when the record's header or data passes the size.
    virtual unsigned char* ReadRecord(char& type, unsigned char* name, int& dataLength,
                                      unsigned char* buffer);
    // Reserve, then the new position is written as the total length.
    virtual unsigned char* AppendBlock(int n, unsigned char* buffer);
    // Writes a record's header at the position and the new total length at the
    // head; returns the data area (d bytes) for the caller to fill. Null, nothing
    // written, when the record does not fit.
    virtual unsigned char* WriteRecord(char type, const unsigned char* name, int dataLength,
                                       unsigned char* buffer);

private:
    // The name and data lengths of the record at pos when it lies wholly within the size.
    bool RecordAt(int64_t pos, const unsigned char* buffer, int* nameLength, uint32_t* dataLength) const;
    void WriteTotalLength(unsigned char* buffer) const;

    int m_position = 4;
    int m_size = 0;
};

// The number of whole records that can be read from the start of a stream of
// that size; counting stops at the first record that cannot be read.
int CountStreamRecords(int size, unsigned char* buffer);
