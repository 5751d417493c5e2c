/*
 * Two answers are combined here: what the processor offers and what the environment lets through.
 * Each is worked out on first use and kept in a function-local static, so changing TVRK_CPU_PATHS
 * afterwards has no effect. One name table, indexed by the value of CpuPath, serves the parser and
 * CpuPathName alike.
 */
#include "platform/base/CpuPaths.h"

#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace tvrk::base {

namespace {

// Must stay in the order of CpuPath's enumerators; the assertion below checks only that the count
// equals that of CpuPathChoice::allowed.
constexpr const char* kNames[] = {"scalar", "sse2", "sse4.1", "avx2", "avx512", "avx512vbmi"};
static_assert(std::size(kNames) == std::size(CpuPathChoice{}.allowed));

struct Probe
{
    bool has[std::size(kNames)] = {};
};

// With another compiler or architecture only the scalar path is reported.
Probe ProbeProcessor()
{
    Probe p;
    p.has[static_cast<int>(CpuPath::Scalar)] = true;
#if defined(__GNUC__) && defined(__x86_64__)
    // Needed before the queries below in case the first call comes from a static initializer that
    // runs very early.
    __builtin_cpu_init();
    const bool avx512 = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
    p.has[static_cast<int>(CpuPath::Sse2)] = __builtin_cpu_supports("sse2");
    p.has[static_cast<int>(CpuPath::Sse41)] = __builtin_cpu_supports("sse4.1");
    p.has[static_cast<int>(CpuPath::Avx2)] = __builtin_cpu_supports("avx2");
    p.has[static_cast<int>(CpuPath::Avx512)] = avx512;
    p.has[static_cast<int>(CpuPath::Avx512Vbmi)] = avx512 && __builtin_cpu_supports("avx512vbmi");
#endif
    return p;
}

bool IsSpace(char c)
{
    return c == ' ' || c == '\t';
}

CpuPathChoice EnvironmentChoice()
{
    const char* text = std::getenv("TVRK_CPU_PATHS");
    CpuPathChoice choice = ReadCpuPathChoice(text);
    if (!choice.unknown.empty()) {
        std::string names;
        for (const std::string& n : choice.unknown)
            names.append(names.empty() ? "" : ", ").append("\"").append(n).append("\"");
        std::fprintf(stderr,
                     "TVRK_CPU_PATHS: %s named no path and was left aside (the paths: scalar, sse2, sse4.1, "
                     "avx2, avx512, avx512vbmi)\n",
                     names.c_str());
    }
    return choice;
}

} // namespace

const char* CpuPathName(CpuPath path)
{
    const auto i = static_cast<size_t>(path);
    return i < std::size(kNames) ? kNames[i] : "unknown";
}

CpuPathChoice ReadCpuPathChoice(const char* text)
{
    CpuPathChoice choice;
    if (text == nullptr)
        return choice;
    const std::string all(text);
    size_t at = 0;
    // With <=, a trailing comma gives one last empty item, which is skipped. For "avx2, foo" the
    // items start at 0 and 5; foo goes to unknown, and at becomes 10, past the size of 9.
    while (at <= all.size()) {
        size_t end = all.find(',', at);
        if (end == std::string::npos)
            end = all.size();
        size_t first = at, last = end;
        while (first < last && IsSpace(all[first]))
            ++first;
        while (last > first && IsSpace(all[last - 1]))
            --last;
        if (first < last) {
            const std::string name = all.substr(first, last - first);
            // A name that is not known also ends the let-all state, so "foo" alone leaves just the
            // scalar path, while blanks and commas alone keep every path.
            choice.all = false;
            bool known = false;
            for (size_t i = 0; i < std::size(kNames); ++i)
                if (name == kNames[i])
                    choice.allowed[i] = known = true;
            if (!known)
                choice.unknown.push_back(name);
        }
        at = end + 1;
    }
    choice.allowed[static_cast<int>(CpuPath::Scalar)] = true;
    return choice;
}

bool CpuHasPath(CpuPath path)
{
    static const Probe probe = ProbeProcessor();
    const auto i = static_cast<size_t>(path);
    return i < std::size(kNames) && probe.has[i];
}

bool CpuRunsPath(CpuPath path)
{
    static const CpuPathChoice choice = EnvironmentChoice();
    // Comes first because it also rejects values outside the enum, which keeps the index into
    // allowed in range.
    if (!CpuHasPath(path))
        return false;
    return choice.all || choice.allowed[static_cast<size_t>(path)];
}

} // namespace tvrk::base
