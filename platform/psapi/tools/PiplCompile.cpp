// Build tool: turns a property list description (JSON) into the binary
// property list resource. Usage: tvrk_pipl_compile <description.json> <output>
// The output is saved atomically, so a failed run never leaves a half-written
// resource behind.
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <system_error>

#include "platform/base/AtomicFile.h"

#include "platform/psapi/PropertyList.h"

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::cerr << "usage: tvrk_pipl_compile <description.json> <output>\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) {
        std::cerr << argv[1] << ": cannot be opened\n";
        return 1;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    psapi::PropertyList list;
    std::string error;
    if (!psapi::PropertyListFromJson(text, list, error)) {
        std::cerr << argv[1] << ": " << error << "\n";
        return 1;
    }
    const std::vector<uint8_t> bytes = list.Serialize();
    try {
        tvrk::base::AtomicFile::Write(argv[2], bytes);
    } catch (const std::system_error& e) {
        std::cerr << e.what() << "\n";
        return 1;
    }
    return 0;
}
