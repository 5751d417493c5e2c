// Writes the example document of the halftone channels plug-in:
//   screnova_make_example examples/screnova/channels.psd
#include "platform/host/Host.h"
#include "plugins/screnova/tests/ScrenovaExample.h"

#include <exception>
#include <iostream>

// Exits with 2 on a wrong argument count, 1 when making or saving the document throws, and 0 once
// it is saved.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: screnova_make_example OUT.psd\n";
        return 2;
    }
    try {
        tvrk::host::Host host;
        const int32_t id = screnova::test::MakeExampleDocument(host, "channels.psd");
        // The id means something only to this host, so it must outlive the save; the argument
        // alone sets the destination, not the name above.
        host.SaveDocument(id, argv[1]);
    } catch (const std::exception& e) {
        std::cerr << "screnova_make_example: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
