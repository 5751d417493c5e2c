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

// x scaled so that the largest component k becomes full.
inline uint32_t Normalise(uint32_t x, uint32_t k)
{
    return std::min<uint32_t>(static_cast<uint32_t>((uint64_t(x) * 65536u) / k), 65535u);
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

int32_t CChromuxIF::ComputePixel(uint32_t r, uint32_t g, uint32_t b, int n)
{
    const CChromux& recipe = *m_recipe;
    CChromuxMasksContainer* masks = recipe.GetMasks();
    CChromuxChannelsContactContainer* contact = recipe.GetChannelsContact();
    if (masks == nullptr || contact == nullptr)
        return -1;
    uint16_t* current = m_current.data();
    const int32_t black = recipe.GetBlackChannel();

    r = Reduce(r, recipe.GetRound(0));
    g = Reduce(g, recipe.GetRound(1));
    b = Reduce(b, recipe.GetRound(2));
    const uint32_t k = std::max({r, g, b});
    chromux::WriteChannel(current, n, black, k);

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
        const double dr = ((mx - rd) / 6 + d / 2) / d;
        const double dg = ((mx - gd) / 6 + d / 2) / d;
        const double db = ((mx - bd) / 6 + d / 2) / d;
        // A later equal component overrides an earlier one.
        if (rd == mx)
            h = db - dg;
        if (gd == mx)
            h = 1.0 / 3 + dr - db;
        if (bd == mx)
            h = 2.0 / 3 + dg - dr;
        if (h < 0)
            h += 1;
        if (h > 1)
            h -= 1;
    }
    masks->ApplyStep(360 * h, lightness, current, n, *m_workLine);

    std::array<uint16_t, kMaxChannels> snapshot{};
    std::copy_n(current, n, snapshot.data());
    const int32_t mode = recipe.GetBlackMode();
    const int blackWeight =
        mode == 0 || mode == 1
            ? 65535
            : (mode == CChromux::kBlackWeighted ? static_cast<int>(65535 - k) : static_cast<int>(k));
    contact->ApplyStep(snapshot.data(), current, n, recipe.GetInkLimitWeight(), blackWeight);

    if (!recipe.IsSectionEmpty(CChromux::kColorSubst) || !recipe.IsSectionEmpty(CChromux::kColorAddition)) {
        if (CChromuxColorSubstContainer* subst = recipe.GetColorSubst())
            subst->ApplyStep(recipe.GetColorAddition(), current, n, black);
    }
    if (!recipe.IsSectionEmpty(CChromux::kSecondColors) && recipe.GetSecondColors() != nullptr)
        recipe.GetSecondColors()->ApplyStep(current, n);
    if (!recipe.IsSectionEmpty(CChromux::kMasksLight) && recipe.GetMasksLight() != nullptr)
        recipe.GetMasksLight()->ApplyStep(current, n);
    return 0;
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
    const CChromuxCacheContainer* cache =
        m_cacheView != nullptr && m_cacheView->GetChannels() == n ? m_cacheView : nullptr;
    int64_t lastPercent = -1;
    for (uint32_t i = 0; i < count; ++i) {
        const uint16_t r = in[3 * size_t(i)];
        const uint16_t g = in[3 * size_t(i) + 1];
        const uint16_t b = in[3 * size_t(i) + 2];
        const uint8_t* entry = nullptr;
        if (m_memoValid != 0 && r == m_memoKey[0] && g == m_memoKey[1] && b == m_memoKey[2]) {
            m_current = m_memo;
        } else if (cache != nullptr &&
                   (entry = cache->GetEntry(Narrow(r), Narrow(g), Narrow(b))) != nullptr) {
            for (int j = 0; j < n; ++j)
                m_current[size_t(j)] = Widen(entry[j]);
        } else {
            m_current.fill(0);
            if (ComputePixel(r, g, b, n) != 0)
                return -1;
        }
        m_memo = m_current;
        std::copy_n(m_current.data(), n, out + size_t(i) * size_t(n));
        m_memoKey = {r, g, b};
        m_memoValid = 65535;
        if (callback != nullptr && total != 0) {
            const uint32_t done = processed + i;
            const auto percent = static_cast<int64_t>(std::trunc(done * 100.0 / total));
            if (percent != lastPercent) {
                lastPercent = percent;
                callback(static_cast<double>(percent), data);
            }
        }
    }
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
    const uint32_t chunk = ChunkPixels(c);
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
    std::array<uint16_t, kMaxChannels> result{};
    uint32_t counter = 0;
    int16_t status = 0;
    for (int64_t y = 0; y < height; ++y) {
        const uint8_t* srcRow = src->Data + (srcArea->top + y) * src->RowStep;
        uint8_t* dstPixel =
            dst->Data + (dstArea->top + y) * dst->RowStep + int64_t(dstArea->left) * dst->ColumnStep;
        for (int64_t x = 0; x < width; ++x) {
            const uint8_t* p = srcRow + (srcArea->left + x) * src->ColumnStep;
            const uint16_t rgb[3] = {Widen(p[0]), Widen(p[src->PlaneStep]),
                                     Widen(p[2 * int64_t(src->PlaneStep)])};
            status =
                static_cast<int16_t>(SeparatePixels(rgb, result.data(), 1, 1, counter, nullptr, nullptr));
            if (status != 0)
                continue;
            for (int j = 0; j < n; ++j, dstPixel += dst->PlaneStep)
                *dstPixel = Narrow(result[size_t(j)]);
        }
    }
    return status;
}
