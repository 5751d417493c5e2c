#pragma once
// The preview component that picks colours: while the user clicks or drags over a preview
// it reads the channel values of the attached stage's view under the mouse, straight from
// the view's layer port, averaged over a square of the sample size, and broadcasts them as
// an EyedropperSample, first with the event's code (down, drag, up or double click), then
// with the sample code. A pick outside the view re-sends the last sample with the new
// event's code. Plus and minus cursors (shift; shift and alt) tell the listeners' add and
// remove picks apart; what a pick means is the listeners' business.
//
// Heard: 18330 (a 32-bit value) sets the sample size; nothing else, not even the base's
// relay of view changes. The component hears nothing of its own broadcasts.
//
// The host's channel-ports suite is acquired on the first read; a host without it makes
// Track raise the host's code (uint32_t), which a component container turns into false.
//
// Dialog thread only.

#include "framework/host/preview/CPIPreviewComponent.h"
#include "framework/host/preview/EyedropperSample.h"
#include "libs/geometric/CDummyBuffer.h"

#include <array>
#include <cstdint>

class CPILayerPort;

class CPIEyedropperComponent : public CPIPreviewComponent
{
public:
    static constexpr int32_t kSampleCode = 18250;
    static constexpr int32_t kDownCode = 18252;
    static constexpr int32_t kDragCode = 18253;
    static constexpr int32_t kUpCode = 18254;
    static constexpr int32_t kDoubleClickCode = 18255;
    static constexpr int32_t kSetSampleSize = 18330;

    CPIEyedropperComponent();
    ~CPIEyedropperComponent() override;

    bool Track(VPoint scrollOrigin, double zoom, int32_t viewId, uint8_t& continueFlag, uint8_t& cursorFlag,
               jovADMTracker* tracker, void* extra1, void* extra2) override;
    // Every one of the five codes that equals oldCode becomes newCode.
    virtual void ReplaceMessageCode(int32_t oldCode, int32_t newCode);
    virtual int32_t GetSampleSize() const;
    virtual void SetSampleSize(int32_t size);

    const EyedropperSample& GetSample() const { return m_sample; }
    bool IsDragging() const { return m_dragging; }

    void ListenToMessage(int32_t message, void* parameter) override;

    // The framework colour type a sample gives for a host image mode.
    static int16_t SampleColorType(int32_t hostMode);

private:
    // Reads and averages the area of the view's port into the sample; false when the read
    // failed (the sample is then left as it was).
    bool TakeSample(CPILayerPort& port, const VRect& area);
    void ReadProfileName();

    bool m_dragging = false;
    int32_t m_sampleSize = 1;
    EyedropperSample m_sample;
    CDummyBuffer m_scratch;
    std::array<uint8_t, EyedropperSample::kMaxChannels> m_values{};
    std::array<int32_t, 5> m_codes{kSampleCode, kDownCode, kDragCode, kUpCode, kDoubleClickCode};
};
