#pragma once
// The combination run's steps answer a status; a non-zero one ends the step as an
// exception that names the function and line of the step and what failed. The macro
// passes the place (the standard library's source location is not available with every
// compiler the tree builds with).

#include "libs/utilities/NException.h"

#include <cstdint>
#include <string>

namespace tvrk::kalidor {

inline void CheckStepAt(int32_t status, const char* failed, const char* function, int line)
{
    if (status != 0)
        throw NException(std::string(function) + ", line " + std::to_string(line) + ": " + failed, status);
}

} // namespace tvrk::kalidor

// failed: what the message says failed ("a step of the run failed").
#define KALIDOR_CHECK_STEP(status, failed)                                                                   \
    ::tvrk::kalidor::CheckStepAt((status), (failed), __PRETTY_FUNCTION__, __LINE__)
