#include "platform/extevents/ExtensionLog.h"

#include "platform/base/Utf.h"

#include <Poco/Dynamic/Var.h>
#include <Poco/JSON/Object.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sstream>
#include <unistd.h>

namespace tvrk::extevents {

namespace {

// Writes the whole line, resuming after a short write or a signal; the errno of a
// failure, or 0.
int WriteAll(int fd, const std::string& line)
{
    size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return n < 0 ? errno : EIO;
        done += size_t(n);
    }
    return 0;
}

} // namespace

std::string ExtensionLog::LogText(const char* text, bool& cut)
{
    // A character that starts before the limit ends at most three bytes after it, and
    // replacement never makes a text shorter: what lies further on is cut in any case.
    const size_t length = ::strnlen(text, kTextLimit + 4);
    const std::string_view bytes(text, length);
    std::string valid = base::Utf::IsValidUtf8(bytes) ? std::string(bytes)
                                                      : base::Utf::Utf16ToUtf8(base::Utf::Utf8ToUtf16(bytes));
    cut = valid.size() > kTextLimit;
    if (cut)
        valid.resize(base::Utf::Utf8Cut(valid, kTextLimit));
    return valid;
}

std::string ExtensionLog::Line(std::string_view library, uint64_t seq, const char* call,
                               std::initializer_list<LogField> fields)
{
    Poco::JSON::Object line(Poco::JSON_PRESERVE_KEY_ORDER);
    line.set("library", std::string(library));
    line.set("seq", seq);
    line.set("call", std::string(call));
    bool truncated = false;
    for (const LogField& field : fields) {
        if (field.number) {
            line.set(field.key, *field.number);
        } else if (!field.text) {
            line.set(field.key, Poco::Dynamic::Var());
        } else {
            bool cut = false;
            line.set(field.key, LogText(field.text, cut));
            truncated = truncated || cut;
        }
    }
    if (truncated)
        line.set("truncated", true);
    std::ostringstream out;
    line.stringify(out);
    out << '\n';
    return out.str();
}

void ExtensionLog::Append(const char* call, std::initializer_list<LogField> fields) noexcept
{
    // Read at each call, so that the file can be named, changed or dropped while the
    // library is loaded.
    const char* variable = std::getenv(kVariable);
    if (!variable || !*variable)
        return;
    try {
        const std::string path = variable;
        std::lock_guard<std::mutex> lock(m_mutex);
        const std::string line = Line(m_library, ++m_seq, call, fields);
        // Opened for each line and never through a link: a link planted at the path
        // cannot send the line into another file.
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0) {
            Warn(path, errno);
            return;
        }
        // One write per line: lines of other threads and of the other library, which
        // append to the same file under their own lock, land whole before or after it.
        const int error = WriteAll(fd, line);
        if (::close(fd) != 0 && error == 0)
            Warn(path, errno);
        else if (error != 0)
            Warn(path, error);
    } catch (...) { // Out of memory while forming the line: the call still answers.
    }
}

void ExtensionLog::Warn(const std::string& path, int error) noexcept
{
    if (m_warned)
        return;
    m_warned = true;
    std::fprintf(stderr, "%s: cannot write the extension log \"%s\": %s\n", m_library, path.c_str(),
                 std::strerror(error));
}

} // namespace tvrk::extevents
