#pragma once
// The indexed-colour kernel. Separating: each pixel (planes 0-2) is matched to
// its nearest palette entry (the first of equal entries, the lower index of
// equally near ones); a pixel whose entry a chosen colour selected gets that
// colour's level, scaled by the pixel's lightness against the entry's, through
// the item's contrast and the levels table. Quantising (made with the flag): the
// tiles feed their colours to an octree quantiser, and GetParameters appends
// the quantiser's palette to the block before handing it out.
//
// A one-entry cache keeps the last colour looked up and its entry, which makes
// runs of equal pixels cheap. The cache and the quantiser change while a tile
// runs, so the kernel does not run in bands (CanFilterInBands is false). The
// cache is emptied whenever a block arrives: an answer from an older palette
// would be wrong. Quantising, the tiles may run in turn (FiltersTilesInTurn): a
// tile's FilterTile then only gathers its colours (CQuantizer::GatherRuns) and the
// quantiser takes them in at the tile's commit, in walk order, as the octree folds
// by the order colours arrive.

#include "framework/filters/FilterTurns.h"
#include "framework/separation/CSeparationIF.h"

#include <cstdint>
#include <memory>

class CQuantizer;

struct SepIndexedParams
{
    int32_t sourceKind; // 0 full, 1 plain
    int32_t amount;     // intensity x 255 / 100, rounded
    int32_t mode;
    int32_t chosenCount; // chosen colours found in the palette
    uint8_t level[256];  // per palette entry: the level of the chosen colour, else 255
    uint8_t chosen[256]; // per palette entry: 1 when chosen
    uint8_t red[256];    // the palette
    uint8_t green[256];
    uint8_t blue[256];
    int32_t paletteCount; // at most 256
    uint8_t levels[256];  // levels[255 - i] = level sample i
    double contrast;
    bool plainInk;
};
static_assert(sizeof(SepIndexedParams) == 1576);

class CSeparationColorIndexedIF : public TSeparationPlaneKernel<SepIndexedParams>
{
public:
    static constexpr int32_t kPaletteMax = 256;

    explicit CSeparationColorIndexedIF(bool quantizing = false);
    ~CSeparationColorIndexedIF() override;

    // Copies the block and empties the colour cache.
    void SetParameters(const void* params) override;
    // In quantising mode the quantiser's colours are appended to the palette
    // first (up to 256 entries).
    void* GetParameters() override;
    int16_t FilterTile(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                       const VRect* destinationArea) override;
    bool CanFilterInBands() override;
    // Quantising only.
    bool FiltersTilesInTurn() override;
    void OpenTurn(int64_t ticket) override;
    void CloseTurn() override;
    int16_t CommitTurn(int64_t ticket) override;
    void DropTurns() override;

    bool IsQuantizing() const { return m_quantizing; }
    void ResetCache() const;
    // The palette entry nearest to a colour.
    int32_t Nearest(int32_t r, int32_t g, int32_t b) const;

    int32_t EvaluateFull(int32_t r, int32_t g, int32_t b, int32_t value, int32_t mask, int32_t range,
                         int32_t half, int32_t amount, int32_t sign, int32_t step) const;
    int32_t EvaluatePlain(int32_t r, int32_t g, int32_t b, int32_t value, int32_t mask, int32_t amount,
                          int32_t sign) const;
    int32_t NoOperation() const { return 0; }
    int16_t FilterTilePlanes(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                             const VRect* destinationArea) const override;
    // 0, or -1 when the quantiser cannot take the tile.
    int16_t CollectColors(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                          const VRect* destinationArea);

private:
    // What the FilterTile calls of an open turn gathered, in call order.
    struct Turn;

    bool m_quantizing;
    std::unique_ptr<CQuantizer> m_quantizer;
    FilterTurns<Turn> m_turns;
    mutable int32_t m_cacheKey = -1;
    mutable int32_t m_cacheIndex = 0;
};
