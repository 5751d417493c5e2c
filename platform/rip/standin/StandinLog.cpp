/*
 * Builds one text line per logged call and appends it to the file named by JOVRE_STANDIN_LOG. The
 * chained methods only grow m_text in memory; the file is touched by Write alone, which opens and
 * closes it anew, so a changed variable takes effect at the next line.
 */
#include "platform/rip/standin/StandinLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

namespace standin {

namespace {
std::mutex g_logMutex;
}

LogLine::LogLine(std::string_view function) : m_text(function) {}

LogLine& LogLine::Int(std::string_view key, long long value)
{
    m_text.append(" ").append(key).append("=").append(std::to_string(value));
    return *this;
}

LogLine& LogLine::Real(std::string_view key, double value)
{
    char buffer[64];
    // %g keeps six significant digits, so 0.1234567 is logged as 0.123457.
    std::snprintf(buffer, sizeof buffer, "%g", value);
    m_text.append(" ").append(key).append("=").append(buffer);
    return *this;
}

LogLine& LogLine::Text(std::string_view key, std::string_view value)
{
    m_text.append(" ").append(key).append("=\"");
    for (const char c : value) {
        // Unsigned, because a UTF-8 byte such as 0xC3 may be negative as a plain char and would
        // then pass for a control byte.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            m_text.append("\\").push_back(c);
        else if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            // A tab becomes \x09: four characters and the terminator. Escaping newlines too keeps
            // a call on one line.
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            m_text.append(escaped);
        } else
            m_text.push_back(c);
    }
    m_text.append("\"");
    return *this;
}

LogLine& LogLine::Text(std::string_view key, const char* value)
{
    if (!value) {
        m_text.append(" ").append(key).append("=null");
        return *this;
    }
    // The explicit string_view selects the other overload; passing value itself would call this
    // one again without end.
    return Text(key, std::string_view(value));
}

LogLine& LogLine::Pointer(std::string_view key, const void* value)
{
    m_text.append(" ").append(key).append(value ? "=set" : "=null");
    return *this;
}

LogLine& LogLine::Handle(std::string_view key, unsigned long long serial)
{
    if (serial == 0)
        m_text.append(" ").append(key).append("=null");
    else
        Int(key, static_cast<long long>(serial));
    return *this;
}

void LogLine::Write()
{
    const char* path = std::getenv("JOVRE_STANDIN_LOG");
    if (!path || !*path)
        return;
    std::string line = m_text + "\n";
    // One write per line on an O_APPEND descriptor: lines of the two libraries and
    // of several threads never interleave.
    std::lock_guard<std::mutex> lock(g_logMutex);
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0)
        return;
    const char* data = line.data();
    std::size_t left = line.size();
    // write may take fewer bytes than asked, so the rest is sent from where it stopped.
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written <= 0)
            break;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    ::close(fd);
}

bool LogEnabled()
{
    const char* path = std::getenv("JOVRE_STANDIN_LOG");
    return path && *path;
}

} // namespace standin
