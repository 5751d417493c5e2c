#pragma once
// A call that answers a status code, inside code that propagates failures as
// exceptions: a non-zero status is thrown as the project's exception carrying
// that code and its reason, so the boundary that turns it back into the same
// code also logs what failed and where.
#include "libs/utilities/NException.h"

#include <cstdint>
#include <source_location>
#include <string>

namespace tvrk {

// Throws an NException with the code `status` and the reason `what`, naming the
// function that failed.
[[noreturn]] inline void ThrowStatus(int32_t status, const std::string& what,
                                     std::source_location where = std::source_location::current())
{
    throw NException(std::string(where.function_name()) + ": " + what, int32_t(where.line()),
                     where.file_name(), status);
}

// Throws the status of a call that did not answer 0 (see ThrowStatus).
inline void CheckStatus(int32_t status, std::source_location where = std::source_location::current())
{
    if (status != 0)
        ThrowStatus(status, "a call answered " + std::to_string(status), where);
}

} // namespace tvrk
