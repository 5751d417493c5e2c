// Build tool: turns a property list description (JSON) into the binary
// property list resource. Usage: tvrk_pipl_compile <description.json> <output>
// The output is written to a temporary file and renamed, so a failed run never
// leaves a half-written resource behind.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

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
    const std::string temporary = std::string(argv[2]) + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::cerr << temporary << ": cannot be written\n";
            std::remove(temporary.c_str());
            return 1;
        }
    }
    if (std::rename(temporary.c_str(), argv[2]) != 0) {
        std::cerr << argv[2] << ": cannot be replaced\n";
        std::remove(temporary.c_str());
        return 1;
    }
    return 0;
}
