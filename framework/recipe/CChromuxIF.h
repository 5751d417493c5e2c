#pragma once
// The pixel interface of the separation recipe engine: RGB pixels in, one value
// per ink channel of the loaded recipe out (65535 or 255 = no ink, 0 = full ink).
//
// Per pixel: component reduction, black, normalisation, hue, then the hue-mask,
// channel-contact, substitution and addition, second-colour and light-mask steps
// of the recipe. The last pixel is remembered, so a run of one colour costs one
// comparison; with a colour cache attached a pixel is one table lookup instead.
// 8-bit pixels are widened by x * 257 and results narrowed by
// (v * 65281 + 8388608) >> 24.
//
// One separator serves one thread at a time (its memo and work buffers are its
// own); separators on several threads may share one recipe and one cache, which
// they only read.

#include "framework/recipe/CChromuxCacheContainer.h"
#include "framework/recipe/CChromuxChannelsContactContainer.h"
#include "framework/recipe/CChromuxColorSubstContainer.h"
#include "framework/recipe/CChromuxDummyBuffer.h"
#include "framework/recipe/CChromuxMasksContainer.h"
#include "framework/recipe/ChromuxPixelBlocks.h"

#include "libs/geometric/TImageRect.h"
#include "libs/utilities/NLine.h"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class CChromux;

namespace mu {
class Parser;
}

// Progress of a long separation: the percent done and the caller's data.
using ChromuxProgressCallback = void (*)(double percent, void* data);

class CChromuxIF
{
public:
    // The most channels a pixel is computed for.
    static constexpr int32_t kMaxChannels = 16;
    // The 8-bit entry's work block: 16-bit input pixels in its first half,
    // 16-bit results in its second.
    static constexpr uint32_t kWorkBufferSize = 16777216;

    CChromuxIF();
    virtual ~CChromuxIF();
    CChromuxIF(const CChromuxIF&) = delete;
    CChromuxIF& operator=(const CChromuxIF&) = delete;

    // FilterTile with the same arguments.
    virtual int16_t Apply(const TImageRect* src, const TImageRect* dst, const VRect* srcArea,
                          const VRect* dstArea);
    // New work line and work buffer; the memo is forgotten.
    virtual void InitBuffers();
    // Separates the 8-bit pixels of srcArea (R, G, B from planes 0, 1, 2) into
    // dstArea, whose rows start at (top + y) x row bytes + left x column bytes and
    // hold every pixel's channel values one after another, `plane bytes` apart.
    // -1 without a recipe or records and areas, or when a section is missing
    // (nothing written then); -108 when the result array cannot be had.
    virtual int16_t FilterTile(const TImageRect* src, const TImageRect* dst, const VRect* srcArea,
                               const VRect* dstArea);
    virtual int32_t Reserved4();

    // Not owned.
    void SetRecipe(CChromux* recipe);
    CChromux* GetRecipe() const { return m_recipe; }
    // The separator owns the container from now on; null detaches it.
    void SetCache(CChromuxCacheContainer* cache);
    // A cache owned elsewhere that must outlive this separator's use of it.
    void ShareCache(const CChromuxCacheContainer* cache);
    CChromuxCacheContainer* GetCache() const { return m_cache.get(); }
    int32_t GetBlackMode() const;
    int32_t GetInkLimitWeight() const;
    // The channels a pixel is computed for: the recipe's count held to 0..16.
    int32_t GetComputedChannels() const;

    // Separates `count` 16-bit RGB pixels of `in` into `out` (computed channels
    // per pixel). `processed` counts pixels across calls and `total` is the
    // size of the whole job; the callback (may be null) hears each new whole
    // percent, the first pixel of a call always. -1 without a recipe or when the
    // hue-mask or channel-contact section is missing, else 0.
    int32_t SeparatePixels(const uint16_t* in, uint16_t* out, uint32_t total, uint32_t count,
                           uint32_t& processed, ChromuxProgressCallback callback, void* data);
    // 3 bytes per pixel in, computed channels bytes out, in chunks through the
    // work buffer (for four channels 1,048,575 pixels a chunk). The status of
    // the last chunk; -1 for null buffers, -108 when the work buffer cannot be
    // had.
    int32_t SeparateRGB8(const uint8_t* in, uint8_t* out, uint32_t count, uint32_t& processed,
                         ChromuxProgressCallback callback, void* data);
    // The way colours without a cache are worked out several at once (one of
    // ChromuxBlockWays); null, as at first, for the fastest this processor runs.
    void SetBlockWay(ChromuxBlockFn way) { m_blocks = way; }

    // The pixels of one chunk of the 8-bit entry for `channels` channels.
    static uint32_t ChunkPixels(int32_t channels);

    // The value of a substitution formula truncated toward zero (held to the
    // int32 range; not a number gives 0): the second of two evaluations, 0 for a
    // parser without expression. Throws the parser's error.
    static int32_t EvaluateFormula(const mu::Parser& parser);

    static uint16_t Widen(uint8_t v) { return static_cast<uint16_t>(v * 257u); }
    static uint8_t Narrow(uint16_t v) { return static_cast<uint8_t>((v * 65281u + 8388608u) >> 24); }

private:
    // What the pipeline reads of the recipe, worked out once per call so that the
    // pixels of a call walk flat records: the items of the hue-mask and contact
    // steps and the header values (the plan of the first steps, which points into
    // the two lists), which later sections hold entries.
    struct Prepared
    {
        std::vector<CChromuxMasksContainer::PreparedMask> masks;
        std::vector<CChromuxChannelsContactContainer::PreparedContact> contacts;
        CChromuxColorSubstContainer::Prepared substitution;
        ChromuxPixelPlan plan;
        bool substitutes = false, secondColors = false, lightMasks = false;
    };
    // Fills m_prepared for pixels of n channels; false when a section is missing.
    bool Prepare(int n);
    // The pipeline for one pixel into its n values, from m_prepared.
    void ComputePixel(uint32_t r, uint32_t g, uint32_t b, int n, uint16_t* values);
    // The steps after the contacts, on one pixel's n values.
    void FinishPixel(uint16_t* values, int n) const;
    // The same on the pixels out + pixels[j] * n, j below count, each step over all of
    // them before the next.
    void FinishPixels(uint16_t* out, const uint32_t* pixels, uint32_t count, int n) const;
    // SeparatePixels without a cache: the colours that differ from the one before
    // them worked out several at once, the others copied from the pixel before.
    // Returns whether any colour was worked out.
    bool SeparateInRuns(const uint16_t* in, uint16_t* out, uint32_t total, uint32_t count, uint32_t processed,
                        ChromuxProgressCallback callback, void* data);

    std::unique_ptr<NLine> m_workLine;
    CChromux* m_recipe = nullptr;
    std::unique_ptr<CChromuxDummyBuffer> m_workBuffer;
    std::unique_ptr<CChromuxCacheContainer> m_cache;
    // What lookups read: the owned cache or a shared one.
    const CChromuxCacheContainer* m_cacheView = nullptr;
    std::array<uint16_t, kMaxChannels> m_current{};
    std::array<uint16_t, kMaxChannels> m_memo{};
    std::array<uint16_t, 3> m_memoKey{};
    uint16_t m_memoValid = 0;
    Prepared m_prepared;
    ChromuxBlockFn m_blocks = nullptr;
    // FilterTile's row of widened pixels and their results.
    std::vector<uint16_t> m_rowIn, m_rowOut;
};
