#pragma once
// A call that answers a status code, inside code that propagates failures as
// exceptions: a non-zero status is thrown as the project's exception carrying
// that code and its reason, so the boundary that turns it back into the same
// code also logs what failed and where.
#include "libs/utilities/Boundary.h"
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

// A host's own code (a suite the host does not offer, a four-character result): every
// entry and command run answers it as it stands, where other codes may be mapped to the
// host's table of results.
class HostStatusError : public NException
{
public:
    using NException::NException;
};

// Throws a HostStatusError with the code `status` and the reason `what` (see ThrowStatus).
[[noreturn]] inline void ThrowHostStatus(int32_t status, const std::string& what,
                                         const char* function = __builtin_FUNCTION(),
                                         int line = __builtin_LINE(), const char* file = __builtin_FILE())
{
    throw HostStatusError(std::string(function) + ": " + what, int32_t(line), file, status);
}

// Throws the status of a call that did not answer 0 (see ThrowStatus).
inline void CheckStatus(int32_t status, const char* function = __builtin_FUNCTION(),
                        int line = __builtin_LINE(), const char* file = __builtin_FILE())
{
    if (status != 0)
        ThrowStatus(status, "a call answered " + std::to_string(status), function, line, file);
}

// Inside a catch block: the code of the failure being handled, told once as a boundary
// tells it (see StatusOfFailure), except an NException carrying `answer` (a cancel: the
// user's answer, not a failure), whose code is returned untold.
inline int32_t StatusOfCurrentFailure(const char* where, int32_t otherwise, int32_t answer)
{
    const std::exception_ptr failure = std::current_exception();
    if (!failure)
        return otherwise;
    try {
        std::rethrow_exception(failure);
    } catch (const NException& e) {
        if (e.GetCode() == answer)
            return answer;
    } catch (...) { // told below with its reason
    }
    return StatusOfFailure(failure, where, otherwise);
}

} // namespace tvrk
