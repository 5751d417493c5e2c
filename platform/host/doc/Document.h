#pragma once
// A document of the host: mode, depth, size, resolution, channels, layers, paths,
// image resources, XMP, guides and the merged composite.
//
// Samples are held as the host holds them: 8-bit 0..255; 16-bit on 0..32768; 32-bit
// float 0..1; bitmap documents as 8-bit 0 (black) or 255 (white). CMYK is inverted
// (the maximum is no ink); Lab a and b are zero at 128 (8-bit) and 16384 (16-bit).
// The component channels hold the merged composite; with layers it is recomputed
// from them (UpdateComposite) whenever a layer was changed through MutableLayers.

#include "platform/host/doc/DocChannel.h"
#include "platform/host/doc/DocLayer.h"
#include "platform/host/doc/DocPath.h"
#include "platform/host/doc/DocTypes.h"
#include "platform/host/doc/ImageResourceBlock.h"
#include "platform/host/doc/TiledPlane.h"
#include "platform/psapi/PSCodes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tvrk::host {

struct CompositeReport
{
    // Blend keys met on visible layers that were composited as normal.
    std::vector<std::string> approximatedBlendModes;
};

class Document
{
public:
    // Host image modes (psapi's codes; the document files use the same numbers). The
    // model keeps the depth apart, so the 16-bit mode codes are not used.
    static constexpr int16_t kBitmap = psapi::kImageModeBitmap;
    static constexpr int16_t kGrayscale = psapi::kImageModeGrayscale;
    static constexpr int16_t kIndexed = psapi::kImageModeIndexed;
    static constexpr int16_t kRGB = psapi::kImageModeRGB;
    static constexpr int16_t kCMYK = psapi::kImageModeCMYK;
    static constexpr int16_t kMultichannel = psapi::kImageModeMultichannel;
    static constexpr int16_t kDuotone = psapi::kImageModeDuotone;
    static constexpr int16_t kLab = psapi::kImageModeLab;

    Document() = default;
    // A new document with the mode's component channels filled with white (paper).
    Document(int16_t mode, int32_t width, int32_t height, int depth, double resolution = 72.0);

    // Whether the model holds the mode at the depth: bitmap 1; grey, duotone and
    // multichannel 8/16/32; indexed 8; RGB, CMYK, Lab 8/16/32.
    static bool IsSupported(int16_t mode, int depth);
    // Component channels of the mode (0 for multichannel, whose channels are all spots).
    static int ComponentCount(int16_t mode);
    // Host channel type of component i of the mode.
    static int16_t ComponentType(int16_t mode, int i);
    static std::string ComponentName(int16_t mode, int i);
    // Channel i of a file's image of the mode as it is taken in before the file says
    // more: a component, else "Channel n" (a spot) in multichannel documents, else
    // "Alpha n" (masked areas); its plane width x height, filled with 0.
    static DocChannel FileChannel(int16_t mode, int i, int32_t width, int32_t height, int depth);
    // Bytes per sample held for a depth (1 for bitmap).
    static int BytesFor(int depth) { return depth == 16 ? 2 : depth == 32 ? 4 : 1; }
    // The no-ink value of component i (white; Lab a and b at their zero).
    uint32_t PaperValue(int component) const;
    uint32_t MaxValue() const;

    // Identity and state
    int32_t Id() const { return id_; }
    void SetId(int32_t id) { id_ = id; }
    const std::string& Title() const { return title_; }
    void SetTitle(const std::string& t) { title_ = t; }
    const std::string& FilePath() const { return filePath_; }
    void SetFilePath(const std::string& p) { filePath_ = p; }
    bool IsDirty() const { return dirty_; }
    void SetDirty(bool d) { dirty_ = d; }
    bool IsWatched() const { return watched_; }
    void SetWatched(bool w) { watched_ = w; }

    // Geometry and format
    int16_t Mode() const { return mode_; }
    int Depth() const { return depth_; }
    int BytesPerSample() const { return BytesFor(depth_); }
    int32_t Width() const { return width_; }
    int32_t Height() const { return height_; }
    double Resolution() const { return resolution_; }
    void SetResolution(double ppi) { resolution_ = ppi; }

    // Mode data: indexed palette (768 bytes: 256 reds, greens, blues); duotone's data.
    const std::vector<uint8_t>& Palette() const { return palette_; }
    void SetPalette(std::vector<uint8_t> p) { palette_ = std::move(p); }
    const std::vector<uint8_t>& DuotoneData() const { return duotone_; }
    void SetDuotoneData(std::vector<uint8_t> d) { duotone_ = std::move(d); }

    // Metadata
    const std::vector<uint8_t>& IccProfile() const { return icc_; }
    void SetIccProfile(std::vector<uint8_t> p) { icc_ = std::move(p); }
    const std::string& Xmp() const { return xmp_; }
    void SetXmp(std::string x) { xmp_ = std::move(x); }
    std::vector<Guide>& Guides() { return guides_; }
    const std::vector<Guide>& Guides() const { return guides_; }
    PixelPoint RulerOrigin() const { return rulerOrigin_; }
    void SetRulerOrigin(PixelPoint p) { rulerOrigin_ = p; }
    PrintOptions& Print() { return print_; }
    const PrintOptions& Print() const { return print_; }
    // Grid cycle of the guides resource (kept as read).
    uint32_t GridCycleH() const { return gridH_; }
    uint32_t GridCycleV() const { return gridV_; }
    void SetGridCycle(uint32_t h, uint32_t v)
    {
        gridH_ = h;
        gridV_ = v;
    }

    // Channels: the mode's components first, then alpha and spot channels in order.
    // The channels with an up-to-date composite (recomputed here when a layer changed).
    const std::vector<DocChannel>& Channels() const;
    std::vector<DocChannel>& MutableChannels();
    int ComponentChannelCount() const;
    // Appends an alpha ('MskA', 'SlcA') or spot ('Spot') channel filled with fill.
    DocChannel& AddChannel(const std::string& name, uint32_t colorIndicates, const DocColor& color,
                           int16_t opacity, uint32_t fill = 0);

    // Selection: a document-sized plane (0 unselected .. maximum selected), or none.
    const std::optional<TiledPlane>& Selection() const { return selection_; }
    void SetSelection(std::optional<TiledPlane> s) { selection_ = std::move(s); }

    // Layers, bottom first. MutableLayers marks the composite stale and the document dirty.
    const std::vector<DocLayer>& Layers() const { return layers_; }
    std::vector<DocLayer>& MutableLayers();
    // A new pixel layer of the given bounds, transparent, appended on top, with a fresh ID.
    DocLayer& AddLayer(const std::string& name, const PixelRect& bounds);
    // The start and end markers of a group around layers [first, last] (indexes into
    // Layers()); returns the index of the start marker.
    size_t WrapInGroup(const std::string& name, size_t first, size_t last);
    // Turns the composite into a background layer at the bottom (done once).
    DocLayer& MakeBackgroundLayer();
    bool HasBackground() const { return !layers_.empty() && layers_.front().isBackground; }
    int32_t NextLayerId() const { return nextLayerId_; }
    void SetNextLayerId(int32_t id) { nextLayerId_ = id; }
    int FindLayerById(int32_t id) const; // index or -1
    std::vector<int32_t>& TargetLayerIds() { return targetIds_; }
    const std::vector<int32_t>& TargetLayerIds() const { return targetIds_; }

    // Paths
    std::vector<DocPath>& Paths() { return paths_; }
    const std::vector<DocPath>& Paths() const { return paths_; }

    // Image resources other than those the model holds in its own fields (resolution,
    // guides, ICC, XMP, channel names and display, paths, layer targets and links):
    // plug-in resources and resources the host does not interpret.
    ImageResourceBlock& Resources() { return resources_; }
    const ImageResourceBlock& Resources() const { return resources_; }

    // Document-wide additional layer information of the file, not interpreted, kept as read.
    std::vector<LayerInfoBlock>& GlobalLayerInfo() { return globalInfo_; }
    const std::vector<LayerInfoBlock>& GlobalLayerInfo() const { return globalInfo_; }

    // What opening the file read otherwise than stored or left out (the other pages of
    // a multipage TIFF), one sentence each; empty when the file was read whole.
    const std::vector<std::string>& OpenReport() const { return m_openReport; }
    void AddOpenNote(std::string note) { m_openReport.push_back(std::move(note)); }

    // Composite
    bool IsCompositeStale() const { return compositeStale_; }
    void SetCompositeStale(bool stale) { compositeStale_ = stale; }
    // Recomputes the component channels from the visible layers when stale (and the
    // document has layers); returns what was approximated. Reading Channels() does the
    // same.
    CompositeReport UpdateComposite() const;
    const CompositeReport& LastCompositeReport() const { return lastReport_; }

    // Changes the format and size of the document record alone. Reshaping events (canvas
    // and image size, crop, mode and depth conversion) call it and bring every plane of
    // the channels, layers and selection to the new format themselves.
    void SetGeometry(int16_t mode, int depth, int32_t width, int32_t height)
    {
        mode_ = mode;
        depth_ = depth;
        width_ = width;
        height_ = height;
    }

    // Loading sets the whole channel list at once (the codec's road).
    void SetChannels(std::vector<DocChannel> channels) { channels_ = std::move(channels); }
    void SetLayers(std::vector<DocLayer> layers)
    {
        layers_ = std::move(layers);
        compositeStale_ = false;
    }

private:
    int32_t id_ = 0;
    std::string title_;
    std::string filePath_;
    bool dirty_ = false;
    bool watched_ = false;
    int16_t mode_ = kRGB;
    int depth_ = 8;
    int32_t width_ = 0;
    int32_t height_ = 0;
    double resolution_ = 72.0;
    std::vector<uint8_t> palette_;
    std::vector<uint8_t> duotone_;
    std::vector<uint8_t> icc_;
    std::string xmp_;
    std::vector<Guide> guides_;
    uint32_t gridH_ = 576;
    uint32_t gridV_ = 576;
    PixelPoint rulerOrigin_;
    PrintOptions print_;
    // The composite is a cache of the layers: refreshed by const readers.
    mutable std::vector<DocChannel> channels_;
    std::optional<TiledPlane> selection_;
    std::vector<DocLayer> layers_;
    int32_t nextLayerId_ = 2;
    std::vector<int32_t> targetIds_;
    std::vector<DocPath> paths_;
    ImageResourceBlock resources_;
    std::vector<LayerInfoBlock> globalInfo_;
    mutable bool compositeStale_ = false;
    mutable CompositeReport lastReport_;
    std::vector<std::string> m_openReport;
};

} // namespace tvrk::host
