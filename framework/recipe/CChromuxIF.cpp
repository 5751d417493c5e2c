/*
 * Turns RGB pixels into ink channel values. FilterTile and SeparateRGB8 widen 8-bit input, pass it
 * in runs to SeparatePixels and narrow the results. SeparatePixels flattens the recipe through
 * Prepare, then serves the pixels from the colour cache or, without a usable one, through
 * SeparateInRuns. Either way it ends by storing the last pixel's colour and values in the memo,
 * where the next call starts until SetRecipe or InitBuffers forgets it. A recipe must be set
 * before any pixel can be separated.
 */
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

// Tells the callback (may be null) each new whole percent of a job of `total` pixels.
class Progress
{
public:
    // A total of 0 drops the callback, because Reached divides by the total.
    Progress(ChromuxProgressCallback callback, void* data, uint32_t total)
        : m_callback(total != 0 ? callback : nullptr), m_data(data), m_total(total)
    {
    }
    bool Wanted() const { return m_callback != nullptr; }
    // Call only when Wanted holds, as the callback is not tested here. m_last starts at -1, so the
    // first call is told even at 0 percent; with a total of 200, counts 0 and 1 both give 0, and 2
    // brings the next percent.
    void Reached(uint32_t done)
    {
        const auto percent = static_cast<int64_t>(std::trunc(done * 100.0 / m_total));
        if (percent != m_last) {
            m_last = percent;
            m_callback(static_cast<double>(percent), m_data);
        }
    }

private:
    ChromuxProgressCallback m_callback;
    void* m_data;
    uint32_t m_total;
    int64_t m_last = -1;
};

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
    // The remembered values came from the recipe set before, so no pixel may be copied from them.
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
    // The clamp keeps the count within m_current and m_memo, which hold kMaxChannels values each.
    return m_recipe ? std::clamp(m_recipe->GetChannels(), 0, kMaxChannels) : 0;
}

int32_t CChromuxIF::EvaluateFormula(const mu::Parser& parser)
{
    if (parser.GetExpr().empty())
        return 0;
    // The first evaluation reads the text, the second runs what it built.
    parser.Eval();
    const double v = parser.Eval();
    // NaN fails both comparisons below and has no defined integer conversion, so it is caught
    // first. Values beyond the limits are held for the same reason; the rest is cut toward zero,
    // -2.7 becoming -2.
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
    ChromuxPixelPlan& plan = p.plan;
    // The plan holds bare pointers into the two vectors, so they are taken after both lists are
    // filled, which may move their storage. Resizing either vector later would leave the plan
    // dangling.
    plan.masks = p.masks.data();
    plan.maskCount = p.masks.size();
    plan.contacts = p.contacts.data();
    plan.contactCount = p.contacts.size();
    for (int32_t i = 0; i < 3; ++i)
        plan.round[i] = recipe.GetRound(i);
    plan.black = recipe.GetBlackChannel();
    plan.blackMode = recipe.GetBlackMode();
    plan.inkLimitWeight = CChromuxChannelsContactContainer::HeldInkLimitWeight(recipe.GetInkLimitWeight());
    plan.channels = n;
    // Entries in either section switch the step on, but the substitution section must exist in
    // both cases, because it prepares the additions too.
    p.substitutes =
        (!recipe.IsSectionEmpty(CChromux::kColorSubst) || !recipe.IsSectionEmpty(CChromux::kColorAddition)) &&
        recipe.GetColorSubst() != nullptr;
    if (p.substitutes)
        recipe.GetColorSubst()->Prepare(recipe.GetColorAddition(), n, plan.black, p.substitution);
    p.secondColors = !recipe.IsSectionEmpty(CChromux::kSecondColors) && recipe.GetSecondColors() != nullptr;
    p.lightMasks = !recipe.IsSectionEmpty(CChromux::kMasksLight) && recipe.GetMasksLight() != nullptr;
    return true;
}

void CChromuxIF::ComputePixel(uint32_t r, uint32_t g, uint32_t b, int n, uint16_t* current)
{
    ChromuxFirstSteps(m_prepared.plan, r, g, b, current);
    FinishPixel(current, n);
}

void CChromuxIF::FinishPixel(uint16_t* current, int n) const
{
    const uint32_t first = 0;
    FinishPixels(current, &first, 1, n);
}

// The order matters: second colours work on substituted values, and light masks on the outcome of
// both. The numbers count whole pixels, so pixel 5 with 4 channels starts at value 20.
void CChromuxIF::FinishPixels(uint16_t* out, const uint32_t* pixels, uint32_t count, int n) const
{
    const Prepared& p = m_prepared;
    const CChromux& recipe = *m_recipe;
    if (p.substitutes)
        CChromuxColorSubstContainer::ApplyPrepared(p.substitution, out, pixels, count, n);
    if (p.secondColors)
        for (uint32_t j = 0; j < count; ++j)
            recipe.GetSecondColors()->ApplyStep(out + size_t(pixels[j]) * size_t(n), n);
    if (p.lightMasks)
        for (uint32_t j = 0; j < count; ++j)
            recipe.GetMasksLight()->ApplyStep(out + size_t(pixels[j]) * size_t(n), n);
}

// Handles each window in three passes: list the heads, the pixels whose colour differs from the
// one before; compute and finish them; then fill in the repeats. For colours A A B B A without a
// memo the heads are 0, 2 and 4, pixel 1 copies pixel 0 and pixel 3 copies pixel 2. Had the memo
// held A, pixel 0 would copy the memo and the heads would be 2 and 4.
bool CChromuxIF::SeparateInRuns(const uint16_t* in, uint16_t* out, uint32_t total, uint32_t count,
                                uint32_t processed, ChromuxProgressCallback callback, void* data)
{
    const auto n = static_cast<size_t>(m_prepared.plan.channels);
    const ChromuxBlockFn blocks = m_blocks != nullptr ? m_blocks : ChromuxFastestBlocks();
    Progress progress(callback, data, total);
    // A window's colours that differ from the one before them (the first of the call
    // also from the colour the call before ended on).
    constexpr uint32_t kWindow = 256;
    uint32_t heads[kWindow];
    bool known = m_memoValid != 0;
    // A copy kept across windows, so a window's first pixel is compared without reading back into
    // `in`, which may already hold results if the caller separates in place.
    uint16_t key[3] = {m_memoKey[0], m_memoKey[1], m_memoKey[2]};
    bool computed = false;
    for (uint32_t first = 0; first < count; first += kWindow) {
        const uint32_t end = std::min(count, first + kWindow);
        uint32_t found = 0;
        for (uint32_t i = first; i < end; ++i) {
            const uint16_t* rgb = in + 3 * size_t(i);
            if (known && rgb[0] == key[0] && rgb[1] == key[1] && rgb[2] == key[2])
                continue;
            heads[found++] = i;
            std::copy_n(rgb, 3, key);
            known = true;
        }
        // A window made up only of repeats needs no computing; the copies below are enough.
        if (found != 0) {
            blocks(m_prepared.plan, in, heads, found, out);
            FinishPixels(out, heads, found, static_cast<int>(n));
            computed = true;
        }
        // The others in order, each from the finished pixel before it.
        for (uint32_t i = first, j = 0; i < end; ++i) {
            if (j < found && heads[j] == i) {
                ++j;
                continue;
            }
            // Pixel 0 gets here only when it matched the memo, so m_memo is valid then. For the
            // others the pixel before is already final, even across a window border, as the pass
            // runs upwards.
            const uint16_t* previous = i == 0 ? m_memo.data() : out + size_t(i - 1) * n;
            std::copy_n(previous, n, out + size_t(i) * n);
        }
        if (progress.Wanted())
            for (uint32_t i = first; i < end; ++i)
                progress.Reached(processed + i);
    }
    return computed;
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
    // A cache made for another channel count is passed over, since its entries do not hold n
    // values; the pixels are computed instead.
    const CChromuxCacheContainer* cache =
        m_cacheView != nullptr && m_cacheView->GetChannels() == n ? m_cacheView : nullptr;
    // Each pixel is worked out in its place in `out`; a repeat of the colour before
    // it copies that one's values. m_current keeps the last pixel's values between
    // calls (beyond the channels: zero once a pixel was worked out, as the memo's
    // record always was).
    // Read before any value is written, for a caller separating in place.
    const std::array<uint16_t, 3> last = {in[3 * size_t(count - 1)], in[3 * size_t(count - 1) + 1],
                                          in[3 * size_t(count - 1) + 2]};
    bool computed = false;
    if (cache == nullptr) {
        computed = SeparateInRuns(in, out, total, count, processed, callback, data);
    } else {
        bool known = m_memoValid != 0;
        std::array<uint16_t, 3> key = m_memoKey;
        const uint16_t* previous = m_memo.data();
        Progress progress(callback, data, total);
        for (uint32_t i = 0; i < count; ++i) {
            const uint16_t r = in[3 * size_t(i)];
            const uint16_t g = in[3 * size_t(i) + 1];
            const uint16_t b = in[3 * size_t(i) + 2];
            uint16_t* values = out + size_t(i) * size_t(n);
            // The colours of a design land all over the 16M-entry table: asking for the
            // entry a few pixels ahead lets its memory come while this pixel is served.
            constexpr uint32_t kAhead = 16;
            if (i + kAhead < count) {
                const uint16_t* ahead = &in[3 * size_t(i + kAhead)];
                if (const uint8_t* later =
                        cache->GetEntry(Narrow(ahead[0]), Narrow(ahead[1]), Narrow(ahead[2])))
                    __builtin_prefetch(later);
            }
            const uint8_t* entry = nullptr;
            // The repeat test compares all 16 bits, the cache only narrowed values: 257 and 300
            // differ here, yet both narrow to 1 and share an entry.
            if (known && r == key[0] && g == key[1] && b == key[2]) {
                std::copy_n(previous, n, values);
            } else if ((entry = cache->GetEntry(Narrow(r), Narrow(g), Narrow(b))) != nullptr) {
                for (int j = 0; j < n; ++j)
                    values[j] = Widen(entry[j]);
            } else {
                ComputePixel(r, g, b, n, values);
                computed = true;
            }
            previous = values;
            key = {r, g, b};
            known = true;
            if (progress.Wanted())
                progress.Reached(processed + i);
        }
    }
    // The memo is replaced only after the last pixel, because the first one may have to be copied
    // from the old one.
    std::copy_n(out + size_t(count - 1) * size_t(n), n, m_current.data());
    if (computed)
        std::fill(m_current.begin() + n, m_current.end(), uint16_t(0));
    m_memo = m_current;
    m_memoKey = last;
    m_memoValid = 65535;
    processed += count;
    return 0;
}

uint32_t CChromuxIF::ChunkPixels(int32_t channels)
{
    if (channels <= 0)
        return kMaxChunk;
    // Both halves of the work block must hold the chunk: 2 bytes per channel for results and 6
    // bytes per pixel for input. 16 channels give 8388607 / 32 = 262143 pixels, while 3 or fewer
    // give the input half's limit of 1398101.
    return std::min<uint32_t>((kHalf - 1) / (2u * static_cast<uint32_t>(channels)), kMaxChunk);
}

// `count` serves as the total, so the percents fit only if `processed` starts at 0. Each chunk
// starts its progress afresh, so a percent can be heard twice: with four channels and 2000000
// pixels the second chunk begins at pixel 1048575 and tells 52 again.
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
        // A failed chunk leaves its part of `out` untouched and the loop goes on, so a later
        // chunk's status replaces this one.
        if (status == 0) {
            uint8_t* dst = out + size_t(done) * size_t(c);
            for (size_t v = 0; v < size_t(k) * size_t(c); ++v)
                dst[v] = Narrow(results[v]);
        }
        done += k;
    }
    return status;
}

// The size comes from dstArea alone; srcArea gives just its left and top, so the source must cover
// the same width and height from there.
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
    // The row buffers need to hold only one run. A width of 10000 goes in runs of 4096, 4096 and
    // 1808; an empty or reversed width returns 0 before anything is written.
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
            // Without a callback the total of 1 and the counter have no effect on the result. The
            // memo carries over from run to run and row to row, so an area of one colour is worked
            // out at most once.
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
