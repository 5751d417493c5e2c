#pragma once
// Date stamps of the plug-in's profile change records and batch log.

#include <string>

// The local wall-clock time now, formatted with POCO's date-time formatter. The zone
// printed is the true local one (daylight saving included), whatever differential the
// caller passes: the digits are local, and a stamp never claims a zone it is not in.
std::string FormatCurrentDateTime(const std::string& format, int tzd);
