#include "framework/colorfilters/CColorSamplerIF.h"

#include "framework/cms/ColorConversion.h"
#include "framework/cms/ColorRamp.h"
#include "framework/filters/ImageRecords.h"
#include "libs/geometric/CImageRapp.h"
#include "libs/utilities/Boundary.h"

#include <algorithm>
#include <cstring>
#include <memory>

void CColorSamplerIF::SetParameters(const void* params)
{
    if (params != nullptr)
        std::memcpy(&m_params, params, sizeof(m_params));
}

void* CColorSamplerIF::GetParameters()
{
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

int16_t CColorSamplerIF::MixLegacyRGB(const TImageRect* source, const TImageRect* destination,
                                      const VRect* sourceArea, const VRect* destinationArea)
{
    return MixLegacy(source, destination, sourceArea, destinationArea);
}

int16_t CColorSamplerIF::MixMethodsLab(const TImageRect* source, const TImageRect* destination,
                                       const VRect* sourceArea, const VRect* destinationArea)
{
    return MixLab(source, destination, sourceArea, destinationArea);
}

int16_t CColorSamplerIF::MixProductionLab(const TImageRect* source, const TImageRect* destination,
                                          const VRect* sourceArea, const VRect* destinationArea)
{
    const int16_t code = Mix(source, destination, sourceArea, destinationArea, 3, true, m_params.rgbRamps);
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
    band.Bounds = VRect{0, 0, rows, columns};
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

int16_t CColorSamplerIF::MixMethodsRGB(const TImageRect* source, const TImageRect* destination,
                                       const VRect* sourceArea, const VRect* destinationArea)
{
    return Mix(source, destination, sourceArea, destinationArea, 3, false, m_params.ramps);
}

int16_t CColorSamplerIF::MixProductionRGB(const TImageRect* source, const TImageRect* destination,
                                          const VRect* sourceArea, const VRect* destinationArea)
{
    return Mix(source, destination, sourceArea, destinationArea, 3, true, m_params.ramps);
}

int16_t CColorSamplerIF::MixMethodsCMYK(const TImageRect* source, const TImageRect* destination,
                                        const VRect* sourceArea, const VRect* destinationArea)
{
    return Mix(source, destination, sourceArea, destinationArea, 4, false, m_params.ramps);
}

int16_t CColorSamplerIF::MixProductionCMYK(const TImageRect* source, const TImageRect* destination,
                                           const VRect* sourceArea, const VRect* destinationArea)
{
    return Mix(source, destination, sourceArea, destinationArea, 4, true, m_params.ramps);
}

namespace {

constexpr int32_t kDisable = 1;
constexpr int32_t kAdd = 2;
constexpr int32_t kMultiply = 3;
constexpr int32_t kPigment = 4;
constexpr int32_t kCorrosion = 5;
constexpr int32_t kTexture = 6;

inline int32_t Mul(int32_t x, int32_t y)
{
    return (x * y + 255) >> 8;
}

// Records, areas, depths and planes that the mix would read or write past.
bool Refused(const TColorSamplerParams& p, int32_t count, const TImageRect* source,
             const TImageRect* destination, const VRect* sourceArea, const VRect* destinationArea,
             int32_t components)
{
    if (source == nullptr || destination == nullptr || sourceArea == nullptr || destinationArea == nullptr)
        return true;
    if (ImageSampleBits(*source) != 8 || ImageSampleBits(*destination) != 8 ||
        ImagePlaneCount(*destination) < components || AreaRows(*sourceArea) < AreaRows(*destinationArea) ||
        AreaColumns(*sourceArea) < AreaColumns(*destinationArea))
        return true;
    const int32_t sourcePlanes = ImagePlaneCount(*source);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t plane = p.planes[i];
        if (plane == -1 || p.methods[i] == kDisable)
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

void BuildInkTables(const TColorSamplerParams& p, int32_t count, uint8_t table[][256])
{
    const int32_t density = std::clamp(p.supportDensity, 0, 255);
    for (int32_t i = 0; i < count; ++i) {
        const int32_t opacity = std::clamp(p.opacities[i], 0, 255);
        for (int32_t j = 0; j < 256; ++j)
            table[i][j] = static_cast<uint8_t>(Mul(Mul(255 - CurveLevel(p, i, j), opacity), density));
    }
}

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
    return (method == kAdd || method == kMultiply || method == kTexture) ? 0 : 255;
}

// The chroma rule: x moved by the offset t, scaled by the room left around 128.
inline int32_t Chroma(int32_t x, int32_t t)
{
    return x + (((256 - 2 * std::abs(x - 128)) * t) >> 8);
}

// The weighted chroma rule over offsets g (kept) and t (laid on).
inline int32_t WeightedChroma(int32_t g, int32_t t)
{
    return g + (((256 - 2 * std::abs(g)) * t) >> 8) + 128;
}

inline int32_t Luminance(int32_t r, int32_t g, int32_t b)
{
    return static_cast<int32_t>(r * 0.299 + 0.5 + g * 0.587 + b * 0.114);
}

} // namespace

int16_t CColorSamplerIF::Mix(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                             const VRect* destinationArea, int32_t components, bool production,
                             const uint8_t* const* ramps)
{
    const TColorSamplerParams& p = m_params;
    const int32_t count = std::clamp(p.channelCount, 0, kColorSamplerChannels);
    if (Refused(p, count, source, destination, sourceArea, destinationArea, components))
        return -1;
    const int32_t rows = AreaRows(*destinationArea);
    const int32_t columns = AreaColumns(*destinationArea);

    // Ink tables and texture readers, once per call.
    uint8_t table[kColorSamplerChannels][256];
    BuildInkTables(p, count, table);
    std::unique_ptr<CImageRapp> textures[kColorSamplerChannels];
    BuildTextures(p, count, textures);

    const bool weighted = p.backPredominance != 255 || p.forePredominance != 255;
    const int32_t dark = p.darkPredominance;
    const uint8_t* sourceBase = source->Data;
    uint8_t* destinationBase = destination->Data;
    for (int32_t row = 0; row < rows; ++row) {
        const uint8_t* sourceRow = sourceBase +
                                   static_cast<ptrdiff_t>(sourceArea->top + row) * source->RowStep +
                                   static_cast<ptrdiff_t>(sourceArea->left) * source->ColumnStep;
        uint8_t* destinationRow = destinationBase +
                                  static_cast<ptrdiff_t>(destinationArea->top + row) * destination->RowStep +
                                  static_cast<ptrdiff_t>(destinationArea->left) * destination->ColumnStep;
        for (int32_t column = 0; column < columns; ++column) {
            const uint8_t* sample = sourceRow + static_cast<ptrdiff_t>(column) * source->ColumnStep;
            int32_t col[4] = {255, 255, 255, 255};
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
                int32_t v = RawValue(plane, method, sample, source->PlaneStep);
                if (method >= kAdd && method <= kCorrosion) {
                    int32_t ink = std::min(p.maxInk - used, static_cast<int32_t>(table[i][v]));
                    if (ink < 1)
                        ink = 0;
                    v = 255 - ink;
                }
                const int32_t ink = 255 - v;
                const uint8_t* ramp = ramps[i];
                const int32_t wb = 255 - Mul(255 - p.backPredominance, ink);
                const int32_t wf = 255 - Mul(255 - prev, 255 - p.forePredominance);
                if ((method == kAdd || method == kMultiply) && v != 255 && ramp != nullptr) {
                    const uint8_t* c = ramp + 4 * v;
                    if (!colourSet) {
                        for (int32_t k = 0; k < components; ++k)
                            col[k] = c[k];
                        colourSet = true;
                    } else if (method == kAdd) {
                        for (int32_t k = 0; k < components; ++k) {
                            if (weighted) {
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
                                col[k] = Mul(col[k], c[k]);
                            }
                        }
                    }
                    for (int32_t k = 0; k < components; ++k)
                        darkest[k] = std::min(darkest[k], static_cast<int32_t>(c[k]));
                } else if (method == kPigment || method == kCorrosion) {
                    if (plane == -2) {
                        if (!colourSet && ramp != nullptr)
                            background = i;
                    } else if (v != 255 && ramp != nullptr) {
                        if (method == kPigment) {
                            uint8_t second[4] = {static_cast<uint8_t>(col[0]), static_cast<uint8_t>(col[1]),
                                                 static_cast<uint8_t>(col[2]),
                                                 static_cast<uint8_t>(components == 4 ? col[3] : 0)};
                            uint8_t out[4];
                            InterpolateColor4(ramp, second, ink, out, 256);
                            for (int32_t k = 0; k < components; ++k)
                                col[k] = out[k];
                        } else {
                            for (int32_t k = 0; k < components; ++k)
                                col[k] = ramp[4 * v + k];
                        }
                        colourSet = true;
                        for (int32_t k = 0; k < components; ++k)
                            darkest[k] = col[k];
                    }
                } else if (method == kTexture && v != 255 && textures[i] != nullptr) {
                    uint8_t texel[kImageRectChannels] = {};
                    const int32_t x = destination->Bounds.left + destinationArea->left + column;
                    const int32_t y = destination->Bounds.top + destinationArea->top + row;
                    if (textures[i]->GetPixel(x, y, texel, p.textureOffsetsX[i], p.textureOffsetsY[i],
                                              p.textureModes[i]) != 0) {
                        const int32_t s = Mul(ink, std::clamp(p.opacities[i], 0, 255));
                        const int32_t alphaPlane = p.textureAlphaPlanes[i];
                        const int32_t a = alphaPlane >= 0 && alphaPlane < ImagePlaneCount(*p.textureImages[i])
                                              ? texel[alphaPlane]
                                              : 0;
                        const int32_t keep = 255 - std::max(s, a);
                        for (int32_t k = 0; k < components; ++k) {
                            const int32_t t = 255 - Mul(255 - texel[k], s);
                            col[k] = Mul(255 - Mul(255 - col[k], keep), t);
                            darkest[k] = std::min(darkest[k], t);
                        }
                        colourSet = true;
                        v = 255;
                    }
                }
                const int32_t laid = 255 - v;
                prev = v;
                coverage = coverage + laid - laid * coverage / 255;
                used += laid;
            }
            if (background != -1) {
                const uint8_t* ramp = ramps[background];
                if (p.methods[background] == kPigment) {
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
                const int32_t value =
                    production ? ((255 - dark) * col[k] + dark * darkest[k] + 255) >> 8 : col[k];
                pixel[k * destination->PlaneStep] = static_cast<uint8_t>(value);
            }
        }
    }
    return 0;
}

int16_t CColorSamplerIF::MixLab(const TImageRect* source, const TImageRect* destination,
                                const VRect* sourceArea, const VRect* destinationArea)
{
    const TColorSamplerParams& p = m_params;
    const int32_t count = std::clamp(p.channelCount, 0, kColorSamplerChannels);
    if (Refused(p, count, source, destination, sourceArea, destinationArea, 3))
        return -1;
    const int32_t rows = AreaRows(*destinationArea);
    const int32_t columns = AreaColumns(*destinationArea);
    uint8_t table[kColorSamplerChannels][256];
    BuildInkTables(p, count, table);
    std::unique_ptr<CImageRapp> textures[kColorSamplerChannels];
    BuildTextures(p, count, textures);

    const bool weighted = p.backPredominance != 255 || p.forePredominance != 255;
    for (int32_t row = 0; row < rows; ++row) {
        const uint8_t* sourceRow = source->Data +
                                   static_cast<ptrdiff_t>(sourceArea->top + row) * source->RowStep +
                                   static_cast<ptrdiff_t>(sourceArea->left) * source->ColumnStep;
        uint8_t* destinationRow = destination->Data +
                                  static_cast<ptrdiff_t>(destinationArea->top + row) * destination->RowStep +
                                  static_cast<ptrdiff_t>(destinationArea->left) * destination->ColumnStep;
        for (int32_t column = 0; column < columns; ++column) {
            const uint8_t* sample = sourceRow + static_cast<ptrdiff_t>(column) * source->ColumnStep;
            int32_t col[3] = {255, 128, 128};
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
                int32_t v = RawValue(plane, method, sample, source->PlaneStep);
                if (method >= kAdd && method <= kCorrosion) {
                    int32_t ink = std::min(p.maxInk - used, static_cast<int32_t>(table[i][v]));
                    if (ink < 1)
                        ink = 0;
                    v = 255 - ink;
                }
                const int32_t ink = 255 - v;
                const uint8_t* ramp = p.ramps[i];
                const int32_t wb = 255 - Mul(255 - p.backPredominance, ink);
                const int32_t wf = 255 - Mul(255 - prev, 255 - p.forePredominance);
                if ((method == kAdd || method == kMultiply) && v != 255 && ramp != nullptr) {
                    const uint8_t* c = ramp + 4 * v;
                    if (!colourSet) {
                        for (int32_t k = 0; k < 3; ++k)
                            col[k] = c[k];
                        colourSet = true;
                    } else {
                        int32_t l = col[0];
                        if (method == kAdd) {
                            if (weighted) {
                                const int32_t d = Mul(255 - c[0], wf) + Mul(255 - l, wb);
                                l = d >= 255 ? 0 : 255 - d;
                            } else {
                                l = std::max(0, c[0] + l - 255);
                            }
                        } else if (weighted) {
                            const int32_t b = wb == 255 ? l : 255 - Mul(255 - l, wb);
                            const int32_t f = wf == 255 ? c[0] : 255 - Mul(255 - c[0], wf);
                            l = Mul(f, b);
                        } else {
                            l = Mul(l, c[0]);
                        }
                        col[0] = l & 0xFF;
                        for (int32_t k = 1; k < 3; ++k) {
                            const int32_t x = weighted
                                                  ? WeightedChroma(Mul(col[k] - 128, wb), Mul(c[k] - 128, wf))
                                                  : Chroma(col[k], c[k] - 128);
                            col[k] = x & 0xFF;
                        }
                    }
                } else if (method == kPigment || method == kCorrosion) {
                    if (plane == -2) {
                        if (!colourSet && ramp != nullptr)
                            background = i;
                    } else if (v != 255 && ramp != nullptr) {
                        if (method == kPigment) {
                            uint8_t second[4] = {static_cast<uint8_t>(col[0]), static_cast<uint8_t>(col[1]),
                                                 static_cast<uint8_t>(col[2]), 0};
                            uint8_t out[4];
                            InterpolateColor4(ramp, second, ink, out, 256);
                            for (int32_t k = 0; k < 3; ++k)
                                col[k] = out[k];
                        } else {
                            for (int32_t k = 0; k < 3; ++k)
                                col[k] = ramp[4 * v + k];
                        }
                        colourSet = true;
                    }
                } else if (method == kTexture && v != 255 && textures[i] != nullptr) {
                    uint8_t texel[kImageRectChannels] = {};
                    const int32_t x = destination->Bounds.left + destinationArea->left + column;
                    const int32_t y = destination->Bounds.top + destinationArea->top + row;
                    if (textures[i]->GetPixel(x, y, texel, p.textureOffsetsX[i], p.textureOffsetsY[i],
                                              p.textureModes[i]) != 0) {
                        const int32_t s = Mul(ink, std::clamp(p.opacities[i], 0, 255));
                        const int32_t alphaPlane = p.textureAlphaPlanes[i];
                        const int32_t a = alphaPlane >= 0 && alphaPlane < ImagePlaneCount(*p.textureImages[i])
                                              ? texel[alphaPlane]
                                              : 0;
                        const int32_t keep = 255 - std::max(s, a);
                        const int32_t tl = 255 - Mul(255 - texel[0], s);
                        col[0] = Mul(255 - Mul(255 - col[0], keep), tl) & 0xFF;
                        for (int32_t k = 1; k < 3; ++k) {
                            const int32_t t = Mul(texel[k] - 128, s);
                            const int32_t kept = Mul(col[k] - 128, keep) + 128;
                            col[k] = Chroma(kept, t) & 0xFF;
                        }
                        colourSet = true;
                        v = 255;
                    }
                }
                const int32_t laid = 255 - v;
                prev = v;
                coverage = coverage + laid - laid * coverage / 255;
                used += laid;
            }
            if (background != -1) {
                const uint8_t* ramp = p.ramps[background];
                if (p.methods[background] == kPigment) {
                    const uint8_t* e = ramp + 4 * coverage;
                    if (weighted) {
                        const int32_t b =
                            p.backPredominance == 255 ? col[0] : 255 - Mul(255 - col[0], p.backPredominance);
                        const int32_t f =
                            p.forePredominance == 255 ? e[0] : 255 - Mul(255 - e[0], p.forePredominance);
                        col[0] = Mul(f, b) & 0xFF;
                        for (int32_t k = 1; k < 3; ++k)
                            col[k] = WeightedChroma(Mul(col[k] - 128, p.backPredominance),
                                                    Mul(e[k] - 128, p.forePredominance)) &
                                     0xFF;
                    } else {
                        col[0] = Mul(col[0], e[0]) & 0xFF;
                        for (int32_t k = 1; k < 3; ++k)
                            col[k] = Chroma(col[k], e[k] - 128) & 0xFF;
                    }
                } else if (coverage == 0) {
                    for (int32_t k = 0; k < 3; ++k)
                        col[k] = ramp[k];
                }
            }
            uint8_t* pixel = destinationRow + static_cast<ptrdiff_t>(column) * destination->ColumnStep;
            for (int32_t k = 0; k < 3; ++k)
                pixel[k * destination->PlaneStep] = static_cast<uint8_t>(col[k]);
        }
    }
    return 0;
}

int16_t CColorSamplerIF::MixLegacy(const TImageRect* source, const TImageRect* destination,
                                   const VRect* sourceArea, const VRect* destinationArea)
{
    const TColorSamplerParams& p = m_params;
    const int32_t count = std::clamp(p.channelCount, 0, kColorSamplerChannels);
    if (Refused(p, count, source, destination, sourceArea, destinationArea, 3))
        return -1;
    const int32_t rows = AreaRows(*destinationArea);
    const int32_t columns = AreaColumns(*destinationArea);
    const bool weighted = p.backPredominance != 255 || p.forePredominance != 255;
    for (int32_t row = 0; row < rows; ++row) {
        const uint8_t* sourceRow = source->Data +
                                   static_cast<ptrdiff_t>(sourceArea->top + row) * source->RowStep +
                                   static_cast<ptrdiff_t>(sourceArea->left) * source->ColumnStep;
        uint8_t* destinationRow = destination->Data +
                                  static_cast<ptrdiff_t>(destinationArea->top + row) * destination->RowStep +
                                  static_cast<ptrdiff_t>(destinationArea->left) * destination->ColumnStep;
        for (int32_t column = 0; column < columns; ++column) {
            const uint8_t* sample = sourceRow + static_cast<ptrdiff_t>(column) * source->ColumnStep;
            int32_t col[3] = {255, 255, 255};
            bool colourSet = false;
            int32_t coverage = 0;
            int32_t prev = 255;
            int32_t background = -1;
            int32_t key = 255;
            for (int32_t i = 0; i < count; ++i) {
                const int32_t plane = p.planes[i];
                const int32_t method = p.methods[i];
                if (plane == -1 || method == kDisable)
                    continue;
                int32_t v = CurveLevel(
                    p, i, RawValue(plane, method == kTexture ? 0 : method, sample, source->PlaneStep));
                const int32_t ink = std::clamp(p.opacities[i], 0, 255) * (255 - v) / 255;
                v = 255 - ink;
                const uint8_t* ramp = p.ramps[i];
                const int32_t wb = 255 - (255 - p.backPredominance) * ink / 255;
                const int32_t wf = 255 - (255 - p.forePredominance) * (255 - prev) / 255;
                if ((method == kAdd || method == kMultiply) && v != 255 && ramp != nullptr) {
                    const uint8_t* c = ramp + 4 * v;
                    if (!colourSet) {
                        for (int32_t k = 0; k < 3; ++k)
                            col[k] = c[k];
                        colourSet = true;
                        key = Luminance(col[0], col[1], col[2]);
                    } else {
                        const int32_t index =
                            method == kAdd ? Luminance(col[0], col[1], col[2]) : Luminance(c[0], c[1], c[2]);
                        for (int32_t k = 0; k < 3; ++k) {
                            if (method == kAdd) {
                                const int32_t d = Mul(255 - c[k], wf) + Mul(255 - col[k], wb);
                                col[k] = d >= 255 ? 0 : 255 - d;
                            } else {
                                const int32_t b = wb == 255 ? col[k] : 255 - Mul(255 - col[k], wb);
                                const int32_t f = wf == 255 ? c[k] : 255 - Mul(255 - c[k], wf);
                                col[k] = Mul(f, b);
                            }
                        }
                        const double* interaction = p.interactionTables[key];
                        if (interaction != nullptr && key != 255 && index != 255) {
                            const double scaled = std::clamp(interaction[index] * 255 + 0.5, 0.0, 255.0);
                            const int32_t f = static_cast<int32_t>(scaled);
                            for (int32_t k = 0; k < 3; ++k)
                                col[k] = 255 - Mul(255 - col[k], f);
                        }
                        if (index != 255)
                            key = index;
                    }
                } else if (method == kPigment || method == kCorrosion) {
                    if (plane == -2) {
                        if (!colourSet && ramp != nullptr)
                            background = i;
                    } else if (v != 255 && ramp != nullptr) {
                        if (method == kPigment) {
                            uint8_t second[4] = {static_cast<uint8_t>(col[0]), static_cast<uint8_t>(col[1]),
                                                 static_cast<uint8_t>(col[2]), 0};
                            uint8_t out[4];
                            InterpolateColor4(ramp, second, ink, out, 256);
                            for (int32_t k = 0; k < 3; ++k)
                                col[k] = out[k];
                        } else {
                            for (int32_t k = 0; k < 3; ++k)
                                col[k] = ramp[4 * v + k];
                        }
                        colourSet = true;
                        key = Luminance(col[0], col[1], col[2]);
                    }
                }
                const int32_t laid = 255 - v;
                prev = v;
                coverage = coverage + laid - laid * coverage / 255;
            }
            if (background != -1) {
                const uint8_t* ramp = p.ramps[background];
                if (p.methods[background] == kPigment) {
                    const uint8_t* e = ramp + 4 * coverage;
                    for (int32_t k = 0; k < 3; ++k) {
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
                    for (int32_t k = 0; k < 3; ++k)
                        col[k] = ramp[k];
                }
            }
            uint8_t* pixel = destinationRow + static_cast<ptrdiff_t>(column) * destination->ColumnStep;
            for (int32_t k = 0; k < 3; ++k)
                pixel[k * destination->PlaneStep] = static_cast<uint8_t>(col[k]);
        }
    }
    return 0;
}
