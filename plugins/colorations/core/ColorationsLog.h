#pragma once
// The colorations log: timestamped lines in the plug-in's message log (the current
// CLogMessages). Every line starts with the time in UTC as "Wed, 16 Dec 2026 17:34:12 GMT"
// and one blank:
//   LogException    the exception's display text
//   LogLoadResult   "Load:" and the path, then " Error:" and the code, or " Count:" and the count
//   LogSaveResult   "Save:" and the path, then " Error:" and the code, or " OK"
//   LogLine         the text
// Load, save and folder lines are written only when the batch log is switched on
// (IsLogColoFiles); exception lines always.

#include <cstdint>
#include <ctime>
#include <string>

class NException;
class NPath;
class NString;

// The line for a text at a time, as written to the log.
std::string JobLogLine(std::time_t when, const std::string& text);
// The clock of the log lines (the system's by default; null restores it).
void SetColorationsLogClock(std::time_t (*clock)());

// True when the first print scheme of the host settings has its processing option
// "LogColoFiles" set; false without host settings.
bool IsLogColoFiles();

void LogException(const NException& exception);
void LogLoadResult(const NPath& path, int32_t error, int32_t count);
void LogSaveResult(const NPath& path, int32_t error);
void LogLine(const NString& text);
