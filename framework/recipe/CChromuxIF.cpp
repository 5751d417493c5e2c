#include "framework/recipe/CChromuxIF.h"

#include "framework/recipe/CChromux.h"
#include "framework/recipe/ChromuxFixedPoint.h"

#include <muParser.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

namespace {

// The input half of the 8-bit entry's work block.
constexpr uint32_t kHalf = CChromuxIF::kWorkBufferSize / 2;
// 16-bit RGB pixels that fill the input half.
constexpr uint32_t kMaxChunk = kHalf / 6;

// The component's distance from white scaled by (65535 - r) / 65535.
inline uint32_t Reduce(uint32_t x, int32_t r)
{
    if (r == 0)
        return x;
    const double v = ((65535.0 - r) / 65535.0) * (static_cast<double>(x) - 65535.0) + 65535.0;
    return static_cast<uint32_t>(std::clamp(v, 0.0, 65535.0));
}

// x scaled so that the largest component k becomes full: x * 65536 / k truncated.
// Both are below 2^32 and k below 2^16, so the quotient in doubles lies at least
// 1/k below the next whole number, far beyond its rounding: its truncation is the
// integer quotient, without the slow integer division.
inline uint32_t Normalise(uint32_t x, uint32_t k)
{
    return std::min<uint32_t>(static_cast<uint32_t>(double(x * 65536u) / double(k)), 65535u);
}

} // namespace

CChromuxIF::CChromuxIF()
    : m_workLine(std::make_unique<NLine>()), m_workBuffer(std::make_unique<CChromuxDummyBuffer>())
{
}

CChromuxIF::~CChromuxIF() = default;

int16_t CChromuxIF::Apply(const TImageRect* src, const TImageRect* dst, const VRect* srcArea,
                          const VRect* dstArea)
{
    return FilterTile(src, dst, srcArea, dstArea);
}

void CChromuxIF::InitBuffers()
{
    m_workLine = std::make_unique<NLine>();
    m_workBuffer = std::make_unique<CChromuxDummyBuffer>();
    m_current.fill(0);
    m_memo.fill(0);
    m_memoKey.fill(0);
    m_memoValid = 0;
}

int32_t CChromuxIF::Reserved4()
{
    return 0;
}

void CChromuxIF::SetRecipe(CChromux* recipe)
{
    m_recipe = recipe;
    m_memoValid = 0;
}

void CChromuxIF::SetCache(CChromuxCacheContainer* cache)
{
    m_cache.reset(cache);
    m_cacheView = cache;
}

void CChromuxIF::ShareCache(const CChromuxCacheContainer* cache)
{
    m_cache.reset();
    m_cacheView = cache;
}

int32_t CChromuxIF::GetBlackMode() const
{
    return m_recipe ? m_recipe->GetBlackMode() : 0;
}

int32_t CChromuxIF::GetInkLimitWeight() const
{
    return m_recipe ? m_recipe->GetInkLimitWeight() : 0;
}

int32_t CChromuxIF::GetComputedChannels() const
{
    return m_recipe ? std::clamp(m_recipe->GetChannels(), 0, kMaxChannels) : 0;
}

int32_t CChromuxIF::EvaluateFormula(const mu::Parser& parser)
{
    if (parser.GetExpr().empty())
        return 0;
    // The first evaluation reads the text, the second runs what it built.
    parser.Eval();
    const double v = parser.Eval();
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (v <= static_cast<double>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

bool CChromuxIF::Prepare(int n)
{
    const CChromux& recipe = *m_recipe;
    const CChromuxMasksContainer* masks = recipe.GetMasks();
    const CChromuxChannelsContactContainer* contact = recipe.GetChannelsContact();
    if (masks == nullptr || contact == nullptr)
        return false;
    Prepared& p = m_prepared;
    masks->Prepare(n, p.masks);
    contact->Prepare(n, p.contacts);
    for (int32_t i = 0; i < 3; ++i)
        p.round[i] = recipe.GetRound(i);
    p.black = recipe.GetBlackChannel();
    p.blackMode = recipe.GetBlackMode();
    p.inkLimitWeight = CChromuxChannelsContactContainer::HeldInkLimitWeight(recipe.GetInkLimitWeight());
    p.substitutes =
        (!recipe.IsSectionEmpty(CChromux::kColorSubst) || !recipe.IsSectionEmpty(CChromux::kColorAddition)) &&
        recipe.GetColorSubst() != nullptr;
    if (p.substitutes)
        recipe.GetColorSubst()->Prepare(recipe.GetColorAddition(), n, p.black, p.substitution);
    p.secondColors = !recipe.IsSectionEmpty(CChromux::kSecondColors) && recipe.GetSecondColors() != nullptr;
    p.lightMasks = !recipe.IsSectionEmpty(CChromux::kMasksLight) && recipe.GetMasksLight() != nullptr;
    return true;
}

void CChromuxIF::ComputePixel(uint32_t r, uint32_t g, uint32_t b, int n, uint16_t* current)
{
    const Prepared& p = m_prepared;
    std::fill_n(current, n, uint16_t(0));

    r = Reduce(r, p.round[0]);
    g = Reduce(g, p.round[1]);
    b = Reduce(b, p.round[2]);
    const uint32_t k = std::max({r, g, b});
    chromux::WriteChannel(current, n, p.black, k);

    uint32_t rn = 65535, gn = 65535, bn = 65535;
    if (k != 0) {
        rn = Normalise(r, k);
        gn = Normalise(g, k);
        bn = Normalise(b, k);
    }
    const double rd = rn / 65535.0, gd = gn / 65535.0, bd = bn / 65535.0;
    const double mx = std::max({rd, gd, bd});
    const double mn = std::min({rd, gd, bd});
    const double lightness = (mn + mx) / 2;
    const double d = mx - mn;
    double h = 0;
    if (d != 0) {
        // A component's distance from the largest, as a share of the hue's third.
        auto share = [mx, d](double v) { return ((mx - v) / 6 + d / 2) / d; };
        // A later equal component overrides an earlier one.
        if (bd == mx)
            h = 2.0 / 3 + share(gd) - share(rd);
        else if (gd == mx)
            h = 1.0 / 3 + share(rd) - share(bd);
        else
            h = share(bd) - share(gd);
        if (h < 0)
            h += 1;
        if (h > 1)
            h -= 1;
    }
    CChromuxMasksContainer::ApplyPrepared(p.masks.data(), p.masks.size(), 360 * h, lightness, current);

    // Every contact starts from the values the masks left; channels outside the
    // pixel read as no ink.
    uint16_t snapshot[CChromuxChannelsContactContainer::kSnapshotSlots] = {};
    std::copy_n(current, n, snapshot);
    snapshot[CChromuxChannelsContactContainer::kNoInkSlot] = 65535;
    const int blackWeight =
        p.blackMode == 0 || p.blackMode == 1
            ? 65535
            : (p.blackMode == CChromux::kBlackWeighted ? static_cast<int>(65535 - k) : static_cast<int>(k));
    CChromuxChannelsContactContainer::ApplyPrepared(
        p.contacts.data(), p.contacts.size(), snapshot, current, p.inkLimitWeight,
        CChromuxChannelsContactContainer::HeldBlackWeight(blackWeight));

    const CChromux& recipe = *m_recipe;
    if (p.substitutes)
        CChromuxColorSubstContainer::ApplyPrepared(p.substitution, current, n);
    if (p.secondColors)
        recipe.GetSecondColors()->ApplyStep(current, n);
    if (p.lightMasks)
        recipe.GetMasksLight()->ApplyStep(current, n);
}

int32_t CChromuxIF::SeparatePixels(const uint16_t* in, uint16_t* out, uint32_t total, uint32_t count,
                                   uint32_t& processed, ChromuxProgressCallback callback, void* data)
{
    if (m_recipe == nullptr || m_recipe->GetMasks() == nullptr || m_recipe->GetChannelsContact() == nullptr)
        return -1;
    if (count == 0)
        return 0;
    if (in == nullptr || out == nullptr)
        return -1;
    const int n = GetComputedChannels();
    if (!Prepare(n))
        return -1;
    const CChromuxCacheContainer* cache =
        m_cacheView != nullptr && m_cacheView->GetChannels() == n ? m_cacheView : nullptr;
    // Each pixel is worked out in its place in `out`; a repeat of the colour before
    // it copies that one's values. m_current keeps the last pixel's values between
    // calls (beyond the channels: zero once a pixel was worked out, as the memo's
    // record always was).
    bool known = m_memoValid != 0;
    std::array<uint16_t, 3> key = m_memoKey;
    const uint16_t* previous = m_memo.data();
    bool computed = false;
    int64_t lastPercent = -1;
    for (uint32_t i = 0; i < count; ++i) {
        const uint16_t r = in[3 * size_t(i)];
        const uint16_t g = in[3 * size_t(i) + 1];
        const uint16_t b = in[3 * size_t(i) + 2];
        uint16_t* values = out + size_t(i) * size_t(n);
        // The colours of a design land all over the 16M-entry table: asking for the
        // entry a few pixels ahead lets its memory come while this pixel is served.
        constexpr uint32_t kAhead = 16;
        if (cache != nullptr && i + kAhead < count) {
            const uint16_t* ahead = &in[3 * size_t(i + kAhead)];
            if (const uint8_t* later = cache->GetEntry(Narrow(ahead[0]), Narrow(ahead[1]), Narrow(ahead[2])))
                __builtin_prefetch(later);
        }
        const uint8_t* entry = nullptr;
        if (known && r == key[0] && g == key[1] && b == key[2]) {
            std::copy_n(previous, n, values);
        } else if (cache != nullptr &&
                   (entry = cache->GetEntry(Narrow(r), Narrow(g), Narrow(b))) != nullptr) {
            for (int j = 0; j < n; ++j)
                values[j] = Widen(entry[j]);
        } else {
            ComputePixel(r, g, b, n, values);
            computed = true;
        }
        previous = values;
        key = {r, g, b};
        known = true;
        if (callback != nullptr && total != 0) {
            const uint32_t done = processed + i;
            const auto percent = static_cast<int64_t>(std::trunc(done * 100.0 / total));
            if (percent != lastPercent) {
                lastPercent = percent;
                callback(static_cast<double>(percent), data);
            }
        }
    }
    std::copy_n(previous, n, m_current.data());
    if (computed)
        std::fill(m_current.begin() + n, m_current.end(), uint16_t(0));
    m_memo = m_current;
    m_memoKey = key;
    m_memoValid = 65535;
    processed += count;
    return 0;
}

uint32_t CChromuxIF::ChunkPixels(int32_t channels)
{
    if (channels <= 0)
        return kMaxChunk;
    return std::min<uint32_t>((kHalf - 1) / (2u * static_cast<uint32_t>(channels)), kMaxChunk);
}

int32_t CChromuxIF::SeparateRGB8(const uint8_t* in, uint8_t* out, uint32_t count, uint32_t& processed,
                                 ChromuxProgressCallback callback, void* data)
{
    if (in == nullptr || out == nullptr)
        return -1;
    const int32_t c = GetComputedChannels();
    if (m_workBuffer->Reserve(kWorkBufferSize) != 0)
        return -108;
    auto* pixels = reinterpret_cast<uint16_t*>(m_workBuffer->GetData());
    auto* results = reinterpret_cast<uint16_t*>(m_workBuffer->GetData() + kHalf);
    // Without progress to report, runs small enough to stay in the processor's cache;
    // with it, the chunks the progress counts in.
    const uint32_t chunk = callback != nullptr ? ChunkPixels(c) : std::min<uint32_t>(ChunkPixels(c), 4096);
    int32_t status = 0;
    for (uint32_t done = 0; done < count;) {
        const uint32_t k = std::min(count - done, chunk);
        const uint8_t* src = in + size_t(done) * 3;
        for (size_t v = 0; v < size_t(k) * 3; ++v)
            pixels[v] = Widen(src[v]);
        status = SeparatePixels(pixels, results, count, k, processed, callback, data);
        if (status == 0) {
            uint8_t* dst = out + size_t(done) * size_t(c);
            for (size_t v = 0; v < size_t(k) * size_t(c); ++v)
                dst[v] = Narrow(results[v]);
        }
        done += k;
    }
    return status;
}

int16_t CChromuxIF::FilterTile(const TImageRect* src, const TImageRect* dst, const VRect* srcArea,
                               const VRect* dstArea)
{
    if (m_recipe == nullptr || src == nullptr || dst == nullptr || srcArea == nullptr || dstArea == nullptr ||
        src->Data == nullptr || dst->Data == nullptr)
        return -1;
    const int n = GetComputedChannels();
    const int64_t width = int64_t(dstArea->right) - dstArea->left;
    const int64_t height = int64_t(dstArea->bottom) - dstArea->top;
    // Runs of up to kRun pixels of a row, each widened into one buffer and separated
    // by one call.
    constexpr int64_t kRun = 4096;
    const int64_t run = std::min(width, kRun);
    if (run <= 0)
        return 0;
    m_rowIn.resize(size_t(run) * 3);
    m_rowOut.resize(size_t(run) * size_t(n));
    uint32_t counter = 0;
    int16_t status = 0;
    for (int64_t y = 0; y < height; ++y) {
        const uint8_t* srcRow = src->Data + (srcArea->top + y) * src->RowStep;
        // Each pixel's values one after the other, `plane bytes` apart.
        uint8_t* dstPixel =
            dst->Data + (dstArea->top + y) * dst->RowStep + int64_t(dstArea->left) * dst->ColumnStep;
        for (int64_t first = 0; first < width; first += run) {
            const int64_t count = std::min(run, width - first);
            for (int64_t x = 0; x < count; ++x) {
                const uint8_t* p = srcRow + (srcArea->left + first + x) * src->ColumnStep;
                uint16_t* rgb = &m_rowIn[size_t(x) * 3];
                rgb[0] = Widen(p[0]);
                rgb[1] = Widen(p[src->PlaneStep]);
                rgb[2] = Widen(p[2 * int64_t(src->PlaneStep)]);
            }
            status = static_cast<int16_t>(SeparatePixels(
                m_rowIn.data(), m_rowOut.data(), 1, static_cast<uint32_t>(count), counter, nullptr, nullptr));
            if (status != 0)
                continue;
            for (size_t v = 0; v < size_t(count) * size_t(n); ++v, dstPixel += dst->PlaneStep)
                *dstPixel = Narrow(m_rowOut[v]);
        }
    }
    return status;
}
