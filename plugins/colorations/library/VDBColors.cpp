#include "plugins/colorations/library/VDBColors.h"

#include "libs/color/ColorSpaces.h"
#include "libs/color/NColor.h"
#include "libs/color/NGradient.h"
#include "plugins/colorations/library/VDBFieldTypes.h"

#include <atomic>
#include <mutex>
#include <vector>

namespace {

std::atomic<int32_t> g_gradientsMode{0};
std::mutex g_namesLock;
std::string g_defaultNames[3] = {"Generic RGB Profile", "Generic CMYK Profile", "Generic Lab Profile"};

// The colour model's space and component count of a library space index.
int32_t ModelSpace(int32_t spaceIndex)
{
    static constexpr int32_t kSpaces[7] = {kSpaceRGB,  kSpaceHSB, kSpaceCMYK, kSpaceLab,
                                           kSpaceGray, kSpaceHSL, kSpaceXYZ};
    return spaceIndex >= 0 && spaceIndex <= 6 ? kSpaces[spaceIndex] : kSpaceNone;
}

uint32_t ComponentCount(int32_t spaceIndex)
{
    return spaceIndex == 2 ? 4 : spaceIndex == 4 ? 1 : 3;
}

} // namespace

void SetLibraryGradientsMode(int32_t mode)
{
    g_gradientsMode = mode;
}

int32_t GetLibraryGradientsMode()
{
    return g_gradientsMode;
}

void SetLibraryDefaultProfileNames(const std::string& rgb, const std::string& cmyk, const std::string& lab)
{
    std::lock_guard<std::mutex> lock(g_namesLock);
    g_defaultNames[0] = rgb;
    g_defaultNames[1] = cmyk;
    g_defaultNames[2] = lab;
}

std::string GetLibraryDefaultProfileName(int32_t spaceIndex)
{
    std::lock_guard<std::mutex> lock(g_namesLock);
    return spaceIndex == 0   ? g_defaultNames[0]
           : spaceIndex == 2 ? g_defaultNames[1]
           : spaceIndex == 3 ? g_defaultNames[2]
                             : "";
}

int16_t VDBTableSpaceIndex(const VDBTableRef& table)
{
    int16_t space = -1;
    const uint16_t count = table ? table->get_FieldCount() : 0;
    for (uint16_t i = 1; i <= count; ++i) {
        const int32_t s = ColorFieldTypeSpaceIndex(VDBGetFieldType(table, i));
        if (s >= 0)
            space = static_cast<int16_t>(s);
    }
    return space;
}

int32_t VDBLibraryBitDepth(const VDBTableRef& table)
{
    for (const char* name : {"Color", "Gradient"}) {
        const uint16_t index = VDBFindFieldByName(table, name, false);
        if (index != 0)
            return ColorFieldTypeBitDepth(VDBGetFieldType(table, index));
    }
    return -1;
}

void VDBSetRecordDefaults(const VDBTableRef& table)
{
    table->SetBlank(2);
    const uint16_t count = table->get_FieldCount();
    for (uint16_t i = 1; i <= count; ++i) {
        const int32_t type = VDBGetFieldType(table, i);
        const int32_t space = ColorFieldTypeSpaceIndex(type);
        const int32_t depth = ColorFieldTypeBitDepth(type);
        if (space < 0)
            continue;
        if (ColorTypeSpaceIndex(type) >= 0) {
            unsigned char white[16] = {};
            SpaceWhite(space, depth, white);
            VDBWriteFieldValue(table, i, kVDBModeNewRecord, type, white, 0);
            continue;
        }
        const uint32_t components = ComponentCount(space);
        NGradient flat(256, NColor::MakeDefault(ModelSpace(space), components), false, nullptr);
        std::vector<unsigned char> bytes(static_cast<size_t>(GradientValueSize(type)), 0);
        const int made = depth == 8    ? flat.GetTable8CMYKInverted(bytes.data())
                         : depth == 16 ? flat.GetTable16CMYKInverted(bytes.data())
                                       : flat.GetTableFloatCMYKInverted(bytes.data());
        if (made == 0)
            VDBWriteFieldValue(table, i, kVDBModeNewRecord, type, bytes.data(), 0);
    }
}
