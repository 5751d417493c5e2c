#pragma once
// Why the last create or initialise call of the calling thread failed. Both colour-engine
// libraries report a refusal here and on standard error, so that a caller that only sees
// a null handle can still tell the user what was wrong.

#include <string>

namespace tvrk::colorengine {

class EngineLog
{
public:
    // Records the reason for this thread and writes "<library>: <reason>" to stderr.
    static void Fail(const char* library, const std::string& reason);
    static void Clear();
    static const char* Last();
};

} // namespace tvrk::colorengine
