#pragma once
// The framework's simple message log: a text goes to the log file or, when the
// log has no file, to the debug output. On Linux the debug output is stderr,
// and only when the environment variable TVRK_DEBUG is set (otherwise, like an
// unwatched debugger output, the text is dropped).
#include <cstdint>
#include <memory>
#include <string>

#include "libs/utilities/NPath.h"
#include "libs/utilities/NString.h"

class NFileStream;

class CLogMessages
{
public:
    CLogMessages();
    explicit CLogMessages(const char* name);
    explicit CLogMessages(const unsigned char* pascalName);
    // The path; the name is its file name.
    explicit CLogMessages(const std::string& path);
    virtual ~CLogMessages();
    CLogMessages(const CLogMessages&) = delete;
    CLogMessages& operator=(const CLogMessages&) = delete;

    // Without a path and without a name the log writes to the debug output.
    // Status 0, or the file stream's -1.
    virtual int16_t Open(const std::string* path, bool newFile);
    virtual int16_t Close(std::string* path);
    virtual int16_t GetPath(std::string* path);
    virtual int16_t WritePascal(const unsigned char* text, bool newLine);
    // Lines end with CR LF in a file, LF on the debug output. -36 on a short write.
    virtual int16_t Write(const char* text, bool newLine);
    virtual bool IsOpen() const;
    virtual int16_t OpenFile(bool newFile);
    virtual int16_t CloseFile();

private:
    bool m_enabled = false;
    NPath m_path;
    NString m_name;
    std::unique_ptr<NFileStream> m_stream;
};

int16_t WriteLogMessage(const char* text, bool newLine);
int16_t WriteLogMessagePascal(const unsigned char* text, bool newLine);
int16_t OpenLogMessages(const std::string* path, bool newFile);
int16_t CloseLogMessages(std::string* path);
// The current log becomes the saved one and the given one current; returns the previous current log.
CLogMessages* SetLogMessages(CLogMessages* log);
// The saved log becomes current (null when nothing was saved) and is returned.
CLogMessages* RestoreLogMessages();
// The current log, set directly by the plug-in object.
CLogMessages*& CurrentLogMessages();
