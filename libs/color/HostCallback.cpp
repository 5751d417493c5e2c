/*
 * Turns a host's colour reply into a library pixel format and a usable profile path, reading only
 * the reply's own fields.
 */
#include "libs/color/HostCallback.h"

#include "libs/color/ColorCMM.h"

#include <cstring>

int32_t HostColorReply::GetColorType(int32_t requestedFormat) const
{
    if (m_bits == 0)
        return requestedFormat;
    const bool wide = m_bits == 32;
    // Each family is 8-bit, 16-bit; the 32-bit format sits just below the 8-bit one.
    auto family = [&](int32_t eightBit) { return wide ? eightBit - 1 : eightBit + (m_bits == 16 ? 1 : 0); };
    switch (m_mode) {
    case 2:
        return family(kJovCMMFormatGrey8);
    case 3:
        return family(kJovCMMFormatRGB8);
    case 4:
        return family(kJovCMMFormatCMYK8);
    case 5:
        return family(kJovCMMFormatLab8);
    // Seven channels at 16 bits give first + 1 + 6 + 1 = first + 8, the 16-bit format of NCHA7.
    case 6:
        // Three formats (float, 8, 16) for each count of channels.
        if (m_channelCount >= 5 && m_channelCount <= 8)
            return family(kJovCMMFormatNChannelFirst + 1 + 3 * (m_channelCount - 5));
        if (m_channelCount >= 9 && m_channelCount <= 12)
            return family(kJovCMMFormatNChannelWideFirst + 1 + 3 * (m_channelCount - 9));
        return requestedFormat;
    default:
        return requestedFormat;
    }
}

const char* HostColorReply::GetProfilePath() const
{
    // The terminator is looked for first, so that an unterminated field is not handed on as text;
    // the pointer leads into this reply and lives no longer than it.
    if (std::memchr(m_profilePath, 0, sizeof m_profilePath) == nullptr || m_profilePath[0] == 0)
        return nullptr;
    return m_profilePath;
}
