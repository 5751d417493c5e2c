#pragma once
// The most memory a piece of work adds to the process: the peak resident size while
// it runs over the resident size before, in MiB. Linux keeps the peak (VmHWM) and
// lets a process start it again (clear_refs 5); where it cannot, the answer is -1.
#include <fstream>
#include <string>

namespace tvrk::bench {

inline double ResidentKiB(const char* field)
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind(field, 0) == 0)
            return std::stod(line.substr(line.find(':') + 1));
    return -1;
}

template <class Work> double PeakMiBAdded(Work work)
{
    std::ofstream("/proc/self/clear_refs") << "5";
    const double before = ResidentKiB("VmRSS:");
    const double peakBefore = ResidentKiB("VmHWM:");
    work();
    const double peak = ResidentKiB("VmHWM:");
    if (before < 0 || peak < 0 || peakBefore > before + 1024)
        return -1; // the peak was not started again
    return (peak - before) / 1024;
}

} // namespace tvrk::bench
