#pragma once
// Raw byte access to one file at chosen positions. Failures are reported by
// results; library exceptions go to the error handler first.
#include <cstdint>
#include <memory>

#include <Poco/FileStream.h>

#include "libs/utilities/NBaseObject.h"
#include "libs/utilities/NFile.h"

// The POCO file buffer with its device operations reachable, so that reads and
// writes bypass the buffer's cache.
class NFileStreamBuf : public Poco::FileStreamBuf
{
public:
    ~NFileStreamBuf() override;
    int ReadDevice(char* buffer, std::streamsize length) { return readFromDevice(buffer, length); }
    int WriteDevice(const char* data, std::streamsize length) { return writeToDevice(data, length); }
};

class NFileStream : public NBaseObject
{
public:
    // Open modes: 0 out, 1 in, 2 in+out, 3 in+out+app, 4 in+out+ate, 5 in+binary.
    // None of them truncates an existing file.
    enum Mode : int32_t { kOut = 0, kIn = 1, kInOut = 2, kInOutAppend = 3, kInOutAtEnd = 4, kInBinary = 5 };
    // Seek origins: 0 beginning, 1 current position, 2 end.
    enum Origin : int32_t { kBegin = 0, kCurrent = 1, kEnd = 2 };

    NFileStream();
    ~NFileStream() override;
    NFileStream(const NFileStream&) = delete;
    NFileStream& operator=(const NFileStream&) = delete;

    // 0 when open, -1 otherwise (the stream is then closed). An open stream is
    // closed before the new file is opened.
    int32_t Open(const NFile& file, int32_t mode);
    void Close();
    bool IsOpen() const { return m_buffer != nullptr; }
    int32_t Read(char* buffer, int32_t count);
    int32_t Write(const void* data, int32_t count);
    int32_t Seek(int32_t offset, int32_t origin);
    int32_t SetPosition(int32_t position);
    // The file length; the position is left where it was.
    int32_t GetSize();

private:
    std::unique_ptr<NFileStreamBuf> m_buffer;
};
