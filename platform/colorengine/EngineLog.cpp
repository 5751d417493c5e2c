#include "platform/colorengine/EngineLog.h"

#include <cstdio>

namespace tvrk::colorengine {

namespace {
thread_local std::string t_last;
}

void EngineLog::Fail(const char* library, const std::string& reason)
{
    try {
        t_last = reason;
    } catch (...) { // the log itself failed: telling it would come back here
        t_last.clear();
    }
    std::fprintf(stderr, "%s: %s\n", library, reason.c_str());
}

void EngineLog::Clear()
{
    t_last.clear();
}

const char* EngineLog::Last()
{
    return t_last.c_str();
}

} // namespace tvrk::colorengine
