#pragma once
// The deliverable's diagnostic log: rotating, archived files written through an
// asynchronous POCO channel. Nothing is written until a log is installed with
// NLog::Set; the channels are built on the first message.
#include <atomic>
#include <cstdint>
#include <sstream>
#include <string>

#include "libs/utilities/NBaseObject.h"
#include "libs/utilities/NPath.h"
#include "libs/utilities/NString.h"

class NLog : public NBaseObject
{
public:
    // Rotation units of SetRotation.
    enum RotationUnit : int32_t {
        kNever = -1,
        kDaily = 0,
        kWeekly = 1,
        kMonthly = 2,
        kHours = 3,
        kDays = 4,
        kWeeks = 5,
        kMonths = 6,
        kBytes = 7,
        kKilobytes = 8,
        kMegabytes = 9
    };
    // Units of SetPurgeAge.
    enum AgeUnit : int32_t {
        kAgeSeconds = -1,
        kAgeMinutes = 0,
        kAgeHours = 1,
        kAgeDays = 2,
        kAgeWeeks = 3,
        kAgeMonths = 4
    };

    // Defaults: the executable's base name, "<app data>/Tavorin Software", "10 M",
    // "number", "24 hours", every priority. Creates the default folder.
    NLog();
    ~NLog() override;
    NLog(const NLog&) = delete;
    NLog& operator=(const NLog&) = delete;

    void SetName(const NString& name);
    void SetFolder(const NString& folder);
    void SetLevel(int32_t level);
    void SetArchive(int32_t mode);
    void SetRotation(uint32_t count, int32_t unit);
    void SetPurgeAge(uint32_t count, int32_t unit);

    const NString& GetName() const { return m_name; }
    const NPath& GetFolder() const { return m_folder; }
    const NString& GetRotation() const { return m_rotation; }
    const NString& GetArchive() const { return m_archive; }
    const NString& GetPurgeAge() const { return m_purgeAge; }
    int32_t GetLevel() const { return m_level; }

    // Installs the current log and returns the previous one; null is refused
    // (Poco::NullPointerException) and changes nothing. The caller keeps ownership; a
    // log destroyed while current is no longer current (none is then, until the next Set).
    static NLog* Set(NLog* log);
    static NLog* Get();
    // One log per deliverable, made on first request; not installed by this call.
    static NLog* GetDefault();
    static NString& GetModuleName(NString& name);

    static void Fatal(const std::string& text);
    static void Critical(const std::string& text);
    static void Error(const std::string& text);
    static void Warning(const std::string& text);
    static void Notice(const std::string& text);
    static void Information(const std::string& text);
    static void Debug(const std::string& text);
    static void Trace(const std::string& text);
    // Level words: FATAL, CRITICAL, ERROR, WARNING, NOTICE, INFO, INFORMATION, TRACE;
    // DEBUG and anything else are not logged.
    static void Write(const std::string& level, const std::string& text);

private:
    static void Log(int priority, const std::string& text);
    void Setup();

    NString m_name;
    NPath m_folder;
    NString m_rotation;
    NString m_archive;
    NString m_purgeAge;
    int32_t m_level = 8;
    std::atomic<bool> m_setUp{false};
};

// A message that writes one log line when it is destroyed:
// LEVEL [File: <name> (at: <function> for FATAL) Line: <n>]<tab>"<text>".
class NLogMessage : public NBaseObject
{
public:
    NLogMessage(const std::string& file, int32_t line, const std::string& function, const std::string& level);
    ~NLogMessage() override;

    // Appends printf-style text (at most 2047 characters; longer text is cut and
    // followed by 2048; a failure appends a notice naming the format).
    std::ostringstream& Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
    std::ostringstream& Stream() { return m_text; }
    // The line the destructor writes.
    std::string Compose() const;

private:
    std::string m_file;
    int32_t m_line;
    std::string m_function;
    std::string m_level;
    std::ostringstream m_text;
    std::string m_work;
};
