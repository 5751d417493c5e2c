/*
 * Mixes the planes of an 8-bit source, each treated as a layer of ink with its own method, into a
 * three- or four-component 8-bit colour image. SetParameters stores the block that steers this;
 * FilterTile passes to FilterPixels, which checks the block and picks one of four thin wrappers
 * around Mix. Mix rejects bad input before it writes, prepares ink tables and textures once, then
 * lays the channels pixel by pixel in index order. Source levels count downwards: 255 is no ink
 * and 0 is full ink.
 */
#include "framework/filters/color/CColorSamplerIF.h"

#include "framework/cms/ColorRamp.h"
#include "framework/filters/ImageRecords.h"
#include "libs/geometric/CImageRapp.h"

#include <algorithm>
#include <cstring>
#include <memory>

// Copies the block byte for byte, so the curves, ramps and texture images it points to are not
// duplicated and must stay alive while tiles are filtered. Null keeps the current block.
void CColorSamplerIF::SetParameters(const void* params)
{
    if (params != nullptr)
        std::memcpy(&m_params, params, sizeof(m_params));
}

// Hands out the live block, not a copy: a change made through the pointer applies to the next
// tile.
void* CColorSamplerIF::GetParameters()
{
    return &m_params;
}

// Each output pixel needs only the source pixel at the same place, so bounds and mode pass through
// unchanged.
int16_t CColorSamplerIF::GetSourceRequest(VRect& sourceBounds, ChannelSelection& sourceChannels,
                                          int32_t& sourceMode, const VRect& bounds,
                                          const ChannelSelection& channels, int32_t mode)
{
    sourceBounds = bounds;
    sourceMode = mode;
    sourceChannels = channels;
    // These two entries are overridden in the copy, so they must follow the assignment above; the
    // caller's own selection is untouched.
    sourceChannels.mask[kChannelListComposite] = InheritMask;
    sourceChannels.mask[kChannelListAlpha] = InheritMask;
    return 0;
}

int16_t CColorSamplerIF::FilterTile(const TImageRect* source, const TImageRect* destination,
                                    const VRect* sourceArea, const VRect* destinationArea)
{
    return FilterPixels(source, destination, sourceArea, destinationArea);
}

// Colour space 0 mixes three components and 2 mixes four. Another value, a version other than 2 or
// a production mode outside 0 and 1 answers -1 with nothing written.
int16_t CColorSamplerIF::FilterPixels(const TImageRect* source, const TImageRect* destination,
                                      const VRect* sourceArea, const VRect* destinationArea)
{
    if (m_params.version != 2 || (m_params.productionMode != 0 && m_params.productionMode != 1))
        return -1;
    const bool production = m_params.productionMode == 1;
    if (m_params.colorSpace == 0)
        return production ? MixProductionRGB(source, destination, sourceArea, destinationArea)
                          : MixMethodsRGB(source, destination, sourceArea, destinationArea);
    if (m_params.colorSpace == 2)
        return production ? MixProductionCMYK(source, destination, sourceArea, destinationArea)
                          : MixMethodsCMYK(source, destination, sourceArea, destinationArea);
    return -1;
}

int16_t CColorSamplerIF::MixMethodsRGB(const TImageRect* source, const TImageRect* destination,
                                       const VRect* sourceArea, const VRect* destinationArea)
{
    return Mix(source, destination, sourceArea, destinationArea, 3, false);
}

int16_t CColorSamplerIF::MixProductionRGB(const TImageRect* source, const TImageRect* destination,
                                          const VRect* sourceArea, const VRect* destinationArea)
{
    return Mix(source, destination, sourceArea, destinationArea, 3, true);
}

int16_t CColorSamplerIF::MixMethodsCMYK(const TImageRect* source, const TImageRect* destination,
                                        const VRect* sourceArea, const VRect* destinationArea)
{
    return Mix(source, destination, sourceArea, destinationArea, 4, false);
}

int16_t CColorSamplerIF::MixProductionCMYK(const TImageRect* source, const TImageRect* destination,
                                           const VRect* sourceArea, const VRect* destinationArea)
{
    return Mix(source, destination, sourceArea, destinationArea, 4, true);
}

namespace {

constexpr int32_t kDisable = 1;
constexpr int32_t kAdd = 2;
constexpr int32_t kMultiply = 3;
constexpr int32_t kPigment = 4;
constexpr int32_t kCorrosion = 5;
constexpr int32_t kTexture = 6;

// Scales x by y / 256, rounded up, for values from 0 to 255. The rounding makes 255 an exact
// identity: Mul(200, 255) = (51000 + 255) >> 8 = 200. Zero stays zero.
inline int32_t Mul(int32_t x, int32_t y)
{
    return (x * y + 255) >> 8;
}

} // namespace

int16_t CColorSamplerIF::Mix(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                             const VRect* destinationArea, int32_t components, bool production)
{
    if (source == nullptr || destination == nullptr || sourceArea == nullptr || destinationArea == nullptr)
        return -1;
    const TColorSamplerParams& p = m_params;
    // The clamp keeps the loops inside the fixed arrays of the block. The size of the run comes
    // from the destination area; the source area may be larger but not smaller.
    const int32_t count = std::clamp(p.channelCount, 0, kColorSamplerChannels);
    const int32_t rows = AreaRows(*destinationArea);
    const int32_t columns = AreaColumns(*destinationArea);
    const int32_t sourcePlanes = ImagePlaneCount(*source);
    if (ImageSampleBits(*source) != 8 || ImageSampleBits(*destination) != 8 ||
        ImagePlaneCount(*destination) < components || AreaRows(*sourceArea) < rows ||
        AreaColumns(*sourceArea) < columns)
        return -1;
    for (int32_t i = 0; i < count; ++i) {
        // Plane -1 and a disabled method both switch a channel off, so its plane number is not
        // checked. Plane -2 is a channel without a source plane; other values must name an
        // existing plane.
        const int32_t plane = p.planes[i];
        if (plane == -1 || p.methods[i] == kDisable)
            continue;
        if (plane < -2 || plane >= sourcePlanes)
            return -1;
    }

    // Ink tables and texture fetchers, once per call.
    uint8_t table[kColorSamplerChannels][256];
    const int32_t density = std::clamp(p.supportDensity, 0, 255);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t opacity = std::clamp(p.opacities[i], 0, 255);
        // A global curve replaces the curves of all channels; with neither, the level is used as
        // it is.
        const uint8_t* curve = p.globalCurve != nullptr ? p.globalCurve : p.curves[i];
        for (int32_t j = 0; j < 256; ++j) {
            const int32_t level = curve != nullptr ? curve[j] : j;
            // Maps a source level to its ink amount. Without a curve, level 55 at opacity 128 and
            // density 255 gives Mul(200, 128) = 100, then Mul(100, 255) = 100.
            table[i][j] = static_cast<uint8_t>(Mul(Mul(255 - level, opacity), density));
        }
    }
    std::unique_ptr<CImageRapp> textures[kColorSamplerChannels];
    for (int32_t i = 0; i < count; ++i) {
        const TImageRect* image = p.textureImages[i];
        // An image that is missing, not 8-bit or without planes leaves a null entry, and the pixel
        // loop then paints no texture for that channel.
        if (image != nullptr && ImageSampleBits(*image) == 8 && ImagePlaneCount(*image) > 0)
            textures[i] = std::make_unique<CImageRapp>(image, p.textureRepeats[i]);
    }

    // With both values at 255 the weights wb and wf are 255 too and Mul by 255 changes nothing, so
    // the plain formulas give the same result with less work.
    const bool weighted = p.backPredominance != 255 || p.forePredominance != 255;
    const int32_t dark = p.darkPredominance;
    const uint8_t* sourceBase = source->Data;
    uint8_t* destinationBase = destination->Data;
    for (int32_t row = 0; row < rows; ++row) {
        // Widening to ptrdiff_t before the multiplication keeps large images from overflowing 32
        // bits.
        const uint8_t* sourceRow = sourceBase +
                                   static_cast<ptrdiff_t>(sourceArea->top + row) * source->RowStep +
                                   static_cast<ptrdiff_t>(sourceArea->left) * source->ColumnStep;
        uint8_t* destinationRow = destinationBase +
                                  static_cast<ptrdiff_t>(destinationArea->top + row) * destination->RowStep +
                                  static_cast<ptrdiff_t>(destinationArea->left) * destination->ColumnStep;
        for (int32_t column = 0; column < columns; ++column) {
            const uint8_t* sample = sourceRow + static_cast<ptrdiff_t>(column) * source->ColumnStep;
            int32_t col[4] = {255, 255, 255, 255};
            // Holds the lowest value per component among the colours laid so far; only the
            // production result uses it.
            int32_t darkest[4] = {255, 255, 255, 255};
            bool colourSet = false;
            int32_t coverage = 0;
            int32_t used = 0;
            int32_t prev = 255;
            int32_t background = -1;
            for (int32_t i = 0; i < count; ++i) {
                const int32_t plane = p.planes[i];
                const int32_t method = p.methods[i];
                if (plane == -1 || method == kDisable)
                    continue;
                int32_t v;
                if (plane >= 0)
                    v = sample[static_cast<ptrdiff_t>(plane) * source->PlaneStep];
                else
                    v = (method == kAdd || method == kMultiply || method == kTexture) ? 0 : 255;
                // These four methods pass through the ink table and the ink limit; texture keeps
                // its raw level and applies its opacity later.
                if (method >= kAdd && method <= kCorrosion) {
                    // Ink is cut to what the limit leaves: maxInk 300 with 250 used turns 100 into
                    // 50, so v becomes 205. Once the limit is spent the result is 0, not negative.
                    int32_t ink = std::min(p.maxInk - used, static_cast<int32_t>(table[i][v]));
                    if (ink < 1)
                        ink = 0;
                    v = 255 - ink;
                }
                const int32_t ink = 255 - v;
                const uint8_t* ramp = p.ramps[i];
                // The weight of the colour below falls as this channel's ink grows:
                // backPredominance 155 and ink 128 give 255 - Mul(100, 128) = 205. The next line
                // weights the new colour by the ink of the previous active channel.
                const int32_t wb = 255 - Mul(255 - p.backPredominance, ink);
                const int32_t wf = 255 - Mul(255 - prev, 255 - p.forePredominance);
                if ((method == kAdd || method == kMultiply) && v != 255 && ramp != nullptr) {
                    const uint8_t* c = ramp + 4 * v;
                    // The first colour is taken straight from the ramp, four bytes per level,
                    // since there is nothing below to mix it with.
                    if (!colourSet) {
                        for (int32_t k = 0; k < components; ++k)
                            col[k] = c[k];
                        colourSet = true;
                    } else if (method == kAdd) {
                        for (int32_t k = 0; k < components; ++k) {
                            if (weighted) {
                                // Adds the weighted distances from 255. Unweighted, 200 over 180
                                // gives 55 + 75 = 130 and so 125; a sum of 255 or more ends at 0.
                                const int32_t d = Mul(255 - c[k], wf) + Mul(255 - col[k], wb);
                                col[k] = d >= 255 ? 0 : 255 - d;
                            } else {
                                col[k] = std::max(0, c[k] + col[k] - 255);
                            }
                        }
                    } else {
                        for (int32_t k = 0; k < components; ++k) {
                            if (weighted) {
                                const int32_t b = wb == 255 ? col[k] : 255 - Mul(255 - col[k], wb);
                                const int32_t f = wf == 255 ? c[k] : 255 - Mul(255 - c[k], wf);
                                col[k] = Mul(f, b);
                            } else {
                                // Multiplying darkens less than adding: 200 and 180 give 141 here.
                                col[k] = Mul(col[k], c[k]);
                            }
                        }
                    }
                    for (int32_t k = 0; k < components; ++k)
                        darkest[k] = std::min(darkest[k], static_cast<int32_t>(c[k]));
                } else if (method == kPigment || method == kCorrosion) {
                    if (plane == -2) {
                        // A background is only noted here, because its strength depends on the
                        // coverage of the channels still to come. It counts only before a colour
                        // is laid, and a later candidate replaces an earlier one.
                        if (!colourSet && ramp != nullptr)
                            background = i;
                    } else if (v != 255 && ramp != nullptr) {
                        if (method == kPigment) {
                            // The colour so far has to be narrowed to four bytes for the
                            // interpolation; with three components the fourth is filled with 0.
                            uint8_t second[4] = {static_cast<uint8_t>(col[0]), static_cast<uint8_t>(col[1]),
                                                 static_cast<uint8_t>(col[2]),
                                                 static_cast<uint8_t>(components == 4 ? col[3] : 0)};
                            uint8_t out[4];
                            InterpolateColor4(ramp, second, ink, out, 256);
                            for (int32_t k = 0; k < components; ++k)
                                col[k] = out[k];
                        } else {
                            // Corrosion replaces the colour below outright, whatever the amount of
                            // ink.
                            for (int32_t k = 0; k < components; ++k)
                                col[k] = ramp[4 * v + k];
                        }
                        colourSet = true;
                        // Both methods cover what lies below, so the darkest record restarts from
                        // the new colour.
                        for (int32_t k = 0; k < components; ++k)
                            darkest[k] = col[k];
                    }
                } else if (method == kTexture && v != 255 && textures[i] != nullptr) {
                    uint8_t texel[kImageRectChannels] = {};
                    // Positions are taken in image coordinates, not from the tile corner, so the
                    // texture continues across tile borders.
                    const int32_t x = destination->Bounds.left + destinationArea->left + column;
                    const int32_t y = destination->Bounds.top + destinationArea->top + row;
                    if (textures[i]->GetPixel(x, y, texel, p.textureOffsetsX[i], p.textureOffsetsY[i],
                                              p.textureModes[i]) != 0) {
                        const int32_t s = Mul(ink, std::clamp(p.opacities[i], 0, 255));
                        const int32_t alphaPlane = p.textureAlphaPlanes[i];
                        const int32_t a = alphaPlane >= 0 && alphaPlane < ImagePlaneCount(*p.textureImages[i])
                                              ? texel[alphaPlane]
                                              : 0;
                        // The stronger of texture strength and alpha decides how much of the
                        // colour below remains. With s = 255 nothing remains and the texel shows
                        // alone; with both at 0 the colour is unchanged.
                        const int32_t keep = 255 - std::max(s, a);
                        for (int32_t k = 0; k < components; ++k) {
                            const int32_t t = 255 - Mul(255 - texel[k], s);
                            col[k] = Mul(255 - Mul(255 - col[k], keep), t);
                            darkest[k] = std::min(darkest[k], t);
                        }
                        colourSet = true;
                        // A painted texture thus adds nothing to the coverage or the ink used, and
                        // the next channel sees no ink before it.
                        v = 255;
                    }
                }
                const int32_t laid = 255 - v;
                prev = v;
                // Joins the layers as overlapping areas: 128 and 128 give 256 - 64 = 192. The
                // result never passes 255, so it can index a ramp below, while used is a plain
                // sum.
                coverage = coverage + laid - laid * coverage / 255;
                used += laid;
            }
            if (background != -1) {
                const uint8_t* ramp = p.ramps[background];
                if (p.methods[background] == kPigment) {
                    // Coverage serves directly as the ramp level: bare pixels take entry 0, full
                    // ink, and covered ones a fainter entry. A corrosion background shows only
                    // where coverage is 0.
                    const uint8_t* e = ramp + 4 * coverage;
                    for (int32_t k = 0; k < components; ++k) {
                        if (weighted) {
                            const int32_t b = p.backPredominance == 255
                                                  ? col[k]
                                                  : 255 - Mul(255 - col[k], p.backPredominance);
                            const int32_t f =
                                p.forePredominance == 255 ? e[k] : 255 - Mul(255 - e[k], p.forePredominance);
                            col[k] = Mul(f, b);
                        } else {
                            col[k] = Mul(col[k], e[k]);
                        }
                    }
                } else if (coverage == 0) {
                    for (int32_t k = 0; k < components; ++k)
                        col[k] = ramp[k];
                }
            }
            uint8_t* pixel = destinationRow + static_cast<ptrdiff_t>(column) * destination->ColumnStep;
            for (int32_t k = 0; k < components; ++k) {
                // The two weights add up to 255. With dark 51, colour 200 and darkest 100 give
                // (40800 + 5100 + 255) >> 8 = 180; dark 0 returns the mixed colour unchanged.
                const int32_t value =
                    production ? ((255 - dark) * col[k] + dark * darkest[k] + 255) >> 8 : col[k];
                pixel[k * destination->PlaneStep] = static_cast<uint8_t>(value);
            }
        }
    }
    return 0;
}
