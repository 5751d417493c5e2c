#pragma once
// The colour-management converter: conversions through profiles with the colour-
// management library. It keeps an LRU transform cache of 20 transforms, a direct
// transform, and a list of colour-management worlds (prepared conversions) that it owns
// for its whole life: a world is never evicted, so a repeated conversion with the same
// settings reuses its transforms.
//
// ConvertWithWorld (every colour conversion ends there):
//   1. the names resolve with their types (the proof name with the source type);
//   2. a name that stays empty (HSB, HSL and XYZ have no working profile) or a type
//      without a library space: the direct transform converts between the float
//      formats of the two spaces, without profiles;
//   3. intent -1 takes GetDefaultRenderingIntent of the pair, each tri-state flag the
//      colour setting, a null gamut colour the settings' colour; the depth is 32;
//   4. the world key over all of that (WorldKey) finds a world by a walk of the list
//      from its first item (FindWorld), or a new world is built and appended;
//   5. the world converts the colour in place. A world appended before its conversion
//      failed stays in the list.
// Rectangles take steps 1 and 3 to 5 at the rectangle's depth (8 bits below kind 3);
// a name that stays empty fails them, as rectangles have no direct-transform path.
//
// The depth changes (Color8To16 and its sisters) run the direct transform between the
// formats of the type's library space: the 16-bit formats are the host's 0..32768 scale
// for RGB, CMYK and Lab, so RGB 255 becomes 32768 there, while gray, HSB and HSL stay
// full-range.

#include "framework/cms/CStConvertColor.h"
#include "platform/cmm/jovCMM.h"

#include <memory>
#include <mutex>
#include <vector>

class CCMMWorld;
class NString;

class CCMMConvertColor : public CStConvertColor
{
public:
    CCMMConvertColor();
    ~CCMMConvertColor() override;

    bool ConvertFloatColor(float color[4], const ColorConversionArgs& args) override;
    // Unpacked to floats with the source type, ConvertWithWorld, packed back with the
    // destination type whatever the result.
    bool Convert16BitColor(uint16_t color[4], const ColorConversionArgs& args) override;
    bool Convert8BitColor(uint8_t color[4], const ColorConversionArgs& args) override;
    bool ConvertPixels(TImageRect* pixels, const ColorConversionArgs& args) override;
    bool Color8To16(const uint8_t color[4], uint16_t out[4], int16_t type) override;
    bool Color16To8(const uint16_t color[4], uint8_t out[4], int16_t type) override;
    bool Color8ToFloat(const uint8_t color[4], float out[4], int16_t type) override;
    bool ColorFloatTo8(const float color[4], uint8_t out[4], int16_t type) override;
    bool Color16ToFloat(const uint16_t color[4], float out[4], int16_t type) override;
    bool ColorFloatTo16(const float color[4], uint16_t out[4], int16_t type) override;

    bool ConvertWithWorld(float color[4], const ColorConversionArgs& args);
    // The owned world with this key, or null.
    CCMMWorld* FindWorld(uint32_t key) const;
    size_t GetWorldCount() const { return m_worlds.size(); }
    jovCMMTransformCache GetTransformCache() const { return m_cache; }

private:
    // Steps 3 and 4 over resolved names: the world of the settled arguments, found or
    // built and appended.
    CCMMWorld* SettleWorld(const ColorConversionArgs& args, const NString& source, const NString& destination,
                           const NString& proof, int32_t depth);
    // One colour of a type's space from one depth to another (8, 16, 32).
    bool ChangeDepth(const void* color, int32_t fromBits, void* out, int32_t toBits, int16_t type);

    jovCMMTransformCache m_cache = nullptr;
    jovCMMTransform m_direct = nullptr;
    std::vector<std::unique_ptr<CCMMWorld>> m_worlds;
    // Filters convert from several bands at once through the one process-wide converter:
    // the world list, building a world and a world's own buffers are shared, so those take
    // turns; rectangles convert outside the lock through prepared worlds.
    std::mutex m_worldLock;
};
