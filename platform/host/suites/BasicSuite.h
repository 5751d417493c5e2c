#pragma once
// The basic suite: hands out every suite of the host by name and version, keeps the
// acquisition counts, compares tokens and allocates blocks.

#include "platform/psapi/PSSuites.h"

namespace tvrk::host::suites {

SPBasicSuite* GetBasicSuite();

} // namespace tvrk::host::suites
