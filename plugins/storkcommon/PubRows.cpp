/*
 * Converts one row at a time between a file's pixel layout and separate component planes,
 * mirroring it on the way. Decoding and encoding use the same mirrored index, so a row that goes
 * through both regains its direction. SEP rows are packed bits and go to ReverseLinePixels whole;
 * the other formats are handled pixel by pixel.
 */
#include "plugins/storkcommon/PubRows.h"

#include "plugins/storkcommon/SepLines.h"

namespace tvrk::stork {

int64_t PubFileRowBytes(PubFormat format, int64_t length)
{
    switch (format) {
    case PubFormat::C15:
        return 2 * length;
    case PubFormat::C24:
        return 4 * length;
    case PubFormat::SEP:
        // A started byte counts as a whole one: 10 pixels take 2 bytes.
        return (length + 7) / 8;
    default:
        return length;
    }
}

void DecodePubRow(PubFormat format, int32_t length, const uint8_t* file, uint8_t* const planes[3])
{
    if (format == PubFormat::SEP) {
        ReverseLinePixels(file, planes[0], length);
        return;
    }
    for (int32_t i = 0; i < length; ++i) {
        const int32_t m = length - 1 - i;
        switch (format) {
        case PubFormat::C15: {
            const uint16_t w = uint16_t(file[2 * m] | file[2 * m + 1] << 8);
            // Five bits become the top five of a byte, so the largest component is 31 << 3 = 248,
            // not 255.
            planes[0][i] = uint8_t((w & 0x1F) << 3);
            planes[1][i] = uint8_t(((w >> 5) & 0x1F) << 3);
            planes[2][i] = uint8_t(((w >> 10) & 0x1F) << 3);
            break;
        }
        case PubFormat::C24:
            planes[0][i] = file[4 * m];
            planes[1][i] = file[4 * m + 1];
            planes[2][i] = file[4 * m + 2];
            break;
        default:
            planes[0][i] = file[m];
            break;
        }
    }
}

void EncodePubRow(PubFormat format, int32_t length, const uint8_t* const planes[3], uint8_t* file)
{
    if (format == PubFormat::SEP) {
        ReverseLinePixels(planes[0], file, length);
        return;
    }
    for (int32_t i = 0; i < length; ++i) {
        const int32_t m = length - 1 - i;
        switch (format) {
        case PubFormat::C15: {
            // The low three bits of each component are dropped and bit 15 stays 0. Red 255, green
            // 0 and blue 255 give 0x7C1F, which decodes to 248, 0, 248.
            const auto w =
                uint16_t((planes[2][i] & 0xF8) << 7 | (planes[1][i] & 0xF8) << 2 | (planes[0][i] >> 3));
            file[2 * m] = uint8_t(w);
            file[2 * m + 1] = uint8_t(w >> 8);
            break;
        }
        case PubFormat::C24:
            file[4 * m] = planes[0][i];
            file[4 * m + 1] = planes[1][i];
            file[4 * m + 2] = planes[2][i];
            file[4 * m + 3] = 0;
            break;
        default:
            file[m] = planes[0][i];
            break;
        }
    }
}

} // namespace tvrk::stork
