#include "framework/recipe/ChromuxPixelBlocks.h"

#include "framework/recipe/CChromux.h"
#include "framework/recipe/ChromuxFixedPoint.h"

#include <algorithm>

namespace {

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

// The black weight of the contact step for the largest component k.
inline int64_t BlackWeight(int32_t mode, uint32_t k)
{
    const int w = mode == 0 || mode == 1 ? 65535
                                         : (mode == CChromux::kBlackWeighted ? static_cast<int>(65535 - k)
                                                                             : static_cast<int>(k));
    return CChromuxChannelsContactContainer::HeldBlackWeight(w);
}

void ScalarBlocks(const ChromuxPixelPlan& plan, const uint16_t* in, const uint32_t* pixels, uint32_t count,
                  uint16_t* out)
{
    const auto n = static_cast<size_t>(plan.channels);
    for (uint32_t j = 0; j < count; ++j) {
        const uint16_t* rgb = in + 3 * size_t(pixels[j]);
        ChromuxFirstSteps(plan, rgb[0], rgb[1], rgb[2], out + size_t(pixels[j]) * n);
    }
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define TVRK_RECIPE_VECTORS 1
#endif

#ifdef TVRK_RECIPE_VECTORS

// Four colours in the lanes of these. Without AVX each vector of doubles is two SSE2
// registers; with it, one.
using vd = double __attribute__((vector_size(32)));
using vmask = int64_t __attribute__((vector_size(32)));
using vi = int32_t __attribute__((vector_size(16)));
using vu = uint32_t __attribute__((vector_size(16)));

constexpr int kLanes = 4;

// The first steps of the colours in + 3 * pixels[0..kLanes), the same operations in
// the same order as ChromuxFirstSteps, lane by lane; writes the first `lanes` of them.
// Comparisons pick values instead of branching, and a lane whose value would divide by
// zero divides by one and is then given the value one colour alone gets.
__attribute__((always_inline)) inline void FourColours(const ChromuxPixelPlan& plan, const uint16_t* in,
                                                       const uint32_t* pixels, int lanes, uint16_t* out)
{
    const uint16_t* p[kLanes] = {in + 3 * size_t(pixels[0]), in + 3 * size_t(pixels[1]),
                                 in + 3 * size_t(pixels[2]), in + 3 * size_t(pixels[3])};
    vi x[3];
    for (int c = 0; c < 3; ++c)
        x[c] = vi{p[0][c], p[1][c], p[2][c], p[3][c]};
    for (int c = 0; c < 3; ++c) {
        if (plan.round[c] == 0)
            continue;
        const double factor = (65535.0 - plan.round[c]) / 65535.0;
        vd v = factor * (__builtin_convertvector(x[c], vd) - 65535.0) + 65535.0;
        v = v < 0.0 ? vd{} : v;
        v = 65535.0 < v ? vd{} + 65535.0 : v;
        x[c] = __builtin_convertvector(v, vi);
    }
    vi k = x[0] < x[1] ? x[1] : x[0];
    k = k < x[2] ? x[2] : k;

    // Channel values by channel, and the slot of no ink the contacts read outside the
    // pixel.
    // (Only the pixel's channels are cleared and copied: a contact outside the pixel
    // reads the slot of no ink, and whole arrays would be string moves.)
    vu values[CChromuxChannelsContactContainer::kSnapshotSlots];
    const auto n = static_cast<size_t>(plan.channels);
    std::fill_n(values, n, vu{});
    if (plan.black >= 0 && plan.black < plan.channels)
        values[plan.black] = (vu)k;

    const vmask empty = __builtin_convertvector(k == 0, vmask);
    const vd kd = __builtin_convertvector(k == 0 ? vi{} + 1 : k, vd);
    vd unit[3];
    for (int c = 0; c < 3; ++c) {
        vi q = __builtin_convertvector(__builtin_convertvector(x[c], vd) * 65536.0 / kd, vi);
        q = q < 65535 ? q : vi{} + 65535;
        unit[c] = __builtin_convertvector(q, vd) / 65535.0;
        unit[c] = empty != 0 ? vd{} + 1.0 : unit[c];
    }
    const vd rd = unit[0], gd = unit[1], bd = unit[2];
    vd mx = rd < gd ? gd : rd;
    mx = mx < bd ? bd : mx;
    vd mn = gd < rd ? gd : rd;
    mn = bd < mn ? bd : mn;
    const vd lightness = (mn + mx) / 2.0;
    const vd d = mx - mn;
    const vmask grey = d == 0.0;
    const vd dd = grey != 0 ? vd{} + 1.0 : d;
    const vd sr = ((mx - rd) / 6.0 + dd / 2.0) / dd;
    const vd sg = ((mx - gd) / 6.0 + dd / 2.0) / dd;
    const vd sb = ((mx - bd) / 6.0 + dd / 2.0) / dd;
    vd h = bd == mx ? 2.0 / 3 + sg - sr : (gd == mx ? 1.0 / 3 + sr - sb : sb - sg);
    h = h < 0.0 ? h + 1.0 : h;
    h = h > 1.0 ? h - 1.0 : h;
    h = grey != 0 ? vd{} : h;
    const vd hue = 360.0 * h;
    const vd weight = 2.0 * (1.0 - lightness);

    for (size_t i = 0; i < plan.maskCount; ++i) {
        const CChromuxMasksContainer::PreparedMask& mask = plan.masks[i];
        vd u = hue;
        vd level = {};
        vmask done = {};
        for (const CChromuxMaskItem::Edge& edge : mask.edges) {
            if (edge.wraps)
                u = u <= edge.turn ? u + 360.0 : u;
            const vmask hit = (edge.from <= u) & (u <= edge.to) & ~done;
            level = hit != 0 ? (edge.crosses ? -(edge.c + u * edge.a) : vd{}) : level;
            done |= hit;
        }
        vd f = weight * level / 65535.0;
        f = f > 0.0 ? f : vd{};
        f = f > 1.0 ? vd{} + 1.0 : f;
        const vi ink = __builtin_convertvector(f * 65535.0, vi);
        values[mask.channel] = (vu)ink;
        values[mask.channel] = (65535 - values[mask.channel]) & 0xFFFFu;
    }

    if (plan.contactCount != 0) {
        vu snapshot[CChromuxChannelsContactContainer::kSnapshotSlots];
        std::copy_n(values, n, snapshot);
        snapshot[CChromuxChannelsContactContainer::kNoInkSlot] = vu{} + 65535u;
        const auto w = static_cast<uint32_t>(plan.inkLimitWeight);
        vu m;
        for (int j = 0; j < kLanes; ++j)
            m[j] = static_cast<uint32_t>(BlackWeight(plan.blackMode, static_cast<uint32_t>(k[j])));
        // The contact step's held-back value: every product stays below 2^32.
        auto holdBack = [w, m](vu v, vu s) {
            const vu shared = (65535u - (((65535u - v) * s + 65535u) >> 16)) - v;
            const vu step = ((((shared * w + 65535u) >> 16) * m) + 65535u) >> 16;
            return (v + step) & 0xFFFFu;
        };
        for (size_t i = 0; i < plan.contactCount; ++i) {
            const CChromuxChannelsContactContainer::PreparedContact& contact = plan.contacts[i];
            values[contact.channel] =
                holdBack(holdBack(snapshot[contact.channel], snapshot[contact.a]), snapshot[contact.b]);
        }
    }

    for (int j = 0; j < lanes; ++j) {
        uint16_t* pixel = out + size_t(pixels[j]) * n;
        for (size_t c = 0; c < n; ++c)
            pixel[c] = static_cast<uint16_t>(values[c][j]);
    }
}

__attribute__((always_inline)) inline void Blocks(const ChromuxPixelPlan& plan, const uint16_t* in,
                                                  const uint32_t* pixels, uint32_t count, uint16_t* out)
{
    uint32_t j = 0;
    for (; j + kLanes <= count; j += kLanes)
        FourColours(plan, in, pixels + j, kLanes, out);
    if (j < count) {
        // The last colours fill the lanes by repeating the last of them.
        uint32_t rest[kLanes];
        for (int l = 0; l < kLanes; ++l)
            rest[l] = pixels[std::min(j + uint32_t(l), count - 1)];
        FourColours(plan, in, rest, static_cast<int>(count - j), out);
    }
}

void Sse2Blocks(const ChromuxPixelPlan& plan, const uint16_t* in, const uint32_t* pixels, uint32_t count,
                uint16_t* out)
{
    Blocks(plan, in, pixels, count, out);
}

__attribute__((target("avx2"))) void Avx2Blocks(const ChromuxPixelPlan& plan, const uint16_t* in,
                                                const uint32_t* pixels, uint32_t count, uint16_t* out)
{
    Blocks(plan, in, pixels, count, out);
}

#endif

} // namespace

void ChromuxFirstSteps(const ChromuxPixelPlan& plan, uint32_t r, uint32_t g, uint32_t b, uint16_t* current)
{
    const int n = plan.channels;
    std::fill_n(current, n, uint16_t(0));

    r = Reduce(r, plan.round[0]);
    g = Reduce(g, plan.round[1]);
    b = Reduce(b, plan.round[2]);
    const uint32_t k = std::max({r, g, b});
    chromux::WriteChannel(current, n, plan.black, k);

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
    CChromuxMasksContainer::ApplyPrepared(plan.masks, plan.maskCount, 360 * h, lightness, current);

    // Every contact starts from the values the masks left; channels outside the
    // pixel read as no ink.
    uint16_t snapshot[CChromuxChannelsContactContainer::kSnapshotSlots] = {};
    std::copy_n(current, n, snapshot);
    snapshot[CChromuxChannelsContactContainer::kNoInkSlot] = 65535;
    CChromuxChannelsContactContainer::ApplyPrepared(plan.contacts, plan.contactCount, snapshot, current,
                                                    plan.inkLimitWeight, BlackWeight(plan.blackMode, k));
}

std::vector<ChromuxBlockPath> ChromuxBlockPaths()
{
    using tvrk::base::CpuPath;
    return tvrk::base::CpuPathsOf<ChromuxBlockFn>({
        {CpuPath::Scalar, ScalarBlocks},
#ifdef TVRK_RECIPE_VECTORS
        {CpuPath::Sse2, Sse2Blocks},
        {CpuPath::Avx2, Avx2Blocks},
#endif
    });
}

ChromuxBlockFn ChromuxFastestBlocks()
{
    static const ChromuxBlockFn fastest = tvrk::base::FastestCpuPath(ChromuxBlockPaths());
    return fastest;
}
