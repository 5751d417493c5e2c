// Any bytes as a swatch file: imported into an 8-bit RGB library through its fields and
// into a 16-bit Lab library that makes nothing, and into an empty table that makes its
// fields from the first swatch. Counts and name lengths come from the input: every read
// must stay inside it.
#include "platform/dbkit/fuzz/FuzzFile.h"
#include "plugins/colorations/fuzz/FuzzLibrary.h"
#include "plugins/colorations/library/SwatchFile.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 262144)
        return 0;
    {
        const fbl::fuzz::FuzzFile file(data, size);
        if (!file.IsWritten())
            return 0;
        const NPath path(file.Path());
        {
            const FuzzLibrary rgb(0, 8);
            if (rgb.Table() == nullptr)
                return 0;
            SwatchFieldPair fields;
            FindSwatchTargetFields(rgb.Table(), fields);
            (void)ImportSwatchFile(rgb.Table(), path, true, &fields, nullptr);
        }
        {
            const FuzzLibrary lab(3, 16);
            if (lab.Table() == nullptr)
                return 0;
            SwatchFieldPair fields;
            FindSwatchTargetFields(lab.Table(), fields);
            (void)ImportSwatchFile(lab.Table(), path, false, &fields, nullptr);
        }
    }
    if (fbl::LiveObjectCount() != 0)
        std::abort();
    return 0;
}
