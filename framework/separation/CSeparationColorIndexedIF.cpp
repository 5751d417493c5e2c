/*
 * Does one of two jobs, fixed at construction: gathers the colours of the source tiles into a
 * quantiser, or inks each pixel by its nearest palette colour. When gathering, a tile's colours
 * wait in a turn between OpenTurn and CloseTurn and reach the quantiser in CommitTurn;
 * GetParameters then appends the resulting palette to the parameters. When inking, SetParameters
 * comes first, and FilterTilePlanes runs the evaluations, which look up the colour with Nearest
 * and leave the destination value alone unless that palette entry is chosen.
 */
#include "framework/separation/CSeparationColorIndexedIF.h"

#include "framework/filters/CQuantizer.h"
#include "framework/separation/SeparationPixels.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace {

// Above the largest squared distance between two byte colours, 3 x 255 x 255 = 195075, so the
// first palette entry compared is taken.
constexpr int32_t kFarther = 200000;

struct IndexedPlanes
{
    static constexpr int32_t kFirstPlane = 0;
    static constexpr int32_t kLastPlane = 2;

    const CSeparationColorIndexedIF& kernel;

    int32_t Full(const uint8_t* px, const SepPlaneOffsets& o, int32_t value, int32_t mask, int32_t range,
                 int32_t half, int32_t amount, int32_t sign, int32_t step) const
    {
        return kernel.EvaluateFull(px[o.at[0]], px[o.at[1]], px[o.at[2]], value, mask, range, half, amount,
                                   sign, step);
    }
    int32_t Plain(const uint8_t* px, const SepPlaneOffsets& o, int32_t value, int32_t mask, int32_t amount,
                  int32_t sign) const
    {
        return kernel.EvaluatePlain(px[o.at[0]], px[o.at[1]], px[o.at[2]], value, mask, amount, sign);
    }
};

// The middle of the largest and smallest component: (200, 100, 50) gives 250 >> 1 = 125.
int32_t Lightness(int32_t r, int32_t g, int32_t b)
{
    return (std::max({r, g, b}) + std::min({r, g, b})) >> 1;
}

} // namespace

// The colours gathered under one ticket, one entry per CollectColors call and in the order of the
// calls.
struct CSeparationColorIndexedIF::Turn
{
    std::vector<CQuantizer::Runs> calls;
};

CSeparationColorIndexedIF::CSeparationColorIndexedIF(bool quantizing)
    : m_quantizing(quantizing), m_quantizer(std::make_unique<CQuantizer>(kPaletteMax, 8))
{
}

// Defined here because Turn is a complete type only in this file.
CSeparationColorIndexedIF::~CSeparationColorIndexedIF() = default;

void CSeparationColorIndexedIF::SetParameters(const void* params)
{
    TSeparationPlaneKernel<SepIndexedParams>::SetParameters(params);
    // Has to follow the base call, which brings in the new count. The limit bounds the search in
    // Nearest and the appending in GetParameters.
    m_params.paletteCount = std::clamp(m_params.paletteCount, 0, kPaletteMax);
    // The remembered index belongs to the old palette.
    ResetCache();
}

void* CSeparationColorIndexedIF::GetParameters()
{
    if (m_quantizing) {
        std::vector<uint8_t> entries(static_cast<size_t>(m_quantizer->GetColorCount()) * 4);
        uint32_t count = 0;
        if (!entries.empty())
            m_quantizer->GetPalette(entries.data(), count, nullptr);
        // Colours go after the entries already counted, and those that no longer fit are left out.
        // Since the count grows, a second call would append the same colours again; call it once,
        // after the last commit.
        for (uint32_t i = 0; i < count && m_params.paletteCount < kPaletteMax; ++i) {
            const int32_t at = m_params.paletteCount++;
            // The quantiser's entries are four bytes in the order blue, green, red; the fourth is
            // not used.
            m_params.red[at] = entries[4 * i + 2];
            m_params.green[at] = entries[4 * i + 1];
            m_params.blue[at] = entries[4 * i];
        }
    }
    return &m_params;
}

int16_t CSeparationColorIndexedIF::FilterTile(const TImageRect* source, const TImageRect* destination,
                                              const VRect* sourceArea, const VRect* destinationArea)
{
    if (m_quantizing)
        return CollectColors(source, destination, sourceArea, destinationArea);
    return FilterTilePlanes(source, destination, sourceArea, destinationArea);
}

bool CSeparationColorIndexedIF::CanFilterInBands()
{
    // Nearest updates a cache held in the kernel without a lock, so pixels must not be evaluated
    // on two threads at once.
    return false;
}

bool CSeparationColorIndexedIF::FiltersTilesInTurn()
{
    return m_quantizing;
}

void CSeparationColorIndexedIF::OpenTurn(int64_t ticket)
{
    m_turns.Open(ticket);
}

void CSeparationColorIndexedIF::CloseTurn()
{
    m_turns.Close();
}

int16_t CSeparationColorIndexedIF::CommitTurn(int64_t ticket)
{
    // Taking the turn out means a ticket is added once at most; a ticket with no turn is a success
    // with nothing to add. The quantiser sees colours in the order of the commits, not in the
    // order in which tiles were gathered.
    const std::unique_ptr<Turn> turn = m_turns.Take(ticket);
    if (!turn)
        return 0;
    for (const CQuantizer::Runs& runs : turn->calls)
        if (!m_quantizer->AddRuns(runs))
            return -1;
    return 0;
}

void CSeparationColorIndexedIF::DropTurns()
{
    // Discards gathered colours that were not committed; those already in the quantiser stay.
    m_turns.Drop();
}

void CSeparationColorIndexedIF::ResetCache() const
{
    // No colour has this key, as three bytes pack into 0 to 0xFFFFFF.
    m_cacheKey = -1;
    m_cacheIndex = 0;
}

int32_t CSeparationColorIndexedIF::Nearest(int32_t r, int32_t g, int32_t b) const
{
    // Neighbouring pixels often repeat a colour, so the last answer is kept under the packed
    // colour: (1, 2, 3) gives 0x030201.
    const int32_t key = r | g << 8 | b << 16;
    if (key == m_cacheKey)
        return m_cacheIndex;
    m_cacheKey = key;
    int32_t best = 0;
    int32_t bestDistance = kFarther;
    for (int32_t j = 0; j < m_params.paletteCount; ++j) {
        const int32_t dr = m_params.red[j] - r;
        const int32_t dg = m_params.green[j] - g;
        const int32_t db = m_params.blue[j] - b;
        const int32_t d = dr * dr + dg * dg + db * db;
        if (d == 0) {
            best = j;
            break;
        }
        // The strict comparison lets the lower index win a tie. An empty palette ends with index
        // 0.
        if (d < bestDistance) {
            bestDistance = d;
            best = j;
        }
    }
    m_cacheIndex = best;
    return best;
}

int32_t CSeparationColorIndexedIF::EvaluateFull(int32_t r, int32_t g, int32_t b, int32_t value, int32_t mask,
                                                int32_t range, int32_t half, int32_t amount, int32_t sign,
                                                int32_t step) const
{
    if (m_params.chosenCount == 0)
        return value;
    const int32_t j = Nearest(r, g, b);
    if (!m_params.chosen[j])
        return value;
    const int32_t lp = Lightness(r, g, b);
    const int32_t lc = Lightness(m_params.red[j], m_params.green[j], m_params.blue[j]);
    // The entry's level follows the pixel's lightness: level 100 with lp 60 and lc 120 gives 50,
    // and with lp 180 gives 150. A black entry would divide by zero and takes level 0. The result
    // may pass 255; the clamp below absorbs that.
    const int32_t level = lc == 0 ? 0 : m_params.level[j] * lp / lc;
    // A range of 0 keeps index 0. Otherwise the index rises with the level: level 50 with range
    // 255 and half 127 gives 255 - 205 = 50.
    int32_t idx = 0;
    if (range != 0)
        idx = 255 - std::clamp(((255 - level) * 255 + half) / range, 0, 255);
    const int32_t ink = sign * Scale255(255 - m_params.levels[idx], amount);
    // The ink starts from an empty 255 and not from value, so a chosen colour replaces what the
    // destination held. A negative sign clamps to 255, which is no ink.
    const int32_t v = std::clamp(255 - ink, 0, 255);
    // At this step a chosen colour gets full ink, limited by the mask alone; level, amount and
    // sign play no part.
    if (step == 255)
        return 255 - Scale255(255, mask);
    return 255 - Scale255(255 - v, mask);
}

int32_t CSeparationColorIndexedIF::EvaluatePlain(int32_t r, int32_t g, int32_t b, int32_t value, int32_t mask,
                                                 int32_t amount, int32_t sign) const
{
    if (m_params.chosenCount == 0)
        return value;
    const int32_t j = Nearest(r, g, b);
    if (!m_params.chosen[j])
        return value;
    // Uses the entry's level as it is, without the lightness ratio or the levels table: level 55
    // at full amount gives ink 200 and v = 55.
    const int32_t ink = sign * Scale255(255 - m_params.level[j], amount);
    const int32_t v = std::clamp(255 - ink, 0, 255);
    return 255 - Scale255(255 - v, mask);
}

int16_t CSeparationColorIndexedIF::FilterTilePlanes(const TImageRect* source, const TImageRect* destination,
                                                    const VRect* sourceArea,
                                                    const VRect* destinationArea) const
{
    const SepTileValues t =
        MakeTileValues(m_params.amount, m_params.mode, m_params.contrast, m_params.plainInk);
    const IndexedPlanes eval{*this};
    return ::FilterTilePlanes(eval, m_params.sourceKind, t, source, destination, sourceArea, destinationArea);
}

int16_t CSeparationColorIndexedIF::CollectColors(const TImageRect* source, const TImageRect*,
                                                 const VRect* sourceArea, const VRect*)
{
    // Missing input is an error here, since its colours would be absent from the palette.
    if (!source || !sourceArea)
        return -1;
    if (Turn* turn = m_turns.Current()) {
        // The tile's colours wait for its commit; a record the quantiser cannot read
        // fails here, as FeedImage would.
        CQuantizer::Runs runs;
        // Reads the tile into local runs and leaves the quantiser alone until CommitTurn.
        CQuantizer::GatherRuns(*source, *sourceArea, runs);
        if (!runs.readable)
            return -1;
        turn->calls.push_back(std::move(runs));
        return 0;
    }
    // With no turn open, the colours go into the quantiser at once.
    return m_quantizer->FeedImage(*source, *sourceArea) ? 0 : -1;
}
