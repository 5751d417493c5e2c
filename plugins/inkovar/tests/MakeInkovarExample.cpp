// Writes the ink coverage example document: MakeInkovarExample OUT.psd
#include "platform/host/Host.h"
#include "platform/host/doc/Document.h"
#include "plugins/inkovar/tests/InkovarExample.h"

#include <exception>
#include <iostream>

// Returns 2 for a wrong argument count, 1 when a std::exception is caught and 0 once the document
// is saved. The host is created inside the try block, so a failure to start it is reported like a
// failed save.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: MakeInkovarExample OUT.psd\n";
        return 2;
    }
    try {
        tvrk::host::Host host;
        host.SaveDocument(
            inkovar::test::MakeExampleDocument(host, "coverage.psd", tvrk::host::Document::kCMYK, 8),
            argv[1]);
        std::cout << "wrote " << argv[1] << "\n";
        return 0;
    } catch (const std::exception& e) {
        std::cerr << "MakeInkovarExample: " << e.what() << "\n";
        return 1;
    }
}
