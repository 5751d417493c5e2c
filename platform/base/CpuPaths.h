#pragma once
// The one place that decides which instruction sets the kernels run on. A kernel offers
// named paths (its loops in plain C++ and in vector forms); this lists those the
// processor has, probed once a process, and the environment lets through, and picks the
// fastest of them. TVRK_CPU_PATHS narrows the choice: unset or empty lets every path
// through; otherwise it is a comma list of path names ("scalar" alone runs every kernel
// as a processor without vector units would, "scalar,avx2" leaves the AVX-512 forms
// out). The scalar path always runs: it is each kernel's reference and the fallback for
// the rows its vector forms leave.
#include <initializer_list>
#include <string>
#include <vector>

namespace tvrk::base {

// From the slowest to the fastest: of a kernel's listed paths the last one wins.
enum class CpuPath : unsigned char {
    Scalar,     // plain C++, any processor
    Sse2,       // every x86-64 processor
    Sse41,      // SSE4.1
    Avx2,       // AVX2
    Avx512,     // AVX-512 F and BW
    Avx512Vbmi, // AVX-512 F, BW and VBMI (byte permutations)
};

// "scalar", "sse2", "sse4.1", "avx2", "avx512" or "avx512vbmi": the names
// TVRK_CPU_PATHS takes and tests print.
const char* CpuPathName(CpuPath path);

// Whether this processor has the path's instructions (the scalar path everywhere).
bool CpuHasPath(CpuPath path);

// Whether this process runs the path: the processor has it and TVRK_CPU_PATHS, when set,
// names it. Read once a process; a name it does not know is reported on stderr once and
// otherwise ignored.
bool CpuRunsPath(CpuPath path);

// One path of a kernel: what it needs and what runs it.
template <typename Run> struct CpuPathOf
{
    CpuPath path;
    Run run;
    const char* Name() const { return CpuPathName(path); }
};

// The kernel's offered paths (slowest first) that this process runs, in their order.
template <typename Run> std::vector<CpuPathOf<Run>> CpuPathsOf(std::initializer_list<CpuPathOf<Run>> offered)
{
    std::vector<CpuPathOf<Run>> paths;
    for (const CpuPathOf<Run>& p : offered)
        if (CpuRunsPath(p.path))
            paths.push_back(p);
    return paths;
}

// The fastest of the listed paths (the last one); the list holds the scalar path at least.
template <typename Run> Run FastestCpuPath(const std::vector<CpuPathOf<Run>>& paths)
{
    return paths.back().run;
}

// The names of the listed paths, "scalar, sse4.1, avx2", for a test's log.
template <typename Run> std::string CpuPathNames(const std::vector<CpuPathOf<Run>>& paths)
{
    std::string names;
    for (const CpuPathOf<Run>& p : paths)
        names.append(names.empty() ? "" : ", ").append(p.Name());
    return names;
}

// The paths TVRK_CPU_PATHS as given in text lets through, and the names in it no path
// has (the environment's reading, open for its tests).
struct CpuPathChoice
{
    bool all = true;
    bool allowed[6] = {};
    std::vector<std::string> unknown;
};
CpuPathChoice ReadCpuPathChoice(const char* text);

} // namespace tvrk::base
