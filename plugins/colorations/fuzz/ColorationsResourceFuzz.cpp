// The document's 'XCM ' and 'IDuD' resources are outside input, read as the run reads
// them: the first byte picks the resource, the rest is its content. XML is parsed and
// loaded into a coloration set; an information container is loaded, and one that loads
// flattens to bytes that load again to an equal container.
#include "libs/color/NColorBaseXML.h"
#include "libs/color/NColorations.h"
#include "libs/utilities/CDataContainer.h"
#include "libs/utilities/CNewDataController.h"
#include "libs/utilities/NXML.h"
#include "plugins/colorations/core/DocumentColorationsIO.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    const uint8_t* body = data + 1;
    const size_t length = size - 1;
    if (data[0] & 1) {
        CNewDataController memory;
        CDataContainer info(&memory);
        if (DocumentColorationsIO::LoadInformation(body, length, info) != 0)
            return 0;
        std::vector<uint8_t> flat(info.GetFlattenedSize(), 0);
        if (info.Flatten(flat.data()) != 0)
            std::abort();
        CDataContainer again(&memory);
        if (DocumentColorationsIO::LoadInformation(flat.data(), flat.size(), again) != 0 ||
            !again.IsEqual(info))
            std::abort();
        return 0;
    }
    NXML xml;
    if (!NColorBaseXML::ParseText(reinterpret_cast<const char*>(body), uint32_t(length), xml))
        return 0;
    NColorations set(0);
    set.Load(xml, NColorations::kLoadAll, nullptr, nullptr, data[0] & 2 ? 2 : 0);
    NXML out;
    set.WriteXMLDocument(out, NColorations::kSaveAll, 0);
    return 0;
}
