#pragma once
// What the separation preview stages share: the separation they show (not owned), a
// display mode per view id 0..1024 (0 colours, 1 over the composite, 2 monochrome), the
// monochrome ramp (black to white) with its key marks, the alpha mask a separation asks
// for, and the per-view messages.
//
// Messages (named in StageMessages): kInvalidateFirst to kInvalidateLast and
// kInvalidateAlso invalidate the stage and every later active stage of its chain (the
// stage alone without one); kViewFirst and the two after it stop the view (the id the
// parameter points at) showing the separation, the next four set its mode (0, 1, 2, 2)
// and show it again; either way the view is marked dirty here and in every later stage
// where it is active (through the chain; without one only the view's activity changes).
// A view id outside 0..1024 stores no mode and reads as mode 0, but is still enabled or
// disabled.
//
// Host thread only.

#include "platform/psapi/ImageModes.h"

#include <array>
#include <cstdint>

class CPILayerFilter;
class CSeparation;

class SepStageState
{
public:
    static constexpr int32_t kMaxViewId = 1024;
    static constexpr int32_t kRampEntries = 256;
    // Alpha positions a layer port holds.
    static constexpr int32_t kMaxChannels = psapi::kMaxDocumentChannels;

    explicit SepStageState(CSeparation* separation);

    CSeparation* GetSeparation() const { return m_separation; }
    // 0 for ids outside 0..1024.
    int32_t GetMode(int32_t id) const;
    // Ignored for ids outside 0..1024.
    void SetMode(int32_t id, int32_t mode);
    // 256 entries of four bytes (RGB and a zero byte) and their 256 key marks.
    const uint8_t* MonochromeRamp() const { return m_ramp.data(); }
    const uint8_t* MonochromeMarks() const { return m_marks.data(); }

    // Bit k for each item k of the separation (at most the 56 an alpha list holds); bit 0
    // alone without a separation or items.
    uint64_t AlphaMask() const;
    // Acts on the messages above for the stage; false for any other message.
    bool ListenToMessage(CPILayerFilter& stage, int32_t message, const void* parameter);

private:
    CSeparation* m_separation;
    std::array<int32_t, kMaxViewId + 1> m_modes{};
    std::array<uint8_t, kRampEntries * 4> m_ramp{};
    std::array<uint8_t, kRampEntries> m_marks{};
};
