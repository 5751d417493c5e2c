#include "plugins/colorations/instruments/InstrumentValues.h"

#include "platform/base/Utf.h"

#include <cmath>
#include <cstring>

namespace tvrk::instruments {

namespace {

// The length of text up to limit bytes, cut where no UTF-8 sequence is split, without a
// sequence left unfinished at its end (a text the instrument's library cut itself).
size_t Utf8Length(std::string_view text, size_t limit)
{
    size_t length = tvrk::base::Utf::Utf8Cut(text, limit);
    size_t back = 0;
    while (back < 4 && back < length && (static_cast<unsigned char>(text[length - 1 - back]) & 0xC0) == 0x80)
        ++back;
    if (back < length) {
        const auto lead = static_cast<unsigned char>(text[length - 1 - back]);
        const size_t needed = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : 0;
        if (needed > back)
            length -= back + 1;
    }
    return length;
}

} // namespace

void ToPascal(std::string_view text, unsigned char* out)
{
    if (!out)
        return;
    const size_t length = Utf8Length(text, kMaxPascalText);
    out[0] = static_cast<unsigned char>(length);
    std::memcpy(out + 1, text.data(), length);
}

std::string CutUtf8(std::string_view text, size_t limit)
{
    return std::string(text.substr(0, Utf8Length(text, limit)));
}

uint8_t ToByte(float value)
{
    const double scaled = std::round(static_cast<double>(value) * 255.0);
    if (!(scaled > 0.0))
        return 0;
    return scaled >= 255.0 ? 255 : static_cast<uint8_t>(scaled);
}

} // namespace tvrk::instruments
