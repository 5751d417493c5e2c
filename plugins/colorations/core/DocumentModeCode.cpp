#include "plugins/colorations/core/DocumentModeCode.h"

#include "platform/psapi/PSCodes.h"

int32_t DocumentModeCode(int32_t modeClass, int32_t helperCode)
{
    const struct
    {
        uint32_t modeClass;
        int32_t code;
    } table[] = {{FourCC("Btmp"), 0},
                 {FourCC("Grys"), 1},
                 {FourCC("Gryc"), 1},
                 {FourCC("Indl"), 2},
                 {FourCC("RGBC"), 3},
                 {FourCC("ECMY"), 4},
                 {FourCC("HSLC"), 5},
                 {FourCC("HSBl"), 6},
                 {FourCC("Mlth"), 7},
                 {FourCC("LbCl"), 9},
                 {FourCC("CMSF"), kRefusedModeClass},
                 {FourCC("GryX"), kRefusedModeClass},
                 {FourCC("LbCF"), kRefusedModeClass},
                 {FourCC("RGBF"), kRefusedModeClass}};
    for (const auto& row : table)
        if (row.modeClass == uint32_t(modeClass))
            return row.code;
    return helperCode;
}
