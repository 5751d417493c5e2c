// xrite_probe --port COM1 [--speed 9600] [--timeout 30]: waits for the next reading of an
// X-Rite on the port and prints its L, a and b. Exit 0 with a reading, 1 without one
// within the time-out, 2 for a bad command line.

#include "plugins/colorations/instruments/CXRite.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: xrite_probe --port COM1|COM2|COM3|COM4 [--speed baud] [--timeout seconds]\n");
    return 2;
}

bool ReadNumber(const char* text, long low, long high, long& value)
{
    char* end = nullptr;
    value = std::strtol(text, &end, 10);
    return end != text && *end == '\0' && value >= low && value <= high;
}

} // namespace

int main(int argc, char** argv)
{
    long port = -1;
    long speed = 9600;
    long timeout = 30;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            return Usage();
        const char* value = argv[++i];
        if (option == "--port") {
            if (std::strlen(value) != 4 || std::strncmp(value, "COM", 3) != 0 || value[3] < '1' ||
                value[3] > '4')
                return Usage();
            port = value[3] - '1';
        } else if (option == "--speed") {
            if (!ReadNumber(value, 1, 1000000, speed))
                return Usage();
        } else if (option == "--timeout") {
            if (!ReadNumber(value, 1, 86400, timeout))
                return Usage();
        } else {
            return Usage();
        }
    }
    if (port < 0)
        return Usage();

    CXRite driver(false);
    driver.SetParameter(2, static_cast<int32_t>(port));
    driver.SetParameter(3, static_cast<int32_t>(speed));
    driver.Open();
    if (driver.GetReply() == nullptr || driver.GetReply()->GetPort() == nullptr) {
        std::fprintf(stderr, "xrite_probe: the port does not open (see TVRK_SERIAL_PORTS)\n");
        driver.Close();
        return 1;
    }
    // Each poll waits a second for the instrument.
    for (long second = 0; second < timeout; ++second) {
        if (driver.Poll() == 0)
            continue;
        float lab[4] = {};
        int16_t space = 0;
        if (driver.MeasureSpot(2, 3, lab, &space, 0) == 0) {
            std::printf("L %.2f a %.2f b %.2f\n", static_cast<double>(lab[0]), static_cast<double>(lab[1]),
                        static_cast<double>(lab[2]));
            driver.Close();
            return 0;
        }
    }
    std::fprintf(stderr, "xrite_probe: no reading\n");
    driver.Close();
    return 1;
}
