/*
 * Generates a checkerboard as one tile of two by two squares, from a square size, a resolution and
 * two colours, asking for no pixels of an earlier stage. The setters, called directly or through
 * messages, store a value and invalidate the stage. A pull turns the size into whole pixels,
 * scales the tile and passes it to the base class; ProcessViewRect paints the squares into the
 * view's port.
 */
#include "plugins/drapescope/CPILayerSquare.h"

#include "framework/host/stages/CPILayerView.h"
#include "framework/host/stages/StageMessages.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "libs/geometric/CheckedScaling.h"
#include "libs/geometric/LengthUnits.h"
#include "libs/rapport/RepeatRecords.h"
#include "libs/utilities/Boundary.h"
#include "plugins/drapescope/DrapescopePlugin.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace msg = drapescope_messages;

namespace {

// The resolution of the display settings the checkerboard takes: a document's default.
constexpr double kDisplayResolution = 150.0;

} // namespace

CPILayerSquare::CPILayerSquare(const PSChannelPortsSuite3* suite, CNewDataController* controller)
    : CPILayerFilterItem(suite, controller, nullptr)
{
}

void CPILayerSquare::Changed()
{
    // The chain after it shows the squares too; without a chain the stage alone.
    StageMessages::InvalidateFrom(*this);
}

// Invalidates even when the size is unchanged, as the other setters do.
void CPILayerSquare::SetSquareSize(const DrapescopeSquareSize& size)
{
    m_size = size;
    Changed();
}

void CPILayerSquare::SetResolution(double resolution)
{
    m_resolution = resolution;
    Changed();
}

void CPILayerSquare::SetColor1(const DrapescopeColor& color)
{
    m_color1 = color;
    Changed();
}

void CPILayerSquare::SetColor2(const DrapescopeColor& color)
{
    m_color2 = color;
    Changed();
}

// At least 1 whatever the size: 590.55 pixels truncate to 590, while 0.4, infinity and NaN all
// give 1.
int32_t CPILayerSquare::SquarePixels() const
{
    const double px = ConvertUnitValue(m_size.value, m_resolution, 0, m_size.unit, kLengthPixels);
    // A tile of 2q pixels and three of them must stay inside the transfers' side.
    if (!std::isfinite(px) || px < 1)
        return 1;
    return int32_t(std::min(std::trunc(px), double(DrapescopePlugin::kMaxDocumentSide)));
}

VRapport CPILayerSquare::GetRepeatInfo() const
{
    VRapport repeat;
    std::memset(&repeat, 0, sizeof repeat);
    const int32_t q = SquarePixels();
    // Three tiles a side: q = 590 gives tiles of 1180 and a side of 3540 before the cap. The
    // product is taken in 64 bits so it cannot overflow first.
    const int32_t side = int32_t(std::min<int64_t>(int64_t{6} * q, DrapescopePlugin::kMaxDocumentSide));
    repeat.tileType = 1;
    repeat.offsetNum = 1;
    repeat.offsetDen = 1;
    // The 16-bit flags 128 at the two extra bytes, low byte first.
    repeat.extraByte1 = 128;
    repeat.extraByte2 = 0;
    repeat.tileTop = 0;
    repeat.tileLeft = 0;
    repeat.tileBottom = 2 * q;
    repeat.tileRight = 2 * q;
    repeat.secondTop = 0;
    repeat.secondLeft = 0;
    repeat.secondBottom = side;
    repeat.secondRight = side;
    return repeat;
}

Repeat CPILayerSquare::GetRepeatDisplay() const
{
    // The settings a document without its own gets (the resources caller's default).
    Repeat display{};
    // Takes the fixed resolution, not m_resolution, so SetResolution changes the tile but not
    // these settings.
    rapport::ResetRepeat(&display, kDisplayResolution);
    return display;
}

VRect CPILayerSquare::TileAt(double scale) const
{
    // Scaled in place; a scaling that fails, or a scale that is zero, negative or not finite,
    // gives an empty rectangle, which PullPixels turns into -108.
    const int32_t side = 2 * SquarePixels();
    VRect tile{0, 0, side, side};
    if (!std::isfinite(scale) || !(scale > 0) || !ScaleRectChecked(tile, scale))
        return VRect{};
    return tile;
}

int16_t CPILayerSquare::DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection,
                                       int32_t* sourceMode, double* sourceScale, double* pixelCount,
                                       const VRect& rect, const ChannelSelection&, int32_t mode, double scale,
                                       const ChannelSelection&, int32_t id)
{
    if (!GetViewList()->GetView(id))
        return -109;
    // The source rectangle is emptied after this call because the squares are made here, so
    // nothing is needed from the stage before.
    DescribeSameArea(sourceRect, sourceSelection, sourceScale, pixelCount, rect, scale);
    *sourceRect = VRect{};
    *sourceMode = mode;
    return 0;
}

int16_t CPILayerSquare::PullPixels(const VRect&, const VRect&, const ChannelSelection& selection,
                                   int32_t mode, double scale, const ChannelSelection* defaults,
                                   int32_t depth, bool* changed, int32_t id)
{
    const VRect tile = TileAt(scale);
    if (VRectIsEmpty(tile))
        return -108;
    // The whole tile replaces both requested rectangles. It starts at 0, 0, which ProcessViewRect
    // relies on when it places the squares.
    return CPILayerFilterItem::PullPixels(tile, tile, selection, mode, scale, defaults, depth, changed, id);
}

int16_t CPILayerSquare::Fill(CPILayerPort& port, const ChannelSelection& selection, const VRect& square,
                             const DrapescopeColor& color, int32_t mode)
{
    if (VRectIsEmpty(square))
        return 0;
    const DrapescopeColor shown = ColorInDocumentMode(color, int16_t(mode));
    // Only the mode's own colour bytes are copied over the 255s; a fourth byte copied in RGB would
    // overwrite the opaque value of the next plane.
    const int32_t colors = mode == 1 ? 1 : mode == 4 ? 4 : 3;
    auto* block = static_cast<uint8_t*>(m_fill.GetParameters());
    // Planes past the colour's (transparency, extra channels) are opaque.
    std::memset(block, 255, CFillColorIF::kBlockBytes);
    std::memcpy(block, shown.bytes.data(), size_t(colors));
    return CPSLayerProcs::FilterLayerInPlace(GetPortsSuite(), GetController(), port, selection, square, false,
                                             m_fill);
}

int16_t CPILayerSquare::ProcessViewRect(CPILayerPort*, const VRect&, const ChannelSelection*, bool* computed,
                                        double* progressCount, double* progressTotal, int32_t id)
{
    try {
        if (computed)
            *computed = false;
        CPILayerView* view = nullptr;
        if (const int16_t checked = CheckedView(id, view))
            return checked;
        CPILayerPort* port = view->GetLayerPort();
        const VRect tile = view->GetRect();
        if (ViewNeedsRect(id, nullptr)) {
            const int32_t t = (tile.bottom - tile.top) / 2;
            const int32_t side = tile.bottom - tile.top;
            const ChannelSelection& selection = *view->GetSelection();
            const int32_t mode = view->GetMode();
            // The first two squares lie on the diagonal and take colour 1. An odd side still
            // leaves no gap: side 5 gives t = 2, so the squares are 2 or 3 pixels a side. With
            // side 1, t is 0 and only the second square is not empty.
            const VRect squares[4] = {{0, 0, t, t}, {t, t, side, side}, {0, t, t, side}, {t, 0, side, t}};
            for (int32_t i = 0; i < 4; ++i)
                if (const int16_t result =
                        Fill(*port, selection, squares[i], i < 2 ? m_color1 : m_color2, mode))
                    return result;
            // Marked clean only after all four fills succeed, so a failed fill leaves the view to
            // be painted again.
            SetViewRectDirty(false, id, nullptr);
            if (computed)
                *computed = true;
        }
        // The tile's area counts as progress even when the view was already up to date and nothing
        // was painted.
        if (AdvanceProgress(double(tile.bottom - tile.top) * double(tile.right - tile.left), progressCount,
                            progressTotal))
            return -108;
        return 0;
    } catch (...) {
        tvrk::TellCurrentFailure("CPILayerSquare::ProcessViewRect");
        return -108;
    }
}

void CPILayerSquare::ListenToMessage(int32_t message, void* parameter)
{
    // The cases below dereference the parameter, so a message without one goes to the base class
    // whatever its number.
    if (!parameter) {
        CPILayerFilterItem::ListenToMessage(message, parameter);
        return;
    }
    // The parameter must point to the type its message is cast to. The setters copy the value, so
    // it need not outlive the call.
    switch (message) {
    case msg::kSquareSize:
        SetSquareSize(*static_cast<const DrapescopeSquareSize*>(parameter));
        return;
    case msg::kSquareColor1:
        SetColor1(*static_cast<const DrapescopeColor*>(parameter));
        return;
    case msg::kSquareColor2:
        SetColor2(*static_cast<const DrapescopeColor*>(parameter));
        return;
    default:
        CPILayerFilterItem::ListenToMessage(message, parameter);
    }
}
