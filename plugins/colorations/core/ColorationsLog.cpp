/*
 * Builds the colorations log lines and sends them to the message log. The public log calls compose
 * a text and pass it to one writer, which strips address credentials, adds the time from the
 * replaceable clock and writes the line.
 */
#include "plugins/colorations/core/ColorationsLog.h"

#include "framework/cms/CRipSettings.h"
#include "framework/cms/CStRipSettingsList.h"
#include "libs/utilities/CLogMessages.h"
#include "libs/utilities/NException.h"
#include "libs/utilities/NPath.h"
#include "libs/utilities/NString.h"
#include "plugins/colorations/core/WebAddresses.h"

#include <Poco/DateTimeFormatter.h>
#include <Poco/Timestamp.h>

namespace {

std::time_t (*g_clock)() = nullptr;

std::time_t Now()
{
    return g_clock != nullptr ? g_clock() : std::time(nullptr);
}

// No password of an address reaches the log.
void Write(const std::string& text)
{
    WriteLogMessage(JobLogLine(Now(), AddressWithoutCredentials(text)).c_str(), true);
}

std::string PathText(const NPath& path)
{
    return path.GetUtf8();
}

} // namespace

std::string JobLogLine(std::time_t when, const std::string& text)
{
    // POCO's %w is the abbreviated weekday and %Z "GMT" for a UTC time.
    return Poco::DateTimeFormatter::format(Poco::Timestamp::fromEpochTime(when), "%w, %e %b %Y %H:%M:%S %Z") +
           " " + text;
}

void SetColorationsLogClock(std::time_t (*clock)())
{
    g_clock = clock;
}

// The log calls below do not test this themselves, so a caller that wants the switch respected
// asks here first.
bool IsLogColoFiles()
{
    const CRipSettings* first = GetHostSetting(0);
    return first != nullptr && first->GetOption(CRipSettings::kLogColoFiles);
}

void LogException(const NException& exception)
{
    Write(exception.GetDisplayText());
}

// An error of 0 means success and gives a line ending such as " Count:3"; with any other code the
// count is left out.
void LogLoadResult(const NPath& path, int32_t error, int32_t count)
{
    Write("Load:" + PathText(path) +
          (error != 0 ? " Error:" + std::to_string(error) : " Count:" + std::to_string(count)));
}

void LogSaveResult(const NPath& path, int32_t error)
{
    Write("Save:" + PathText(path) + (error != 0 ? " Error:" + std::to_string(error) : std::string(" OK")));
}

void LogLine(const NString& text)
{
    Write(text.GetUtf8());
}
