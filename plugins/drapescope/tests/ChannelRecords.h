#pragma once
// A document channel record as the host gives it: marked UTF-8 name, alpha flag.

#include "framework/filters/PSChannelInfo.h"

#include <cstdio>

inline PSChannelInfo MarkedChannel(const char* name, bool alpha)
{
    PSChannelInfo info{};
    std::snprintf(info.name, sizeof info.name, "\xEF\xBB\xBF%s", name);
    info.isAlpha = alpha ? 1 : 0;
    return info;
}
