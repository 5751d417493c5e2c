#pragma once
// A well-formed file (or document) that uses something the host does not hold, such
// as a colour mode the model lacks, or a request the chosen format cannot carry. A file
// that cannot be read throws tvrk::base::FileFormatError instead.

#include <stdexcept>
#include <string>

namespace tvrk::host {

class NotSupportedError : public std::runtime_error
{
public:
    explicit NotSupportedError(const std::string& what) : std::runtime_error("not supported: " + what) {}
};

} // namespace tvrk::host
