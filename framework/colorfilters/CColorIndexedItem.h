#pragma once
// One entry of an indexed colour list: a colour (4 bytes; for RGB palettes R, G, B and a
// fourth byte carried along) and the value 0..255 it stands for in the separated channel,
// with the settings the intensity separation turns that value into ink with (threshold,
// step, gain, intensity) and a run-time highlight flag the panes blink with. Only the
// colour and the index are streamed: 4 colour bytes, then the index as a big-endian
// int32 (8 bytes).
//
// The list part is the core list on the data controller, item size 8, and holds nothing.

#include "libs/geometric/CMarker.h"
#include "libs/utilities/CList.h"

#include <cstdint>

class CColorIndexed;

class CColorIndexedItem : public CList, public CMarker
{
public:
    static constexpr int32_t kFlatSize = 8;

    CColorIndexedItem(CMemoryController* controller, CColorIndexed* owner);
    // Colour, index, threshold, step, gain and intensity of the source; no highlight.
    CColorIndexedItem(const CColorIndexedItem& source, CColorIndexed* owner);
    CColorIndexedItem(const CColorIndexedItem&) = delete;
    ~CColorIndexedItem() override;

    int32_t GetFlattenedSize() const override;
    int16_t Flatten(void* buffer) const override;
    int16_t Flatten(void* buffer, int32_t* written) const override;
    // The record from exactly the first 8 of length bytes; -1 (nothing changed) when
    // fewer are given. The forms without a length are refused (-50).
    int16_t Unflatten(const void* buffer, int32_t length, int32_t* read) override;
    int16_t Unflatten(const void* buffer) override;
    int16_t Unflatten(const void* buffer, int32_t* read) override;

    CColorIndexed* GetOwner() const { return m_owner; }
    void SetOwner(CColorIndexed* owner) { m_owner = owner; }
    void GetColorBytes(uint8_t color[4]) const;
    void SetColorBytes(const uint8_t color[4]);
    int32_t GetIndex() const { return m_index; }
    void SetIndex(int32_t index) { m_index = index; }
    // (min + max) / 2 of the first three colour bytes, halved in integers.
    void SetIndexFromLightness();
    int32_t GetThreshold() const { return m_threshold; }
    void SetThreshold(int32_t value) { m_threshold = value; }
    int32_t GetStep() const { return m_step; }
    void SetStep(int32_t value) { m_step = value; }
    int32_t GetGain() const { return m_gain; }
    void SetGain(int32_t value) { m_gain = value; }
    int32_t GetIntensity() const { return m_intensity; }
    void SetIntensity(int32_t value) { m_intensity = value; }
    uint8_t GetHighlight() const { return m_highlight; }
    void SetHighlight(uint8_t value) { m_highlight = value; }

private:
    CColorIndexed* m_owner = nullptr;
    uint8_t m_color[4] = {};
    int32_t m_index = 255;
    int32_t m_threshold = 0;
    int32_t m_step = 1;
    int32_t m_gain = 1;
    int32_t m_intensity = 100;
    uint8_t m_highlight = 0;
};
