#pragma once
// A call that answers a status code, inside code that propagates failures as
// exceptions: a non-zero status is thrown as the project's exception carrying
// that code and its reason, so the boundary that turns it back into the same
// code also logs what failed and where.
#include "libs/utilities/NException.h"

#include <cstdint>
#include <string>

namespace tvrk {

// Throws an NException with the code `status` and the reason `what`, naming the
// function that failed. The place is the caller's, through the compiler's
// builtins as default arguments, which GCC and clang 14 both give.
[[noreturn]] inline void ThrowStatus(int32_t status, const std::string& what,
                                     const char* function = __builtin_FUNCTION(), int line = __builtin_LINE(),
                                     const char* file = __builtin_FILE())
{
    throw NException(std::string(function) + ": " + what, int32_t(line), file, status);
}

// Throws the status of a call that did not answer 0 (see ThrowStatus).
inline void CheckStatus(int32_t status, const char* function = __builtin_FUNCTION(),
                        int line = __builtin_LINE(), const char* file = __builtin_FILE())
{
    if (status != 0)
        ThrowStatus(status, "a call answered " + std::to_string(status), function, line, file);
}

} // namespace tvrk
