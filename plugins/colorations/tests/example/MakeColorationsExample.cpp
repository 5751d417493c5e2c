// Writes the colorations example documents:
//   colorations_make_example OUT.psd                     the design
//   colorations_make_example --missing-profile OUT.psd   a coloration naming a profile not installed
#include "platform/host/Host.h"
#include "plugins/colorations/tests/example/ColorationsExample.h"

#include <exception>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    // The option counts only as the first of two arguments. Other argument counts, or another
    // first word, end in the usage text and exit code 2.
    const bool missing = argc == 3 && std::string(argv[1]) == "--missing-profile";
    if (argc != 2 && !missing) {
        std::cerr << "usage: colorations_make_example [--missing-profile] OUT.psd\n";
        return 2;
    }
    // The path is the last argument in both forms.
    const char* out = argv[argc - 1];
    // Building the document can throw, for instance when the colorations do not load; that gives
    // exit code 1, apart from the 2 for wrong usage.
    try {
        tvrk::host::Host host;
        const int32_t id = missing ? colorationstest::MakeMissingProfileDocument(host, "missing-profile.psd")
                                   : colorationstest::MakeExampleDocument(host, "design.psd");
        host.SaveDocument(id, out);
        std::cout << "wrote " << out << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "colorations_make_example: " << e.what() << "\n";
        return 1;
    }
}
