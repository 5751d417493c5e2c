/*
 * Reads and writes a little-endian file made of a signed header followed by records, each an id, a
 * payload size and a nesting level in front of its payload. ReadHeader comes first, then
 * ReadRecordHeader moves from record to record while ReadData delivers the payload. Three members
 * carry the state: the current header, the payload bytes consumed so far, and a flag that makes
 * the next read deliver the same header again. The free functions at the end open files, search
 * them for an id and return the payload in a malloc buffer that the caller frees.
 */
#include "libs/geometric/TSerializer.h"

#include "libs/utilities/Boundary.h"
#include "platform/base/ByteReader.h"
#include "platform/base/ByteWriter.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

using tvrk::base::ByteOrder;
using tvrk::base::ByteReader;
using tvrk::base::ByteWriter;

namespace {

// Follows the four header values and is compared byte for byte on reading, so a change here makes
// existing files unreadable.
const uint8_t kSignature[10] = {0x92, 0xAB, 0x6F, 0x8C, 0x9A, 0x84, 0x99, 0x99, 0x94, 0x8B};

// One message line on standard output. The texts are Latin-1 (\xE9 is e acute).
void PrintLine(const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

std::string Latin1(const std::string& utf8)
{
    // Paths arrive as UTF-8 and are converted so that a message line does not mix two encodings.
    NString text(utf8, NString::kEncodingUTF8);
    text.ConvertTo(NString::kEncodingLatin1);
    return text.GetStdString();
}

} // namespace

TSerializerHook::~TSerializerHook() = default;

// The stream is borrowed: the callers below either keep it on the stack or delete it in
// CloseRecordFile.
TSerializer::TSerializer(NFileStream* stream) : m_stream(stream) {}

TSerializer::~TSerializer() = default;

bool TSerializer::ReadExactly(void* buffer, int32_t count)
{
    auto* out = static_cast<char*>(buffer);
    int32_t done = 0;
    // Read may deliver fewer bytes than asked, so it is repeated until count is reached. On
    // failure the bytes already read are gone from the stream; a count of 0 succeeds without
    // reading.
    while (done < count) {
        const int32_t n = m_stream->Read(out + done, count - done);
        if (n <= 0)
            return false;
        done += n;
    }
    return true;
}

int32_t TSerializer::GetFileSize() const
{
    return m_stream->GetSize();
}

int64_t TSerializer::GetRemainingBytes() const
{
    // The stream's 32-bit values are taken as unsigned, so a size of 2 GiB or more, which is
    // negative as int32_t, becomes a positive 64-bit number. A position past the end counts as 0
    // bytes left.
    const int64_t size = static_cast<uint32_t>(m_stream->GetSize());
    const int64_t here = static_cast<uint32_t>(m_stream->Seek(0, NFileStream::kCurrent));
    return here < size ? size - here : 0;
}

int32_t TSerializer::WriteHeader(int16_t type, int16_t value1, int16_t value2, int16_t value3)
{
    // The header belongs at the very start, so a file that already has content is refused before
    // anything is written.
    if (m_stream->GetSize() > 0)
        return kRecordFileNotEmpty;
    ByteWriter w(ByteOrder::Little);
    w.U16(static_cast<uint16_t>(type));
    w.U16(static_cast<uint16_t>(value1));
    w.U16(static_cast<uint16_t>(value2));
    w.U16(static_cast<uint16_t>(value3));
    w.Raw(kSignature, sizeof kSignature);
    m_stream->Write(w.Bytes().data(), static_cast<int32_t>(w.Bytes().size()));
    return 0;
}

int32_t TSerializer::ReadHeader(int16_t* type, int16_t* value1, int16_t* value2, int16_t* value3)
{
    uint8_t bytes[kFileHeaderSize];
    if (!ReadExactly(bytes, kFileHeaderSize))
        return -1;
    // The signature begins after four values of 2 bytes each, hence offset 8. The stream must be
    // at the start of the file when this method is called.
    if (std::memcmp(bytes + 8, kSignature, sizeof kSignature) != 0)
        return kRecordFileBadHeader;
    ByteReader r(bytes, sizeof bytes, 0, "record file", "header", ByteOrder::Little);
    const int16_t t = r.S16();
    const int16_t v1 = r.S16();
    const int16_t v2 = r.S16();
    const int16_t v3 = r.S16();
    // The outputs are assigned after this last check, so a refused header leaves the caller's
    // variables unchanged.
    if (v1 < 0 || v2 < 0 || v3 < 0 || t < 0)
        return kRecordFileBadHeader;
    *type = t;
    *value1 = v1;
    *value2 = v2;
    *value3 = v3;
    return 0;
}

int32_t TSerializer::ReadRecordHeader(TRecordHeader* header, int32_t level, const TSerializerHook* hook)
{
    // 0 covers cancellation, the end of the file and a level mismatch alike, so callers cannot
    // tell these apart from the result.
    if (Cancelled(hook))
        return 0;
    // A header that was put back is still in m_header and the stream already stands behind it, so
    // nothing is read again.
    if (m_pushedBack) {
        m_pushedBack = false;
    } else {
        // The caller may have read the payload partly or not at all; the remainder is skipped to
        // reach the next header. With size 100 and 30 bytes consumed, the stream moves on by 70.
        if (m_consumed < m_header.size) {
            const uint32_t rest = m_header.size - m_consumed;
            // A skip past the end only leaves the next read short.
            const int64_t remaining = GetRemainingBytes();
            if (remaining < static_cast<int64_t>(rest)) {
                m_stream->Seek(0, NFileStream::kEnd);
            } else {
                m_stream->Seek(static_cast<int32_t>(rest), NFileStream::kCurrent);
            }
            // Marking the payload as consumed stops a later call from skipping it a second time if
            // the header read below fails.
            m_consumed = m_header.size;
        }
        uint8_t bytes[kRecordHeaderSize];
        if (!ReadExactly(bytes, kRecordHeaderSize))
            return 0;
        ByteReader r(bytes, sizeof bytes, 0, "record file", "record header", ByteOrder::Little);
        m_header.id = r.U32();
        m_header.size = r.U32();
        m_header.level = r.S16();
        m_consumed = 0;
    }
    if (header)
        *header = m_header;
    // A negative level accepts any record. On a mismatch *header has already been filled and the
    // record is put back: asking for level 2 at a level 1 record gives 0, and a following call
    // with 1 or -1 gets that record.
    if (level >= 0 && level != m_header.level) {
        m_pushedBack = true;
        return 0;
    }
    return 1;
}

int32_t TSerializer::NextRecord(uint32_t* id, uint32_t* size, int16_t* level, int32_t levelWanted,
                                const TSerializerHook* hook)
{
    TRecordHeader header;
    // Unlike ReadRecordHeader, this leaves the caller's variables untouched when the answer is 0,
    // because it reads into a local header.
    if (!ReadRecordHeader(&header, levelWanted, hook))
        return 0;
    if (id)
        *id = header.id;
    if (size)
        *size = header.size;
    if (level)
        *level = header.level;
    return 1;
}

int32_t TSerializer::ReadData(void* buffer, int32_t count, const TSerializerHook* hook)
{
    if (Cancelled(hook))
        return 0;
    // rest keeps reads inside the current record. A payload of 10 bytes can be fetched in parts: a
    // count of 4, then -1 for the remaining 6.
    const uint32_t rest = m_header.size - m_consumed;
    if (count == -1) {
        if (rest > 0x7FFFFFFFu)
            return 0;
        count = static_cast<int32_t>(rest);
    }
    // Asking for more than is left fails before the stream moves, so the caller can retry with a
    // smaller count.
    if (count < 0 || static_cast<uint32_t>(count) > rest)
        return 0;
    if (!ReadExactly(buffer, count))
        return 0;
    m_consumed += static_cast<uint32_t>(count);
    return 1;
}

int32_t TSerializer::SkipRecords(int32_t level, const TSerializerHook* hook)
{
    // The level is fixed before the loop, because ReadRecordHeader overwrites m_header. The flag
    // kRelativeLevel selects the level of the current record.
    const int32_t base = (level & kRelativeLevel) != 0 ? m_header.level : level;
    TRecordHeader header;
    while (ReadRecordHeader(&header, -1, hook)) {
        // Deeper records are passed over and the first one at or above the base is put back. After
        // a level 1 record followed by levels 2, 3, 2, 1, a base of 1 skips three records, and the
        // next read returns the last. Reaching the end also gives 1.
        if (header.level <= base) {
            m_pushedBack = true;
            break;
        }
    }
    return 1;
}

int32_t TSerializer::ReadRecordData(const TRecordHeader& header, void** buffer, uint32_t* size,
                                    const TSerializerHook* hook)
{
    // An empty record counts as success, with *buffer and *size left as they were, so callers
    // should set both beforehand.
    if (header.size == 0)
        return 0;
    // The size comes from the file: it must fit in what the file still holds
    // before a buffer is made for it.
    if (static_cast<int64_t>(header.size) > GetRemainingBytes() || header.size > 0x7FFFFFFFu) {
        PrintLine("Error: EOF inesperat llegint el registre");
        return -1;
    }
    // A null *buffer asks for a malloc buffer that the caller must free. Otherwise the caller's
    // own buffer is used and must hold header.size bytes, which is not checked here.
    const bool allocated = *buffer == nullptr;
    if (allocated) {
        *buffer = std::malloc(header.size);
        if (*buffer == nullptr)
            return -1;
    }
    if (ReadData(*buffer, static_cast<int32_t>(header.size), hook)) {
        if (size)
            *size = header.size;
        return 0;
    }
    PrintLine("Error: EOF inesperat llegint el registre");
    // A buffer supplied by the caller stays with the caller, even on failure.
    if (allocated) {
        std::free(*buffer);
        *buffer = nullptr;
    }
    return -1;
}

// The message is a callable so that its text is built only on a mismatch, once header holds the id
// that was found.
template <typename Message>
bool TSerializer::ReadExpectedHeader(uint32_t id, int32_t level, const TSerializerHook* hook,
                                     TRecordHeader& header, Message message)
{
    if (!ReadRecordHeader(&header, level, hook))
        return false;
    if (header.id == id)
        return true;
    char text[160];
    message(text, sizeof text);
    PrintLine(text);
    // Putting the record back lets the caller try again with a different id.
    m_pushedBack = true;
    return false;
}

int32_t TSerializer::ReadRecord(uint32_t id, void** buffer, uint32_t* size, int32_t level,
                                const TSerializerHook* hook)
{
    TRecordHeader header;
    // header is captured by reference because it is filled inside ReadExpectedHeader, before the
    // lambda runs.
    const bool found = ReadExpectedHeader(id, level, hook, header, [&](char* text, size_t size) {
        std::snprintf(text, size,
                      "] Error: el registre trobat (lID=%lu) no \xE9s del tipus esperat (lID=%lu)",
                      static_cast<unsigned long>(header.id), static_cast<unsigned long>(id));
    });
    if (!found)
        return -1;
    return ReadRecordData(header, buffer, size, hook);
}

int32_t TSerializer::ReadAnyRecord(TRecordHeader* header, void** buffer, uint32_t* size, int32_t level,
                                   const TSerializerHook* hook)
{
    TRecordHeader found;
    if (!ReadRecordHeader(&found, level, hook))
        return -1;
    // The header is handed over before the payload is read, so the caller knows the record even if
    // reading its data fails.
    if (header)
        *header = found;
    return ReadRecordData(found, buffer, size, hook);
}

int32_t TSerializer::ReadRecordInto(uint32_t id, void* buffer, uint32_t capacity, uint32_t* count,
                                    int32_t level, const TSerializerHook* hook)
{
    if (Cancelled(hook))
        return -1;
    TRecordHeader header;
    const bool found = ReadExpectedHeader(id, level, hook, header, [&](char* text, size_t size) {
        std::snprintf(text, size, "Error: l'ID del registre trobat (%i) no es correspon amb el buscat (%i)",
                      static_cast<int>(header.id), static_cast<int>(id));
    });
    if (!found)
        return -1;
    // A record larger than the buffer is cut, not refused: size 100 with capacity 64 reads 64
    // bytes and returns 1. The other 36 are skipped by the next ReadRecordHeader.
    const uint32_t n = header.size < capacity ? header.size : capacity;
    if (n > 0x7FFFFFFFu || !ReadData(buffer, static_cast<int32_t>(n), hook))
        return -1;
    if (count)
        *count = n;
    return n < header.size ? 1 : 0;
}

int32_t TSerializer::WriteRecord(const void* data, uint32_t size, uint32_t id)
{
    // The stream's Write takes a signed 32-bit count, so larger sizes cannot be passed on.
    if (size > 0x7FFFFFFFu)
        return -1;
    ByteWriter w(ByteOrder::Little);
    w.U32(id);
    w.U32(size);
    // The level comes from the shared m_header: the last SetLevel or the last record read decides
    // it. Set it before writing if records were read in between.
    w.U16(static_cast<uint16_t>(m_header.level));
    if (m_stream->Write(w.Bytes().data(), kRecordHeaderSize) != kRecordHeaderSize)
        return -1;
    // With size 0 just the header is written and data may be null. If this write fails, the header
    // already stands in the file.
    if (size > 0 && m_stream->Write(data, static_cast<int32_t>(size)) != static_cast<int32_t>(size))
        return -1;
    return 0;
}

int32_t TSerializer::SetLevel(int32_t level)
{
    // The level is stored in 16 bits, and the narrowed value is what the caller gets back.
    m_header.level = static_cast<int16_t>(level);
    return m_header.level;
}

int32_t TSerializer::IncrementLevel(int32_t value)
{
    // With the flag kRelativeLevel the level goes up by one, from 2 to 3 for example; without it
    // value itself becomes the level, as in SetLevel.
    return SetLevel((value & kRelativeLevel) != 0 ? m_header.level + 1 : value);
}

int32_t TSerializer::DecrementLevel(int32_t value)
{
    return SetLevel((value & kRelativeLevel) != 0 ? m_header.level - 1 : value);
}

TSerializer* OpenRecordFile(const std::string& path, bool writable)
{
    auto stream = std::make_unique<NFileStream>();
    if (stream->Open(NFile(path), writable ? NFileStream::kInOut : NFileStream::kInBinary) != 0)
        return nullptr;
    // Until this point the unique_ptr deletes the stream if opening fails. After release it
    // belongs to the pair, which must be ended with CloseRecordFile, since deleting the serializer
    // alone leaves the stream behind.
    return new TSerializer(stream.release());
}

void CloseRecordFile(TSerializer* serializer)
{
    if (serializer == nullptr)
        return;
    // The stream pointer is fetched first because the serializer is gone after the next statement.
    NFileStream* stream = serializer->GetStream();
    delete serializer;
    if (stream) {
        // An exception from Close is reported and swallowed, so the stream is still deleted below.
        try {
            stream->Close();
        } catch (...) {
            tvrk::TellCurrentFailure(__func__);
        }
        delete stream;
    }
}

int32_t IsRecordFile(const std::string& path, int32_t type)
{
    NFileStream stream;
    if (stream.Open(NFile(path), NFileStream::kInBinary) != 0)
        return 0;
    TSerializer serializer(&stream);
    int16_t t = 0, v1 = 0, v2 = 0, v3 = 0;
    if (serializer.ReadHeader(&t, &v1, &v2, &v3) != 0)
        return 0;
    // A negative type accepts any record file with a valid header.
    return type < 0 || type == t ? 1 : 0;
}

int32_t FindRecord(NFileStream* stream, uint32_t id, void** buffer, uint32_t* size,
                   const TSerializerHook* hook)
{
    // The stream must stand at the start of the file, as the header is read first.
    TSerializer serializer(stream);
    int16_t t = 0, v1 = 0, v2 = 0, v3 = 0;
    const int32_t result = serializer.ReadHeader(&t, &v1, &v2, &v3);
    if (result < 0)
        return result;
    TRecordHeader header;
    for (;;) {
        if (!serializer.ReadRecordHeader(&header, -1, hook))
            return kRecordNotFound;
        if (header.id == id)
            break;
        // Records nested below a non-matching one are skipped with it. For levels 1, 2, 1, a
        // search for the id of the middle record does not find it; the third is put back and
        // examined on the next pass.
        serializer.SkipRecords(header.level, hook);
    }
    if (size)
        *size = header.size;
    // *buffer is not written for an empty record, so it should be null before the call.
    if (header.size == 0)
        return 0;
    void* data = nullptr;
    // The buffer is made only if the file still holds that many bytes; otherwise data stays null
    // and takes the same failure path, where free accepts null.
    if (static_cast<int64_t>(header.size) <= serializer.GetRemainingBytes())
        data = std::malloc(header.size);
    if (data == nullptr || !serializer.ReadData(data, static_cast<int32_t>(header.size), hook)) {
        PrintLine("Error: no s'ha pogut llegir el registre!");
        std::free(data);
        *buffer = nullptr;
        return -1;
    }
    *buffer = data;
    return 0;
}

int32_t FindRecordInFile(const std::string& path, uint32_t id, void** buffer, uint32_t* size,
                         const TSerializerHook* hook)
{
    // Exceptions raised while opening or reading are reported and become -1, so callers deal with
    // result codes alone.
    try {
        NFileStream stream;
        if (stream.Open(NFile(path), NFileStream::kInBinary) != 0)
            return -1;
        return FindRecord(&stream, id, buffer, size, hook);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return -1;
    }
}

void* LoadRecord(NFileStream* stream, uint32_t id, uint32_t* size, const TSerializerHook* hook)
{
    // Must start as null: an empty record is found without touching buffer, and the function then
    // returns null as it does on failure.
    void* buffer = nullptr;
    if (FindRecord(stream, id, &buffer, size, hook) != 0)
        return nullptr;
    return buffer;
}

void* LoadRecordFromFile(const std::string& path, uint32_t id, uint32_t* size, const TSerializerHook* hook)
{
    void* buffer = nullptr;
    const int32_t result = FindRecordInFile(path, id, &buffer, size, hook);
    if (result < 0) {
        char text[96];
        // The fixed buffer holds just the constant part and two numbers; the path is appended as a
        // string, so its length is not limited.
        std::snprintf(text, sizeof text, "Error %i buscant el registre amb ID=%lu al fitxer '",
                      static_cast<int>(result), static_cast<unsigned long>(id));
        PrintLine(text + Latin1(path) + "'");
        return nullptr;
    }
    return buffer;
}
