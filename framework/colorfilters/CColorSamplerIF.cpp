/*
 * Mixes a tile of 8-bit channel planes into RGB, CMYK or Lab pixels by laying the ramp colour of
 * each channel over the ones before it. FilterPixels picks the mix from the version, production
 * mode and colour space of m_params; each mix runs MixRect with a space policy. MixRect checks the
 * records, builds the per-call tables and textures, and lets MixRow work through the rows. For
 * each pixel a fresh PixelMix carries colour, coverage and ink from channel to channel, so channel
 * order matters. Values run from 0 for full ink to 255 for none.
 */
#include "framework/colorfilters/CColorSamplerIF.h"

#include "framework/cms/ColorConversion.h"
#include "framework/cms/ColorRamp.h"
#include "framework/filters/ImageRecords.h"
#include "libs/color/MixMethods.h"
#include "libs/geometric/CImageRapp.h"
#include "libs/utilities/Boundary.h"

#include <algorithm>
#include <cstring>
#include <memory>

void CColorSamplerIF::SetParameters(const void* params)
{
    // The block is copied as raw bytes, so params must point to a complete one. Ramps, curves and
    // texture images are copied as pointers only and must stay alive while tiles are filtered.
    if (params != nullptr)
        std::memcpy(&m_params, params, sizeof(m_params));
}

void* CColorSamplerIF::GetParameters()
{
    // This is the live block, not a copy: a change made through the pointer affects the next tile.
    return &m_params;
}

int16_t CColorSamplerIF::GetSourceRequest(VRect& sourceBounds, ChannelSelection& sourceChannels,
                                          int32_t& sourceMode, const VRect& bounds,
                                          const ChannelSelection& channels, int32_t mode)
{
    return RequestGivenWithCompositeAndAlpha(sourceBounds, sourceChannels, sourceMode, bounds, channels,
                                             mode);
}

int16_t CColorSamplerIF::FilterTile(const TImageRect* source, const TImageRect* destination,
                                    const VRect* sourceArea, const VRect* destinationArea)
{
    return FilterPixels(source, destination, sourceArea, destinationArea);
}

int16_t CColorSamplerIF::FilterPixels(const TImageRect* source, const TImageRect* destination,
                                      const VRect* sourceArea, const VRect* destinationArea)
{
    // The version is tested first, so the legacy mix runs whatever the production mode and colour
    // space say. With version 2, production mode 1 and colour space 2 lead to MixProductionCMYK,
    // while colour space 1 ends in -1.
    if (m_params.version != 2)
        return MixLegacyRGB(source, destination, sourceArea, destinationArea);
    if ((m_params.productionMode != 0 && m_params.productionMode != 1))
        return -1;
    const bool production = m_params.productionMode == 1;
    if (m_params.colorSpace == 0)
        return production ? MixProductionRGB(source, destination, sourceArea, destinationArea)
                          : MixMethodsRGB(source, destination, sourceArea, destinationArea);
    if (m_params.colorSpace == 2)
        return production ? MixProductionCMYK(source, destination, sourceArea, destinationArea)
                          : MixMethodsCMYK(source, destination, sourceArea, destinationArea);
    if (m_params.colorSpace == 3)
        return production ? MixProductionLab(source, destination, sourceArea, destinationArea)
                          : MixMethodsLab(source, destination, sourceArea, destinationArea);
    return -1;
}

namespace {

using colormix::kMethodAdd;
using colormix::kMethodCorrosion;
using colormix::kMethodMultiply;
using colormix::kMethodNone;
using colormix::kMethodPigment;
using colormix::kMethodTexture;

inline int32_t Mul(int32_t x, int32_t y)
{
    // A byte product scaled back to 0..255 and rounded up. Adding 255 makes 255 an exact identity:
    // Mul(200, 255) is 51255 >> 8 = 200. Mul(200, 128) is 25855 >> 8 = 100.
    return (x * y + 255) >> 8;
}

// Records, areas, depths and planes that the mix would read or write past.
bool Refused(const TColorSamplerParams& p, int32_t count, const TImageRect* source,
             const TImageRect* destination, const VRect* sourceArea, const VRect* destinationArea,
             int32_t components)
{
    if (source == nullptr || destination == nullptr || sourceArea == nullptr || destinationArea == nullptr)
        return true;
    // The source area may be larger than the destination area, since only the destination's rows
    // and columns are walked, but never smaller.
    if (ImageSampleBits(*source) != 8 || ImageSampleBits(*destination) != 8 ||
        ImagePlaneCount(*destination) < components || AreaRows(*sourceArea) < AreaRows(*destinationArea) ||
        AreaColumns(*sourceArea) < AreaColumns(*destinationArea))
        return true;
    const int32_t sourcePlanes = ImagePlaneCount(*source);
    // Only channels that will be mixed are checked. Plane -2 is allowed and means a channel
    // without samples; with 4 source planes, -2 to 3 pass apart from the skipped -1.
    for (int32_t i = 0; i < count; ++i) {
        const int32_t plane = p.planes[i];
        if (plane == -1 || p.methods[i] == kMethodNone)
            continue;
        if (plane < -2 || plane >= sourcePlanes)
            return true;
    }
    return false;
}

// The tone level of value j for channel i: the global curve, the channel's, or j.
inline int32_t CurveLevel(const TColorSamplerParams& p, int32_t i, int32_t j)
{
    const uint8_t* curve = p.globalCurve != nullptr ? p.globalCurve : p.curves[i];
    return curve != nullptr ? curve[j] : j;
}

// Maps each sample value to an ink amount, so the pixel loop needs one lookup in place of a curve
// and two products. Without a curve, sample 55 at opacity 128 and density 255 gives Mul(200, 128)
// = 100, then Mul(100, 255) = 100. Only the first count rows are filled.
void BuildInkTables(const TColorSamplerParams& p, int32_t count, uint8_t table[][256])
{
    const int32_t density = std::clamp(p.supportDensity, 0, 255);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t opacity = std::clamp(p.opacities[i], 0, 255);
        for (int32_t j = 0; j < 256; ++j)
            table[i][j] = static_cast<uint8_t>(Mul(Mul(255 - CurveLevel(p, i, j), opacity), density));
    }
}

// An image that is absent, not 8-bit or without planes leaves its slot null, which MixRow tests
// before it fetches a texel.
void BuildTextures(const TColorSamplerParams& p, int32_t count, std::unique_ptr<CImageRapp>* textures)
{
    for (int32_t i = 0; i < count; ++i) {
        const TImageRect* image = p.textureImages[i];
        if (image != nullptr && ImageSampleBits(*image) == 8 && ImagePlaneCount(*image) > 0)
            textures[i] = std::make_unique<CImageRapp>(image, p.textureRepeats[i]);
    }
}

// The raw value of a channel: its sample, or for a channel without a plane full ink for
// Add, Multiply and Texture and no ink otherwise.
inline int32_t RawValue(int32_t plane, int32_t method, const uint8_t* sample, int32_t planeStep)
{
    if (plane >= 0)
        return sample[static_cast<ptrdiff_t>(plane) * planeStep];
    return (method == kMethodAdd || method == kMethodMultiply || method == kMethodTexture) ? 0 : 255;
}

// The chroma rule: x moved by the offset t, scaled by the room left around 128.
inline int32_t Chroma(int32_t x, int32_t t)
{
    // At x 128 an offset of 20 counts in full and gives 148. At x 228 the room is 256 - 200 = 56,
    // so 56 * 20 >> 8 = 4 gives 232. For a byte x and t from -128 to 127 the result stays within
    // 0..255.
    return x + (((256 - 2 * std::abs(x - 128)) * t) >> 8);
}

// The weighted chroma rule over offsets g (kept) and t (laid on).
inline int32_t WeightedChroma(int32_t g, int32_t t)
{
    // The same rule with g already taken relative to 128, so the 128 is added back at the end: g
    // 100 and t 20 give 100 + 4 + 128 = 232, as Chroma does for x 228.
    return g + (((256 - 2 * std::abs(g)) * t) >> 8) + 128;
}

// The weights add up to 1 and the 0.5 rounds to nearest, so white gives 255, the value the legacy
// mix treats as no key. Colour 200, 100, 50 gives 124.
inline int32_t Luminance(int32_t r, int32_t g, int32_t b)
{
    return static_cast<int32_t>(r * 0.299 + 0.5 + g * 0.587 + b * 0.114);
}

// What one call mixes with: the block, its ramps (the RGB ones for the Lab production
// mix) and what is built from it once per call.
struct Mixing
{
    const TColorSamplerParams& p;
    int32_t count;
    const uint8_t* const* ramps;
    bool weighted;
    bool production;
    // This and textures point at arrays on MixRect's stack. The legacy space leaves the table
    // unfilled, so its Value must not read it.
    const uint8_t (*table)[256];
    const std::unique_ptr<CImageRapp>* textures;
};

// One pixel's colour while its channels are laid on.
struct PixelMix
{
    int32_t col[4] = {255, 255, 255, 255};
    // The lowest value each component has had since the last covering colour; the production mix
    // blends towards it in Store.
    int32_t darkest[4] = {255, 255, 255, 255};
    // Until this is set, Lay takes the first colour as it is instead of mixing it with the
    // starting white.
    bool colourSet = false;
    // The share of the pixel covered so far, 0..255; Background uses it as a ramp index.
    int32_t coverage = 0;
    // The plain sum of the ink laid, which may pass 255, held against maxInk.
    int32_t used = 0;
    // The value of the channel mixed just before, 255 when it left no ink; it sets the front
    // weight of the next one.
    int32_t prev = 255;
    // Index of the covering channel without a plane that is laid on last, or -1 for none.
    int32_t background = -1;
    int32_t key = 255; // the legacy mix's luminance key
};

// B and F of the weighted rules: x kept at weight w (255: whole).
inline int32_t Kept(int32_t x, int32_t w)
{
    // A lower weight moves x towards 255, which has no effect in a product: x 55 at weight 128
    // becomes 255 - Mul(200, 128) = 155, and at weight 0 it becomes 255.
    return w == 255 ? x : 255 - Mul(255 - x, w);
}

// The space policies of the row kernel. Each says how a value becomes ink, how the
// weights are taken, how an Add or Multiply colour, a texture pixel and the background
// are laid on, and what a covering (Pigment, Corrosion) colour leaves behind; the
// kernel does the rest alike for all.

// RGB (3) and CMYK (4): every component mixed alike; the darkest colour kept for the
// production mix.
template <int32_t N> struct ComponentSpace
{
    static constexpr int32_t kComponents = N;
    static constexpr bool kInkTable = true;
    static constexpr bool kTextures = true;

    static void Start(PixelMix&) {}
    // The ink table and the ink limit for Add to Corrosion; other methods keep the raw value.
    static int32_t Value(const Mixing& m, int32_t i, int32_t plane, int32_t method, const uint8_t* sample,
                         int32_t planeStep, int32_t used)
    {
        const int32_t v = RawValue(plane, method, sample, planeStep);
        if (!colormix::MixesFromTable(method))
            return v;
        // Only what is left of the ink limit can be laid: with maxInk 300, used 200 and a table
        // ink of 150, the ink is 100 and the value 155. When nothing is left the difference is 0
        // or negative and counts as no ink.
        int32_t ink = std::min(m.p.maxInk - used, static_cast<int32_t>(m.table[i][v]));
        if (ink < 1)
            ink = 0;
        return 255 - ink;
    }
    static void Weights(const TColorSamplerParams& p, int32_t ink, int32_t prev, int32_t& wb, int32_t& wf)
    {
        // The more ink comes on, the closer the weight of the colour beneath falls to
        // backPredominance: 155 with ink 128 gives 255 - Mul(100, 128) = 205. Without ink it stays
        // 255.
        wb = 255 - Mul(255 - p.backPredominance, ink);
        // The new colour loses weight in the same way, by the ink of the previous channel; after a
        // channel without ink it keeps the full 255.
        wf = 255 - Mul(255 - prev, 255 - p.forePredominance);
    }
    static void Lay(const Mixing& m, PixelMix& s, int32_t method, const uint8_t* c, int32_t wb, int32_t wf)
    {
        if (!s.colourSet) {
            for (int32_t k = 0; k < N; ++k)
                s.col[k] = c[k];
            s.colourSet = true;
        } else if (method == kMethodAdd) {
            // Add sums the inks and stops at full ink. Unweighted, 200 over 100 gives 200 + 100 -
            // 255 = 45, which is inks 55 and 155 making 210.
            for (int32_t k = 0; k < N; ++k) {
                if (m.weighted) {
                    const int32_t d = Mul(255 - c[k], wf) + Mul(255 - s.col[k], wb);
                    s.col[k] = d >= 255 ? 0 : 255 - d;
                } else {
                    s.col[k] = std::max(0, c[k] + s.col[k] - 255);
                }
            }
        } else {
            // Multiply takes the product, so it darkens less than Add: 200 over 100 gives Mul(100,
            // 200) = 79.
            for (int32_t k = 0; k < N; ++k)
                s.col[k] = m.weighted ? Mul(Kept(c[k], wf), Kept(s.col[k], wb)) : Mul(s.col[k], c[k]);
        }
        // The minimum is taken over the ramp colours themselves, not over the mixed result, and
        // includes the first colour.
        for (int32_t k = 0; k < N; ++k)
            s.darkest[k] = std::min(s.darkest[k], static_cast<int32_t>(c[k]));
    }
    static void Covered(PixelMix& s)
    {
        // A covering colour replaces what lies beneath, so darker colours from earlier channels
        // must no longer count.
        for (int32_t k = 0; k < N; ++k)
            s.darkest[k] = s.col[k];
    }
    static void LayTexture(PixelMix& s, const uint8_t* texel, int32_t strength, int32_t keep)
    {
        for (int32_t k = 0; k < N; ++k) {
            // The texel is faded towards white by strength, the colour beneath by keep, and the
            // two are multiplied. Texel 55 at strength 128 gives 155; colour 105 at keep 127 gives
            // 180; the result is Mul(180, 155) = 109.
            const int32_t t = 255 - Mul(255 - texel[k], strength);
            s.col[k] = Mul(255 - Mul(255 - s.col[k], keep), t);
            s.darkest[k] = std::min(s.darkest[k], t);
        }
    }
    static void Background(const Mixing& m, PixelMix& s)
    {
        const uint8_t* ramp = m.ramps[s.background];
        if (m.p.methods[s.background] == kMethodPigment) {
            // The ramp is read by coverage here instead of by a channel value: an uncovered pixel
            // takes entry 0, a fully covered one entry 255. The entry is then multiplied into the
            // mixed colour.
            const uint8_t* e = ramp + 4 * s.coverage;
            for (int32_t k = 0; k < N; ++k)
                s.col[k] = m.weighted
                               ? Mul(Kept(e[k], m.p.forePredominance), Kept(s.col[k], m.p.backPredominance))
                               : Mul(s.col[k], e[k]);
        } else if (s.coverage == 0) {
            // A background that is not Pigment shows only where no ink was laid at all, and then
            // as ramp entry 0.
            for (int32_t k = 0; k < N; ++k)
                s.col[k] = ramp[k];
        }
    }
    static void Store(const Mixing& m, const PixelMix& s, uint8_t* pixel, int32_t planeStep)
    {
        // In production the result moves from the mixed colour towards the darkest one. With
        // darkPredominance 128, colour 100 and darkest 40 give (12700 + 5120 + 255) >> 8 = 70;
        // with 0 the mixed colour stays as it is.
        const int32_t dark = m.p.darkPredominance;
        for (int32_t k = 0; k < N; ++k) {
            const int32_t value =
                m.production ? ((255 - dark) * s.col[k] + dark * s.darkest[k] + 255) >> 8 : s.col[k];
            pixel[k * planeStep] = static_cast<uint8_t>(value);
        }
    }
};

// Lab: L mixed as one RGB component, the chroma bytes a and b by the chroma rule;
// every step stores bytes.
struct LabSpace : ComponentSpace<3>
{
    // MixRow calls these functions through the Space type, so a redeclared one hides the base
    // version at compile time. Value, Weights and Store still come from ComponentSpace. The start
    // is white: full L and both chroma bytes at their neutral 128.
    static void Start(PixelMix& s)
    {
        s.col[0] = 255;
        s.col[1] = 128;
        s.col[2] = 128;
    }
    static void Lay(const Mixing& m, PixelMix& s, int32_t method, const uint8_t* c, int32_t wb, int32_t wf)
    {
        if (!s.colourSet) {
            for (int32_t k = 0; k < 3; ++k)
                s.col[k] = c[k];
            s.colourSet = true;
            return;
        }
        int32_t l = s.col[0];
        if (method == kMethodAdd) {
            if (m.weighted) {
                const int32_t d = Mul(255 - c[0], wf) + Mul(255 - l, wb);
                l = d >= 255 ? 0 : 255 - d;
            } else {
                l = std::max(0, c[0] + l - 255);
            }
        } else {
            l = m.weighted ? Mul(Kept(c[0], wf), Kept(l, wb)) : Mul(l, c[0]);
        }
        s.col[0] = l & 0xFF;
        // Add and Multiply differ in L only; a and b take the same path for both. In the weighted
        // case the two offsets from 128 are scaled by their weights before they are combined.
        for (int32_t k = 1; k < 3; ++k) {
            const int32_t x = m.weighted ? WeightedChroma(Mul(s.col[k] - 128, wb), Mul(c[k] - 128, wf))
                                         : Chroma(s.col[k], c[k] - 128);
            s.col[k] = x & 0xFF;
        }
    }
    // No darkest colour is kept, because this space runs only with production off; the production
    // mix for Lab uses the RGB ramps in ComponentSpace.
    static void Covered(PixelMix&) {}
    static void LayTexture(PixelMix& s, const uint8_t* texel, int32_t strength, int32_t keep)
    {
        const int32_t tl = 255 - Mul(255 - texel[0], strength);
        s.col[0] = Mul(255 - Mul(255 - s.col[0], keep), tl) & 0xFF;
        for (int32_t k = 1; k < 3; ++k) {
            // The texel's chroma counts as an offset from 128: 148 at strength 128 gives Mul(20,
            // 128) = 10, which moves a neutral 128 to 138.
            const int32_t t = Mul(texel[k] - 128, strength);
            const int32_t kept = Mul(s.col[k] - 128, keep) + 128;
            s.col[k] = Chroma(kept, t) & 0xFF;
        }
    }
    static void Background(const Mixing& m, PixelMix& s)
    {
        const TColorSamplerParams& p = m.p;
        const uint8_t* ramp = m.ramps[s.background];
        if (p.methods[s.background] == kMethodPigment) {
            // As in ComponentSpace, coverage picks the entry, but only L is multiplied; a and b
            // move by the chroma rule.
            const uint8_t* e = ramp + 4 * s.coverage;
            if (m.weighted) {
                s.col[0] = Mul(Kept(e[0], p.forePredominance), Kept(s.col[0], p.backPredominance)) & 0xFF;
                for (int32_t k = 1; k < 3; ++k)
                    s.col[k] = WeightedChroma(Mul(s.col[k] - 128, p.backPredominance),
                                              Mul(e[k] - 128, p.forePredominance)) &
                               0xFF;
            } else {
                s.col[0] = Mul(s.col[0], e[0]) & 0xFF;
                for (int32_t k = 1; k < 3; ++k)
                    s.col[k] = Chroma(s.col[k], e[k] - 128) & 0xFF;
            }
        } else if (s.coverage == 0) {
            for (int32_t k = 0; k < 3; ++k)
                s.col[k] = ramp[k];
        }
    }
};

// The legacy RGB mix (any block version but 2): the tone curve and the opacity on every
// method, weights by truncating division, Add and Multiply always weighted and followed
// by the interaction step on the luminance key; no ink table, limit or textures.
struct LegacySpace : ComponentSpace<3>
{
    static constexpr bool kInkTable = false;
    static constexpr bool kTextures = false;

    static int32_t Value(const Mixing& m, int32_t i, int32_t plane, int32_t method, const uint8_t* sample,
                         int32_t planeStep, int32_t)
    {
        const int32_t v =
            CurveLevel(m.p, i, RawValue(plane, method == kMethodTexture ? 0 : method, sample, planeStep));
        // The opacity is applied here since no table is built, and neither supportDensity nor
        // maxInk enters. Value 55 at opacity 128 loses 128 * 200 / 255 = 100 and becomes 155.
        return 255 - std::clamp(m.p.opacities[i], 0, 255) * (255 - v) / 255;
    }
    static void Weights(const TColorSamplerParams& p, int32_t ink, int32_t prev, int32_t& wb, int32_t& wf)
    {
        // Integer division rounds down where Mul rounds up, so the two are not interchangeable:
        // with backPredominance 155 and ink 3 the loss is 300 / 255 = 1, but Mul(100, 3) is 2.
        wb = 255 - (255 - p.backPredominance) * ink / 255;
        wf = 255 - (255 - p.forePredominance) * (255 - prev) / 255;
    }
    static void Lay(const Mixing& m, PixelMix& s, int32_t method, const uint8_t* c, int32_t wb, int32_t wf)
    {
        if (!s.colourSet) {
            for (int32_t k = 0; k < 3; ++k)
                s.col[k] = c[k];
            s.colourSet = true;
            s.key = Luminance(s.col[0], s.col[1], s.col[2]);
            return;
        }
        // Add looks up the luminance of the colour beneath, Multiply that of the new ramp colour.
        // It has to be taken before the loop overwrites s.col.
        const int32_t index =
            method == kMethodAdd ? Luminance(s.col[0], s.col[1], s.col[2]) : Luminance(c[0], c[1], c[2]);
        for (int32_t k = 0; k < 3; ++k) {
            if (method == kMethodAdd) {
                const int32_t d = Mul(255 - c[k], wf) + Mul(255 - s.col[k], wb);
                s.col[k] = d >= 255 ? 0 : 255 - d;
            } else {
                s.col[k] = Mul(Kept(c[k], wf), Kept(s.col[k], wb));
            }
        }
        // The key left by earlier channels picks the table and index the entry in it. A luminance
        // of 255 on either side skips the step.
        const double* interaction = m.p.interactionTables[s.key];
        if (interaction != nullptr && s.key != 255 && index != 255) {
            // The entry scales the ink of the mixed colour: 0.5 gives f = 128, which turns a
            // component of 55 into 255 - Mul(200, 128) = 155. Clamping comes before the cast
            // because converting a double that does not fit an int is undefined.
            const double scaled = std::clamp(interaction[index] * 255 + 0.5, 0.0, 255.0);
            const int32_t f = static_cast<int32_t>(scaled);
            for (int32_t k = 0; k < 3; ++k)
                s.col[k] = 255 - Mul(255 - s.col[k], f);
        }
        // White never becomes the key, so a white layer leaves the former key in force for the
        // next channel.
        if (index != 255)
            s.key = index;
    }
    // What lies beneath no longer shows as it was, so the key starts again from the colour just
    // set.
    static void Covered(PixelMix& s) { s.key = Luminance(s.col[0], s.col[1], s.col[2]); }
};

// One row of pixels: every channel of a pixel laid on in order by the space's rules.
// x and y are the first pixel's position in the destination's bounds (texture fetches).
template <class Space>
void MixRow(const Mixing& m, const uint8_t* sample, const TImageRect& source, uint8_t* pixel,
            const TImageRect& destination, int32_t columns, int32_t x, int32_t y)
{
    constexpr int32_t N = Space::kComponents;
    const TColorSamplerParams& p = m.p;
    for (int32_t column = 0; column < columns;
         ++column, sample += source.ColumnStep, pixel += destination.ColumnStep) {
        PixelMix s;
        Space::Start(s);
        for (int32_t i = 0; i < m.count; ++i) {
            const int32_t plane = p.planes[i];
            const int32_t method = p.methods[i];
            // A skipped channel leaves the state alone, so the next one is weighted against the
            // last channel that was mixed.
            if (plane == -1 || method == kMethodNone)
                continue;
            int32_t v = Space::Value(m, i, plane, method, sample, source.PlaneStep, s.used);
            const int32_t ink = 255 - v;
            const uint8_t* ramp = m.ramps[i];
            int32_t wb = 0, wf = 0;
            // Reads s.prev while it still belongs to the previous channel; it is replaced at the
            // end of the loop.
            Space::Weights(p, ink, s.prev, wb, wf);
            if ((method == kMethodAdd || method == kMethodMultiply) && v != 255 && ramp != nullptr) {
                // Ramp entries are 4 bytes apart whatever the number of components, so value 100
                // starts at byte 400.
                Space::Lay(m, s, method, ramp + 4 * v, wb, wf);
            } else if (colormix::Covers(method)) {
                if (plane == -2) {
                    // The background is only noted here, as it depends on the coverage of all
                    // channels. It must come before any colour is set; among several such channels
                    // the last one wins.
                    if (!s.colourSet && ramp != nullptr)
                        s.background = i;
                } else if (v != 255 && ramp != nullptr) {
                    if (method == kMethodPigment) {
                        // Pigment blends the first ramp entry with the colour beneath by the
                        // amount of ink. The call works on four bytes, so spaces with three
                        // components pass 0 as the fourth.
                        uint8_t second[4] = {static_cast<uint8_t>(s.col[0]), static_cast<uint8_t>(s.col[1]),
                                             static_cast<uint8_t>(s.col[2]),
                                             static_cast<uint8_t>(N == 4 ? s.col[3] : 0)};
                        uint8_t out[4];
                        InterpolateColor4(ramp, second, ink, out, 256);
                        for (int32_t k = 0; k < N; ++k)
                            s.col[k] = out[k];
                    } else {
                        // Corrosion takes the ramp entry for its value outright, and nothing of
                        // the colour beneath remains.
                        for (int32_t k = 0; k < N; ++k)
                            s.col[k] = ramp[4 * v + k];
                    }
                    s.colourSet = true;
                    Space::Covered(s);
                }
            } else if constexpr (Space::kTextures) {
                if (method == kMethodTexture && v != 255 && m.textures[i] != nullptr) {
                    uint8_t texel[kImageRectChannels] = {};
                    // The position is counted in the destination's bounds and not from the start
                    // of the row, so the pattern carries on from one area to the next. A result of
                    // 0 lays nothing.
                    if (m.textures[i]->GetPixel(x + column, y, texel, p.textureOffsetsX[i],
                                                p.textureOffsetsY[i], p.textureModes[i]) != 0) {
                        // Ink tables do not apply to textures, so the opacity enters here.
                        const int32_t strength = Mul(ink, std::clamp(p.opacities[i], 0, 255));
                        const int32_t alphaPlane = p.textureAlphaPlanes[i];
                        const int32_t a = alphaPlane >= 0 && alphaPlane < ImagePlaneCount(*p.textureImages[i])
                                              ? texel[alphaPlane]
                                              : 0;
                        // The colour beneath is reduced by the larger of strength and texture
                        // alpha, so an opaque texel hides it even at low strength.
                        Space::LayTexture(s, texel, strength, 255 - std::max(strength, a));
                        s.colourSet = true;
                        // Once laid, the texture counts as no ink: coverage, the ink sum and the
                        // next channel's weight stay free of it.
                        v = 255;
                    }
                }
            }
            const int32_t laid = 255 - v;
            s.prev = v;
            // Each layer covers only its share of what is still open: 128 over 128 gives 128 + 128
            // - 64 = 192. The sum cannot pass 255, which keeps Background inside a ramp of 256
            // entries.
            s.coverage = s.coverage + laid - laid * s.coverage / 255;
            s.used += laid;
        }
        if (s.background != -1)
            Space::Background(m, s);
        Space::Store(m, s, pixel, destination.PlaneStep);
    }
}

// The frame of every kernel: the refusals, the tables of the call, then row by row.
template <class Space>
int16_t MixRect(const TColorSamplerParams& p, const uint8_t* const* ramps, bool production,
                const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                const VRect* destinationArea)
{
    // The clamp keeps every later loop inside the arrays sized by kColorSamplerChannels, whatever
    // count the block carries.
    const int32_t count = std::clamp(p.channelCount, 0, kColorSamplerChannels);
    if (Refused(p, count, source, destination, sourceArea, destinationArea, Space::kComponents))
        return -1;
    uint8_t table[kColorSamplerChannels][256];
    if constexpr (Space::kInkTable)
        BuildInkTables(p, count, table);
    std::unique_ptr<CImageRapp> textures[kColorSamplerChannels];
    if constexpr (Space::kTextures)
        BuildTextures(p, count, textures);
    // With both predominances at 255 the weights would change nothing, so the simpler unweighted
    // formulas are used.
    const Mixing m{p,          count, ramps,   p.backPredominance != 255 || p.forePredominance != 255,
                   production, table, textures};
    const int32_t rows = AreaRows(*destinationArea);
    const int32_t columns = AreaColumns(*destinationArea);
    // The areas count from the first byte of Data; Bounds is added only for the texture position.
    const int32_t x = destination->Bounds.left + destinationArea->left;
    for (int32_t row = 0; row < rows; ++row) {
        // The offsets are widened before multiplying, so a large image does not overflow 32 bits.
        const uint8_t* sourceRow = source->Data +
                                   static_cast<ptrdiff_t>(sourceArea->top + row) * source->RowStep +
                                   static_cast<ptrdiff_t>(sourceArea->left) * source->ColumnStep;
        uint8_t* destinationRow = destination->Data +
                                  static_cast<ptrdiff_t>(destinationArea->top + row) * destination->RowStep +
                                  static_cast<ptrdiff_t>(destinationArea->left) * destination->ColumnStep;
        MixRow<Space>(m, sourceRow, *source, destinationRow, *destination, columns, x,
                      destination->Bounds.top + destinationArea->top + row);
    }
    return 0;
}

} // namespace

int16_t CColorSamplerIF::MixLegacyRGB(const TImageRect* source, const TImageRect* destination,
                                      const VRect* sourceArea, const VRect* destinationArea)
{
    return MixRect<LegacySpace>(m_params, m_params.ramps, false, source, destination, sourceArea,
                                destinationArea);
}

int16_t CColorSamplerIF::MixMethodsRGB(const TImageRect* source, const TImageRect* destination,
                                       const VRect* sourceArea, const VRect* destinationArea)
{
    return MixRect<ComponentSpace<3>>(m_params, m_params.ramps, false, source, destination, sourceArea,
                                      destinationArea);
}

int16_t CColorSamplerIF::MixProductionRGB(const TImageRect* source, const TImageRect* destination,
                                          const VRect* sourceArea, const VRect* destinationArea)
{
    return MixRect<ComponentSpace<3>>(m_params, m_params.ramps, true, source, destination, sourceArea,
                                      destinationArea);
}

int16_t CColorSamplerIF::MixMethodsCMYK(const TImageRect* source, const TImageRect* destination,
                                        const VRect* sourceArea, const VRect* destinationArea)
{
    return MixRect<ComponentSpace<4>>(m_params, m_params.ramps, false, source, destination, sourceArea,
                                      destinationArea);
}

int16_t CColorSamplerIF::MixProductionCMYK(const TImageRect* source, const TImageRect* destination,
                                           const VRect* sourceArea, const VRect* destinationArea)
{
    return MixRect<ComponentSpace<4>>(m_params, m_params.ramps, true, source, destination, sourceArea,
                                      destinationArea);
}

int16_t CColorSamplerIF::MixMethodsLab(const TImageRect* source, const TImageRect* destination,
                                       const VRect* sourceArea, const VRect* destinationArea)
{
    return MixRect<LabSpace>(m_params, m_params.ramps, false, source, destination, sourceArea,
                             destinationArea);
}

// The production mix of the RGB ramps, then (when asked) its own area converted to Lab.
int16_t CColorSamplerIF::MixProductionLab(const TImageRect* source, const TImageRect* destination,
                                          const VRect* sourceArea, const VRect* destinationArea)
{
    // The destination first receives RGB in its three planes; the conversion below then works in
    // place on the same bytes.
    const int16_t code = MixRect<ComponentSpace<3>>(m_params, m_params.rgbRamps, true, source, destination,
                                                    sourceArea, destinationArea);
    if (code != 0 || m_params.convertToLab == 0)
        return code;
    const int32_t rows = AreaRows(*destinationArea);
    const int32_t columns = AreaColumns(*destinationArea);
    if (rows == 0 || columns == 0)
        return 0;
    // Only this call's area: a record over the same bytes that starts at the area.
    TImageRect band = *destination;
    band.Data = destination->Data + static_cast<ptrdiff_t>(destinationArea->top) * destination->RowStep +
                static_cast<ptrdiff_t>(destinationArea->left) * destination->ColumnStep;
    // The bounds are rebased to zero to match the moved Data pointer; the steps stay those of the
    // full image.
    band.Bounds = VRect{0, 0, rows, columns};
    // The conversion gets a local copy whose last byte is forced to zero, so a name that fills the
    // whole field still ends. args holds a pointer to it, so the copy must outlive the call.
    char profile[sizeof(m_params.rgbRampProfile)];
    std::memcpy(profile, m_params.rgbRampProfile, sizeof(profile));
    profile[sizeof(profile) - 1] = 0;
    ColorConversionArgs args(0, 3);
    args.m_sourceProfile = profile;
    args.m_intent = 3;
    // The mixed colours stand even when the Lab step fails; the failure is logged.
    tvrk::AtBoundary("CColorSamplerIF Lab conversion", -1, [&] { StConvertPixels(&band, args); });
    return 0;
}
