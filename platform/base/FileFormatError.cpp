/*
 * Composes the what() text once, at construction, and keeps the parts beside it for callers that
 * want them singly.
 */
#include "platform/base/FileFormatError.h"

namespace tvrk::base {

namespace {
std::string Compose(const std::string& format, const std::string& section, int64_t offset,
                    const std::string& detail)
{
    std::string s = format + " " + section;
    // Offset 0 is a real place: "X header at offset 0: cut", while -1 gives "X header: cut".
    if (offset >= 0)
        s += " at offset " + std::to_string(offset);
    return s + ": " + detail;
}
} // namespace

FileFormatError::FileFormatError(const std::string& format, const std::string& section, int64_t offset,
                                 const std::string& detail)
    : std::runtime_error(Compose(format, section, offset, detail)), m_format(format), m_section(section),
      m_offset(offset), m_detail(detail)
{
}

} // namespace tvrk::base
