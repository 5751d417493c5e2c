#include "platform/host/doc/Compositor.h"

#include "platform/base/ParallelFor.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tvrk::host {

namespace {

struct RowCodec
{
    int bytes;
    float scale; // max value for integer samples

    void ToFloat(const uint8_t* src, int32_t n, float* dst) const
    {
        if (bytes == 1) {
            for (int32_t i = 0; i < n; ++i)
                dst[i] = float(src[i]) / scale;
        } else if (bytes == 2) {
            for (int32_t i = 0; i < n; ++i) {
                uint16_t v;
                std::memcpy(&v, src + 2 * i, 2);
                dst[i] = float(v) / scale;
            }
        } else {
            std::memcpy(dst, src, size_t(n) * 4);
        }
    }

    void FromFloat(const float* src, int32_t n, uint8_t* dst) const
    {
        if (bytes == 4) {
            std::memcpy(dst, src, size_t(n) * 4);
            return;
        }
        for (int32_t i = 0; i < n; ++i) {
            const float c = std::clamp(src[i], 0.0f, 1.0f);
            // Rounds half away from zero as lround does: c * scale is exact in double
            // (24 bits times at most 16) and not negative, so adding one half and
            // truncating is floor(x + 0.5), without a library call per sample.
            const auto v = uint32_t(double(c) * double(scale) + 0.5);
            if (bytes == 1) {
                dst[i] = uint8_t(v);
            } else {
                const uint16_t s = uint16_t(v);
                std::memcpy(dst + 2 * i, &s, 2);
            }
        }
    }
};

struct Effect
{
    bool shown = false;
    float opacity = 0.0f;
};

// Visibility and opacity of each layer with its enclosing groups applied. Groups are
// entered at their start marker, which lies above their content, so the walk goes
// from the top down.
std::vector<Effect> EffectsOf(const std::vector<DocLayer>& layers)
{
    std::vector<Effect> eff(layers.size());
    std::vector<Effect> stack{{true, 1.0f}};
    for (size_t k = layers.size(); k-- > 0;) {
        const DocLayer& l = layers[k];
        const Effect& parent = stack.back();
        const Effect mine{parent.shown && l.visible, parent.opacity * float(l.opacity) / 255.0f};
        if (l.IsGroupStart()) {
            stack.push_back(mine);
        } else if (l.IsGroupEnd()) {
            if (stack.size() > 1)
                stack.pop_back();
        } else {
            eff[k] = mine;
        }
    }
    return eff;
}

// The one layer that alone makes the composite of an 8-bit document, or null: the only
// shown content layer, at full opacity with its groups, without transparency or an
// enabled mask, not multiplied, covering the document, with a colour plane per output
// plane of the document's size.
const DocLayer* SoleOpaqueLayer(const Document& doc, const std::vector<Effect>& eff, size_t nc)
{
    if (doc.BytesPerSample() != 1)
        return nullptr;
    const auto& layers = doc.Layers();
    const DocLayer* only = nullptr;
    for (size_t k = 0; k < layers.size(); ++k) {
        const DocLayer& l = layers[k];
        if (!eff[k].shown || l.section != DocLayer::Section::Content || eff[k].opacity <= 0.0f)
            continue;
        if (only != nullptr)
            return nullptr;
        only = &l;
        if (eff[k].opacity != 1.0f)
            return nullptr;
    }
    if (only == nullptr || (only->hasTransparency && !only->transparency.IsEmpty()) ||
        (only->mask.present && only->mask.enabled) || std::memcmp(only->blendMode.data(), "mul ", 4) == 0 ||
        only->bounds.left != 0 || only->bounds.top != 0 || only->bounds.right != doc.Width() ||
        only->bounds.bottom != doc.Height() || only->colorPlanes.size() < nc)
        return nullptr;
    for (size_t c = 0; c < nc; ++c)
        if (only->colorPlanes[c].Width() != doc.Width() || only->colorPlanes[c].Height() != doc.Height() ||
            only->colorPlanes[c].BytesPerSample() != 1)
            return nullptr;
    return only;
}

} // namespace

CompositeReport Compositor::Compose(const Document& doc, const std::vector<TiledPlane*>& out, int threads)
{
    CompositeReport report;
    const auto& layers = doc.Layers();
    const int32_t w = doc.Width();
    const int32_t h = doc.Height();
    const int bytes = doc.BytesPerSample();
    const RowCodec codec{bytes, bytes == 2 ? 32768.0f : 255.0f};
    const RowCodec maskCodec{bytes, bytes == 2 ? 32768.0f : 255.0f};
    const size_t nc = out.size();
    const std::vector<Effect> eff = EffectsOf(layers);

    for (size_t k = 0; k < layers.size(); ++k) {
        const DocLayer& l = layers[k];
        if (!eff[k].shown || l.section != DocLayer::Section::Content)
            continue;
        const std::string key(l.blendMode.begin(), l.blendMode.end());
        if (key != "norm" && key != "mul " &&
            std::find(report.approximatedBlendModes.begin(), report.approximatedBlendModes.end(), key) ==
                report.approximatedBlendModes.end())
            report.approximatedBlendModes.push_back(key);
    }

    // One shown layer, opaque and normal over the whole of an 8-bit document (a flat
    // document's background, the usual case of the repeat commands): the composite is
    // that layer's colour as it stands, so it shares the layer's tiles instead of being
    // blended row by row (8-bit samples come back unchanged from the blend over paper).
    if (const DocLayer* only = SoleOpaqueLayer(doc, eff, nc)) {
        for (size_t c = 0; c < nc; ++c)
            *out[c] = only->colorPlanes[c];
        return report;
    }

    std::vector<float> paper(nc);
    for (size_t c = 0; c < nc; ++c) {
        const uint32_t p = doc.PaperValue(int(c));
        float f;
        if (bytes == 4)
            std::memcpy(&f, &p, 4);
        else
            f = float(p) / codec.scale;
        paper[c] = f;
    }

    // Rows are composited independently, so bands of whole output tiles run in
    // parallel: no two threads write into one tile.
    const auto composeRows = [&](int32_t y0, int32_t y1) {
        std::vector<std::vector<float>> acc(nc, std::vector<float>(size_t(w)));
        std::vector<float> alpha(static_cast<size_t>(w)), src(static_cast<size_t>(w)),
            tmp(static_cast<size_t>(w));
        std::vector<uint8_t> raw(size_t(w) * 4);
        for (int32_t y = y0; y < y1; ++y) {
            for (size_t c = 0; c < nc; ++c)
                std::fill(acc[c].begin(), acc[c].end(), paper[c]);
            for (size_t k = 0; k < layers.size(); ++k) {
                const DocLayer& l = layers[k];
                if (!eff[k].shown || l.section != DocLayer::Section::Content || eff[k].opacity <= 0.0f)
                    continue;
                if (y < l.bounds.top || y >= l.bounds.bottom)
                    continue;
                const int32_t x0 = std::max(0, l.bounds.left);
                const int32_t x1 = std::min(w, l.bounds.right);
                if (x0 >= x1 || l.colorPlanes.size() < nc)
                    continue;
                const int32_t n = x1 - x0;
                const int32_t ly = y - l.bounds.top;
                const int32_t lx = x0 - l.bounds.left;
                // Alpha of the row: transparency x opacity x mask.
                if (l.hasTransparency && !l.transparency.IsEmpty()) {
                    l.transparency.ReadRow(ly, lx, n, raw.data());
                    codec.ToFloat(raw.data(), n, alpha.data());
                } else {
                    std::fill_n(alpha.begin(), n, 1.0f);
                }
                for (int32_t i = 0; i < n; ++i)
                    alpha[size_t(i)] *= eff[k].opacity;
                if (l.mask.present && l.mask.enabled) {
                    const float outside = float(l.mask.defaultColor) / 255.0f;
                    std::fill_n(tmp.begin(), n, outside);
                    const PixelRect& mb = l.mask.bounds;
                    if (y >= mb.top && y < mb.bottom && !l.mask.plane.IsEmpty()) {
                        const int32_t m0 = std::max(x0, mb.left);
                        const int32_t m1 = std::min(x1, mb.right);
                        if (m0 < m1) {
                            l.mask.plane.ReadRow(y - mb.top, m0 - mb.left, m1 - m0, raw.data());
                            maskCodec.ToFloat(raw.data(), m1 - m0, tmp.data() + (m0 - x0));
                        }
                    }
                    for (int32_t i = 0; i < n; ++i) {
                        const float m = std::clamp(tmp[size_t(i)], 0.0f, 1.0f);
                        alpha[size_t(i)] *= l.mask.inverted ? 1.0f - m : m;
                    }
                }
                const bool multiply = std::memcmp(l.blendMode.data(), "mul ", 4) == 0;
                for (size_t c = 0; c < nc; ++c) {
                    l.colorPlanes[c].ReadRow(ly, lx, n, raw.data());
                    codec.ToFloat(raw.data(), n, src.data());
                    float* a = acc[c].data() + x0;
                    for (int32_t i = 0; i < n; ++i) {
                        const float s = multiply ? src[size_t(i)] * a[i] : src[size_t(i)];
                        a[i] += (s - a[i]) * alpha[size_t(i)];
                    }
                }
            }
            for (size_t c = 0; c < nc; ++c) {
                codec.FromFloat(acc[c].data(), w, raw.data());
                out[c]->WriteRow(y, 0, w, raw.data());
            }
        }
    };
    int32_t band = out.empty() ? h : out[0]->TileHeight();
    for (const TiledPlane* plane : out)
        if (plane->TileHeight() != band)
            band = h; // planes on other grids: one band
    band = std::max<int32_t>(band, 1);
    const int32_t bands = (h + band - 1) / band;
    // The first band runs alone: a plane sets up its table of tiles at its first
    // write, which must not happen on two threads at once.
    if (bands > 0)
        composeRows(0, std::min(h, band));
    if (bands > 1)
        base::ParallelFor(size_t(bands - 1), threads > 0 ? unsigned(threads) : 0, [&](size_t i) {
            const int32_t b = int32_t(i) + 1;
            composeRows(b * band, std::min(h, (b + 1) * band));
        });
    return report;
}

} // namespace tvrk::host
