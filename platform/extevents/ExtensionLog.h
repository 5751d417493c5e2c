#pragma once
// The record of the extension event calls. There are no extension panels on Linux, so
// what a plug-in sends them goes into a file a person or a test can read: one JSON line
// per call, appended to the file named by TVRK_EXTENSION_LOG.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

namespace tvrk::extevents {

// One field of a call: a text (null is logged as null) or, when number is set, a number.
struct LogField
{
    const char* key;
    const char* text = nullptr;
    std::optional<int32_t> number = std::nullopt;
};

class ExtensionLog
{
public:
    static constexpr const char* kVariable = "TVRK_EXTENSION_LOG";
    // The longest text a line carries, in bytes of UTF-8.
    static constexpr size_t kTextLimit = 64 * 1024;

    explicit ExtensionLog(const char* library) : m_library(library) {}
    ExtensionLog(const ExtensionLog&) = delete;
    ExtensionLog& operator=(const ExtensionLog&) = delete;

    // Appends the line of one call when the variable names a file. Never throws: a file
    // that cannot be opened or written is reported once on stderr and the call goes on.
    void Append(const char* call, std::initializer_list<LogField> fields) noexcept;

    // The line of one call, ending in a newline: "library", "seq", "call", the fields in
    // order, and "truncated": true when a text was cut.
    static std::string Line(std::string_view library, uint64_t seq, const char* call,
                            std::initializer_list<LogField> fields);

    // A text as the log carries it: well-formed UTF-8 (replacement characters for the
    // rest) of at most kTextLimit bytes, cut at a character boundary; cut says whether
    // anything was left out. Never reads more than a few bytes past the limit.
    static std::string LogText(const char* text, bool& cut);

private:
    void Warn(const std::string& path, int error) noexcept;

    const char* m_library;
    std::mutex m_mutex;
    uint64_t m_seq = 0;
    bool m_warned = false;
};

} // namespace tvrk::extevents
