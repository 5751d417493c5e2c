// Writes the trapping plug-in's example document or one of its variants:
//   saltrix_make_two_inks OUT.psd [--depth 16] [--channels N] [--no-set] [--unreadable-set]
//                         [--later-set] [--origin V,H] [--trap]
#include "platform/host/Host.h"
#include "plugins/saltrix/tests/TwoInksExample.h"

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

// Turns the command line into a TwoInksOptions, has MakeTwoInksDocument build a document from it
// and saves that through the host to the path given first. Options are read from left to right, so
// a repeated one keeps its last value. Exit status 2 goes with the usage, option and range
// messages, 1 with an exception thrown while building or saving, and 0 with a written file.
int main(int argc, char** argv)
{
    if (argc < 2) {
        std::cerr << "usage: saltrix_make_two_inks OUT.psd [--depth 16] [--channels N] [--no-set]"
                     " [--unreadable-set] [--later-set] [--origin V,H] [--trap]\n";
        return 2;
    }
    saltrixtest::TwoInksOptions options;
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        // An option that needs a value but stands last fails its test below, falls through the
        // chain and is reported as unknown.
        const bool hasValue = i + 1 < argc;
        if (a == "--depth" && hasValue)
            options.depth = std::stoi(argv[++i]);
        else if (a == "--channels" && hasValue)
            options.channels = std::stoi(argv[++i]);
        else if (a == "--no-set")
            options.withSet = false;
        else if (a == "--unreadable-set")
            options.unreadableSet = true;
        else if (a == "--later-set")
            options.laterSet = true;
        else if (a == "--origin" && hasValue) {
            if (std::sscanf(argv[++i], "%d,%d", &options.originV, &options.originH) != 2) {
                std::cerr << "saltrix_make_two_inks: --origin wants V,H\n";
                return 2;
            }
        } else if (a == "--trap")
            options.withTrap = true;
        else {
            std::cerr << "saltrix_make_two_inks: unknown option " << a << "\n";
            return 2;
        }
    }
    // Checked once the loop has settled both values: 3 channels at depth 16 pass, while 4 channels
    // or depth 32 stop here before a host is made.
    if (options.channels < 1 || options.channels > 3 || (options.depth != 8 && options.depth != 16)) {
        std::cerr << "saltrix_make_two_inks: 1 to 3 channels of 8 or 16 bits\n";
        return 2;
    }
    try {
        tvrk::host::Host host;
        host.SaveDocument(saltrixtest::MakeTwoInksDocument(host, options), argv[1]);
        std::cout << "wrote " << argv[1] << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "saltrix_make_two_inks: " << e.what() << "\n";
        return 1;
    }
}
