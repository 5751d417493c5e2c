#pragma once
// A failure inside the host that ends the current suite call or event with a host
// result code. Thrown only inside the host; every suite entry turns it into its code.

#include "platform/psapi/PSTypes.h"

#include <stdexcept>
#include <string>

namespace tvrk::host {

class HostError : public std::runtime_error
{
public:
    HostError(SPErr code, const std::string& message) : std::runtime_error(message), m_code(code) {}
    SPErr Code() const { return m_code; }

private:
    SPErr m_code;
};

} // namespace tvrk::host
