#pragma once
// A document file that cannot be read: names the format, the section and the byte
// offset (from the file's start) where reading failed.

#include <cstdint>
#include <stdexcept>
#include <string>

namespace tvrk::host {

class FileFormatError : public std::runtime_error
{
public:
    // offset < 0: the place is not a byte offset (the message says where).
    FileFormatError(const std::string& format, const std::string& section, int64_t offset,
                    const std::string& detail);

    const std::string& Section() const { return section_; }
    int64_t Offset() const { return offset_; }

private:
    std::string section_;
    int64_t offset_;
};

// A well-formed file (or document) that uses something the host does not hold, such
// as a colour mode the model lacks, or a request the chosen format cannot carry.
class NotSupportedError : public std::runtime_error
{
public:
    explicit NotSupportedError(const std::string& what) : std::runtime_error("not supported: " + what) {}
};

} // namespace tvrk::host
