// Any bytes as a library list document, read as the panel reads the shared-library list
// and a list file the user opens, up to the library files it would make: every one of them
// must be a ".vdb" file right inside the folder, never anywhere else. The records the
// first listed libraries carry go into a new library each, which is written back as a
// list element; no kit object may outlive it.
#include "libs/utilities/NString.h"
#include "libs/utilities/NXML.h"
#include "platform/base/PrivateTemp.h"
#include "plugins/colorations/browser/SharedLibraryList.h"
#include "plugins/colorations/library/VDBLibrary.h"

#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string folder = "/libraries/shared/";
    std::istringstream stream(std::string(reinterpret_cast<const char*>(data), size));
    NXML document;
    if (!LoadLibraryListDocument(stream, document))
        return 0;
    std::vector<LibraryListEntry> entries;
    if (ReadLibraryListEntries(document, folder, entries) != 0)
        return 0;
    for (const LibraryListEntry& entry : entries) {
        if (entry.path.empty()) {
            if (entry.error == 0)
                std::abort();
            continue;
        }
        const std::string inside = entry.path.substr(0, folder.size());
        const std::string name = entry.path.substr(folder.size());
        if (inside != folder || name.size() <= 4 || name.compare(name.size() - 4, 4, ".vdb") != 0)
            std::abort();
        const std::string stem = name.substr(0, name.size() - 4);
        if (!IsPlainFileName(stem) || stem != entry.name)
            std::abort();
    }
    constexpr size_t kImported = 3;
    for (size_t i = 0; i < entries.size() && i < kImported; ++i) {
        NXML element;
        if (!FindLibraryListElement(document, entries[i].element, element))
            std::abort();
        const std::string scratch = tvrk::base::PrivateTemp::MakeUniqueFolder("list-fuzz-");
        {
            VDBDatabaseRef database =
                VDBCreateDatabaseAt(NString(scratch + "/l.vdb", NString::kEncodingUTF8));
            if (database) {
                {
                    const VDBTableRef table = VDBGetOrCreateColorLibTable(database);
                    if (table && ImportLibraryListRecords(table.get(), element) == 0) {
                        NXML written;
                        WriteLibraryListElement(table.get(), entries[i].name, written);
                    }
                }
                VDBCloseDatabase(database);
            }
        }
        tvrk::base::PrivateTemp::RemoveTree(scratch);
        if (fbl::LiveObjectCount() != 0)
            std::abort();
    }
    return 0;
}
