// Writes the combinations plug-in's example document: MakeFabricExample OUT.psd
#include "platform/host/Host.h"
#include "plugins/kalidor/tests/FabricExample.h"

#include <exception>
#include <iostream>

// Builds the example document through a host created for this run and saves it to the single path
// given. It exits with 2 on a wrong argument count, 1 after an exception.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: MakeFabricExample OUT.psd\n";
        return 2;
    }
    try {
        tvrk::host::Host host;
        host.SaveDocument(kalidortest::MakeFabricDocument(host), argv[1]);
        std::cout << "wrote " << argv[1] << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "MakeFabricExample: " << e.what() << "\n";
        return 1;
    }
}
