// Writes the colorations example document: colorations_make_example OUT.psd
#include "platform/host/Host.h"
#include "plugins/colorations/tests/example/ColorationsExample.h"

#include <exception>
#include <iostream>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: colorations_make_example OUT.psd\n";
        return 2;
    }
    try {
        tvrk::host::Host host;
        host.SaveDocument(colorationstest::MakeExampleDocument(host, "design.psd"), argv[1]);
        std::cout << "wrote " << argv[1] << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "colorations_make_example: " << e.what() << "\n";
        return 1;
    }
}
