/*
 * Sends diagnostic messages through Poco to a rotating log file. The static entry points end in
 * Log, which takes the one installed log from an atomic pointer, has Setup build its channels on
 * the first message, and hands the text to the Poco logger of that log's name. The setters only
 * store values; Setup reads folder, rotation, archive, purge age and level a single time, so they
 * must be set before the first message. NLogMessage gathers text in a stream and passes the
 * finished line to Write from its destructor.
 */
#include "libs/utilities/NLog.h"

#include "platform/base/ScopeGuard.h"

#include "libs/utilities/NDateTime.h"
#include "libs/utilities/NFile.h"

#include <Poco/AsyncChannel.h>
#include <Poco/AutoPtr.h>
#include <Poco/Bugcheck.h>
#include <Poco/FileChannel.h>
#include <Poco/FormattingChannel.h>
#include <Poco/Logger.h>
#include <Poco/Message.h>
#include <Poco/Mutex.h>
#include <Poco/PatternFormatter.h>

#include <cstdarg>
#include <cstdio>
#include <memory>
#include <mutex>
#include <unistd.h>
#include <vector>

namespace {

std::atomic<NLog*>& Current()
{
    static std::atomic<NLog*> current{nullptr};
    return current;
}

// Held while a log builds its channels, so that the first messages of several
// threads set it up once.
std::mutex& SetupMutex()
{
    static std::mutex mutex;
    return mutex;
}

Poco::FastMutex& DefaultMutex()
{
    static Poco::FastMutex mutex;
    return mutex;
}

NPath DefaultFolder()
{
    NPath folder(NPath::GetAppDataFolder());
    folder.ConvertTo(NString::kEncodingUTF8);
    folder.Append(NString(std::string("Tavorin Software"), NString::kEncodingUTF8));
    return folder;
}

// Words for Poco's rotation property, which CountAndWord puts after a number: 5 with kMegabytes
// gives "5 M". kBytes adds no word, because Poco reads a bare number as a size in bytes; an
// unknown unit counts as days.
const char* RotationWord(int32_t unit)
{
    switch (unit) {
    case NLog::kNever:
        return "never";
    case NLog::kDaily:
        return "daily";
    case NLog::kWeekly:
        return "weekly";
    case NLog::kMonthly:
        return "monthly";
    case NLog::kHours:
        return "hours";
    case NLog::kDays:
        return "days";
    case NLog::kWeeks:
        return "weeks";
    case NLog::kMonths:
        return "months";
    case NLog::kBytes:
        return "";
    case NLog::kKilobytes:
        return "K";
    case NLog::kMegabytes:
        return "M";
    default:
        return "days";
    }
}

const char* AgeWord(int32_t unit)
{
    switch (unit) {
    case NLog::kAgeSeconds:
        return "seconds";
    case NLog::kAgeMinutes:
        return "minutes";
    case NLog::kAgeHours:
        return "hours";
    case NLog::kAgeDays:
        return "days";
    case NLog::kAgeWeeks:
        return "weeks";
    case NLog::kAgeMonths:
        return "months";
    default:
        return "days";
    }
}

NString CountAndWord(uint32_t count, const char* word)
{
    return NString().Format("%d %s", static_cast<int>(count), word);
}

} // namespace

NLog::NLog() : m_folder(DefaultFolder()), m_rotation("10 M"), m_archive("number"), m_purgeAge("24 hours")
{
    GetModuleName(m_name);
    // Creates the default folder only; a folder given later to SetFolder is stored without being
    // created.
    NFile(m_folder.GetAbsolute()).CreateDirectory();
}

NLog::~NLog()
{
    // The current log is a pointer the caller's object lends: one that goes away takes
    // itself out, so that later messages are dropped as before any was set instead of
    // written through a dangling pointer. Messages of other threads must not outlive it.
    NLog* self = this;
    // Clears the pointer only while it still names this object, so a log that Set has already
    // replaced leaves its successor installed.
    Current().compare_exchange_strong(self, nullptr);
}

void NLog::SetName(const NString& name)
{
    m_name = name;
}

void NLog::SetFolder(const NString& folder)
{
    m_folder = NPath(folder);
}

void NLog::SetLevel(int32_t level)
{
    m_level = level;
}

void NLog::SetArchive(int32_t mode)
{
    m_archive = mode == 1 ? "timestamp" : "number";
}

void NLog::SetRotation(uint32_t count, int32_t unit)
{
    m_rotation = CountAndWord(count, RotationWord(unit));
}

void NLog::SetPurgeAge(uint32_t count, int32_t unit)
{
    m_purgeAge = CountAndWord(count, AgeWord(unit));
}

NLog* NLog::Set(NLog* log)
{
    if (log == nullptr)
        Poco::Bugcheck::nullPointer("pLog", __FILE__, __LINE__);
    return Current().exchange(log);
}

NLog* NLog::Get()
{
    return Current().load();
}

NLog* NLog::GetDefault()
{
    static std::unique_ptr<NLog> log;
    // The pointer is tested under the lock, so simultaneous first calls create one log. The static
    // owns it until the program exits, when ~NLog also takes it out of Current if it was
    // installed.
    Poco::FastMutex::ScopedLock lock(DefaultMutex());
    if (!log)
        log = std::make_unique<NLog>();
    return log.get();
}

NString& NLog::GetModuleName(NString& name)
{
    std::vector<char> buffer(4096);
    // readlink writes no terminator, so the length comes from its result. On failure the path is
    // empty, and so is the name.
    const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    const std::string path = n > 0 ? std::string(buffer.data(), size_t(n)) : std::string();
    name = NPath(path, NString::kEncodingSystem).GetBaseName();
    return name;
}

void NLog::Fatal(const std::string& text)
{
    Log(Poco::Message::PRIO_FATAL, text);
}
void NLog::Critical(const std::string& text)
{
    Log(Poco::Message::PRIO_CRITICAL, text);
}
void NLog::Error(const std::string& text)
{
    Log(Poco::Message::PRIO_ERROR, text);
}
void NLog::Warning(const std::string& text)
{
    Log(Poco::Message::PRIO_WARNING, text);
}
void NLog::Notice(const std::string& text)
{
    Log(Poco::Message::PRIO_NOTICE, text);
}
void NLog::Information(const std::string& text)
{
    Log(Poco::Message::PRIO_INFORMATION, text);
}
void NLog::Debug(const std::string& text)
{
    Log(Poco::Message::PRIO_DEBUG, text);
}
void NLog::Trace(const std::string& text)
{
    Log(Poco::Message::PRIO_TRACE, text);
}

void NLog::Write(const std::string& level, const std::string& text)
{
    static const struct
    {
        const char* word;
        int priority;
    } levels[] = {
        {"FATAL", Poco::Message::PRIO_FATAL},
        {"CRITICAL", Poco::Message::PRIO_CRITICAL},
        {"ERROR", Poco::Message::PRIO_ERROR},
        {"WARNING", Poco::Message::PRIO_WARNING},
        {"NOTICE", Poco::Message::PRIO_NOTICE},
        {"INFO", Poco::Message::PRIO_INFORMATION},
        {"INFORMATION", Poco::Message::PRIO_INFORMATION},
        {"TRACE", Poco::Message::PRIO_TRACE},
    };
    // The match is exact and case-sensitive: "Error" finds no entry, and the message is dropped
    // without a sign to the caller.
    for (const auto& entry : levels) {
        if (level == entry.word) {
            Log(entry.priority, text);
            return;
        }
    }
}

void NLog::Log(int priority, const std::string& text)
{
    NLog* log = Current().load();
    if (log == nullptr)
        return;
    // The acquire load pairs with the release store in Setup, so a thread that sees the flag set
    // also sees the finished channels. The second test, under the lock, stops a thread that waited
    // from running Setup again; there the mutex already gives the ordering.
    if (!log->m_setUp.load(std::memory_order_acquire)) {
        std::lock_guard<std::mutex> lock(SetupMutex());
        if (!log->m_setUp.load(std::memory_order_relaxed))
            log->Setup();
    }
    Poco::Logger& logger = Poco::Logger::get(log->m_name.GetStdString(NString::kEncodingUTF8));
    // The logger drops priorities numbered above its level: with level 3, errors (3) pass and
    // warnings (4) do not.
    logger.log(Poco::Message(logger.name(), text, static_cast<Poco::Message::Priority>(priority)));
}

void NLog::Setup()
{
    // Marked done however it ends (a failing set-up is not retried), but only once
    // it has ended: until then other threads wait for it rather than log.
    const tvrk::base::ScopeGuard done([this] { m_setUp.store(true, std::memory_order_release); });
    // Messages pass from the logger to formatting, then async, then file. Each channel holds a
    // counted reference to the next, so the chain outlives these local pointers.
    Poco::AutoPtr<Poco::FileChannel> file(new Poco::FileChannel);
    Poco::AutoPtr<Poco::AsyncChannel> async(new Poco::AsyncChannel(file));

    NPath fileName(m_name);
    fileName.SetExtension(NString("log"));
    NPath path(m_folder);
    path.ConvertTo(NString::kEncodingUTF8);
    if (path.IsEmpty()) {
        path = DefaultFolder();
        path.MakeDirectory();
    }
    path.Append(fileName);
    path.MakeFile();

    file->setProperty("path", path.GetStdString(NString::kEncodingUTF8));
    file->setProperty("rotation", m_rotation.GetStdString());
    file->setProperty("archive", m_archive.GetStdString());
    file->setProperty("purgeAge", m_purgeAge.GetStdString());

    Poco::AutoPtr<Poco::PatternFormatter> formatter(new Poco::PatternFormatter);
    formatter->setProperty("pattern", "%t");
    Poco::AutoPtr<Poco::FormattingChannel> formatting(new Poco::FormattingChannel(formatter, async));
    // A new logger takes its channel from its ancestor, by default the root, so a name changed
    // after set-up still reaches this file. The named logger may exist already and is therefore
    // given the channel directly.
    Poco::Logger::root().setChannel(formatting);
    Poco::Logger& logger = Poco::Logger::get(m_name.GetStdString(NString::kEncodingUTF8));
    logger.setChannel(formatting);

    const NDateTime now;
    const std::string stars(53, '*');
    // The banner goes to the Poco logger directly: through the static methods it would reach Log
    // with m_setUp still false, and this thread would lock SetupMutex a second time.
    logger.information(stars);
    logger.information("* - Log System -" + std::string(9, '\t') + " ");
    logger.information(NString()
                           .Format("* Creation date: %d/%d/%d at %d:%d:%d", now.day, now.month, now.year,
                                   now.hour, now.minute, now.second)
                           .GetStdString());
    logger.information("* Name: " + m_name.GetStdString());
    logger.information("*" + std::string(52, ' '));
    logger.information(stars);
    // Set after the banner, which is sent at information priority, 6: a level of 3 applied earlier
    // would drop it.
    logger.setLevel(m_level);
    // Formatting comes before the async queue, so banner lines still waiting there keep the bare
    // pattern. From here on each line starts with date, weekday and time.
    formatter->setProperty("pattern", "%Y/%n/%e - [%w] - %H:%M:%S - %t");
}

// ---- NLogMessage -------------------------------------------------------------

NLogMessage::NLogMessage(const std::string& file, int32_t line, const std::string& function,
                         const std::string& level)
    : m_file(file), m_line(line), m_function(function), m_level(level)
{
}

NLogMessage::~NLogMessage()
{
    try {
        // A temporary message therefore writes its line at the end of the statement that made it,
        // once all its text is in.
        NLog::Write(m_level, Compose());
    } catch (...) { // the logging itself failed: telling it would recurse, and a destructor must not throw
    }
}

std::string NLogMessage::Compose() const
{
    const size_t cut = m_file.find_last_of("(/\\");
    const std::string fileName = cut == std::string::npos ? m_file : m_file.substr(cut + 1);
    std::string line = m_level + " [File: " + fileName;
    if (m_level == "FATAL")
        line += " at: " + m_function;
    line += " Line: " + std::to_string(m_line) + "]\t";
    const std::string text = m_text.str();
    if (!text.empty())
        line += "\"" + text + "\"";
    return line;
}

std::ostringstream& NLogMessage::Printf(const char* format, ...)
{
    char buffer[2048];
    va_list args;
    va_start(args, format);
    // A null format never reaches vsnprintf; the -1 sends it to the notice below. A positive
    // result is the full length the text needed, not the length stored, which is how a cut is
    // noticed.
    const int n = format != nullptr ? std::vsnprintf(buffer, sizeof buffer, format, args) : -1;
    va_end(args);
    if (n > 0 && n <= 2048) {
        m_text << buffer;
    } else if (n > 2048) {
        m_text << buffer << 2048;
    } else {
        m_text << "\n\tERROR LOG MSG NOTIFICATION: Failure to parse successfully the message" << '"'
               << (format != nullptr ? format : "") << '"' << '\n';
    }
    return m_text;
}
