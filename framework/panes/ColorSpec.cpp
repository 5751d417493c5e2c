/*
 * Turns the colour record of a message into plain 4-byte or float form, and reads and writes the
 * channel order in its reserved block. Both conversions check for data first, then pick a branch
 * by kind and depth, and return false without touching the output when none fits.
 */
#include "framework/panes/ColorSpec.h"

#include "framework/cms/CStConvertColor.h"
#include "framework/cms/ColorArithmetic.h"

#include <cstring>

namespace {

// Kinds below 4 count as bytes whatever their depth field says, so a kind 2 record with depth 16
// is still read as 4 bytes.
bool ReadAsBytes(const ColorSpec& spec)
{
    return spec.kind < kColorSpecDepth || spec.depth == 8;
}

} // namespace

bool ColorSpecToBytes(const ColorSpec& spec, uint8_t bytes[4])
{
    if (!spec.data)
        return false;
    if (ReadAsBytes(spec)) {
        std::memcpy(bytes, spec.data, 4);
        return true;
    }
    if (spec.depth == 16) {
        Color16To8ByRule(static_cast<const uint16_t*>(spec.data), bytes, spec.space);
        return true;
    }
    if (spec.depth == 32) {
        ColorFloatToBytes(static_cast<const float*>(spec.data), bytes, spec.space);
        return true;
    }
    return false;
}

bool ColorSpecToComponents(const ColorSpec& spec, float components[4])
{
    if (!spec.data)
        return false;
    if (ReadAsBytes(spec)) {
        Color8ToComponents(static_cast<const uint8_t*>(spec.data), components, spec.space);
        return true;
    }
    if (spec.depth == 16) {
        Color16ToComponents(static_cast<const uint16_t*>(spec.data), components, spec.space);
        return true;
    }
    if (spec.depth == 32) {
        std::memcpy(components, spec.data, 4 * sizeof(float));
        return true;
    }
    return false;
}

int16_t ColorSpec::GetChannelOrder(int index) const
{
    // Stays 0 for an index outside 0 to 55, which a caller can't tell from channel 0.
    int16_t channel = 0;
    if (index >= 0 && index < kChannelOrderCount)
        std::memcpy(&channel, reserved + 2 * index, sizeof channel);
    return channel;
}

void ColorSpec::SetChannelOrderInOrder()
{
    for (int16_t k = 0; k < kChannelOrderCount; ++k)
        std::memcpy(reserved + 2 * k, &k, sizeof k);
    std::memset(reserved + 2 * kChannelOrderCount, 0, sizeof(int32_t));
}
