/*
 * Opens one file through a Poco stream buffer and passes reads and writes straight to its device
 * operations. m_buffer is the whole state: null means closed, and Open installs a buffer only once
 * it has opened. The other operations pass through Guarded, which answers 0 for a closed stream or
 * a failure, so a 0 from Read is not proof of the end of the file.
 */
#include "libs/utilities/NFileStream.h"

#include "libs/utilities/Boundary.h"
#include "libs/utilities/NErrorHandler.h"
#include "libs/utilities/NException.h"

namespace {

std::ios::openmode ModeFlags(int32_t mode)
{
    switch (mode) {
    case NFileStream::kOut:
        return std::ios::out;
    case NFileStream::kIn:
        return std::ios::in;
    case NFileStream::kInOut:
        return std::ios::in | std::ios::out;
    case NFileStream::kInOutAppend:
        return std::ios::in | std::ios::out | std::ios::app;
    case NFileStream::kInOutAtEnd:
        return std::ios::in | std::ios::out | std::ios::ate;
    default:
        // Any unknown mode is opened like kInBinary, for reading only.
        return std::ios::in | std::ios::binary;
    }
}

std::ios::seekdir Direction(int32_t origin)
{
    // Any origin other than kCurrent and kEnd counts from the beginning.
    return origin == NFileStream::kCurrent ? std::ios::cur
           : origin == NFileStream::kEnd   ? std::ios::end
                                           : std::ios::beg;
}

// Seeks name both directions, so the same call suits streams opened for reading, writing or both.
constexpr std::ios::openmode kBoth = std::ios::in | std::ios::out;

// Runs an operation on an open stream; any failure gives 0, an NException
// being reported to the error handler first.
template <typename Operation> int32_t Guarded(NFileStreamBuf* buffer, Operation&& operation)
{
    if (buffer == nullptr)
        return 0;
    try {
        return operation(*buffer);
    } catch (const NException& e) {
        NErrorHandler::Handle(e);
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
    return 0;
}

// Keeps the low 32 bits: 5 stays 5 and -1 stays -1, but 3,000,000,000 comes out as -1,294,967,296.
int32_t Low32(std::streampos position)
{
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<std::streamoff>(position)));
}

} // namespace

NFileStreamBuf::~NFileStreamBuf() = default;

NFileStream::NFileStream() = default;

NFileStream::~NFileStream()
{
    // Goes through Close so that an exception from closing is caught and reported rather than
    // leaving the destructor.
    Close();
}

int32_t NFileStream::Open(const NFile& file, int32_t mode)
{
    Close();
    // Held locally until open succeeds; on failure it is discarded and the stream stays closed.
    auto buffer = std::make_unique<NFileStreamBuf>();
    try {
        buffer->open(file.GetPath().GetUtf8(), ModeFlags(mode));
    } catch (const NException& e) {
        NErrorHandler::Handle(e);
        return -1;
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return -1;
    }
    m_buffer = std::move(buffer);
    return 0;
}

void NFileStream::Close()
{
    if (!m_buffer)
        return;
    try {
        m_buffer->close();
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
    }
    // Released even when close failed, so IsOpen is false afterwards in either case.
    m_buffer.reset();
}

int32_t NFileStream::Read(char* data, int32_t count)
{
    return Guarded(m_buffer.get(), [&](NFileStreamBuf& b) { return b.ReadDevice(data, count); });
}

int32_t NFileStream::Write(const void* data, int32_t count)
{
    return Guarded(m_buffer.get(),
                   [&](NFileStreamBuf& b) { return b.WriteDevice(static_cast<const char*>(data), count); });
}

int32_t NFileStream::Seek(int32_t offset, int32_t origin)
{
    return Guarded(m_buffer.get(),
                   [&](NFileStreamBuf& b) { return Low32(b.pubseekoff(offset, Direction(origin), kBoth)); });
}

int32_t NFileStream::SetPosition(int32_t position)
{
    return Guarded(m_buffer.get(), [&](NFileStreamBuf& b) { return Low32(b.pubseekpos(position, kBoth)); });
}

int32_t NFileStream::GetSize()
{
    return Guarded(m_buffer.get(), [&](NFileStreamBuf& b) {
        // Measures by moving: from position 10 in a 100-byte file it notes 10, seeks to the end
        // for 100, then returns to 10.
        const std::streampos here = b.pubseekoff(0, std::ios::cur, kBoth);
        const std::streampos size = b.pubseekoff(0, std::ios::end, kBoth);
        b.pubseekpos(here, kBoth);
        return Low32(size);
    });
}
