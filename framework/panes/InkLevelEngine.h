#pragma once
// How the colour-picking routine turns a picked colour into the device's ink levels
// before it opens the ink picker: through the separation recipe engine (kind 1: a
// recipe file and extra recipe text) or a transform between two profile files (kind
// 2: source and destination profile paths). Made for one call of the routine and gone
// with it. A recipe or transform that cannot be prepared leaves the engine without
// effect: the levels are then only reset to 0.

#include "libs/color/InkSchemeTable.h"
#include "libs/color/NInkLevels.h"
#include "platform/colorengine/chromuxCMM.h"

#include <cstdint>
#include <memory>

class CChromuxManager;

class InkLevelEngine
{
public:
    static constexpr int32_t kRecipe = 1;
    static constexpr int32_t kTransform = 2;
    // One byte per engine channel at most.
    static constexpr int32_t kMaxChannels = 16;

    InkLevelEngine(int32_t kind, const char* text1, const char* text2);
    ~InkLevelEngine();
    InkLevelEngine(const InkLevelEngine&) = delete;
    InkLevelEngine& operator=(const InkLevelEngine&) = delete;

    // Every level of the table (its count held to 0..32) becomes 0; then each ink
    // whose engine position in the ink table is below the engine's channel count takes
    // its level from the engine output of the colour: 255 minus the output byte for
    // the recipe engine, the output byte itself for a transform. rgb and cmyk are the
    // colour's bytes in RGB and in CMYK (255 minus the ink). Kind 0 changes nothing.
    void FillInkLevels(const uint8_t rgb[4], const uint8_t cmyk[4], const InkSchemeTable& inks,
                       InkLevelTable& levels);

    int32_t GetKind() const { return m_kind; }
    bool HasRecipe() const;
    cmxTransform GetTransform() const { return m_transform; }

    // One pixel through a transform: 3 input channels take the RGB bytes, 4 the CMYK
    // bytes as ink (255 minus the byte); 16-bit samples carry the byte in their high
    // byte, and of 16-bit output samples the high byte is kept. The number of output
    // bytes written (the transform's output channels), or 0 when the transform's
    // channels or depths are not handled here or the conversion failed.
    static int32_t ConvertOnePixel(cmxTransform transform, const uint8_t rgb[4], const uint8_t cmyk[4],
                                   uint8_t output[kMaxChannels]);

private:
    int32_t m_kind;
    std::unique_ptr<CChromuxManager> m_manager;
    cmxTransform m_transform = nullptr;
};
