// The failure report suite: where a plug-in hands the host the reason of a failure it
// caught, so that the host tells it where it tells its own (tvrk: a line of standard
// error, and the "error" of a failed command's JSON report). A host that offers no such
// place has no suite of this name; the plug-in then tells the reason itself.
#pragma once

#include "platform/psapi/PSTypes.h"

constexpr const char* kTvrkFailureReportSuite = "Tvrk Failure Report Suite for Plug-ins";
constexpr int32_t kTvrkFailureReportSuiteVersion = 1;
struct TvrkFailureReportSuite1
{
    // One reason, UTF-8 and zero-terminated (null is empty). Non-zero when the host
    // cannot take it now: the plug-in tells it itself.
    SPErr (*Report)(const char* reason);
};
