/*
 * Draws the drapes of a model's panels over the photograph in a view, tile by tile. PullPixels
 * rebuilds one entry per panel from the model and the display settings, and reads textures through
 * a cache shared by all entries. ProcessViewRect then copies the photograph into each dirty tile
 * and runs the one drape filter over it for each ready entry, in the model's panel order. Mask and
 * shadow channels travel as extra planes of the source read, so channel numbers are turned into
 * selection bits and then into plane numbers. Messages change the settings or the current panel
 * and mark views dirty; the drawing follows with the next pull.
 */
#include "plugins/drapescope/CPILayerDrapescope.h"

#include "framework/cms/ColorConversion.h"
#include "framework/extensions/SelectionPlanes.h"
#include "framework/host/ports/CPILayerPort.h"
#include "framework/host/stages/SharedLists.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "libs/geometric/CDrapescopeData.h"
#include "libs/geometric/CDrapescopePanel.h"
#include "libs/geometric/LengthUnits.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/NFile.h"
#include "platform/base/Utf.h"
#include "plugins/drapescope/DrapescopeChecks.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace msg = drapescope_messages;

namespace {

// Colour space codes as held in DrapescopeColor::space and handed to the colour conversion. They
// differ from the document mode numbers, so a mode goes through TargetSpace first: mode 4 gives
// space 2, mode 1 gives space 4.
constexpr int16_t kSpaceRGB = 0;
constexpr int16_t kSpaceCMYK = 2;
constexpr int16_t kSpaceGray = 4;
constexpr int16_t kFillImage = 1;
constexpr int16_t kFillColor = 2;

int16_t TargetSpace(int16_t documentMode)
{
    return documentMode == 1 ? kSpaceGray : documentMode == 4 ? kSpaceCMYK : kSpaceRGB;
}

// Returns the index of the first channel with this name, so of two equal names the later one
// cannot be reached. Only the listed names are unmarked here; the caller passes a name that is
// already unmarked. A null list or an empty name gives -1.
int32_t FindChannel(const std::string& name, const std::vector<std::string>* names)
{
    if (!names || name.empty())
        return -1;
    for (size_t i = 0; i < names->size(); ++i) {
        const std::string& n = (*names)[i];
        if (tvrk::base::Utf::Unmarked(n) == name)
            return int32_t(i);
    }
    return -1;
}

// Size of a checker square in whole texture pixels, cut down rather than rounded and kept within 1
// to 32767. 12.7 pixels give 12, while 0.4 or a value that is not finite gives 1, so the size is
// never zero.
int16_t CheckerSize(const DrapescopeSquareSize& size, double resolution)
{
    const double px = ConvertUnitValue(size.value, resolution, 0, size.unit, kLengthPixels);
    if (!std::isfinite(px) || px < 1)
        return 1;
    return int16_t(std::min(px, double(std::numeric_limits<int16_t>::max())));
}

// A 32-bit repeat coordinate as the filter's 16-bit one; false when it does not fit.
bool Narrow(int32_t value, int16_t& out)
{
    // On failure the output keeps its earlier value; callers must reset it themselves or rely on
    // its default.
    if (value < std::numeric_limits<int16_t>::min() || value > std::numeric_limits<int16_t>::max())
        return false;
    out = int16_t(value);
    return true;
}

// Textures above this many bytes are not read whole for the preview.
constexpr uint64_t kMaxTextureBytes = uint64_t{1} << 31;

} // namespace

// The list, suite and controller are kept as plain pointers and used by later calls, the list even
// in the destructor, so they must outlive this object.
DrapescopeTextures::DrapescopeTextures(CPIFileSharedList* list, const PSChannelPortsSuite3* suite,
                                       CNewDataController* controller)
    : m_list(list), m_suite(suite), m_controller(controller)
{
}

DrapescopeTextures::~DrapescopeTextures()
{
    if (!m_list)
        return;
    // One Release for each path that Find opened. Paths whose Open failed also have a map entry,
    // but with open unset, and must not be released.
    for (const auto& [path, held] : m_files)
        if (held.open)
            m_list->Release(NPath(path.c_str()));
}

// Returns the texture of a file, read once and kept until the shared list reports another image
// for it. The cache owns the result: the pointer holds until a later Find for the same path drops
// or replaces the texture, or the cache is destroyed. Null means there is nothing to draw with.
const DrapescopeTexture* DrapescopeTextures::Find(const std::string& path)
{
    if (!m_list || path.empty())
        return nullptr;
    const NPath file(path.c_str());
    Held& held = m_files[path];
    // A file that has gone loses its cached pixels at once, but stays marked as open so that the
    // destructor still releases it.
    if (!NFile(file).Exists()) {
        held.texture.reset();
        held.image = nullptr;
        return nullptr;
    }
    // Opened at most once per path, however many panels and rebuilds ask for it; this keeps the
    // single Release in the destructor balanced.
    if (!held.open) {
        if (m_list->Open(file) != 0)
            return nullptr;
        held.open = true;
    }
    CPIFileSharedRecord record;
    if (m_list->GetInfo(file, record) != 0 || !record.image) {
        held.texture.reset();
        held.image = nullptr;
        return nullptr;
    }
    // The image's address serves as the version of the pixels: the same address reuses them, a
    // different one leads to a new read.
    if (held.texture && held.image == record.image)
        return held.texture.get();
    held.texture = Read(*record.image, record);
    // A failed read leaves no image behind, so the next Find tries again.
    held.image = held.texture ? record.image : nullptr;
    return held.texture.get();
}

// Reads a whole image into one planar 8-bit buffer and describes it with a record whose origin is
// 0, 0. Null is returned for modes other than 1, 3 and 4, for an empty or too large image, and
// when the read fails.
std::unique_ptr<DrapescopeTexture> DrapescopeTextures::Read(CPILayerPort& image,
                                                            const CPIFileSharedRecord& record) const
{
    const int32_t mode = image.GetMode();
    const int32_t colorPlanes = mode == 1 ? 1 : mode == 3 ? 3 : mode == 4 ? 4 : 0;
    if (colorPlanes == 0)
        return nullptr;
    ChannelSelection selection{};
    image.GetChannels(&selection);
    selection.mode = -1;
    const int32_t planes = tvrk::extensions::SelectedPlaneCount(selection);
    const int32_t transparency = tvrk::extensions::SelectedTransparencyPlane(selection);
    const VRect bounds = image.GetRect();
    const int64_t width = int64_t(bounds.right) - bounds.left, height = int64_t(bounds.bottom) - bounds.top;
    // There must be a plane for each colour component, and no more planes than the record's
    // channel table can hold.
    if (width <= 0 || height <= 0 || planes < colorPlanes || planes > kImageRectChannels)
        return nullptr;
    const uint64_t plane = uint64_t(width) * uint64_t(height);
    // The plane size must fit the 32-bit PlaneStep, and the whole buffer the byte limit. Four
    // planes of 30000 by 30000 come to 3.6 billion bytes and are refused; three of 20000 by 20000
    // come to 1.2 billion and pass.
    if (plane > uint64_t(std::numeric_limits<int32_t>::max()) || plane * uint64_t(planes) > kMaxTextureBytes)
        return nullptr;
    auto texture = std::make_unique<DrapescopeTexture>();
    // The record and its mask point into this buffer, so it must not be resized after this.
    texture->pixels.assign(size_t(plane * uint64_t(planes)), 0);
    TImageRect& rect = texture->rect;
    rect.Kind = 3;
    rect.Bounds = VRect{0, 0, int32_t(height), int32_t(width)};
    rect.FirstChannel = 0;
    rect.LastChannel = int16_t(planes - 1);
    // The byte of plane k at row y and column x lies at k * PlaneStep + y * RowStep + x, with no
    // padding between rows or planes.
    rect.ColumnStep = 1;
    rect.RowStep = int32_t(width);
    rect.PlaneStep = int32_t(plane);
    for (int32_t k = 0; k < planes; ++k)
        rect.ChannelTable[k] = int16_t(k);
    rect.Data = texture->pixels.data();
    rect.Depth = 8;
    // For the duration of the read the record's mask is the transparency plane inside the same
    // buffer.
    if (transparency >= 0 && transparency < planes) {
        texture->mask.data = texture->pixels.data() + size_t(transparency) * size_t(plane);
        texture->mask.rowBytes = int32_t(width);
        texture->mask.colBytes = 1;
        rect.Mask = &texture->mask;
    }
    if (CPSLayerProcs::ReadPortPixelsTiled(m_suite, m_controller, image, selection, rect, bounds, 0, 0) != 0)
        return nullptr;
    // The mask is detached once the pixels are in; users of the texture find its transparency
    // through alphaPlane instead.
    rect.Mask = nullptr;
    texture->mode = int16_t(mode);
    // The filter takes the transparency right after the colour planes.
    texture->alphaPlane = transparency == colorPlanes ? int16_t(transparency) : -1;

    // The file's repeat tile within the image, else the whole image, moved to the image's
    // own coordinates.
    DrapescopeRepeat& repeat = texture->repeat;
    const VRapport& r = record.repeat;
    VRect tile{r.tileTop, r.tileLeft, r.tileBottom, r.tileRight};
    // An empty or inverted tile means the file has no usable repeat, so the whole image repeats.
    if (tile.right <= tile.left || tile.bottom <= tile.top)
        tile = bounds;
    // The pixels were stored from 0, 0, so the image's origin is taken off: with bounds starting
    // at left 100, a tile from 150 to 250 becomes 50 to 150.
    tile = VRect{tile.top - bounds.top, tile.left - bounds.left, tile.bottom - bounds.top,
                 tile.right - bounds.left};
    int16_t numerator = 0, denominator = 0;
    // The test stops at the first coordinate that does not fit, with the earlier ones already
    // written. All four are cleared so that no half-filled tile remains.
    if (!Narrow(tile.top, repeat.top) || !Narrow(tile.left, repeat.left) ||
        !Narrow(tile.bottom, repeat.bottom) || !Narrow(tile.right, repeat.right))
        repeat.top = 0, repeat.left = 0, repeat.bottom = 0, repeat.right = 0;
    // The shift is taken as a whole or not at all; otherwise both parts keep their default of 0.
    if (Narrow(r.offsetNum, numerator) && Narrow(r.offsetDen, denominator)) {
        repeat.numerator = numerator;
        repeat.denominator = denominator;
    }
    repeat.brick = r.tileType == 1 ? 1 : 0;
    return texture;
}

// Gives panels of one group the same checker colour, repeating after six groups: group 1 takes
// entry 0, group 6 entry 5 and group 7 entry 0 again. Zero and negative groups take entry 0.
const DrapescopeColor& DrapescopeGroupColor(int32_t group)
{
    static const DrapescopeColor kColors[6] = {
        {{0x00, 0xFF, 0xFF, 0xFF}, kSpaceRGB}, {{0xFF, 0x00, 0xFF, 0xFF}, kSpaceRGB},
        {{0xFF, 0x80, 0x00, 0xFF}, kSpaceRGB}, {{0xFF, 0x00, 0x00, 0xFF}, kSpaceRGB},
        {{0x00, 0xFF, 0x00, 0xFF}, kSpaceRGB}, {{0x00, 0x00, 0xFF, 0xFF}, kSpaceRGB},
    };
    const int64_t index = group > 0 ? (int64_t{group} - 1) % 6 : 0;
    return kColors[index];
}

// Converts a colour to the document's space. If the conversion fails the original comes back
// unchanged, so callers must read the space from the result and not assume the document's.
DrapescopeColor ColorInDocumentMode(const DrapescopeColor& color, int16_t documentMode)
{
    const int16_t target = TargetSpace(documentMode);
    if (color.space == target)
        return color;
    DrapescopeColor out = color;
    if (StConvertColor8(out.bytes.data(), ColorConversionArgs(color.space, target))) {
        out.space = target;
        return out;
    }
    return color;
}

// Fills an entry for one panel. False means that the entry was made for another panel or another
// fill mode and has to be started afresh. True alone does not mean the panel is drawn: that also
// needs ready, which is set only at the very end.
bool PrepareDrapescopeEntry(DrapescopeEntry& entry, const CDrapescopePanel& panel,
                            const DrapescopeEntryContext& context)
{
    if (entry.panel != &panel || entry.fillMode != panel.GetFillMode())
        return false;
    // Cleared first, so each early return below leaves the panel undrawn, whatever parameters the
    // entry still holds from an earlier rebuild.
    entry.ready = false;
    entry.maskChannel = -1;
    entry.shadowsChannel = -1;
    if (!panel.IsVisible() || context.displayMode == 0)
        return true;
    DrapescopeFilterParams params;
    params.textureScale = 1.0;
    // The panel's fill matters only in display mode 2. In checkerboard mode a panel of any fill
    // mode goes on without a texture or fill colour.
    if (context.displayMode == 2) {
        if (entry.fillMode == kFillColor) {
            DrapescopeColor fill;
            panel.GetColor(fill.bytes.data(), fill.space);
            fill = ColorInDocumentMode(fill, context.documentMode);
            std::memcpy(params.fillColor, fill.bytes.data(), 4);
            params.fillSpace = fill.space;
        } else if (entry.fillMode == kFillImage) {
            std::string path;
            if (!context.textures || panel.GetTexturePath(path) != 0 || path.empty())
                return true;
            const DrapescopeTexture* texture = context.textures->Find(path);
            const double panelScale = panel.GetScale();
            // The scale is divided by below, so zero, negative and non-finite values end here, as
            // does a texture that could not be read.
            if (!texture || !(panelScale > 0) || !std::isfinite(panelScale))
                return true;
            params.texture = &texture->rect;
            params.textureMode = texture->mode;
            params.alphaPlane = texture->alphaPlane;
            // The texture rectangle above is only pointed to, and stays owned by the cache, while
            // the repeat is copied.
            params.repeat = texture->repeat;
            // The texture is read at its own size; the grid's texture points are scaled
            // by the panel's scale into its pixels.
            params.textureScale = 1.0 / panelScale;
        } else {
            // Background-image panels are not drawn by this stage.
            return true;
        }
    }
    const double resolution = panel.GetTextureResolution();
    // A panel without a resolution has no checker size: it is skipped, not divided by.
    if (!(resolution > 0) || !std::isfinite(resolution))
        return true;

    char name[64] = {};
    panel.GetMaskName(name, sizeof name);
    int32_t mask = FindChannel(std::string(tvrk::base::Utf::Unmarked(name)), context.channelNames);
    std::memset(name, 0, sizeof name);
    panel.GetShadowsName(name, sizeof name);
    const std::string shadowsName(tvrk::base::Utf::Unmarked(name));
    int32_t shadows = -1;
    // Shadows have three outcomes: the reserved name gives -1, the model's own luminance; a
    // channel found by name gives its index; any other name gives -2, no shadows.
    if (shadowsName != kShadowsImageName) {
        const int32_t found = FindChannel(shadowsName, context.channelNames);
        shadows = found >= 0 ? found : -2;
    }
    entry.maskChannel = int16_t(mask);
    // For reading planes, -1 and -2 are alike, since neither needs a channel. The difference
    // between them lives on in shadowsIndex.
    entry.shadowsChannel = int16_t(std::max(shadows, -1));
    // With an extra plane in front, real channel indices move up by one, so 4 becomes 5. The
    // negative codes must stay as they are: adding one to -1 would name plane 0.
    if (context.leadingExtraPlane) {
        if (mask >= 0)
            ++mask;
        if (shadows >= 0)
            ++shadows;
    }
    entry.maskIndex = int16_t(mask);
    entry.shadowsIndex = int16_t(shadows);

    params.panel = &panel;
    params.displayMode = context.displayMode;
    params.smooth = context.smooth;
    // Blending over the destination lets each panel build on what the panels before it have drawn.
    params.blendBase = 1;
    params.angleOffset = 0;
    params.modelScale = context.scale;
    params.documentMode = context.documentMode;
    params.fillMode = entry.fillMode;
    params.shadowsIndex = entry.shadowsIndex;
    params.checkerSize = CheckerSize(context.squareSize, resolution);
    // A panel that belongs to a group shows the group's colour in place of the user's first
    // checker colour; the second colour is common to all panels.
    const DrapescopeColor a = ColorInDocumentMode(
        panel.GetGroupID() > 0 ? DrapescopeGroupColor(panel.GetGroupID()) : context.color1,
        context.documentMode);
    const DrapescopeColor b = ColorInDocumentMode(context.color2, context.documentMode);
    std::memcpy(params.checkerA, a.bytes.data(), 4);
    std::memcpy(params.checkerB, b.bytes.data(), 4);
    // The mask and shadows pointers are still null here; they are set for each tile, when the
    // source planes are at hand.
    entry.params = params;
    entry.ready = true;
    return true;
}

// Splits a document channel index into a selection list and a bit: colour channels come first, the
// alpha channels after them. Channel 4 is alpha bit 1 in an RGB document and alpha bit 0 in a CMYK
// one. False for no channel or a bit beyond the selection map.
bool DrapescopeChannelBit(int32_t channel, int16_t documentMode, int32_t& list, int32_t& bit)
{
    const int32_t colors = documentMode == 1 ? 1 : documentMode == 4 ? 4 : 3;
    if (channel < 0)
        return false;
    list = channel < colors ? kChannelListComposite : kChannelListAlpha;
    bit = channel < colors ? channel : channel - colors;
    return bit < kChannelSelectionMapSize;
}

// Adds the entry's mask and shadows channels to a selection. Bits are only ever set, so a channel
// that is already selected, or serves as both mask and shadows, is still read once.
ChannelSelection WithEntryPlanes(const ChannelSelection& selection, const DrapescopeEntry& entry,
                                 int16_t documentMode)
{
    ChannelSelection out = selection;
    for (const int32_t channel : {int32_t(entry.maskChannel), int32_t(entry.shadowsChannel)}) {
        int32_t list = 0, bit = 0;
        if (DrapescopeChannelBit(channel, documentMode, list, bit))
            out.mask[list] |= uint64_t{1} << bit;
    }
    return out;
}

// Finds which plane of a read holds a channel, by counting the planes read before it. If list 0
// gives three planes and list 1 has bits 1 and 3, then bit 3 of list 1 is plane 4: three from list
// 0 and one lower bit.
int32_t DrapescopePlaneOf(const ChannelSelection& selection, const ChannelSelection& present, int32_t list,
                          int32_t bit)
{
    if (list < 0 || list >= kChannelListCount || bit < 0 || bit >= 64)
        return -1;
    // Channels that are selected but absent from the source take up no plane, so only the common
    // bits count.
    const uint64_t read = selection.mask[list] & present.mask[list];
    if ((read >> bit & 1u) == 0)
        return -1;
    // The read takes the selected channels list by list, each list in its order.
    int32_t plane = std::popcount(read & ((uint64_t{1} << bit) - 1));
    for (int32_t k = 0; k < list; ++k)
        plane += std::popcount(selection.mask[k] & present.mask[k]);
    return plane;
}

namespace {

// Runs the drape filter with the mask and shadows planes of the tile's source read: they
// share the source record's layout and bounds, one plane each.
class EntryPlanesFilter : public CImageFilter
{
public:
    EntryPlanesFilter(CDrapescopeFilter& filter, int32_t maskPlane, int32_t shadowsPlane)
        : m_filter(filter), m_maskPlane(maskPlane), m_shadowsPlane(shadowsPlane)
    {
    }
    bool CanFilterInBands() override { return m_filter.CanFilterInBands(); }
    int16_t End() override { return m_filter.End(); }
    int16_t FilterTile(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                       const VRect* destinationArea) override
    {
        // The planes are set through the wrapped filter's own parameters, so SetParameters must
        // have been called before, and two tiles must not run through one filter at the same time.
        auto* params = static_cast<DrapescopeFilterParams*>(m_filter.GetParameters());
        TImageRect mask{}, shadows{};
        params->mask = Plane(source, m_maskPlane, mask);
        params->shadows = Plane(source, m_shadowsPlane, shadows);
        const int16_t result = m_filter.FilterTile(source, destination, sourceArea, destinationArea);
        // Both records live on this call's stack, so the pointers must not stay in the parameters
        // after it.
        params->mask = nullptr;
        params->shadows = nullptr;
        return result;
    }

private:
    // Describes one plane of the source as a single-channel record over the same memory; steps and
    // bounds are kept, so a position addresses the same pixel in both. A plane outside the
    // source's range gives null.
    static const TImageRect* Plane(const TImageRect* source, int32_t plane, TImageRect& out)
    {
        if (!source || plane < 0 || plane > int32_t(source->LastChannel) - int32_t(source->FirstChannel))
            return nullptr;
        out = *source;
        out.Data = source->Data + int64_t(plane) * source->PlaneStep;
        out.FirstChannel = 0;
        out.LastChannel = 0;
        out.Mask = nullptr;
        return &out;
    }

    CDrapescopeFilter& m_filter;
    int32_t m_maskPlane, m_shadowsPlane;
};

// The plane of a panel's channel in a read with planes (-1 and true for no channel);
// false when the read does not hold it.
bool FindEntryPlane(int32_t channel, int16_t documentMode, const ChannelSelection& planes,
                    const ChannelSelection& present, int32_t& plane)
{
    plane = -1;
    if (channel < 0)
        return true;
    int32_t list = 0, bit = 0;
    // A channel that the selection map cannot express can never have been read, so it counts as
    // missing rather than as no channel.
    if (!DrapescopeChannelBit(channel, documentMode, list, bit))
        return false;
    plane = DrapescopePlaneOf(planes, present, list, bit);
    return plane >= 0;
}

} // namespace

CPILayerDrapescope::CPILayerDrapescope(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                       int16_t documentMode, double resolution,
                                       std::vector<std::string> channelNames)
    : CPILayerFilterItem(suite, controller, nullptr), m_resolution(resolution),
      m_channelNames(std::move(channelNames)), m_textures(GetSharedFileList(), suite, controller)
{
    // The context points at this object's own channel names and texture cache, so those pointers
    // are valid only as long as the object stays in place.
    m_context.documentMode = documentMode;
    m_context.channelNames = &m_channelNames;
    m_context.textures = &m_textures;
    m_context.color1 = {{255, 255, 0, 255}, kSpaceRGB};
    m_context.color2 = {{255, 255, 255, 255}, kSpaceRGB};
}

CPILayerDrapescope::~CPILayerDrapescope() = default;

void* CPILayerDrapescope::GetUserData() const
{
    return m_model;
}

void CPILayerDrapescope::SetUserData(CDrapescopeData* model)
{
    m_model = model;
    // The entries point at panels of the previous model and must go with it. New ones are made by
    // the next successful PullPixels.
    m_entries.clear();
}

void CPILayerDrapescope::SetDisplay(int16_t mode, uint8_t smooth)
{
    // Setting the current mode again costs no redraw. A real change dirties the views entirely,
    // and the entries take up the new mode at the next rebuild.
    if (m_context.displayMode == mode && m_context.smooth == smooth)
        return;
    m_context.displayMode = mode;
    m_context.smooth = smooth;
    InvalidateViews(true, nullptr);
}

// Brings the entries in line with the model's panels at the given scale, keeping the model's
// order, which is also the drawing order. Without a model it answers -109 and leaves the entries
// alone.
int16_t CPILayerDrapescope::RebuildEntries(double scale)
{
    if (!m_model)
        return -109;
    m_context.scale = scale;
    const int32_t count = m_model->GetCount();
    std::vector<DrapescopeEntry> entries;
    entries.reserve(size_t(std::max(count, 0)));
    for (int32_t i = 0; i < count; ++i) {
        const CDrapescopePanel* panel = m_model->GetPanel(i);
        if (!panel)
            continue;
        auto found = std::find_if(m_entries.begin(), m_entries.end(),
                                  [&](const DrapescopeEntry& e) { return e.panel == panel; });
        DrapescopeEntry entry = found != m_entries.end() ? *found : DrapescopeEntry{};
        if (found == m_entries.end()) {
            entry.panel = panel;
            entry.fillMode = panel->GetFillMode();
        }
        // A refused entry is replaced by an empty one for the same panel and prepared again; this
        // is the path taken when a panel's fill mode has changed.
        if (!PrepareDrapescopeEntry(entry, *panel, m_context)) {
            entry = DrapescopeEntry{};
            entry.panel = panel;
            entry.fillMode = panel->GetFillMode();
            PrepareDrapescopeEntry(entry, *panel, m_context);
        }
        entries.push_back(entry);
    }
    // The list is replaced as a whole, so panels no longer in the model lose their entries.
    m_entries = std::move(entries);
    return 0;
}

// Widens the base class's answer by the mask and shadows channels of the ready entries, so that
// the source is asked for those planes too. Errors and empty rectangles are passed on untouched.
int16_t CPILayerDrapescope::DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection,
                                           int32_t* sourceMode, double* sourceScale, double* pixelCount,
                                           const VRect& rect, const ChannelSelection& selection, int32_t mode,
                                           double scale, const ChannelSelection& defaults, int32_t id)
{
    const int16_t result =
        CPILayerFilterItem::DescribeSource(sourceRect, sourceSelection, sourceMode, sourceScale, pixelCount,
                                           rect, selection, mode, scale, defaults, id);
    if (result != 0 || VRectIsEmpty(*sourceRect))
        return result;
    for (const DrapescopeEntry& entry : m_entries)
        if (entry.ready)
            *sourceSelection = WithEntryPlanes(*sourceSelection, entry, m_context.documentMode);
    return 0;
}

int16_t CPILayerDrapescope::PullPixels(const VRect& requestRect, const VRect& viewRect,
                                       const ChannelSelection& selection, int32_t mode, double scale,
                                       const ChannelSelection* defaults, int32_t depth, bool* changed,
                                       int32_t id)
{
    const int16_t result = CPILayerFilterItem::PullPixels(requestRect, viewRect, selection, mode, scale,
                                                          defaults, depth, changed, id);
    if (result != 0)
        return result;
    // Runs only after the base pull has succeeded, so a failed pull leaves the previous entries
    // and scale in place.
    return RebuildEntries(scale);
}

int16_t CPILayerDrapescope::ProcessViewRect(CPILayerPort* source, const VRect& rect,
                                            const ChannelSelection* defaults, bool* computed,
                                            double* progressCount, double* progressTotal, int32_t id)
{
    try {
        CPILayerView* view = nullptr;
        if (const int16_t checked = CheckedView(id, view))
            return checked;
        if (!source)
            return -109;
        const ChannelSelection reference = defaults ? *defaults : EmptyChannelSelection();
        return WalkDirtyTiles(*view, rect, computed, progressCount, progressTotal,
                              [&](const VRect& tile, int32_t column, int32_t row) -> int16_t {
                                  // The base class's DescribeSource is called by its qualified
                                  // name: the override here would add the panels' channels, and
                                  // the plain copy of the photograph must not carry them.
                                  VRect sourceRect{};
                                  ChannelSelection sourceSelection = EmptyChannelSelection();
                                  int32_t sourceMode = 0;
                                  double sourceScale = 0, count = 0;
                                  // The photograph's own channels, copied as they are; the
                                  // panels' channel planes are read for their filter runs.
                                  int16_t result = CPILayerFilterItem::DescribeSource(
                                      &sourceRect, &sourceSelection, &sourceMode, &sourceScale, &count, tile,
                                      *view->GetSelection(), view->GetMode(), view->GetScale(), reference,
                                      id);
                                  if (result != 0)
                                      return result;
                                  if (VRectIsEmpty(sourceRect))
                                      return kEmptyViewErr;
                                  CPILayerPort& destination = *view->GetLayerPort();
                                  const ChannelSelection& destinationSelection = *view->GetSelection();
                                  // The copy comes before any panel, so a redrawn tile starts from
                                  // the bare photograph and panels are not blended twice.
                                  result = TransferTile(*source, sourceSelection, destination,
                                                        destinationSelection, sourceRect, tile);
                                  if (result != 0)
                                      return result;
                                  ChannelSelection present{};
                                  source->GetChannels(&present);
                                  for (DrapescopeEntry& entry : m_entries) {
                                      if (!entry.ready)
                                          continue;
                                      // Each panel starts again from the photograph's selection.
                                      // Its plane numbers therefore count only its own extra
                                      // channels, not those of other panels.
                                      const ChannelSelection planes =
                                          WithEntryPlanes(sourceSelection, entry, m_context.documentMode);
                                      int32_t maskPlane = -1, shadowsPlane = -1;
                                      if (!FindEntryPlane(entry.maskChannel, m_context.documentMode, planes,
                                                          present, maskPlane) ||
                                          !FindEntryPlane(entry.shadowsChannel, m_context.documentMode,
                                                          planes, present, shadowsPlane))
                                          continue; // its channel's planes were not read: undrawn
                                      // One filter serves all panels, so its parameters are set
                                      // anew before each run; the wrapper then adds this panel's
                                      // planes.
                                      m_filter.SetParameters(&entry.params);
                                      EntryPlanesFilter filter(m_filter, maskPlane, shadowsPlane);
                                      // The photograph is the source, what is drawn so far the destination.
                                      result = CPSLayerProcs::FilterLayerToLayer(
                                          GetPortsSuite(), GetController(), *source, planes, destination,
                                          destinationSelection, sourceRect, tile.left, tile.top,
                                          IsSourceInterleaved(), IsDestinationInterleaved(), filter);
                                      if (result != 0)
                                          return result;
                                  }
                                  // Reached only when every panel has been handled; after an error
                                  // the tile stays dirty and is computed again at the next walk.
                                  view->SetTileDirty(false, column, row);
                                  return 0;
                              });
    } catch (...) {
        // No exception leaves this method: it is reported here and becomes the error -108.
        tvrk::TellCurrentFailure("CPILayerDrapescope::ProcessViewRect");
        return -108;
    }
}

// Marks the area of a panel's model grid dirty; without a panel, everything.
void CPILayerDrapescope::RedrawPanel(const CDrapescopePanel* panel)
{
    if (!panel) {
        InvalidateViews(true, nullptr);
        return;
    }
    if (!panel->IsVisible())
        return;
    VRect bounds{};
    panel->GetModelGrid().GetBounds(bounds);
    const double s = m_context.scale;
    // Rounded outwards so that partly covered pixels are included: at scale 0.5, an extent from 3
    // to 7 becomes 1 to 4. The scale is that of the last rebuild.
    const VRect scaled{int32_t(std::floor(bounds.top * s)), int32_t(std::floor(bounds.left * s)),
                       int32_t(std::ceil(bounds.bottom * s)), int32_t(std::ceil(bounds.right * s))};
    InvalidateViews(true, &scaled);
}

void CPILayerDrapescope::ListenToMessage(int32_t message, void* parameter)
{
    switch (message) {
    case msg::kCurrentPanel:
        // Remembered because the property messages handled at the end do not say which panel they
        // concern.
        m_currentPanel = static_cast<const CDrapescopePanel*>(parameter);
        return;
    case msg::kPanelDeleted:
    case msg::kPanelAdded:
    case msg::kPanelChanged:
    case msg::kPanelShown:
    case msg::kPanelHidden:
        RedrawPanel(static_cast<const CDrapescopePanel*>(parameter));
        return;
    case msg::kModelChanged:
        InvalidateViews(true, nullptr);
        return;
    case msg::kCheckerboard:
        // The checkerboard keeps the current smoothing, while the two fill messages set it.
        SetDisplay(1, m_context.smooth);
        return;
    case msg::kFillLow:
        SetDisplay(2, 0);
        return;
    case msg::kFillHigh:
        SetDisplay(2, 1);
        return;
    case msg::kSquareSize:
        if (parameter) {
            // The size is copied, so the sender's value may go away. It is stored in either mode
            // but causes a redraw only while the checkerboard is showing.
            m_context.squareSize = *static_cast<const DrapescopeSquareSize*>(parameter);
            if (m_context.displayMode == 1)
                InvalidateViews(true, nullptr);
        }
        return;
    case msg::kSquareColor1:
    case msg::kSquareColor2:
        if (parameter) {
            (message == msg::kSquareColor1 ? m_context.color1 : m_context.color2) =
                *static_cast<const DrapescopeColor*>(parameter);
            if (m_context.displayMode == 1)
                InvalidateViews(true, nullptr);
        }
        return;
    case msg::kGridBounds:
        if (parameter)
            InvalidateViews(true, static_cast<const VRect*>(parameter));
        return;
    default:
        // A property change redraws the current panel, or everything if none is set. Messages
        // outside the range go to the base class.
        if (message >= msg::kFirstPanelProperty && message <= msg::kLastPanelProperty) {
            RedrawPanel(m_currentPanel);
            return;
        }
        CPILayerFilterItem::ListenToMessage(message, parameter);
    }
}
