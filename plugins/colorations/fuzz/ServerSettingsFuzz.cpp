// Any bytes as the server settings file, parsed and read into a list that already holds
// an action: the read never loses what was there, and every action it reads can be
// looked up by its name.
#include "libs/utilities/NXML.h"
#include "plugins/colorations/web/CServerActions.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > kServerSettingsMaxBytes)
        return 0;
    NXML document;
    if (!document.FromString(std::string(reinterpret_cast<const char*>(data), size)))
        return 0;
    CServerActions list;
    list.Add("kept", "/k", "", "", false, false);
    const int16_t status = ReadServerActionsDocument(list, document);
    if (status != 0 && status != -36 && status != -43)
        std::abort();
    if (list.Count() < 1 || list.FindByName("kept", nullptr, nullptr, nullptr, nullptr, nullptr) != 0)
        std::abort();
    for (int32_t i = 0; i < list.Count(); ++i) {
        std::string name;
        if (!list.GetAt(i, &name, nullptr, nullptr, nullptr, nullptr, nullptr))
            std::abort();
        const int32_t found = list.FindByName(name, nullptr, nullptr, nullptr, nullptr, nullptr);
        if (found < 0 || found > i)
            std::abort();
    }
    CServerActions copy;
    copy.Assign(list);
    if (copy.Count() != list.Count() || copy.GetServerURL() != list.GetServerURL())
        std::abort();
    return 0;
}
