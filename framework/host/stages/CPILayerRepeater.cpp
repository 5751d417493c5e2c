/*
 * Fills dirty view rectangles with copies of a repeat tile read from the source port. PullPixels
 * and DescribeSource settle how much source is wanted, and ProcessViewRect then renders into the
 * view's own layer port. Rendering needs a fixed order: PrepareWorkingCopies scales the two
 * records, m_currentRect is set, ConfigureGeometry loads m_repeater, and WalkPieces hands out the
 * tile pieces. The working copies, m_currentRect, m_repeater and the parameter blocks of the
 * compositions are shared state, overwritten from call to call, so the private helpers work only
 * after those steps have run for the same view.
 */
#include "framework/host/stages/CPILayerRepeater.h"

#include "framework/cms/CStProgress.h"
#include "framework/cms/CStTestAbort.h"
#include "framework/filters/CompositionParams.h"
#include "framework/host/ports/CPILayerPort.h"
#include "framework/host/stages/CPILayerView.h"
#include "framework/host/stages/HostDocumentSizeLimit.h"
#include "framework/host/stages/StageBusyScope.h"
#include "framework/host/stages/StageMessages.h"
#include "framework/host/tiles/CPSChannelProcs.h"
#include "libs/geometric/CRepeaterIterator.h"
#include "libs/geometric/CheckedScaling.h"
#include "libs/rapport/RepeatRecords.h"
#include "libs/utilities/Boundary.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr int16_t kTransparencyType = 16;
constexpr int16_t kInvertedLayerMaskType = 18;
constexpr int32_t kMultiply = FourCC("Mltp");
constexpr int32_t kNormal = FourCC("Nrml");
constexpr int32_t kResetTile = 100;
constexpr int32_t kResetExtent = 300;
constexpr double kResetLength = 72.0;

// The channel lists in the order the render walks them.
constexpr int32_t kRenderOrder[] = {kChannelListComposite,          kChannelListLayerMask,
                                    kChannelListTransparency,       kChannelListMergedComposite,
                                    kChannelListMergedTransparency, kChannelListAlpha,
                                    kChannelListSelection};

// The null after the last channel is what ends the list loops in MakeTransparency and
// RenderChannels; the argument itself must not be null.
CPIChannelPort* NextChannel(CPIChannelPort* channel)
{
    return static_cast<CPIChannelPort*>(channel->GetNext());
}

// An empty a yields b unchanged, so a union can be accumulated from a zeroed rectangle without
// pulling in the point 0,0. Only a is tested for emptiness.
VRect UnionOf(const VRect& a, const VRect& b)
{
    if (VRectIsEmpty(a))
        return b;
    return VRect{std::min(a.top, b.top), std::min(a.left, b.left), std::max(a.bottom, b.bottom),
                 std::max(a.right, b.right)};
}

// One side of the window: the start left of (or at) the request's start on a grid of half
// the window, a further half window back for a negative start.
void LimitSide(int32_t requestStart, int32_t requestLength, int32_t& viewStart, int32_t& viewEnd)
{
    // The window is at least twice the request, so a request that starts anywhere within the first
    // half still ends inside it. The 64-bit arithmetic keeps the doubling and the side length from
    // overflowing.
    const int64_t window = std::max<int64_t>(2 * int64_t{requestLength}, CPILayerRepeater::kMinimumWindow);
    if (int64_t{viewEnd} - viewStart <= window)
        return;
    const int64_t half = window / 2;
    // Snapping to half a window lets neighbouring requests share one window. A request of 800 at
    // 6200 gives window 5000, half 2500, start 5000 and end 10000. The remainder of a negative
    // number is negative in C++, so -100 first rounds up to 0, and the extra half step moves the
    // start to -2500, left of the request.
    int64_t start = requestStart - requestStart % half;
    if (requestStart < 0)
        start -= half;
    viewStart = int32_t(std::clamp<int64_t>(start, INT32_MIN, INT32_MAX));
    viewEnd = int32_t(std::clamp<int64_t>(start + window, INT32_MIN, INT32_MAX));
}

} // namespace

CPILayerRepeater::CPILayerRepeater(const PSChannelPortsSuite3* suite, CNewDataController* controller)
    : CPILayerFilterItem(suite, controller, nullptr)
{
    rapport::ResetVRapport(&m_repeat, kResetTile, kResetTile,
                           std::min(GetHostDocumentSizeLimit(), kResetExtent));
    rapport::ResetRepeat(&m_display, kResetLength);
}

CPILayerRepeater::~CPILayerRepeater() = default;

void CPILayerRepeater::SetStageFlag(bool flag)
{
    m_windowLimit = flag;
}

// Only stores the record. Views are invalidated and the chain is told in ListenToMessage, so a
// direct caller gets neither.
void CPILayerRepeater::SetRepeatInfo(const VRapport& repeat)
{
    m_repeat = repeat;
}

void CPILayerRepeater::SetRepeatDisplay(const Repeat& display)
{
    m_display = display;
}

void CPILayerRepeater::ListenToMessage(int32_t message, void* parameter)
{
    if (message != StageMessages::kRepeatInfo && message != StageMessages::kRepeatDisplay) {
        CPILayerFilterItem::ListenToMessage(message, parameter);
        return;
    }
    // A repeat message without a record is dropped here: nothing is stored, invalidated or passed
    // to the base class.
    if (!parameter)
        return;
    if (message == StageMessages::kRepeatInfo)
        SetRepeatInfo(*static_cast<const VRapport*>(parameter));
    else
        SetRepeatDisplay(*static_cast<const Repeat*>(parameter));
    // The record is stored before the views are invalidated, so a render that follows works from
    // the new values.
    InvalidateViews(true, nullptr);
    StageMessages::NotifyChanged(*this);
}

// Starts again from the unscaled records each time, so scaling never accumulates over several
// calls. A group of values whose checked scaling reports failure keeps its unscaled numbers.
void CPILayerRepeater::PrepareWorkingCopies(double scale)
{
    m_workRepeat = m_repeat;
    // With a zero denominator the offset is a plain length and must follow the scale. Otherwise it
    // is a fraction, which holds at every scale.
    if (m_workRepeat.offsetDen == 0)
        ScaleLongChecked(m_workRepeat.offsetNum, scale);
    VRect tile{m_workRepeat.tileTop, m_workRepeat.tileLeft, m_workRepeat.tileBottom, m_workRepeat.tileRight};
    if (ScaleRectChecked(tile, scale)) {
        m_workRepeat.tileTop = tile.top;
        m_workRepeat.tileLeft = tile.left;
        m_workRepeat.tileBottom = tile.bottom;
        m_workRepeat.tileRight = tile.right;
    }
    // This rectangle is only a carrier that scales four independent numbers in one call. The
    // unpacking below must mirror this order: top, left, bottom, right.
    VRect second{m_workRepeat.secondBottom, m_workRepeat.secondRight, m_workRepeat.extentV,
                 m_workRepeat.extentH};
    if (ScaleRectChecked(second, scale)) {
        m_workRepeat.secondBottom = second.top;
        m_workRepeat.secondRight = second.left;
        m_workRepeat.extentV = second.bottom;
        m_workRepeat.extentH = second.right;
    }
    // The origin point is not used at the view's scale.
    m_workRepeat.originV = 0;
    m_workRepeat.originH = 0;
    m_workDisplay = m_display;
    Point16 spacing{m_workDisplay.value1, m_workDisplay.value2};
    if (ScalePoint16Checked(spacing, scale)) {
        m_workDisplay.value1 = spacing.v;
        m_workDisplay.value2 = spacing.h;
    }
}

// Loads the geometry from the working copies, so PrepareWorkingCopies must have run for the
// current view scale first. The origin is set to zero last, after the record has been applied.
void CPILayerRepeater::ConfigureGeometry()
{
    m_repeater.SetTileWidth(m_workRepeat.tileRight - m_workRepeat.tileLeft, false);
    m_repeater.SetTileHeight(m_workRepeat.tileBottom - m_workRepeat.tileTop, false);
    m_repeater.SetFromRecord(m_workRepeat, m_workDisplay.value1, m_workDisplay.value2);
    m_repeater.SetWalkOrder(m_workDisplay.value3);
    m_repeater.SetOriginH(0);
    m_repeater.SetOriginV(0);
}

// Tile pieces count from the tile's own corner, while the source port counts from the document's.
// With a scaled tileLeft of 50, a piece from 10 to 30 is read from 60 to 80.
VRect CPILayerRepeater::InSource(const VRect& tilePart) const
{
    return VRect{tilePart.top + m_workRepeat.tileTop, tilePart.left + m_workRepeat.tileLeft,
                 tilePart.bottom + m_workRepeat.tileTop, tilePart.right + m_workRepeat.tileLeft};
}

template <class Step>
int16_t CPILayerRepeater::FillThenWalk(CPIChannelPort& target, bool fill, uint8_t value, Step step)
{
    // The fill covers the whole current rectangle before any piece is drawn. What no piece covers
    // afterwards is the gap, and for the compositions the fill is also the backdrop of the first
    // tile.
    if (fill)
        if (const int16_t result = CPSChannelProcs::FillChannelRect(
                GetPortsSuite(), GetController(), target.GetHostPort(), value, m_currentRect, nullptr))
            return result;
    return WalkPieces(step);
}

// Needs m_repeater and m_currentRect to be set. The first nonzero code from step ends the walk and
// is returned; a rectangle without pieces gives 0.
template <class Step> int16_t CPILayerRepeater::WalkPieces(Step step)
{
    CRepeaterIterator walk(m_repeater);
    VRect tilePart{}, destinationPart{};
    for (bool more = walk.Begin(m_currentRect, tilePart, destinationPart, 1.0); more;
         more = walk.Next(tilePart, destinationPart))
        if (const int16_t result = step(InSource(tilePart), destinationPart))
            return result;
    return 0;
}

int16_t CPILayerRepeater::DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection,
                                         int32_t* sourceMode, double* sourceScale, double* pixelCount,
                                         const VRect& rect, const ChannelSelection& selection, int32_t mode,
                                         double scale, const ChannelSelection& defaults, int32_t id)
{
    VRect area{};
    const CPILayerView* view = AlignToView(id, rect, &area, pixelCount);
    if (!view)
        return -109;
    *sourceSelection = selection;
    // The reference points into the array itself, so the pointer difference is the list index used
    // to look up the matching default. Masks that don't inherit stay as requested.
    for (uint64_t& mask : sourceSelection->mask)
        if (mask == InheritMask)
            mask = defaults.mask[&mask - sourceSelection->mask];
    std::memcpy(sourceSelection->map, defaults.map, sizeof sourceSelection->map);
    *sourceMode = mode;
    *sourceScale = scale;

    VRect tile{m_repeat.tileTop, m_repeat.tileLeft, m_repeat.tileBottom, m_repeat.tileRight};
    ScaleRectChecked(tile, view->GetScale());
    // Both comparisons are strict, and both must hold. At scale 0.5 a 100 x 100 tile becomes 50 x
    // 50, so a 256 x 256 request gets the whole tile without a walk. A tile that is smaller in one
    // direction only goes through the piece walk.
    if (tile.right - tile.left < rect.right - rect.left && tile.bottom - tile.top < rect.bottom - rect.top) {
        *sourceRect = tile;
        return 0;
    }
    PrepareWorkingCopies(view->GetScale());
    ConfigureGeometry();
    // The walk covers the area aligned to the view, not the raw request, because that area is what
    // gets rendered.
    m_currentRect = area;
    VRect pieces{};
    // This is a dry run of the render's walk that only collects the source rectangles. The step
    // returns 0 each time, so no piece is skipped.
    WalkPieces([&](const VRect& piece, const VRect&) -> int16_t {
        pieces = UnionOf(pieces, piece);
        return 0;
    });
    *sourceRect = pieces;
    return 0;
}

VRect CPILayerRepeater::LimitWindow(const VRect& requestRect, const VRect& viewRect)
{
    VRect limited = viewRect;
    // The two sides are limited independently: a wide but low view can shrink horizontally and
    // keep its full height.
    LimitSide(requestRect.left, requestRect.right - requestRect.left, limited.left, limited.right);
    LimitSide(requestRect.top, requestRect.bottom - requestRect.top, limited.top, limited.bottom);
    return limited;
}

int16_t CPILayerRepeater::PullPixels(const VRect& requestRect, const VRect& viewRect,
                                     const ChannelSelection& selection, int32_t mode, double scale,
                                     const ChannelSelection* defaults, int32_t depth, bool* changed,
                                     int32_t id)
{
    // Only the view rectangle is replaced; the request goes on to the base class unchanged.
    const VRect window = m_windowLimit ? LimitWindow(requestRect, viewRect) : viewRect;
    return CPILayerFilterItem::PullPixels(requestRect, window, selection, mode, scale, defaults, depth,
                                          changed, id);
}

int16_t CPILayerRepeater::ProcessViewRect(CPILayerPort* source, const VRect& rect, const ChannelSelection*,
                                          bool* computed, double* progressCount, double* progressTotal,
                                          int32_t id)
{
    return tvrk::AtBoundary("CPILayerRepeater::ProcessViewRect", -108, [&]() -> int16_t {
        VRect area{};
        double pixels = 0;
        CPILayerView* view = nullptr;
        // The view and source checks come before computed is reset, so on these early returns the
        // caller's flag keeps its old value.
        if (const int16_t checked = CheckedView(id, rect, view, &area, &pixels))
            return checked;
        if (!source)
            return -109;
        if (computed)
            *computed = false;
        const StageBusyScope busy(*this);
        // Valid or empty areas skip the render but still count towards the progress below, and
        // computed stays false for them.
        if (ViewNeedsRect(id, &rect) && !VRectIsEmpty(area)) {
            PrepareWorkingCopies(view->GetScale());
            m_currentRect = area;
            if (const int16_t result = RenderRepeat(*source, *view->GetLayerPort(), *view->GetSelection()))
                return result;
            // Reached only after a complete render. A failure returns earlier and leaves the area
            // dirty, so it is rendered again on the next request.
            view->SetRectDirty(false, &area);
            if (computed)
                *computed = true;
        }
        if (progressCount && progressTotal) {
            *progressCount += pixels;
            StProgressSet(*progressCount, *progressTotal);
        }
        // A cancel is tested after the area was marked valid, so finished pixels are kept even
        // though the call reports -108.
        return StTestAbort() ? -108 : 0;
    });
}

uint8_t CPILayerRepeater::GapByte(int32_t index) const
{
    // The gap colour has four bytes; channels past them take none of its bytes.
    return index >= 0 && index < 4 ? m_workDisplay.color[index] : 0;
}

// A nonzero result can come with a non-null channel, when the channel was added but a filter
// failed. The caller must then still delete it.
CPIChannelPort* CPILayerRepeater::MakeTransparency(CPILayerPort& source, const ChannelSelection& selection,
                                                   int16_t* result)
{
    CPIChannelPort* made = source.AddChannel(kTransparencyType, nullptr, 0);
    if (!made) {
        *result = -108;
        return nullptr;
    }
    const PSChannelPortsSuite3* suite = GetPortsSuite();
    CNewDataController* controller = GetController();
    const VRect whole = source.GetRect();
    // The zeroed parameter block makes the fill write 0, so the new channel starts fully
    // transparent before the colour channels are examined.
    std::memset(m_fill.GetParameters(), 0, CFillColorIF::kBlockBytes);
    *result = CPSChannelProcs::FilterChannelRect(suite, controller, made->GetHostPort(), made->GetHostPort(),
                                                 whole, whole.left, whole.top, m_fill, nullptr);
    // Pixels of the gap colour stay transparent, all others become opaque.
    CPIChannelPort* colors = selection.mask[kChannelListComposite] != 0 ? source.GetColorChannels()
                                                                        : source.GetMergedColorChannels();
    auto* key = static_cast<uint8_t*>(m_transparentColor.GetParameters());
    // Each colour channel is filtered into the same transparency channel in turn, with its own gap
    // byte as the key. One channel that differs from the gap colour is therefore enough to make a
    // pixel opaque. The loop stops at the first error.
    for (int32_t i = 0; colors && *result == 0; colors = NextChannel(colors), ++i) {
        key[0] = GapByte(i);
        *result =
            CPSChannelProcs::FilterChannelRect(suite, controller, colors->GetHostPort(), made->GetHostPort(),
                                               whole, whole.left, whole.top, m_transparentColor, nullptr);
    }
    return made;
}

int16_t CPILayerRepeater::RenderRepeat(CPILayerPort& source, CPILayerPort& target,
                                       const ChannelSelection& selection)
{
    ConfigureGeometry();
    // Tested before a transparency is added, so an unknown blend mode returns with the source
    // unchanged.
    if (m_workDisplay.blendMode != kMultiply && m_workDisplay.blendMode != kNormal)
        return -50;
    // One negative direction is enough for overlap. Values of -4 and 0 set both flags; 6 and 0 set
    // spacing alone.
    const bool overlap = m_workDisplay.value1 < 0 || m_workDisplay.value2 < 0;
    const bool spacing = m_workDisplay.value1 != 0 || m_workDisplay.value2 != 0;
    CPIChannelPort* transparency = source.FindChannelByType(kTransparencyType, 0);
    bool made = false;
    int16_t result = 0;
    // Only the colour and layer mask lists are blended through a transparency, so a selection of
    // other lists doesn't pay for making one.
    if (overlap && !transparency &&
        (selection.mask[kChannelListComposite] != 0 || selection.mask[kChannelListMergedComposite] != 0 ||
         selection.mask[kChannelListLayerMask] != 0)) {
        transparency = MakeTransparency(source, selection, &result);
        made = transparency != nullptr;
    }
    if (result == 0) {
        // The inner boundary turns an exception into a code here, so control still reaches the
        // deletion below. The boundary in ProcessViewRect would be too late for that.
        result = tvrk::AtBoundary("CPILayerRepeater::RenderRepeat", -108, [&]() -> int16_t {
            result = RenderChannels(source, target, selection, transparency, overlap, spacing);
            return result;
        });
    }
    // The render's own transparency never outlives it.
    if (made)
        source.DeleteTransparency();
    return result;
}

int16_t CPILayerRepeater::RenderChannels(CPILayerPort& source, CPILayerPort& target,
                                         const ChannelSelection& selection, CPIChannelPort* transparency,
                                         bool overlap, bool spacing)
{
    const bool multiply = m_workDisplay.blendMode == kMultiply;
    CImageComposition& plain = multiply ? static_cast<CImageComposition&>(m_multiply) : m_normal;
    CImageComposition& transColor =
        multiply ? static_cast<CImageComposition&>(m_multiplyTransColor) : m_normalTransColor;
    auto* transColorKey = static_cast<TTransColorParams*>(transColor.GetParameters());
    // Overlap without a transparency falls back to plain copying, where a later tile replaces the
    // pixels of an earlier one.
    const bool blend = overlap && transparency;
    const bool cmyk = target.GetMode() == 4 || target.GetMode() == 13;
    for (const int32_t list : kRenderOrder) {
        CPIChannelPort* from = source.GetChannelList(list);
        CPIChannelPort* to = target.GetChannelList(list);
        // Source and target channels are paired by position, and the shorter list ends the loop.
        // The counter p advances for skipped channels too, as it is also the bit number in the
        // mask: a mask of 5 renders channels 0 and 2.
        for (int32_t p = 0; from && to; from = NextChannel(from), to = NextChannel(to), ++p) {
            if ((selection.mask[list] & (uint64_t{1} << p)) == 0)
                continue;
            int16_t result = 0;
            // Without spacing there is no gap to colour and nothing to blend, so the pieces are
            // copied straight over the old pixels with no fill.
            if (!spacing) {
                result = RepeatCopy(*from, *to, false, 0);
            } else if (list == kChannelListComposite || list == kChannelListMergedComposite) {
                uint8_t fill = GapByte(0);
                // The target's channel type, not its position in the list, picks the gap byte.
                // Type 7 takes byte 3 in modes 4 and 13 and byte 0 in others; unlisted types take
                // byte 0.
                switch (to->GetChannelType()) {
                case 0:
                    fill = 255;
                    break;
                case 2:
                case 5:
                case 9:
                    fill = GapByte(1);
                    break;
                case 3:
                case 6:
                case 10:
                    fill = GapByte(2);
                    break;
                case 7:
                    fill = cmyk ? GapByte(3) : GapByte(0);
                    break;
                default:
                    break;
                }
                result = blend ? RepeatBlend(*from, *to, *transparency, plain, true, fill)
                               : RepeatCopy(*from, *to, true, fill);
            } else if (list == kChannelListLayerMask) {
                const uint8_t fill = to->GetChannelType() == kInvertedLayerMaskType ? 0 : 255;
                // The key equals the fill value, so the composition can tell untouched background
                // from mask content. The parameter block is shared with the alpha and selection
                // branch, so each branch sets the key before use.
                transColorKey->transparentColor[0] = fill;
                result = blend ? RepeatBlend(*from, *to, *transparency, transColor, true, fill)
                               : RepeatCopy(*from, *to, true, fill);
            } else if (list == kChannelListTransparency || list == kChannelListMergedTransparency) {
                // Starting from 0 lets the maximum keep the more opaque value where tiles overlap:
                // 80 laid over 200 stays 200. The same path serves positive spacing, where the
                // gaps remain 0.
                result = RepeatCompose(*from, *to, m_max, true, 0);
            } else {
                // These lists have no transparency to blend through, so overlap relies on the key
                // value 255 alone, which is also the fill.
                transColorKey->transparentColor[0] = 255;
                result = overlap ? RepeatCompose(*from, *to, transColor, true, 255)
                                 : RepeatCopy(*from, *to, true, 255);
            }
            if (result != 0)
                return result;
        }
    }
    return 0;
}

// Pieces replace what is there, so where they overlap the walk order decides which tile shows.
int16_t CPILayerRepeater::RepeatCopy(CPIChannelPort& source, CPIChannelPort& target, bool fill, uint8_t value)
{
    const PSChannelPortsSuite3* suite = GetPortsSuite();
    CNewDataController* controller = GetController();
    return FillThenWalk(target, fill, value, [&](const VRect& piece, const VRect& at) {
        return CPSChannelProcs::CopyChannelRect(suite, controller, source.GetHostPort(), target.GetHostPort(),
                                                piece, at.left, at.top, nullptr);
    });
}

// The target is both backdrop and result, so each piece is combined with the tiles already drawn.
// Its content must be defined beforehand, which the fill does.
int16_t CPILayerRepeater::RepeatCompose(CPIChannelPort& source, CPIChannelPort& target,
                                        CImageComposition& composition, bool fill, uint8_t value)
{
    const PSChannelPortsSuite3* suite = GetPortsSuite();
    CNewDataController* controller = GetController();
    return FillThenWalk(target, fill, value, [&](const VRect& piece, const VRect& at) {
        return CPSChannelProcs::ComposeChannelRects(
            suite, controller, target.GetHostPort(), source.GetHostPort(), target.GetHostPort(), at,
            piece.left, piece.top, at.left, at.top, composition, nullptr);
    });
}

// Works like RepeatCompose, with the transparency channel read beside the source. One piece
// position serves both, so they must share the same coordinates.
int16_t CPILayerRepeater::RepeatBlend(CPIChannelPort& source, CPIChannelPort& target,
                                      CPIChannelPort& transparency, CImageComposition& composition, bool fill,
                                      uint8_t value)
{
    const PSChannelPortsSuite3* suite = GetPortsSuite();
    CNewDataController* controller = GetController();
    return FillThenWalk(target, fill, value, [&](const VRect& piece, const VRect& at) {
        return CPSChannelProcs::ComposeChannelRectsMasked(suite, controller, target.GetHostPort(), nullptr,
                                                          source.GetHostPort(), transparency.GetHostPort(),
                                                          target.GetHostPort(), at, piece.left, piece.top,
                                                          at.left, at.top, composition, nullptr);
    });
}
