/*
 * Reshapes a whole document in place: canvas, image size, crop, sample depth, colour mode and
 * flattening. Canvas, ImageSize, Depth and Mode check their arguments, build new planes on copies
 * of the channels and layers, then write back the geometry first and the planes after it. Crop is
 * a Canvas call with a negative offset. Colour conversion gathers one row at a time from separate
 * planes into interleaved pixels, runs it through the colour library and spreads the result over
 * new planes. Where layers remain after a change, the composite is marked stale, and Flatten
 * relies on the composite being brought up to date before it drops them.
 */
#include "platform/host/events/DocumentReshape.h"

#include "platform/base/FileFormatError.h"
#include "platform/host/HostError.h"
#include "platform/host/doc/SampleScale.h"
#include "platform/host/events/PlaneOps.h"
#include "platform/host/io/NotSupportedError.h"
#include "platform/host/suites/ColorTransform.h"
#include "platform/psapi/PSCodes.h"

#include <cmath>
#include <cstring>

namespace tvrk::host {

namespace {

// Both limits are inclusive. Canvas and ImageSize call this before touching anything, so a refused
// size leaves the document as it was.
void CheckSize(int32_t w, int32_t h)
{
    if (w < 1 || h < 1 || w > 300000 || h > 300000)
        throw HostError(psapi::kPSParamErr, "a document side runs from 1 to 300000 pixels, not " +
                                                std::to_string(w) + " x " + std::to_string(h));
}

// Maps each point as old * scale + offset, directly in the document rather than on a copy. Canvas
// passes scale 1 with its offset, ImageSize passes its ratios with offset 0. With sy = 0.5 and dy
// = 0 a point at v = 50 lands on 25.
void MovePaths(Document& doc, double sx, double sy, double dx, double dy)
{
    for (auto& p : doc.Paths())
        for (auto& sp : p.subpaths)
            for (auto& k : sp.knots)
                for (PixelPoint* pt : {&k.preceding, &k.anchor, &k.leaving}) {
                    pt->h = pt->h * sx + dx;
                    pt->v = pt->v * sy + dy;
                }
    // A horizontal guide is placed by its vertical position, so it follows sy and dy; a vertical
    // one follows sx and dx.
    for (auto& g : doc.Guides())
        g.position = g.horizontal ? g.position * sy + dy : g.position * sx + dx;
}

// Library formats of 16-bit samples on the files' scale, by mode.
struct ModeFormat
{
    // Number of component planes in the mode, and also the stride between pixels in the
    // interleaved row buffers.
    int components;
    // Used for 8- and 16-bit planes, which both travel as 16-bit values; 32-bit planes take their
    // code from FloatFormat instead.
    int format;
    int space;
};

// Returns false and leaves f untouched for a mode without an entry here, such as bitmap, indexed
// or multichannel. Mode uses that answer to decide whether the colour library can do the
// conversion.
bool FormatOf(int16_t mode, ModeFormat& f)
{
    switch (mode) {
    case Document::kGrayscale:
        f = {1, 3, suites::ColorTransform::kGray};
        return true;
    case Document::kRGB:
        f = {3, 9, suites::ColorTransform::kRGB};
        return true;
    case Document::kCMYK:
        f = {4, 12, suites::ColorTransform::kCMYK};
        return true;
    case Document::kLab:
        f = {3, 27, suites::ColorTransform::kLab};
        return true;
    default:
        return false;
    }
}

// A host sample as the files' 16-bit value (CMYK as ink), and back.
uint16_t ToFile(uint32_t v, int bytes, bool cmyk)
{
    // Multiplying by 257 spreads 8 bits over the full 16-bit range: 255 becomes 65535 and 128
    // becomes 32896. Wider samples go through the host's own 16-bit scale.
    uint16_t f = bytes == 1 ? uint16_t(v * 257u) : ScaleHostToFile16(uint16_t(v));
    return cmyk ? uint16_t(65535 - f) : f;
}

// Undoes ToFile in reverse order: the ink inversion comes off first, while the value is still on
// the 16-bit file scale, and only then is it scaled down.
uint32_t FromFile(uint16_t f, int bytes, bool cmyk)
{
    if (cmyk)
        f = uint16_t(65535 - f);
    // Adding 128, half of 257, rounds to the nearest step: 32896 gives 33024 / 257 = 128, so 8-bit
    // values survive the round trip unchanged.
    return bytes == 1 ? uint32_t((f + 128u) / 257u) : ScaleFileToHost16(f);
}

// 32-bit samples (0..1; CMYK 1 = no ink; Lab a and b zero at 0.5) as the library's float
// values (grey and RGB 0..1, CMYK ink 0..1, Lab L 0..100 and a, b in their units), and back.
int FloatFormat(int16_t mode)
{
    // The last code serves Lab by elimination, so callers must pass only modes that FormatOf
    // accepts.
    return mode == Document::kGrayscale ? 1 : mode == Document::kRGB ? 7 : mode == Document::kCMYK ? 10 : 25;
}

// The component index c matters only for Lab, where L has a different range from a and b. A stored
// L of 0.5 becomes 50, while a stored a of 0.5 becomes 0 and 1.0 becomes 127.5.
float ToLibrary(float v, int16_t mode, int c)
{
    if (mode == Document::kCMYK)
        return 1.0f - v;
    if (mode == Document::kLab)
        return c == 0 ? v * 100.0f : (v - 0.5f) * 255.0f;
    return v;
}

// Exact inverse of ToLibrary; change the two together, or 32-bit colours will shift on conversion.
float FromLibrary(float v, int16_t mode, int c)
{
    if (mode == Document::kCMYK)
        return 1.0f - v;
    if (mode == Document::kLab)
        return c == 0 ? v / 100.0f : v / 255.0f + 0.5f;
    return v;
}

// The 32-bit counterpart of the integer loop in ConvertPlanes. The out planes must already exist,
// one per target component and of the same size as the input, because rows are written into them
// and none are added.
void ConvertFloatRows(const std::vector<const TiledPlane*>& in, int16_t from, int16_t to,
                      const ModeFormat& ff, const ModeFormat& tf, const suites::ColorTransform& t,
                      std::vector<TiledPlane>& out)
{
    const int32_t w = in[0]->Width(), h = in[0]->Height();
    std::vector<float> row(static_cast<size_t>(w));
    std::vector<float> src(size_t(w) * size_t(ff.components)), dst(size_t(w) * size_t(tf.components));
    for (int32_t y = 0; y < h; ++y) {
        for (int c = 0; c < ff.components; ++c) {
            in[size_t(c)]->ReadRow(y, 0, w, row.data());
            // Interleaves the planes: with three components, pixel 0 fills src[0..2] and pixel 1
            // fills src[3..5].
            for (int32_t x = 0; x < w; ++x)
                src[size_t(x) * size_t(ff.components) + size_t(c)] = ToLibrary(row[size_t(x)], from, c);
        }
        if (!t.Convert(src.data(), FloatFormat(from), dst.data(), FloatFormat(to), w))
            throw HostError(psapi::kPSCantErr, "the colour library refused the conversion");
        for (int c = 0; c < tf.components; ++c) {
            for (int32_t x = 0; x < w; ++x)
                row[size_t(x)] = FromLibrary(dst[size_t(x) * size_t(tf.components) + size_t(c)], to, c);
            out[size_t(c)].WriteRow(y, 0, w, row.data());
        }
    }
}

// Returns one new plane per target component, or none for empty input. Both modes must be known to
// FormatOf, in must hold the source mode's full set of components, and its planes must share the
// size and sample width of the first, which alone is measured. paperFill needs a value for each
// target component.
std::vector<TiledPlane> ConvertPlanes(const std::vector<const TiledPlane*>& in, int16_t from, int16_t to,
                                      const suites::ColorTransform& t, uint32_t paperFill[4])
{
    ModeFormat ff{}, tf{};
    FormatOf(from, ff);
    FormatOf(to, tf);
    std::vector<TiledPlane> out;
    if (in.empty())
        return out;
    const int32_t w = in[0]->Width(), h = in[0]->Height();
    const int b = in[0]->BytesPerSample();
    for (int c = 0; c < tf.components; ++c)
        out.emplace_back(w, h, b, paperFill[c]);
    // A plane without area has no rows to convert, but the caller still gets the right number of
    // planes for the new mode.
    if (w <= 0 || h <= 0)
        return out;
    std::vector<uint8_t> row(size_t(w) * 4);
    if (b == 4) {
        ConvertFloatRows(in, from, to, ff, tf, t, out);
        return out;
    }
    std::vector<uint16_t> src(size_t(w) * size_t(ff.components)), dst(size_t(w) * size_t(tf.components));
    for (int32_t y = 0; y < h; ++y) {
        for (int c = 0; c < ff.components; ++c) {
            in[size_t(c)]->ReadRow(y, 0, w, row.data());
            for (int32_t x = 0; x < w; ++x) {
                uint32_t v = 0;
                // Only b bytes are copied, so v must start at zero to keep its upper bytes clear.
                // This and the copy back below depend on little-endian byte order, where the low
                // bytes come first.
                std::memcpy(&v, row.data() + size_t(x) * size_t(b), size_t(b));
                src[size_t(x) * size_t(ff.components) + size_t(c)] = ToFile(v, b, from == Document::kCMYK);
            }
        }
        if (!t.Convert(src.data(), ff.format, dst.data(), tf.format, w))
            throw HostError(psapi::kPSCantErr, "the colour library refused the conversion");
        for (int c = 0; c < tf.components; ++c) {
            for (int32_t x = 0; x < w; ++x) {
                const uint32_t v =
                    FromFile(dst[size_t(x) * size_t(tf.components) + size_t(c)], b, to == Document::kCMYK);
                std::memcpy(row.data() + size_t(x) * size_t(b), &v, size_t(b));
            }
            out[size_t(c)].WriteRow(y, 0, w, row.data());
        }
    }
    return out;
}

} // namespace

// Resizes the canvas without scaling: old content moves by dx, dy, and uncovered area is filled.
// Channels and the background layer are rebuilt at the new size, while other layers only have
// their rectangles moved.
void DocumentReshape::Canvas(Document& doc, int32_t width, int32_t height, int32_t dx, int32_t dy)
{
    CheckSize(width, height);
    std::vector<DocChannel> channels = doc.Channels();
    int comp = 0;
    for (auto& c : channels) {
        // comp advances only on component channels, so extras in between do not disturb the match
        // with the paper value. Extras are filled with their own plane's fill value.
        const uint32_t fill = c.IsComponent() ? doc.PaperValue(comp++) : c.plane.FillValue();
        c.plane = PlaneOps::Shift(c.plane, width, height, dx, dy, fill);
    }
    std::vector<DocLayer> layers = doc.Layers();
    for (auto& l : layers) {
        if (l.isBackground) {
            for (size_t i = 0; i < l.colorPlanes.size(); ++i)
                l.colorPlanes[i] =
                    PlaneOps::Shift(l.colorPlanes[i], width, height, dx, dy, doc.PaperValue(int(i)));
            // The background layer always covers the whole canvas, so its bounds are reset rather
            // than moved.
            l.bounds = {0, 0, height, width};
        } else if (!l.bounds.IsEmpty()) {
            // The planes stay as they are, so pixels pushed off the canvas are kept: a layer at
            // left 10 moved by -30 sits at -20, and moving it back by 30 restores it.
            l.bounds = {l.bounds.top + dy, l.bounds.left + dx, l.bounds.bottom + dy, l.bounds.right + dx};
        }
        if (l.mask.present)
            l.mask.bounds = {l.mask.bounds.top + dy, l.mask.bounds.left + dx, l.mask.bounds.bottom + dy,
                             l.mask.bounds.right + dx};
    }
    // Newly uncovered area gets 0, which leaves it unselected.
    if (doc.Selection())
        doc.SetSelection(PlaneOps::Shift(*doc.Selection(), width, height, dx, dy, 0));
    MovePaths(doc, 1.0, 1.0, dx, dy);
    doc.SetGeometry(doc.Mode(), doc.Depth(), width, height);
    doc.SetChannels(std::move(channels));
    doc.SetLayers(std::move(layers));
    // Asks the document, because the local vector has just been moved from.
    doc.SetCompositeStale(!doc.Layers().empty());
}

// Scales the document to a new pixel size and resolution. It first works out every target
// rectangle and the total work, then resamples. All of that runs on copies, so an exception thrown
// from amount leaves the document unchanged.
void DocumentReshape::ImageSize(Document& doc, int32_t width, int32_t height, double resolution, bool nearest,
                                const std::function<void(double, double)>& amount)
{
    CheckSize(width, height);
    // Written as a negated range so that NaN, which fails both comparisons, is refused too.
    if (!(resolution > 0.0 && resolution <= 1e5))
        throw HostError(psapi::kPSParamErr, "resolution out of range");
    // Must be taken before SetGeometry, while the document still reports its old size.
    const double sx = double(width) / doc.Width(), sy = double(height) / doc.Height();
    // Rounds the edges rather than the size, so rectangles that touched still touch. At sx = 0.5,
    // left 3 and right 8 become 2 and 4, and a neighbour starting at 8 starts at 4.
    auto scaleRect = [&](const PixelRect& r) {
        return PixelRect{int32_t(std::lround(r.top * sy)), int32_t(std::lround(r.left * sx)),
                         int32_t(std::lround(r.bottom * sy)), int32_t(std::lround(r.right * sx))};
    };
    std::vector<DocChannel> channels = doc.Channels();
    std::vector<DocLayer> layers = doc.Layers();
    // The amount done is the output rows made of every plane resampled.
    double total = double(height) * double(channels.size() + (doc.Selection() ? 1 : 0)), done = 0;
    for (auto& l : layers) {
        if (!l.bounds.IsEmpty()) {
            l.bounds = l.isBackground ? PixelRect{0, 0, height, width} : scaleRect(l.bounds);
            total +=
                double(l.bounds.Height()) * double(l.colorPlanes.size() + (l.transparency.IsEmpty() ? 0 : 1));
        }
        if (l.mask.present && !l.mask.bounds.IsEmpty()) {
            l.mask.bounds = scaleRect(l.mask.bounds);
            total += l.mask.bounds.Height();
        }
    }
    // Stays empty when the caller wants no progress. Otherwise it keeps the running sum in done,
    // and total must be complete before the first plane is resampled.
    std::function<void(int32_t)> rowsDone;
    if (amount)
        rowsDone = [&](int32_t rows) { amount(done += rows, total); };
    auto resample = [&](const TiledPlane& p, int32_t w, int32_t h) {
        return PlaneOps::Resample(p, w, h, nearest, rowsDone);
    };
    for (auto& c : channels)
        c.plane = resample(c.plane, width, height);
    for (size_t i = 0; i < layers.size(); ++i) {
        DocLayer& l = layers[i];
        // The old layer decides whether there was anything to resample, since l already carries
        // the scaled bounds. The document's layers are not replaced until the end, so the indices
        // match.
        const DocLayer& was = doc.Layers()[i];
        if (!was.bounds.IsEmpty()) {
            for (auto& p : l.colorPlanes)
                p = resample(p, l.bounds.Width(), l.bounds.Height());
            if (!l.transparency.IsEmpty())
                l.transparency = resample(l.transparency, l.bounds.Width(), l.bounds.Height());
        }
        if (was.mask.present && !was.mask.bounds.IsEmpty())
            l.mask.plane = resample(l.mask.plane, l.mask.bounds.Width(), l.mask.bounds.Height());
    }
    if (doc.Selection())
        doc.SetSelection(resample(*doc.Selection(), width, height));
    MovePaths(doc, sx, sy, 0, 0);
    doc.SetGeometry(doc.Mode(), doc.Depth(), width, height);
    doc.SetResolution(resolution);
    doc.SetChannels(std::move(channels));
    doc.SetLayers(std::move(layers));
    doc.SetCompositeStale(!doc.Layers().empty());
}

// Clamps the rectangle to the document, then shifts its corner to the origin. In a 100 x 80
// document, left 10, top 20, right 150, bottom 60 becomes a 90 x 40 canvas moved by -10, -20.
// Layers other than the background keep their pixels outside the crop, as in Canvas.
void DocumentReshape::Crop(Document& doc, const PixelRect& rect)
{
    const PixelRect r{std::max(0, rect.top), std::max(0, rect.left), std::min(doc.Height(), rect.bottom),
                      std::min(doc.Width(), rect.right)};
    if (r.IsEmpty())
        throw HostError(psapi::kPSParamErr, "the crop rectangle lies outside the document");
    Canvas(doc, r.Width(), r.Height(), -r.left, -r.top);
}

// Converts channels, layer colour, transparency, masks and selection together, so that they all
// share the new sample width. The mode stays the same.
void DocumentReshape::Depth(Document& doc, int depth)
{
    if (depth == doc.Depth())
        return;
    // Indexed and bitmap documents are refused here whatever the depth; they change depth only
    // through Mode.
    if (!Document::IsSupported(doc.Mode(), depth) || doc.Mode() == Document::kIndexed ||
        doc.Mode() == Document::kBitmap)
        throw HostError(psapi::kPSParamErr, "mode " + std::to_string(doc.Mode()) + " cannot hold " +
                                                std::to_string(depth) + " bits");
    const int bytes = Document::BytesFor(depth);
    std::vector<DocChannel> channels = doc.Channels();
    for (auto& c : channels)
        c.plane = PlaneOps::ConvertDepth(c.plane, bytes);
    std::vector<DocLayer> layers = doc.Layers();
    for (auto& l : layers) {
        for (auto& p : l.colorPlanes)
            p = PlaneOps::ConvertDepth(p, bytes);
        l.transparency = PlaneOps::ConvertDepth(l.transparency, bytes);
        if (l.mask.present)
            l.mask.plane = PlaneOps::ConvertDepth(l.mask.plane, bytes);
    }
    if (doc.Selection())
        doc.SetSelection(PlaneOps::ConvertDepth(*doc.Selection(), bytes));
    doc.SetGeometry(doc.Mode(), depth, doc.Width(), doc.Height());
    doc.SetChannels(std::move(channels));
    doc.SetLayers(std::move(layers));
    doc.SetCompositeStale(!doc.Layers().empty());
}

// Splits the channels into colour components and extras, converts the components by one of several
// routes, and puts the extras back after them. A pair of modes with no route throws before the
// document is changed.
void DocumentReshape::Mode(Document& doc, int16_t mode)
{
    const int16_t from = doc.Mode();
    if (mode == from)
        return;
    const int bytes = doc.BytesPerSample();
    std::vector<DocChannel> old = doc.Channels();
    std::vector<DocChannel> components, extras;
    for (auto& c : old)
        (c.IsComponent() ? components : extras).push_back(c);
    std::vector<DocLayer> layers = doc.Layers();

    if (mode == Document::kMultichannel) {
        // Every component becomes a spot channel of its own name.
        if (!layers.empty())
            throw HostError(psapi::kPSParamErr, "flatten the layers before converting to multichannel");
        for (auto& c : components) {
            c.colorIndicates = FourCC("Spot");
            c.channelType = psapi::kChannelSpot;
            c.opacity = 100;
        }
        // The former components stay in front, so channel order is preserved for them and the
        // extras follow.
        components.insert(components.end(), extras.begin(), extras.end());
        doc.SetGeometry(mode, doc.Depth(), doc.Width(), doc.Height());
        doc.SetChannels(std::move(components));
        doc.SetIccProfile({});
        return;
    }

    int newDepth = doc.Depth();
    ModeFormat ff{}, tf{};
    // True only if both modes have an entry; the transform branch below may then rely on ff and tf
    // being filled.
    const bool colorToColor = FormatOf(from, ff) && FormatOf(mode, tf);
    std::vector<DocChannel> made;
    auto component = [&](int i, TiledPlane plane) {
        DocChannel c;
        c.name = Document::ComponentName(mode, i);
        c.channelType = Document::ComponentType(mode, i);
        c.plane = std::move(plane);
        return c;
    };
    if (colorToColor) {
        const suites::ColorTransform t(ff.space, tf.space);
        if (!t.IsValid())
            throw HostError(psapi::kPSCantErr, "no colour transform between the working profiles");
        // The document is still in its old mode, so a one-pixel document of the target mode and
        // same depth supplies the new paper values.
        Document probe(mode, 1, 1, doc.Depth());
        uint32_t paper[4] = {};
        for (int i = 0; i < tf.components; ++i)
            paper[i] = probe.PaperValue(i);
        std::vector<const TiledPlane*> in;
        for (const auto& c : components)
            in.push_back(&c.plane);
        auto planes = ConvertPlanes(in, from, mode, t, paper);
        for (int i = 0; i < tf.components; ++i)
            made.push_back(component(i, std::move(planes[size_t(i)])));
        for (auto& l : layers) {
            // Layers whose plane count does not match the source mode pass through unchanged,
            // since ConvertPlanes would read a plane for each component. Transparency and masks
            // are not colour and need no conversion.
            if (l.colorPlanes.size() != size_t(ff.components))
                continue;
            std::vector<const TiledPlane*> lin;
            for (const auto& p : l.colorPlanes)
                lin.push_back(&p);
            l.colorPlanes = ConvertPlanes(lin, from, mode, t, paper);
        }
    } else if (from == Document::kBitmap && mode == Document::kGrayscale) {
        // Bitmap planes already hold one byte per pixel, 0 or 255, so the plane serves as 8-bit
        // grey without any change to its samples.
        made.push_back(component(0, components.at(0).plane));
        newDepth = 8;
    } else if (from == Document::kGrayscale && mode == Document::kBitmap) {
        if (!layers.empty())
            throw HostError(psapi::kPSParamErr, "flatten the layers before converting to bitmap");
        // Going to one byte first lets a single threshold serve all source depths: 127 turns to 0
        // and 128 to 255.
        TiledPlane src = PlaneOps::ConvertDepth(components.at(0).plane, 1);
        TiledPlane out(src.Width(), src.Height(), 1, 255);
        std::vector<uint8_t> row(size_t(src.Width()));
        for (int32_t y = 0; y < src.Height(); ++y) {
            src.ReadRow(y, 0, src.Width(), row.data());
            for (auto& v : row)
                v = v >= 128 ? 255 : 0;
            out.WriteRow(y, 0, src.Width(), row.data());
        }
        made.push_back(component(0, std::move(out)));
        newDepth = 1;
        // The new depth applies to the whole document, so the extra channels must come down to one
        // byte as well.
        for (auto& e : extras)
            e.plane = PlaneOps::ConvertDepth(e.plane, 1);
    } else if (from == Document::kIndexed && (mode == Document::kRGB || mode == Document::kGrayscale)) {
        newDepth = 8;
        // The palette is stored by colour, not by entry: 256 reds, then 256 greens, then 256
        // blues, so it must hold 768 values.
        const auto& pal = doc.Palette();
        const TiledPlane& idx = components.at(0).plane;
        const int n = mode == Document::kRGB ? 3 : 1;
        std::vector<TiledPlane> planes;
        for (int i = 0; i < n; ++i)
            planes.emplace_back(idx.Width(), idx.Height(), 1, 255);
        std::vector<uint8_t> row(size_t(idx.Width())), out(row.size());
        for (int32_t y = 0; y < idx.Height(); ++y) {
            idx.ReadRow(y, 0, idx.Width(), row.data());
            for (int i = 0; i < n; ++i) {
                for (size_t x = 0; x < row.size(); ++x) {
                    const size_t k = row[x];
                    // The grey weights add up to 1000 and the 500 rounds to nearest: pure red
                    // gives (76245 + 500) / 1000 = 76.
                    out[x] =
                        n == 3
                            ? pal[size_t(i) * 256 + k]
                            : uint8_t((pal[k] * 299 + pal[256 + k] * 587 + pal[512 + k] * 114 + 500) / 1000);
                }
                planes[size_t(i)].WriteRow(y, 0, idx.Width(), out.data());
            }
        }
        for (int i = 0; i < n; ++i)
            made.push_back(component(i, std::move(planes[size_t(i)])));
        // Cleared only now, after the loops have finished reading pal.
        doc.SetPalette({});
    } else {
        throw NotSupportedError("the host does not convert mode " + std::to_string(from) + " to mode " +
                                std::to_string(mode));
    }
    (void)bytes;
    made.insert(made.end(), extras.begin(), extras.end());
    doc.SetGeometry(mode, newDepth, doc.Width(), doc.Height());
    doc.SetChannels(std::move(made));
    doc.SetLayers(std::move(layers));
    doc.SetCompositeStale(!doc.Layers().empty());
    // The embedded profile described the old space.
    doc.SetIccProfile({});
}

// The order matters: the composite is computed while the layers still exist, then they are
// removed, and the new background layer becomes the sole target so that no removed id stays
// selected. A document without layers is left alone.
void DocumentReshape::Flatten(Document& doc)
{
    if (doc.Layers().empty())
        return;
    doc.UpdateComposite();
    doc.SetLayers({});
    const DocLayer& bg = doc.MakeBackgroundLayer();
    doc.TargetLayerIds() = {bg.id};
}

} // namespace tvrk::host
