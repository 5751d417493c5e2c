#pragma once
// The trapping plug-in's example document and its variants for the tests: a multichannel
// document of 16 x 8 pixels with the spot channels "Cyan" (full ink in columns 0 to 7)
// and "Magenta" (full ink in columns 8 to 15), and a trapping set 'HtSc' that traps Cyan
// under Magenta with a full-strength square of size 1 at tolerance 255, Magenta not at
// all. Trapped by hand: Cyan gains column 8, and column 15, which meets column 0 of the
// next repeat; Magenta stays as it is.
#include <cstdint>
#include <string>
#include <vector>

namespace tvrk::host {
class Host;
}

namespace saltrixtest {

constexpr int32_t kWidth = 16;
constexpr int32_t kHeight = 8;

struct TwoInksOptions
{
    int depth = 8;
    int channels = 2;
    bool withSet = true;
    bool unreadableSet = false;       // a stored 'HtSc' cut inside its first item
    bool laterSet = false;            // a stored 'HtSc' whose set record is of version 0x00020000
    int32_t originV = 0, originH = 0; // a 'VRap' with this origin when either is not 0
    bool withTrap = false;            // a 'Trap' resource
};

// The ink value of channel c at column x, before and after trapping.
uint8_t InkBefore(int32_t channel, int32_t x);
uint8_t InkAfter(int32_t channel, int32_t x);
// A document's channel as the host stores it, row after row.
std::vector<uint8_t> Plane(int32_t channel, bool trapped);
// The stored stream of the example's set.
std::vector<uint8_t> ExampleSetStream();

int32_t MakeTwoInksDocument(tvrk::host::Host& host, const TwoInksOptions& options,
                            const std::string& title = "two-inks.psd");

} // namespace saltrixtest
