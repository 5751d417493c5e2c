// Writes the 3D preview's example document: MakeDrapescopeExample OUT.psd
#include "platform/host/Host.h"
#include "platform/host/doc/Document.h"
#include "plugins/drapescope/tests/DrapescopeExample.h"

#include <exception>
#include <iostream>

// Builds the example document in a host created for this run and saves it to the single path
// argument, exiting with 2 for a wrong argument count, 1 when a standard exception is caught and 0
// after the save.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: MakeDrapescopeExample OUT.psd\n";
        return 2;
    }
    try {
        tvrk::host::Host host;
        host.SaveDocument(
            drapescope::test::MakeExampleDocument(host, tvrk::host::Document::kGrayscale, "model.psd", false),
            argv[1]);
        std::cout << "wrote " << argv[1] << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "MakeDrapescopeExample: " << e.what() << "\n";
        return 1;
    }
}
