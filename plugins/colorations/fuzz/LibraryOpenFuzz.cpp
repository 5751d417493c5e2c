// A colour library of any origin: written to disk, opened as a library, and every
// property, field and record value read as the tool's "info" reads them. Opening must
// refuse what it cannot read, and nothing may read past a value.
#include "libs/utilities/NString.h"
#include "platform/dbkit/fuzz/FuzzFile.h"
#include "plugins/colorations/library/VDBLibraryInfo.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        const fbl::fuzz::FuzzFile file(data, size);
        if (!file.IsWritten())
            return 0;
        const NString name(file.Path(), NString::kEncodingUTF8);
        (void)VDBGetDatabaseVersionAt(name);
        if (auto database = VDBOpenDatabaseAt(name)) {
            try {
                (void)DescribeLibrary(database, true);
            } catch (const fbl::xException&) {
            }
            VDBCloseDatabase(database);
        }
    }
    if (fbl::LiveObjectCount() != 0)
        std::abort();
    return 0;
}
