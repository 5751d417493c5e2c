#pragma once
// For the tests of kernels with several CPU paths: says in the test's output (and its
// XML record) which paths a test compared, so a log shows what a run covered on its
// machine and under TVRK_CPU_PATHS.
#include "platform/base/CpuPaths.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace tvrk::base {

template <typename Run> void NoteComparedPaths(const char* kernel, const std::vector<CpuPathOf<Run>>& paths)
{
    const std::string names = CpuPathNames(paths);
    testing::Test::RecordProperty(std::string("cpu_paths.") + kernel, names);
    std::printf("[ paths    ] %s: %s\n", kernel, names.c_str());
}

} // namespace tvrk::base
