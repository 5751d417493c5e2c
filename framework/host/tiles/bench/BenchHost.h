#pragma once
// The one host of a benchmark process (a process holds one host at a time), made on
// first use and kept to the end of the process.

#include "platform/host/Host.h"

inline tvrk::host::Host& BenchHost()
{
    static auto* host = new tvrk::host::Host;
    return *host;
}
