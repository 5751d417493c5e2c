/*
 * Prepares one of two colour engines in the constructor, by kind, and uses it to turn a single
 * colour into ink levels. FillInkLevels resets the levels, runs the colour through the recipe
 * manager or through ConvertOnePixel, and hands each output byte to the ink whose position names
 * that channel. A failed step is expressed as zero channels, so no ink finds its position and the
 * levels stay 0.
 */
#include "framework/panes/InkLevelEngine.h"

#include "framework/recipe/CChromuxManager.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NPath.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The UTF-16 text of a path given as UTF-8.
std::u16string PathText(const char* text)
{
    return NPath(NString(text)).GetWString();
}

} // namespace

InkLevelEngine::InkLevelEngine(int32_t kind, const char* text1, const char* text2) : m_kind(kind)
{
    // The recipe needs only its first text, while a transform needs both paths. With a required
    // text missing, neither engine is made.
    if (kind == kRecipe && text1) {
        m_manager = std::make_unique<CChromuxManager>();
        m_manager->Load(text1, text2, nullptr, nullptr);
        m_manager->SetFlags(0);
    } else if (kind == kTransform && text1 && text2) {
        try {
            const std::u16string source = PathText(text1);
            const std::u16string destination = PathText(text2);
            m_transform = cmxCreateTransformW(source.c_str(), destination.c_str());
        } catch (...) {
            tvrk::TellCurrentFailure("InkLevelEngine");
            m_transform = nullptr;
        }
    }
}

InkLevelEngine::~InkLevelEngine()
{
    if (m_transform)
        cmxCloseTransform(&m_transform);
}

bool InkLevelEngine::HasRecipe() const
{
    // The manager exists even when loading gave nothing usable, so its channel count decides.
    return m_manager && m_manager->GetChannels() > 0;
}

int32_t InkLevelEngine::ConvertOnePixel(cmxTransform transform, const uint8_t rgb[4], const uint8_t cmyk[4],
                                        uint8_t output[kMaxChannels])
{
    const int inChannels = cmxGetInChannels(transform);
    const int inBits = cmxGetInBPC(transform);
    const int outChannels = cmxGetOutChannels(transform);
    const int outBits = cmxGetOutBPC(transform);
    // Must come before the conversion: it keeps the samples within the 4 input and 16 output
    // elements of the arrays below.
    if ((inChannels != 3 && inChannels != 4) || (inBits != 8 && inBits != 16) ||
        (outBits != 8 && outBits != 16) || outChannels < 1 || outChannels > kMaxChannels)
        return 0;
    uint8_t in8[4] = {};
    // Four-channel input is turned back into ink: a cmyk byte of 55 goes in as 200.
    for (int c = 0; c < inChannels; ++c)
        in8[c] = inChannels == 3 ? rgb[c] : static_cast<uint8_t>(255 - cmyk[c]);
    uint16_t in16[4] = {};
    // For example 200 becomes 51200, and 255 becomes 65280, whose high byte is 255 again.
    for (int c = 0; c < 4; ++c)
        in16[c] = static_cast<uint16_t>(in8[c] * 256);
    // The output buffer is sized from the transform's own channel count and depth.
    uint16_t out16[kMaxChannels] = {};
    uint8_t out8[kMaxChannels] = {};
    void* out = outBits == 16 ? static_cast<void*>(out16) : static_cast<void*>(out8);
    const void* in = inBits == 16 ? static_cast<const void*>(in16) : static_cast<const void*>(in8);
    // On failure output is left as the caller passed it.
    if (cmxConvertColors(transform, in, out, 1, 1, 0, 0) != kCmxNoErr)
        return 0;
    for (int c = 0; c < outChannels; ++c)
        output[c] = outBits == 16 ? static_cast<uint8_t>(out16[c] >> 8) : out8[c];
    return outChannels;
}

void InkLevelEngine::FillInkLevels(const uint8_t rgb[4], const uint8_t cmyk[4], const InkSchemeTable& inks,
                                   InkLevelTable& levels)
{
    if (m_kind == 0)
        return;
    // The count comes from the caller's table; clamping it bounds both the reset and the loop at
    // the end.
    const int32_t count = std::clamp<int32_t>(levels.count, 0, InkSchemeTable::kMaxInks);
    std::fill(levels.levels, levels.levels + count, uint8_t(0));
    // Zeroed first: without a recipe the engine writes nothing.
    uint8_t output[kMaxChannels] = {};
    int32_t channels = 0;
    if (m_kind == kRecipe && HasRecipe()) {
        channels = std::min(m_manager->GetChannels(), kMaxChannels);
        // A nonzero result discards the output by leaving no channel for an ink to match.
        if (m_manager->SeparateRGB8(rgb, output, 1) != 0)
            channels = 0;
    } else if (m_kind == kTransform && m_transform) {
        channels = ConvertOnePixel(m_transform, rgb, cmyk, output);
    }
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t position = inks.positions[i];
        // With 4 channels, an ink at position 5 is skipped and keeps its 0, as is one without a
        // position.
        if (position == InkSchemeTable::kNoPosition || position >= channels)
            continue;
        // Recipe output runs the other way from ink: an output byte of 55 gives level 200.
        levels.levels[i] =
            m_kind == kRecipe ? static_cast<uint8_t>(255 - output[position]) : output[position];
    }
}
