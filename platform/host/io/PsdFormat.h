#pragma once
// Facts of the layered document file format shared by its reader and writer.

#include <cstdint>
#include <cstring>

namespace tvrk::host {

class PsdFormat
{
public:
    static constexpr int32_t kMaxSidePsd = 30000;
    static constexpr int32_t kMaxSidePsb = 300000;

    // Keys of additional information whose length is 64-bit in large documents.
    static bool IsWideKey(const char* key)
    {
        static const char* const keys[] = {"LMsk", "Lr16", "Lr32", "Layr", "Mt16", "Mt32", "Mtrn",
                                           "Alph", "FMsk", "lnk2", "FEid", "FXid", "PxSD"};
        for (const char* k : keys)
            if (std::memcmp(k, key, 4) == 0)
                return true;
        return false;
    }
};

} // namespace tvrk::host
