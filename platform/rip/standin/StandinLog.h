// The stand-in libraries' call log: when the environment variable
// JOVRE_STANDIN_LOG names a file, every call appends one line with the values it
// received, so that a test can check what a program passed across the boundary.
#pragma once

#include <string>
#include <string_view>

namespace standin {

// One log line under construction: the function's name, then " key=value" pairs.
class LogLine
{
public:
    explicit LogLine(std::string_view function);
    LogLine& Int(std::string_view key, long long value);
    LogLine& Real(std::string_view key, double value);
    // A text in double quotes, with backslash, quote and control bytes escaped.
    LogLine& Text(std::string_view key, std::string_view value);
    // A text that may be null: null, or the text in quotes.
    LogLine& Text(std::string_view key, const char* value);
    // A pointer argument: "null" or "set".
    LogLine& Pointer(std::string_view key, const void* value);
    // A handle: "null" or its serial number.
    LogLine& Handle(std::string_view key, unsigned long long serial);
    // Appends the line to the log file, when there is one.
    void Write();

private:
    std::string m_text;
};

// Whether JOVRE_STANDIN_LOG is set (read at every call, so a test can switch it).
bool LogEnabled();

} // namespace standin
