#include "platform/base/CpuPaths.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using tvrk::base::CpuPath;

constexpr CpuPath kEvery[] = {CpuPath::Scalar, CpuPath::Sse2,   CpuPath::Sse41,
                              CpuPath::Avx2,   CpuPath::Avx512, CpuPath::Avx512Vbmi};

std::string Allowed(const tvrk::base::CpuPathChoice& choice)
{
    if (choice.all)
        return "all";
    std::string names;
    for (const CpuPath p : kEvery)
        if (choice.allowed[static_cast<int>(p)])
            names.append(names.empty() ? "" : ",").append(tvrk::base::CpuPathName(p));
    return names;
}

// What TVRK_CPU_PATHS lets through: everything when unset or empty, else the named paths
// and the scalar one, spaces around names and empty items aside; unknown names are kept
// to be reported and narrow nothing in.
TEST(CpuPaths, TheEnvironmentNamesThePathsLetThrough)
{
    struct Case
    {
        const char* text;
        const char* allowed;
        std::vector<std::string> unknown;
    };
    const Case cases[] = {
        {nullptr, "all", {}},
        {"", "all", {}},
        {" , ", "all", {}},
        {"scalar", "scalar", {}},
        {"avx2", "scalar,avx2", {}},
        {"scalar,sse4.1, avx2 ", "scalar,sse4.1,avx2", {}},
        {"avx512,avx512vbmi", "scalar,avx512,avx512vbmi", {}},
        {"sse2,,avx2", "scalar,sse2,avx2", {}},
        {"AVX2,avx", "scalar", {"AVX2", "avx"}},
        {"scalar,plain", "scalar", {"plain"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(unset)");
        const tvrk::base::CpuPathChoice choice = tvrk::base::ReadCpuPathChoice(c.text);
        EXPECT_EQ(Allowed(choice), c.allowed);
        EXPECT_EQ(choice.unknown, c.unknown);
    }
}

int Plus(int v)
{
    return v + 1;
}
int Twice(int v)
{
    return v * 2;
}
int Cube(int v)
{
    return v * v * v;
}

// A kernel's list keeps the offered paths this process runs, in their order, the scalar
// one always, a path the processor lacks never; the fastest is the last. The scalar-only
// pass (TVRK_CPU_PATHS=scalar) lists the scalar path alone.
TEST(CpuPaths, AKernelListsWhatThisProcessRuns)
{
    using Fn = int (*)(int);
    const std::vector<tvrk::base::CpuPathOf<Fn>> paths = tvrk::base::CpuPathsOf<Fn>(
        {{CpuPath::Scalar, Plus}, {CpuPath::Avx2, Twice}, {CpuPath::Avx512Vbmi, Cube}});
    ASSERT_FALSE(paths.empty());
    EXPECT_EQ(paths.front().path, CpuPath::Scalar);
    const std::string names = tvrk::base::CpuPathNames(paths);
    SCOPED_TRACE(names);
    std::vector<CpuPath> expected = {CpuPath::Scalar};
    for (const CpuPath p : {CpuPath::Avx2, CpuPath::Avx512Vbmi})
        if (tvrk::base::CpuRunsPath(p))
            expected.push_back(p);
    ASSERT_EQ(paths.size(), expected.size());
    for (size_t i = 0; i < paths.size(); ++i)
        EXPECT_EQ(paths[i].path, expected[i]);
    EXPECT_EQ(tvrk::base::FastestCpuPath(paths)(3), paths.back().run(3));
    for (const CpuPath p : kEvery) {
        SCOPED_TRACE(tvrk::base::CpuPathName(p));
        EXPECT_TRUE(!tvrk::base::CpuRunsPath(p) || tvrk::base::CpuHasPath(p));
    }
    EXPECT_TRUE(tvrk::base::CpuRunsPath(CpuPath::Scalar));
    const char* environment = std::getenv("TVRK_CPU_PATHS");
    if (environment != nullptr && std::string(environment) == "scalar") {
        EXPECT_EQ(names, "scalar");
    }
#if defined(__x86_64__)
    // Every x86-64 processor has SSE2.
    EXPECT_TRUE(tvrk::base::CpuHasPath(CpuPath::Sse2));
#endif
}

} // namespace
