/*
 * Renders an envelope of cards into a view's port, one tile at a time. Messages and setters fill
 * the fields, ApplyParameters derives the colour conversion from them, and ProcessViewRect then
 * walks the dirty tiles and calls RenderTile for each. The port's tile is itself the working
 * surface: fills, painted sections, conversion, card grid and inversion are applied to it in turn,
 * so their order decides the result. The filters and painters are members that are set up anew for
 * the work at hand, so two renders of one layer must not overlap.
 */
#include "plugins/colorations/core/CPILayerLayout.h"

#include "framework/cms/CStProfileList.h"
#include "framework/host/stages/CPILayerView.h"
#include "framework/host/stages/StageMessages.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "framework/layout/CLayout.h"
#include "framework/layout/LayoutDrawerParams.h"
#include "libs/utilities/Boundary.h"
#include "libs/utilities/gui/NOffscreen.h"
#include "platform/base/Utf.h"
#include "plugins/colorations/core/LayoutEnvelopeCalls.h"
#include "plugins/colorations/core/PaperModes.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int16_t kModeRGB = tvrk::colorations::kPaperModeRGB;
constexpr int16_t kModeCMYK = tvrk::colorations::kPaperModeCMYK;
constexpr int16_t kModeLab = tvrk::colorations::kPaperModeLab;
const NRGBColor kWhite{0xFFFF, 0xFFFF, 0xFFFF};

// Bottom and right are exclusive, so rectangles that only touch do not meet: a tile ending at row
// 256 and a section starting there give top and bottom 256. That comes back as the all-zero
// rectangle, not as a zero-height one at row 256.
VRect Intersection(const VRect& a, const LayoutPixelBounds& b)
{
    VRect r{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
            std::min(a.right, b.right)};
    if (r.bottom <= r.top || r.right <= r.left)
        return VRect{};
    return r;
}

// The part relative to the section's own corner, where its painter starts.
VRect InSection(const VRect& part, const LayoutPixelBounds& section)
{
    // A part that starts at row 300 of a section whose top is 280 becomes row 20 for the painter.
    return VRect{part.top - section.top, part.left - section.left, part.bottom - section.top,
                 part.right - section.left};
}

// Turns the layer's mode numbers into the host's. Whatever is neither CMYK nor Lab counts as RGB
// here, whereas LayoutFillColor gives no values for an unknown mode.
int32_t HostMode(int16_t mode)
{
    return mode == kModeCMYK ? 4 : mode == kModeLab ? 9 : 3;
}

void CopyName(char (&to)[256], const std::string& from)
{
    std::memset(to, 0, sizeof to);
    // The limit of 255 leaves the last of the 256 cleared bytes at zero, so the text stays
    // terminated even when a long name is cut.
    std::memcpy(to, from.data(), tvrk::base::Utf::Utf8Cut(from, sizeof to - 1));
}

// The layout engine's output origin as found, put back however the drawing ends.
class OutputOriginKept
{
public:
    // Reads and restores both use a scale of 1.0, so the values go back as they were found,
    // whatever scale the drawing in between used.
    OutputOriginKept() : m_h(GetOutputOriginHUnits(1.0)), m_v(GetOutputOriginVUnits(1.0)) {}
    ~OutputOriginKept() { SetOutputOriginUnits(m_h, m_v, 1.0); }
    // A copy would put the origin back a second time when it is destroyed, perhaps over a newer
    // one.
    OutputOriginKept(const OutputOriginKept&) = delete;
    OutputOriginKept& operator=(const OutputOriginKept&) = delete;

private:
    double m_h;
    double m_v;
};

} // namespace

// Gives one full value more than CardPaperColor has for the same mode, in step with the wider
// request made in PullPixels: opaque 16-bit RGB is 32768 five times, cleared 8-bit CMYK is 255
// five times and then 0. Lab shares the RGB values, without a middle for a and b, because the tile
// holds RGB until RenderTile's conversion step.
std::vector<uint16_t> LayoutFillColor(int16_t mode, int32_t depth, bool opaque)
{
    const uint16_t full = depth == 16 ? 32768 : 255;
    const uint16_t transparency = opaque ? full : 0;
    if (mode == kModeCMYK)
        return {full, full, full, full, full, transparency};
    if (mode == kModeRGB || mode == kModeLab)
        return {full, full, full, full, transparency};
    return {};
}

CPILayerLayout::CPILayerLayout(const PSChannelPortsSuite3* suite, CNewDataController* controller)
    : CPILayerFilterItem(suite, controller, nullptr), m_rules(nullptr, nullptr),
      m_body(nullptr, &kWhite, nullptr, nullptr)
{
}

CPILayerLayout::~CPILayerLayout() = default;

// The zero byte must fit too: a 10-byte name needs a capacity of 11. On false the buffer is left
// untouched, so its content must not be used. An empty name succeeds and yields an empty text.
bool CPILayerLayout::GetOutputProfileName(char* text, int32_t capacity) const
{
    const std::string& name = m_profileName.GetStdString();
    if (!text || capacity <= 0 || name.size() >= static_cast<size_t>(capacity))
        return false;
    std::memcpy(text, name.c_str(), name.size() + 1);
    return true;
}

bool CPILayerLayout::GetProfileName(NString& name) const
{
    name = m_profileName;
    return true;
}

int16_t CPILayerLayout::DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection,
                                       int32_t* sourceMode, double* sourceScale, double* pixelCount,
                                       const VRect& rect, const ChannelSelection&, int32_t, double scale,
                                       const ChannelSelection&, int32_t)
{
    DescribeNoSource(sourceRect, sourceSelection, sourceMode, sourceScale, pixelCount, rect, scale);
    return 0;
}

// The source space is fixed to RGB because the painters draw in it. Profile names are filled in
// only when the layer has a profile; otherwise both keep their defaults and only the spaces,
// intent and black point are set.
void CPILayerLayout::PrepareConversion()
{
    CConvertColorProfileIF::Parameters p;
    p.m_sourceSpace = kModeRGB;
    p.m_destinationSpace = m_mode;
    p.m_intent = m_intent;
    p.m_blackPoint = m_blackPoint;
    p.m_sameSize = 0;
    if (!m_profileName.IsEmpty()) {
        // The header, rules and body are painted for the monitor; without its profile the
        // source is the working space.
        NString monitor;
        if (CStProfileList::GetMonitorProfileName(monitor))
            CopyName(p.m_sourceProfile, monitor.GetStdString());
        CopyName(p.m_destinationProfile, m_profileName.GetStdString());
    }
    // The converter is handed the address of the member, not of the local, so what it points to
    // lives as long as the layer. GetConversion reads the same copy.
    m_conversion = p;
    m_converter.SetParameters(&m_conversion);
}

// This is where the converter learns of the mode, profile, intent and black point. A change to one
// of them reaches the tiles only after this has run again.
int16_t CPILayerLayout::ApplyParameters(const ChannelSelection& defaults, int32_t id)
{
    PrepareConversion();
    return CPILayerFilterItem::ApplyParameters(defaults, id);
}

int16_t CPILayerLayout::PullPixels(const VRect& requestRect, const VRect& viewRect, const ChannelSelection&,
                                   int32_t, double scale, const ChannelSelection* defaults, int32_t depth,
                                   bool* changed, int32_t id)
{
    // The 1 asks for one plane more than the card layer's 0 does, mask 15 instead of 7 for RGB.
    // LayoutFillColor must supply a value for that plane, so the two have to change together.
    const ChannelSelection request = tvrk::colorations::PaperRequest(m_mode, 1);
    return CPILayerFilterItem::PullPixels(requestRect, viewRect, request, request.mode, scale, defaults,
                                          depth, changed, id);
}

// Draws one tile from the bottom layer up and returns the first nonzero code. A tile left half
// drawn does no lasting harm: ProcessViewRect keeps it dirty, and the next attempt starts by
// clearing it.
int16_t CPILayerLayout::RenderTile(CPILayerView& view, CPILayerPort& port, const VRect& tile)
{
    const PSChannelPortsSuite3* suite = GetPortsSuite();
    CNewDataController* controller = GetController();
    const ChannelSelection selection = *view.GetSelection();
    const bool interleaved = IsDestinationInterleaved();
    const int32_t depth = view.GetDepth();
    // Clearing and painting white share m_fill, so its block is written afresh on each call. At 16
    // bits a value takes two bytes, otherwise one.
    const auto fillWith = [&](bool opaque, const VRect& area) -> int16_t {
        const std::vector<uint16_t> values = LayoutFillColor(m_mode, depth, opaque);
        auto* block = static_cast<uint8_t*>(m_fill.GetParameters());
        std::memset(block, 0, CFillColorIF::kBlockBytes);
        for (size_t j = 0; j < values.size(); ++j) {
            if (depth == 16)
                std::memcpy(block + 2 * j, &values[j], 2);
            else
                block[j] = static_cast<uint8_t>(values[j]);
        }
        return CPSLayerProcs::FilterLayerInPlace(suite, controller, port, selection, area, interleaved,
                                                 m_fill);
    };
    // Port, selection and position are the same on both sides, so the filter replaces pixels where
    // they stand.
    const auto inPlace = [&](CImageFilter& filter, const VRect& area) -> int16_t {
        return CPSLayerProcs::FilterLayerToLayer(suite, controller, port, selection, port, selection, area,
                                                 area.left, area.top, interleaved, interleaved, filter);
    };
    // A section painted in RGB by its painter and copied into the port at its place.
    const auto paint = [&](CLytNDrawer& painter, const VRect& part, const LayoutPixelBounds& section,
                           const void* params) -> int16_t {
        // A tile that does not touch the section is a success with nothing to paint.
        if (VRectIsEmpty(part))
            return 0;
        // The painter works in the section's own coordinates and leaves an image that starts at 0,
        // 0. The import below moves it back to the part's corner in the port, so the two steps
        // must use the same part.
        if (const int32_t painted = painter.Render(InSection(part, section), params, &kWhite, 72.0))
            return static_cast<int16_t>(painted);
        NOffscreen* image = painter.GetOffscreen();
        if (!image)
            return -108;
        return CPSLayerProcs::ImportOffscreenToLayer(
            suite, controller, *image, port, selection,
            VRect{0, 0, part.bottom - part.top, part.right - part.left}, part.left, part.top);
    };

    // The whole tile is cleared, not just the envelope's area, so pixels of an earlier render do
    // not survive around a smaller envelope.
    if (const int16_t cleared = fillWith(false, tile))
        return cleared;
    // The view's zoom and the layer's own rate multiply: a zoom of 0.5 with a rate of 2.0 lays the
    // envelope out at 1.0.
    const double scale = view.GetScale() * m_rate;
    CLayout* layout = m_envelope ? m_envelope->GetEnvelopeLayout() : nullptr;
    // Without an envelope or its layout the cleared tile is the finished result, not an error.
    if (!layout)
        return 0;
    const double resolution = m_envelope->GetEnvelopeResolution();
    LayoutPixelBounds total{}, header{}, rules{}, body{};
    // One call yields the outer bounds and the three sections. The painters and the grid below
    // must get the same scale, rows and columns as this call, or their content would no longer
    // match the rectangles it is cut to.
    layout->GetBoundsPixels(total, m_showHeader, m_rows, m_columns, resolution, scale, &header, &rules,
                            &body);
    // Only the part inside the envelope turns opaque; the rest of the tile stays transparent.
    const VRect inEnvelope = Intersection(tile, total);
    if (!VRectIsEmpty(inEnvelope))
        if (const int16_t filled = fillWith(true, inEnvelope))
            return filled;
    if (m_showHeader) {
        const LayoutHeaderParams params{layout, m_filler, scale};
        if (const int16_t painted = paint(m_header, Intersection(tile, header), header, &params))
            return painted;
    }
    // An envelope without a data set still shows its white area and its header, and that counts as
    // success.
    if (!m_dataSet)
        return 0;
    LayoutRulesParams rulesParams;
    rulesParams.layout = layout;
    rulesParams.scale = scale;
    rulesParams.columnLimit = m_columns;
    if (const int16_t painted = paint(m_rules, Intersection(tile, rules), rules, &rulesParams))
        return painted;
    // The limits, page and flags given here go to the card grid below as well. Frames and cards
    // are drawn by different classes, so a setting changed for one must be changed for the other,
    // or cards would miss their frames.
    LayoutBodyParams bodyParams;
    bodyParams.items = m_dataSet;
    bodyParams.layout = layout;
    bodyParams.filler = m_filler;
    bodyParams.rowLimit = m_rows;
    bodyParams.columnLimit = m_columns;
    bodyParams.page = m_page;
    bodyParams.acrossFirst = m_byRows != 0;
    bodyParams.skipHidden = m_compact != 0;
    bodyParams.skipFirst = m_hideBack != 0;
    bodyParams.scale = scale;
    const VRect inBody = Intersection(tile, body);
    if (const int16_t painted = paint(m_body, inBody, body, &bodyParams))
        return painted;
    // Has to stand between the painted sections and the grid. The sections are RGB and need
    // converting, while the grid draws in the layer's mode and would be converted once too often
    // if it came earlier.
    if (ConvertsTiles())
        if (const int16_t converted = inPlace(m_converter, tile))
            return converted;
    // A tile beside the body has no cards, so the grid and the change of origin are skipped.
    if (!VRectIsEmpty(inBody)) {
        CLayoutIF::Parameters grid;
        grid.dataSet = m_dataSet;
        grid.envelope = m_envelope;
        grid.filler = m_filler;
        grid.numbering = LayoutCellNumbering{m_rows, m_columns, m_page, m_byRows != 0};
        grid.compact = m_compact != 0;
        grid.hideBack = m_hideBack != 0;
        grid.scale = scale;
        // The grid takes the host's numbers 3, 4 and 9, not the layer's 0, 2 and 3.
        grid.hostMode = static_cast<int16_t>(HostMode(m_mode));
        grid.profileName = m_profileName;
        grid.drawFlag = 0;
        grid.renderingIntent = 2;
        grid.blackPoint = 1;
        m_grid.SetParameters(&grid);
        // Must be created before the origin is changed. It lives to the end of this block, so the
        // origin is restored on an error return and on an exception too.
        const OutputOriginKept kept;
        // Moves the current origin by the body's corner: an origin of 10 and a body.left of 40
        // give 50. The origin belongs to the layout engine, not to this layer, so a shift left
        // behind would add up from tile to tile.
        SetOutputOrigin(resolution, GetOutputOriginH(resolution, scale) + body.left,
                        GetOutputOriginV(resolution, scale) + body.top, scale);
        if (const int16_t drawn = inPlace(m_grid, tile))
            return drawn;
    }
    return 0;
}

int16_t CPILayerLayout::ProcessViewRect(CPILayerPort*, const VRect& rect, const ChannelSelection*,
                                        bool* computed, double* progressCount, double* progressTotal,
                                        int32_t id)
{
    // Written first, so that a failed view check does not leave an old value with the caller.
    if (computed)
        *computed = false;
    try {
        CPILayerView* view = nullptr;
        if (const int16_t checked = CheckedView(id, view))
            return checked;
        CPILayerPort* port = view->GetLayerPort();
        // Mode and depth hold for the whole walk, so the inversion filter is set up once here and
        // not for each tile.
        const bool invert = InvertsTiles(m_mode, view->GetDepth());
        if (invert) {
            CAtomicIF::Parameters p;
            p.function16 = &InvertCMYK16Pixel;
            p.argument = 4;
            m_inversion.SetParameters(&p);
        }
        return WalkDirtyTiles(
            *view, rect, computed, nullptr, nullptr,
            [&](const VRect& tile, int32_t column, int32_t row) -> int16_t {
                if (const int16_t drawn = RenderTile(*view, *port, tile))
                    return drawn;
                // The last step on a tile, since it works on finished values; whatever was drawn
                // after it would stay uninverted.
                if (invert)
                    if (const int16_t inverted = CPSLayerProcs::FilterLayerToLayer(
                            GetPortsSuite(), GetController(), *port, *view->GetSelection(), *port,
                            *view->GetSelection(), tile, tile.left, tile.top, IsDestinationInterleaved(),
                            IsDestinationInterleaved(), m_inversion))
                        return inverted;
                // Reached only when drawing and inversion both succeeded, so a failed tile is
                // drawn again from the start.
                view->SetTileDirty(false, column, row);
                const double area = double(tile.bottom - tile.top) * double(tile.right - tile.left);
                // A cancel is reported after the tile is marked done, so the work on it is kept
                // and the next call goes on with the others.
                return AdvanceProgress(area, progressCount, progressTotal) ? -108 : 0;
            });
    } catch (...) {
        // Keeps exceptions from reaching the caller, who gets the same -108 as for a cancel.
        tvrk::TellCurrentFailure("CPILayerLayout::ProcessViewRect");
        return -108;
    }
}

// Marks before notifying, so that a listener which redraws at once finds dirty tiles.
void CPILayerLayout::Changed()
{
    InvalidateViews(true, nullptr);
    StageMessages::NotifyChanged(*this);
}

// Reads the parameter as the field's own type, so the sender must point at exactly that type: a
// float sent for m_rate would be read as a double. Null and an equal value are ignored, which
// spares a full redraw, and the field is stored before the listeners are told.
template <class T> void CPILayerLayout::Take(void* parameter, T& field)
{
    if (!parameter)
        return;
    const T value = *static_cast<const T*>(parameter);
    if (value == field)
        return;
    field = value;
    Changed();
}

void CPILayerLayout::ListenToMessage(int32_t message, void* parameter)
{
    namespace m = layout_messages;
    // Here the parameter is the object's address itself, not the address of a value as in Take.
    // Null is therefore stored like any other pointer, and is how a data set, envelope or filler
    // is taken away before its owner destroys it.
    const auto pointer = [&](auto*& field) {
        using Target = std::remove_reference_t<decltype(field)>;
        auto* value = static_cast<Target>(parameter);
        if (value == field)
            return;
        field = value;
        Changed();
    };
    switch (message) {
    case m::kSetMode:
        // Does not go through Take, so sending the current mode again still redraws every view.
        if (parameter) {
            SetMode(*static_cast<const int16_t*>(parameter));
            Changed();
        }
        return;
    case m::kDataSet:
        pointer(m_dataSet);
        return;
    case m::kEnvelope:
        pointer(m_envelope);
        return;
    case m::kFiller:
        pointer(m_filler);
        return;
    case m::kRate:
        Take(parameter, m_rate);
        return;
    case m::kByRows:
        Take(parameter, m_byRows);
        return;
    case m::kCompact:
        Take(parameter, m_compact);
        return;
    case m::kHideBack:
        Take(parameter, m_hideBack);
        return;
    case m::kColumns:
        Take(parameter, m_columns);
        return;
    case m::kRows:
        Take(parameter, m_rows);
        return;
    case m::kPage:
        Take(parameter, m_page);
        return;
    default:
        CPILayerFilterItem::ListenToMessage(message, parameter);
    }
}
