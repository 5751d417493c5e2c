// Any bytes as a library record stream, read into an 8-bit RGB library, a 16-bit Lab
// library and a library with a 32-bit CMYK gradient, each into the record being
// prepared and then added. Lengths and counts come from the input: every read must stay
// inside it, every write inside its field.
#include "plugins/colorations/fuzz/FuzzLibrary.h"
#include "plugins/colorations/library/VDBRecordStream.h"

#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 65536)
        return 0;
    // A copy of exactly the input's size, so a read past it is seen.
    std::vector<unsigned char> stream(data, data + size);
    const int32_t length = static_cast<int32_t>(size);
    {
        const FuzzLibrary rgb(0, 8);
        if (rgb.Table() == nullptr)
            return 0;
        rgb.Table()->SetBlank(2);
        (void)VDBReadRecordFromStream(rgb.Table(), stream.data(), length, 1, nullptr);
        rgb.Table()->AddRecord();
    }
    {
        const FuzzLibrary lab(3, 16);
        if (lab.Table() == nullptr)
            return 0;
        lab.Table()->SetBlank(2);
        (void)VDBReadRecordFromStream(lab.Table(), stream.data(), length, 1, nullptr);
        lab.Table()->AddRecord();
    }
    {
        const FuzzLibrary cmyk(2, 32);
        if (cmyk.Table() == nullptr)
            return 0;
        VDBCreateField(VDBTableRef(cmyk.Table()), "Gradient", GradientTypeCode(2, 32), 0, 0);
        VDBFieldList fields;
        VDBGetFieldList(VDBTableRef(cmyk.Table()), fields);
        cmyk.Table()->SetBlank(2);
        (void)VDBReadRecordFromStream(cmyk.Table(), stream.data(), length, 1, &fields);
        cmyk.Table()->AddRecord();
        VDBFreeFieldList(VDBTableRef(cmyk.Table()), fields);
    }
    return 0;
}
