#pragma once
// Record files: an 18-byte file header (file type and three header values,
// signed 16-bit, none negative, then the 10-byte signature 92 AB 6F 8C 9A 84 99
// 99 94 8B) followed by records, each a 10-byte header (identifier and data size,
// unsigned 32-bit, nesting level, signed 16-bit) and its data. All integers are
// little-endian. Records after a record with a greater level are its sub-records.
//
// TSerializer reads and writes such a file record by record over an
// NFileStream it does not own. Requests with a negative level match any level.
// Reads take an optional cancel hook: a hook that answers true makes the read
// fail at once. Data sizes from the file are checked against what the file
// still holds before anything is allocated, and a read never takes more than
// the current record holds.
//
// Messages of the readers go to standard output, Latin-1, one per line.
#include "libs/utilities/NFileStream.h"

#include <cstdint>
#include <string>

// Record-file results.
enum : int32_t {
    kRecordFileNotEmpty = -16100,
    kRecordNotFound = -16102,
    kRecordFileBadHeader = -16103,
};

// Asked before each read; true cancels it.
class TSerializerHook
{
public:
    virtual ~TSerializerHook();
    virtual bool ShouldCancel() const = 0;
};

struct TRecordHeader
{
    uint32_t id = 0;
    uint32_t size = 0;
    int16_t level = 0;
};

class TSerializer
{
public:
    static constexpr int32_t kFileHeaderSize = 18;
    static constexpr int32_t kRecordHeaderSize = 10;
    // A level argument with this bit set means "the current record's level"
    // (SkipRecords) or "one more / one less" (IncrementLevel, DecrementLevel).
    static constexpr int32_t kRelativeLevel = 0x8000;

    // Positioned wherever the stream is; level 0, nothing pushed back.
    explicit TSerializer(NFileStream* stream);
    virtual ~TSerializer();
    TSerializer(const TSerializer&) = delete;
    TSerializer& operator=(const TSerializer&) = delete;

    // 0; kRecordFileNotEmpty when the file is not empty.
    int32_t WriteHeader(int16_t type, int16_t value1, int16_t value2, int16_t value3);
    // 0; -1 for fewer than 18 bytes; kRecordFileBadHeader for a wrong signature
    // or a negative value (outputs untouched).
    int32_t ReadHeader(int16_t* type, int16_t* value1, int16_t* value2, int16_t* value3);
    // 1 with the next header at the level wanted (negative: any). A header at
    // another level is pushed back and 0 returned; 0 at the end of the file.
    // Unread data of the current record are skipped first.
    int32_t ReadRecordHeader(TRecordHeader* header, int32_t level, const TSerializerHook* hook = nullptr);
    int32_t NextRecord(uint32_t* id, uint32_t* size, int16_t* level, int32_t levelWanted,
                       const TSerializerHook* hook = nullptr);
    // 1 when count bytes (-1: the rest of the current record) were read; 0 for
    // a short read or a count beyond the rest of the current record.
    int32_t ReadData(void* buffer, int32_t count, const TSerializerHook* hook = nullptr);
    // Skips the records with a level greater than the given one (with
    // kRelativeLevel set: the current record's); the first one at that level or
    // below is pushed back. 1.
    int32_t SkipRecords(int32_t level, const TSerializerHook* hook = nullptr);
    // The next record at the level with the expected identifier, its data into
    // *buffer (allocated with malloc when *buffer is null; the caller frees it).
    // 0 (also for an empty record); -1 otherwise (another identifier is pushed
    // back).
    int32_t ReadRecord(uint32_t id, void** buffer, uint32_t* size, int32_t level,
                       const TSerializerHook* hook = nullptr);
    int32_t ReadAnyRecord(TRecordHeader* header, void** buffer, uint32_t* size, int32_t level,
                          const TSerializerHook* hook = nullptr);
    // At most capacity bytes of the next record into buffer: 0 when the record
    // fitted, 1 when it was longer (the rest is skipped by the next header
    // read), -1 when none was read.
    int32_t ReadRecordInto(uint32_t id, void* buffer, uint32_t capacity, uint32_t* count, int32_t level,
                           const TSerializerHook* hook = nullptr);
    // The record header at the current level, then the data. 0; -1 when the
    // write fails.
    int32_t WriteRecord(const void* data, uint32_t size, uint32_t id);

    int32_t GetLevel() const { return m_header.level; }
    int32_t SetLevel(int32_t level);
    int32_t IncrementLevel(int32_t value);
    int32_t DecrementLevel(int32_t value);
    NFileStream* GetStream() const { return m_stream; }
    int32_t GetFileSize() const;
    // Bytes between the stream's position and the end of the file.
    int64_t GetRemainingBytes() const;
    // The header read last.
    const TRecordHeader& GetCurrentHeader() const { return m_header; }

private:
    static bool Cancelled(const TSerializerHook* hook) { return hook != nullptr && hook->ShouldCancel(); }
    bool ReadExactly(void* buffer, int32_t count);
    // The next header at the level; another identifier prints the message
    // (message (text, size) writes it) and is pushed back.
    template <typename Message>
    bool ReadExpectedHeader(uint32_t id, int32_t level, const TSerializerHook* hook, TRecordHeader& header,
                            Message message);
    int32_t ReadRecordData(const TRecordHeader& header, void** buffer, uint32_t* size,
                           const TSerializerHook* hook);

    NFileStream* m_stream;
    TRecordHeader m_header;
    bool m_pushedBack = false;
    uint32_t m_consumed = 0;
};

// A new serializer on a new stream opened read-write (writable) or for binary
// reading; null when the file cannot be opened. End it with CloseRecordFile.
TSerializer* OpenRecordFile(const std::string& path, bool writable);
// Deletes the serializer, then closes and deletes its stream. Null is accepted.
void CloseRecordFile(TSerializer* serializer);
// 1 when the file opens, its header is valid and its type matches (type < 0: any).
int32_t IsRecordFile(const std::string& path, int32_t type);
// The data of the first record with the identifier, newly allocated with
// malloc (untouched for an empty record). 0; the header's code; kRecordNotFound;
// -1 when the data cannot be read or allocated.
int32_t FindRecord(NFileStream* stream, uint32_t id, void** buffer, uint32_t* size,
                   const TSerializerHook* hook = nullptr);
int32_t FindRecordInFile(const std::string& path, uint32_t id, void** buffer, uint32_t* size,
                         const TSerializerHook* hook = nullptr);
// The data, or null when FindRecord fails (or the record is empty).
void* LoadRecord(NFileStream* stream, uint32_t id, uint32_t* size, const TSerializerHook* hook = nullptr);
// The same from a file; a failure prints a message.
void* LoadRecordFromFile(const std::string& path, uint32_t id, uint32_t* size,
                         const TSerializerHook* hook = nullptr);
