#pragma once
// A file (or a block of bytes) that cannot be read: names the format, the section and
// the byte offset (from the file's start) where reading failed.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace tvrk::base {

class FileFormatError : public std::runtime_error
{
public:
    // offset < 0: the place is not a byte offset (the message says where).
    FileFormatError(const std::string& format, const std::string& section, int64_t offset,
                    const std::string& detail);

    const std::string& Format() const { return m_format; }
    const std::string& Section() const { return m_section; }
    int64_t Offset() const { return m_offset; }
    const std::string& Detail() const { return m_detail; }

private:
    std::string m_format;
    std::string m_section;
    int64_t m_offset;
    std::string m_detail;
};

} // namespace tvrk::base
