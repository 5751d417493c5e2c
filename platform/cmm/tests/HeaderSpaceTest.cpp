// Profiles whose header names a colour space or connection space outside the known
// ones are refused when they are loaded, before anything converts through them.
#include "platform/cmm/jovCMM.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// The bytes are copied into the vector before the profile is closed, so callers can patch them
// without depending on storage reached through the library's pointer.
std::vector<unsigned char> BuiltInBytes(const char* alias)
{
    jovCMMProfile p = jovCMM_LoadProfileFromFile(alias);
    uint32_t size = 0;
    const void* data = nullptr;
    jovCMM_GetProfileInformation(p, kJovCMMInfoDataSize, &size, 4);
    jovCMM_GetProfileInformation(p, kJovCMMInfoDataPointer, &data, 8);
    std::vector<unsigned char> bytes(static_cast<const unsigned char*>(data),
                                     static_cast<const unsigned char*>(data) + size);
    jovCMM_CloseProfile(&p);
    return bytes;
}

} // namespace

TEST(Profiles, UnknownSpacesInTheHeaderAreRefused)
{
    const std::vector<unsigned char> srgb = BuiltInBytes("@sRGB");
    // An ICC header is 128 bytes and the tag count takes four more, so both patched offsets lie
    // well inside.
    ASSERT_GT(srgb.size(), 132u);
    struct Case
    {
        const char* what;
        size_t offset;
        uint32_t value;
        bool loads;
    };
    // Each row changes a single field, and the two rows that must load show that patching alone is
    // not what gets a profile refused.
    const Case cases[] = {
        {"colour space all ones", 16, 0xFFFFFFFFu, false},
        {"colour space unknown", 16, 0x41424344u, false}, // 'ABCD'
        {"connection space all ones", 20, 0xFFFFFFFFu, false},
        {"connection space a device space", 20, 0x52474220u, false}, // 'RGB '
        {"connection space XYZ", 20, 0x58595A20u, true},
        {"colour space RGB", 16, 0x52474220u, true},
    };
    for (const Case& c : cases) {
        std::vector<unsigned char> bytes = srgb;
        // ICC numbers are big-endian: 0x41424344 at offset 16 puts 0x41 in byte 16 and 0x44 in
        // byte 19.
        for (int i = 0; i < 4; ++i)
            bytes[c.offset + i] = static_cast<unsigned char>(c.value >> (24 - 8 * i));
        jovCMMProfile p = jovCMM_LoadProfileFromBuffer(bytes.data(), static_cast<uint32_t>(bytes.size()));
        EXPECT_EQ(c.loads, p != nullptr) << c.what;
        jovCMM_CloseProfile(&p);
    }
}
