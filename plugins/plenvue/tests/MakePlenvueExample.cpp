// Writes the example documents of the repeat view:
//   plenvue_make_example examples/plenvue
// repeat.psd (with a repeat description and display settings) and plain.psd (without).
#include "platform/host/Host.h"
#include "plugins/plenvue/tests/PlenvueExample.h"

#include <exception>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: plenvue_make_example FOLDER\n";
        return 2;
    }
    try {
        tvrk::host::Host host;
        const std::string folder = argv[1];
        host.SaveDocument(plenvue::test::MakeExampleDocument(host, "repeat.psd", true),
                          folder + "/repeat.psd");
        host.SaveDocument(plenvue::test::MakeExampleDocument(host, "plain.psd", false),
                          folder + "/plain.psd");
    } catch (const std::exception& e) {
        std::cerr << "plenvue_make_example: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
