/*
 * Sets up documents, channels and layers with the values their mode and depth call for, and keeps
 * the component channels as a cache of the merged layers. MutableLayers marks that cache stale;
 * Channels and MutableChannels go through UpdateComposite, which has Compositor write into the
 * component planes and then clears the mark. New layers and group markers draw their IDs from the
 * one counter nextLayerId_.
 */
#include "platform/host/doc/Document.h"

#include "platform/host/doc/Compositor.h"
#include "platform/psapi/ImageModes.h"

#include <cstring>
#include <stdexcept>

namespace tvrk::host {

std::string FourCCText(uint32_t code)
{
    std::string s(4, ' ');
    // The highest byte becomes the first character: 0x53706F74 gives "Spot".
    for (int i = 0; i < 4; ++i)
        s[size_t(i)] = char(uint8_t(code >> (24 - 8 * i)));
    return s;
}

bool Document::IsSupported(int16_t mode, int depth)
{
    switch (mode) {
    case kBitmap:
        return depth == 1;
    case kIndexed:
        return depth == 8;
    case kGrayscale:
    case kDuotone:
    case kMultichannel:
    case kRGB:
    case kCMYK:
    case kLab:
        return depth == 8 || depth == 16 || depth == 32;
    default:
        return false;
    }
}

int Document::ComponentCount(int16_t mode)
{
    switch (mode) {
    case kRGB:
    case kLab:
        return 3;
    case kCMYK:
        return 4;
    case kMultichannel:
        return 0;
    default:
        return 1;
    }
}

int16_t Document::ComponentType(int16_t mode, int i)
{
    switch (mode) {
    case kRGB:
        // Adding i relies on the type codes of a mode's components being consecutive, in the order
        // of the planes.
        return int16_t(psapi::kChannelRed + i);
    case kCMYK:
        return int16_t(psapi::kChannelCyan + i);
    case kLab:
        return int16_t(psapi::kChannelL + i);
    case kDuotone:
        return psapi::kChannelDuotone;
    case kIndexed:
        return psapi::kChannelIndex;
    case kBitmap:
        return psapi::kChannelBitmap;
    default:
        return psapi::kChannelBlack;
    }
}

std::string Document::ComponentName(int16_t mode, int i)
{
    static const char* const rgb[] = {"Red", "Green", "Blue"};
    static const char* const cmyk[] = {"Cyan", "Magenta", "Yellow", "Black"};
    static const char* const lab[] = {"Lightness", "a", "b"};
    switch (mode) {
    case kRGB:
        return rgb[i % 3];
    case kCMYK:
        return cmyk[i % 4];
    case kLab:
        return lab[i % 3];
    case kIndexed:
        return "Index";
    case kBitmap:
        return "Bitmap";
    case kDuotone:
        return "Duotone";
    default:
        return "Gray";
    }
}

DocChannel Document::FileChannel(int16_t mode, int i, int32_t width, int32_t height, int depth)
{
    DocChannel c;
    const int comps = ComponentCount(mode);
    // Indexes past the components are extra channels, numbered from 1: in RGB, i = 3 gives "Alpha
    // 1" (3 - 3 + 1). Multichannel has no components, so there i = 0 is already "Channel 1".
    if (i < comps) {
        c.name = ComponentName(mode, i);
        c.channelType = ComponentType(mode, i);
    } else if (mode == kMultichannel) {
        c.name = "Channel " + std::to_string(i + 1);
        c.colorIndicates = FourCC("Spot");
        c.channelType = psapi::kChannelSpot;
        c.opacity = 100;
    } else {
        c.name = "Alpha " + std::to_string(i - comps + 1);
        c.colorIndicates = FourCC("MskA");
        c.channelType = psapi::kChannelProtectedAlpha;
        c.color = DocColor{0, {65535, 0, 0, 0}};
    }
    c.plane = TiledPlane(width, height, BytesFor(depth), 0);
    return c;
}

uint32_t Document::MaxValue() const
{
    if (depth_ == 16)
        return 32768;
    // For float samples the result is the bit pattern of 1.0f (0x3F800000), not the number 1, so
    // one integer type serves every depth. Callers must not do arithmetic on it as a number.
    if (depth_ == 32) {
        const float one = 1.0f;
        uint32_t bits;
        std::memcpy(&bits, &one, 4);
        return bits;
    }
    return 255;
}

uint32_t Document::PaperValue(int component) const
{
    // Lab a and b are neutral at mid-range, so paper there is the middle value; the float case
    // again returns bits, those of 0.5f. Lightness falls through to the maximum.
    if (mode_ == kLab && component > 0) {
        if (depth_ == 16)
            return 16384;
        if (depth_ == 32) {
            const float half = 0.5f;
            uint32_t bits;
            std::memcpy(&bits, &half, 4);
            return bits;
        }
        return 128;
    }
    if (mode_ == kIndexed)
        return 0;
    return MaxValue();
}

Document::Document(int16_t mode, int32_t width, int32_t height, int depth, double resolution)
    : mode_(mode), depth_(depth), width_(width), height_(height), resolution_(resolution)
{
    if (!IsSupported(mode, depth))
        throw std::invalid_argument("mode " + std::to_string(mode) + " at depth " + std::to_string(depth) +
                                    " is not supported");
    if (width < 1 || height < 1)
        throw std::invalid_argument("a document needs at least one pixel");
    // A multichannel document gets no channels here, as its component count is 0; they have to be
    // added afterwards.
    const int n = ComponentCount(mode);
    for (int i = 0; i < n; ++i) {
        DocChannel c;
        c.name = ComponentName(mode, i);
        c.channelType = ComponentType(mode, i);
        c.plane = TiledPlane(width, height, BytesFor(depth), PaperValue(i));
        channels_.push_back(std::move(c));
    }
    if (mode == kIndexed) {
        // The palette is planar and starts as a grey ramp: entry 10 has its red at byte 10, green
        // at 266 and blue at 522, all holding 10.
        palette_.assign(768, 0);
        for (int i = 0; i < 256; ++i)
            palette_[size_t(i)] = palette_[size_t(256 + i)] = palette_[size_t(512 + i)] = uint8_t(i);
    }
}

const std::vector<DocChannel>& Document::Channels() const
{
    // Although const, this may rewrite the component planes, which are mutable for that reason.
    UpdateComposite();
    return channels_;
}

std::vector<DocChannel>& Document::MutableChannels()
{
    // A pending recompute is done before the channels are handed out; left for later, it would
    // overwrite the caller's edits to the component planes.
    UpdateComposite();
    dirty_ = true;
    return channels_;
}

int Document::ComponentChannelCount() const
{
    int n = 0;
    for (const auto& c : channels_)
        if (c.IsComponent())
            ++n;
    return n;
}

DocChannel& Document::AddChannel(const std::string& name, uint32_t colorIndicates, const DocColor& color,
                                 int16_t opacity, uint32_t fill)
{
    // A code of 0 is refused too, so no component channel can be added this way and the components
    // stay in front.
    if (colorIndicates != FourCC("MskA") && colorIndicates != FourCC("SlcA") &&
        colorIndicates != FourCC("Spot"))
        throw std::invalid_argument("a channel shows masked areas, selected areas or a spot colour");
    // The limit counts component channels as well.
    if (channels_.size() >= size_t(psapi::kMaxDocumentChannels))
        throw std::length_error("a document holds at most 56 channels");
    DocChannel c;
    c.name = name;
    c.colorIndicates = colorIndicates;
    c.channelType = colorIndicates == FourCC("Spot") ? psapi::kChannelSpot : psapi::kChannelProtectedAlpha;
    c.color = color;
    c.opacity = opacity;
    c.plane = TiledPlane(width_, height_, BytesPerSample(), fill);
    channels_.push_back(std::move(c));
    dirty_ = true;
    // The reference holds only until the channel list is next changed in size or replaced.
    return channels_.back();
}

std::vector<DocLayer>& Document::MutableLayers()
{
    // Both marks are set at the call, not at the change itself. A caller that keeps the reference
    // across a read of Channels() must call this again before further edits, or the composite will
    // not follow them.
    dirty_ = true;
    compositeStale_ = true;
    return layers_;
}

DocLayer& Document::AddLayer(const std::string& name, const PixelRect& bounds)
{
    if (mode_ == kBitmap || mode_ == kIndexed || mode_ == kMultichannel)
        throw std::invalid_argument("layers need a grey, duotone, RGB, CMYK or Lab document");
    DocLayer l;
    l.id = nextLayerId_++;
    l.name = name;
    l.bounds = bounds;
    const int n = ComponentCount(mode_);
    // Colour starts as paper and transparency as 0, so the layer shows nothing until its
    // transparency is raised. Empty bounds give planes of size 0.
    for (int i = 0; i < n; ++i)
        l.colorPlanes.emplace_back(bounds.Width(), bounds.Height(), BytesPerSample(), PaperValue(i));
    l.transparency = TiledPlane(bounds.Width(), bounds.Height(), BytesPerSample(), 0);
    MutableLayers().push_back(std::move(l));
    return layers_.back();
}

size_t Document::WrapInGroup(const std::string& name, size_t first, size_t last)
{
    // An empty layer list is refused here as well, since any last is then past its end.
    if (first > last || last >= layers_.size())
        throw std::out_of_range("group range outside the layer list");
    DocLayer end;
    end.id = nextLayerId_++;
    end.name = "</Layer group>";
    end.section = DocLayer::Section::GroupEnd;
    end.hasTransparency = true;
    end.kind = 13;
    DocLayer start;
    start.id = nextLayerId_++;
    start.name = name;
    start.section = DocLayer::Section::GroupStart;
    start.blendMode = {'p', 'a', 's', 's'};
    start.kind = 7;
    auto& layers = MutableLayers();
    // The start marker goes in first, while last still points at the content; inserting the end
    // marker then shifts everything from first up by one. With first = 1 and last = 2, the start
    // lands at 3, the end at 1, and the start moves to 4, which is last + 2.
    layers.insert(layers.begin() + std::ptrdiff_t(last) + 1, std::move(start));
    layers.insert(layers.begin() + std::ptrdiff_t(first), std::move(end));
    // The markers are reached by index after both inserts, because inserting moves the elements.
    // Each gets one empty plane per component, so its plane count matches that of other layers.
    for (auto* l : {&layers[first], &layers[last + 2]}) {
        const int n = ComponentCount(mode_);
        for (int i = 0; i < n; ++i)
            l->colorPlanes.emplace_back(0, 0, BytesPerSample());
        l->transparency = TiledPlane(0, 0, BytesPerSample());
    }
    return last + 2;
}

DocLayer& Document::MakeBackgroundLayer()
{
    if (HasBackground())
        return layers_.front();
    DocLayer bg;
    bg.id = nextLayerId_++;
    bg.name = "Background";
    bg.isBackground = true;
    bg.hasTransparency = false;
    bg.protectTransparency = true;
    bg.bounds = {0, 0, height_, width_};
    // Channels() refreshes a stale composite before its planes are copied. This must precede the
    // insert, or the new layer would itself be part of the merge.
    for (const auto& c : Channels())
        if (c.IsComponent())
            bg.colorPlanes.push_back(c.plane);
    auto& layers = MutableLayers();
    layers.insert(layers.begin(), std::move(bg));
    return layers_.front();
}

int Document::FindLayerById(int32_t id) const
{
    for (size_t i = 0; i < layers_.size(); ++i)
        if (layers_[i].id == id)
            return int(i);
    return -1;
}

CompositeReport Document::UpdateComposite() const
{
    // Without layers the component channels are themselves the image and must not be recomputed; a
    // stale mark then stays set until there are layers.
    if (!compositeStale_ || layers_.empty())
        return lastReport_;
    std::vector<TiledPlane*> out;
    for (auto& c : channels_)
        if (c.IsComponent())
            out.push_back(&c.plane);
    // The stale mark is still set during this call, so Compose must not read doc.Channels(), which
    // would lead straight back here. Clearing it afterwards means that a Compose that throws is
    // tried again on the next read.
    lastReport_ = Compositor::Compose(*this, out);
    compositeStale_ = false;
    return lastReport_;
}

} // namespace tvrk::host
