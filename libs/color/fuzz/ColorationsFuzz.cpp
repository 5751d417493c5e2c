// Colorations files come from anywhere: any bytes must load or be refused without
// reading past them, and a set that loads must build a document whose text loads
// again to as many colorations. Profile names are looked up in folders of the
// process's own (the profile library's test folders, linked in), never the user's.
#include "libs/color/NColorations.h"
#include "libs/utilities/NXML.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    // A copy of exactly the input's bytes, so that a read past them is seen.
    const std::vector<char> text(data, data + size);
    NColorations set;
    if (set.LoadBuffer(text.data(), static_cast<uint32_t>(size), NColorations::kLoadAll, nullptr, nullptr,
                       0) != 0)
        return 0;
    const std::string saved =
        set.GetXMLDocument(NColorations::kSaveAll, NColorations::kSaveProfiles).ToString(0);
    NColorations again;
    if (again.LoadBuffer(saved.data(), static_cast<uint32_t>(saved.size()), NColorations::kLoadAll, nullptr,
                         nullptr, 0) != 0 ||
        again.GetColorationCount() != set.GetColorationCount())
        __builtin_trap();
    return 0;
}
