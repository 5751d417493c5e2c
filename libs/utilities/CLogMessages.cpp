/*
 * Routes log text to a file stream when the log has one and to the debug output otherwise,
 * dropping it while the log is not enabled. Open picks the target and enables the log; Close
 * releases the stream and disables it. The free functions forward to one shared current log and
 * return 0 when there is none. That pointer and a single saved slot beside it are plain references
 * to logs owned elsewhere.
 */
#include "libs/utilities/CLogMessages.h"

#include "libs/utilities/NFile.h"
#include "libs/utilities/NFileStream.h"

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace {

CLogMessages*& SavedLogMessages()
{
    static CLogMessages* saved = nullptr;
    return saved;
}

void DebugOutput(const char* text)
{
    // Read once, on the first call; a later change of the environment has no effect.
    static const bool enabled = std::getenv("TVRK_DEBUG") != nullptr;
    if (enabled)
        std::cerr << text << std::flush;
}

} // namespace

CLogMessages::CLogMessages() = default;

CLogMessages::CLogMessages(const char* name) : m_name(name != nullptr ? name : "") {}

CLogMessages::CLogMessages(const unsigned char* pascalName) : m_name(pascalName) {}

CLogMessages::CLogMessages(const std::string& path) : m_path(path)
{
    m_name = m_path.GetFileName();
}

CLogMessages::~CLogMessages()
{
    // In a destructor this runs the class's own Close, even when a subclass overrides it.
    Close(nullptr);
}

int16_t CLogMessages::Open(const std::string* path, bool newFile)
{
    // An earlier stream must go first: without it, the nameless case below leaves Write with no
    // stream, which is what sends the text to the debug output.
    CloseFile();
    if (path != nullptr) {
        m_path = NPath(*path);
    } else if (m_name.IsEmpty()) {
        m_enabled = true; // messages go to the debug output
        return 0;
    } else {
        // The name is placed in the application data folder and the result replaces m_path, so
        // GetPath reports it afterwards.
        m_path = NPath::GetAppDataFolder();
        m_path.Append(m_name);
    }
    const int16_t status = OpenFile(newFile);
    if (status == 0)
        m_enabled = true;
    return status;
}

int16_t CLogMessages::Close(std::string* path)
{
    // CloseFile reads m_enabled to decide whether to close the stream, so the flag is cleared only
    // after it.
    CloseFile();
    if (path != nullptr)
        GetPath(path);
    m_enabled = false;
    return 0;
}

int16_t CLogMessages::GetPath(std::string* path)
{
    if (path != nullptr)
        *path = m_path.GetBytesWithBOM();
    return 0;
}

int16_t CLogMessages::WritePascal(const unsigned char* text, bool newLine)
{
    // A Pascal string keeps its length in the first byte, at most 255, so 256 bytes hold any text
    // and its terminator. Null counts as an empty text.
    char buffer[256];
    const size_t length = text != nullptr ? text[0] : 0;
    if (length > 0)
        std::memcpy(buffer, text + 1, length);
    buffer[length] = '\0';
    return Write(buffer, newLine);
}

int16_t CLogMessages::Write(const char* text, bool newLine)
{
    if (!m_enabled)
        return 0;
    const char* safeText = text != nullptr ? text : "";
    if (m_stream) {
        const int32_t length = static_cast<int32_t>(std::strlen(safeText));
        if (m_stream->Write(safeText, length) < length)
            return -36;
        // The line end is a second write: when it fails, the text itself is already in the stream.
        if (newLine && m_stream->Write("\r\n", 2) < 2)
            return -36;
        return 0;
    }
    DebugOutput(safeText);
    if (newLine)
        DebugOutput("\n");
    return 0;
}

bool CLogMessages::IsOpen() const
{
    return m_enabled;
}

// Opens m_path to append, or starts a new file when asked to, when none exists or when the
// existing one cannot be opened. That last case calls the method again with newFile true; that
// branch always returns, so the recursion goes one level deep.
int16_t CLogMessages::OpenFile(bool newFile)
{
    NFile file(m_path);
    if (!file.Exists())
        newFile = true;
    if (!m_stream)
        m_stream = std::make_unique<NFileStream>();
    if (newFile) {
        try {
            if (file.Exists())
                file.Remove(false);
        } catch (...) { // the log's own file: telling its failure would write into the log being opened
        }
        file.CreateFile();
        return static_cast<int16_t>(m_stream->Open(file, NFileStream::kOut));
    }
    if (m_stream->Open(file, NFileStream::kInOut) == 0) {
        // Without the seek, writing would start over the existing text.
        m_stream->Seek(0, NFileStream::kEnd);
        return 0;
    }
    return OpenFile(true);
}

int16_t CLogMessages::CloseFile()
{
    if (m_stream) {
        // A stream whose opening failed can exist while the log is not enabled; it is then
        // destroyed without a Close.
        if (m_enabled)
            m_stream->Close();
        m_stream.reset();
    }
    return 0;
}

CLogMessages*& CurrentLogMessages()
{
    static CLogMessages* current = nullptr;
    return current;
}

int16_t WriteLogMessage(const char* text, bool newLine)
{
    CLogMessages* log = CurrentLogMessages();
    return log != nullptr ? log->Write(text, newLine) : 0;
}

int16_t WriteLogMessagePascal(const unsigned char* text, bool newLine)
{
    CLogMessages* log = CurrentLogMessages();
    return log != nullptr ? log->WritePascal(text, newLine) : 0;
}

int16_t OpenLogMessages(const std::string* path, bool newFile)
{
    CLogMessages* log = CurrentLogMessages();
    return log != nullptr ? log->Open(path, newFile) : 0;
}

int16_t CloseLogMessages(std::string* path)
{
    CLogMessages* log = CurrentLogMessages();
    return log != nullptr ? log->Close(path) : 0;
}

// Only one log is remembered. With A current, setting B saves A, and setting C then saves B, so a
// restore brings back B and A is no longer reachable from here.
CLogMessages* SetLogMessages(CLogMessages* log)
{
    CLogMessages* previous = CurrentLogMessages();
    SavedLogMessages() = previous;
    CurrentLogMessages() = log;
    return previous;
}

// The saved slot is emptied, so a second restore in a row makes the current log null.
CLogMessages* RestoreLogMessages()
{
    CurrentLogMessages() = SavedLogMessages();
    SavedLogMessages() = nullptr;
    return CurrentLogMessages();
}
