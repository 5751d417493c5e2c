/*
 * Turns mouse events over a preview into colour picks. Track maps the event to one of the codes in
 * m_codes and finds the pixel under the mouse. TakeSample then reads it through the view's port
 * into m_scratch and reduces it to m_values, and ReadProfileName completes m_sample before two
 * broadcasts carry it out. m_sample outlives the event, so a pick that reads nothing new sends the
 * earlier values. m_dragging links the events: a move counts only after a button press seen here.
 */
#include "framework/host/preview/CPIEyedropperComponent.h"

#include "framework/host/docport/HostSuites.h"
#include "framework/host/module/GlobalDataController.h"
#include "framework/host/ports/CPILayerPort.h"
#include "framework/host/stages/CPILayerFilter.h"
#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "libs/adm/jovADMTracker.h"
#include "libs/adm/jovADMTrackerSuite.h"
#include "libs/geometric/CheckedScaling.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr uint32_t kShift = 0x0020;
constexpr uint32_t kControl = 0x0040;
constexpr uint32_t kAlt = 0x0080;

const char* CursorFor(uint32_t modifiers)
{
    // Control cancels both variants: shift gives plus, shift with alt gives minus, but shift,
    // control and alt together give the plain eyedropper, as does alt alone.
    const bool shift = modifiers & kShift, control = modifiers & kControl, alt = modifiers & kAlt;
    if (shift && !control && !alt)
        return "Cursor_EyedropperPlus";
    if (shift && alt && !control)
        return "Cursor_EyedropperMinus";
    return "Cursor_Eyedropper";
}

VRect Intersection(const VRect& a, const VRect& b)
{
    return VRect{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
                 std::min(a.right, b.right)};
}

} // namespace

CPIEyedropperComponent::CPIEyedropperComponent() = default;

CPIEyedropperComponent::~CPIEyedropperComponent() = default;

int16_t CPIEyedropperComponent::SampleColorType(int32_t hostMode)
{
    switch (hostMode) {
    case 3:
    case 11:
        return 0;
    case 4:
    case 13:
        return 2;
    case 5:
        return 5;
    case 6:
        return 1;
    case 9:
    case 12:
        return 3;
    case 2:
        return 2;
    case 1:
    case 7:
    case 8:
    case 10:
    case 14:
    case 15:
        return 4;
    default:
        return static_cast<int16_t>(hostMode);
    }
}

void CPIEyedropperComponent::ReplaceMessageCode(int32_t oldCode, int32_t newCode)
{
    // Codes that become equal stay merged, since a later replacement matches them all. An event
    // code replaced by 0 mutes that event, because Track stops on 0.
    for (int32_t& code : m_codes)
        if (code == oldCode)
            code = newCode;
}

int32_t CPIEyedropperComponent::GetSampleSize() const
{
    return m_sampleSize;
}

void CPIEyedropperComponent::SetSampleSize(int32_t size)
{
    m_sampleSize = size;
}

void CPIEyedropperComponent::ListenToMessage(int32_t message, void* parameter)
{
    if (message == kSetSampleSize && parameter)
        SetSampleSize(*static_cast<const int32_t*>(parameter));
}

bool CPIEyedropperComponent::Track(VPoint scrollOrigin, double zoom, int32_t viewId, uint8_t& continueFlag,
                                   uint8_t& cursorFlag, jovADMTracker* tracker, void*, void*)
{
    continueFlag = 1;
    jovADMTrackerSuite trackers;
    const uint32_t modifiers = trackers.GetModifiers(tracker);
    // Returning here leaves the cursor, the drag state and the sample untouched; continueFlag is
    // already 1.
    if (modifiers & kSpaceKey)
        return false;
    if (!cursorFlag) {
        SetPaneCursor(CursorFor(modifiers), 0, 15);
        cursorFlag = 1;
    }

    _t_ADMPoint point{};
    trackers.GetPoint(tracker, &point);
    // The scroll is added before the division because both it and the mouse point are taken in
    // zoomed units: at zoom 2, point 31 plus scroll 10 is 41 and lands in pixel 20.
    VRect at{point.v + scrollOrigin.v, point.h + scrollOrigin.h, 0, 0};
    at.bottom = at.top;
    at.right = at.left;
    if (zoom > 1)
        DivideRectOutward(at, zoom);
    VRect pixel{at.top, at.left, at.top + 1, at.left + 1};

    int32_t code = 0;
    switch (trackers.GetAction(tracker)) {
    case kADMButtonDownAction:
        code = m_codes[1];
        m_dragging = true;
        break;
    case kADMMouseMovedDownAction:
        code = m_dragging ? m_codes[2] : 0;
        break;
    case kADMButtonUpAction:
        m_dragging = false;
        code = (modifiers & kADMDoubleClickModifier) ? m_codes[4] : m_codes[3];
        break;
    default:
        break;
    }
    if (code == 0)
        return true;
    m_sample.modifiers =
        ((modifiers & kShift) ? 32 : 0) + ((modifiers & kAlt) ? 128 : 0) + ((modifiers & kControl) ? 64 : 0);

    CPILayerFilter* stage = GetStage();
    // While the view still needs this pixel the event ends with no broadcast. m_dragging has been
    // updated by then, so a later move still belongs to the drag.
    if (!stage || stage->ViewNeedsRect(viewId, &pixel))
        return true;
    CPILayerPort* port = stage->GetViewPort(viewId);
    if (!port)
        return true;
    const VRect bounds = port->GetRect();
    // The view's top row counts as outside.
    const bool inside = pixel.left >= bounds.left && pixel.left < bounds.right && pixel.top > bounds.top &&
                        pixel.top < bounds.bottom;
    if (inside) {
        if (m_sampleSize > 1) {
            // Halving truncates: size 3 at row 10 steps back 1 and covers rows 9 to 11, size 4
            // steps back 2 and covers 8 to 11. The part of the square beyond the view is cut off
            // next.
            const int32_t back = static_cast<int32_t>(m_sampleSize * 0.5);
            pixel = VRect{pixel.top - back, pixel.left - back, pixel.top - back + m_sampleSize,
                          pixel.left - back + m_sampleSize};
        }
        if (TakeSample(*port, Intersection(pixel, bounds)))
            ReadProfileName();
    }
    // No broadcast goes out while values is null; TakeSample sets it on its first success and
    // nothing here clears it.
    if (m_sample.values) {
        BroadcastQuietly(code, &m_sample);
        BroadcastQuietly(m_codes[0], &m_sample);
    }
    return true;
}

bool CPIEyedropperComponent::TakeSample(CPILayerPort& port, const VRect& area)
{
    ChannelSelection selection = EmptyChannelSelection();
    port.GetChannels(&selection);
    int32_t channels = 0;
    for (uint64_t mask : selection.mask)
        channels += std::popcount(mask);
    channels = std::min(channels, EyedropperSample::kMaxChannels);
    const int64_t width = area.right - area.left, height = area.bottom - area.top;
    const int64_t pixels = width * height;
    const int64_t bytes = channels * pixels;
    // The 64-bit products let the size be tested against INT32_MAX before it is narrowed for
    // Reserve and for the 32-bit steps of the image record.
    if (channels == 0 || pixels <= 0 || bytes > INT32_MAX || m_scratch.Reserve(uint32_t(bytes)) != 0)
        return false;
    // Planes the port does not deliver into a record (its transparency) read as 0, not as
    // whatever the scratch buffer held.
    std::memset(m_scratch.GetData(), 0, size_t(bytes));
    TImageRect image{};
    image.Kind = 2;
    image.Bounds = area;
    image.FirstChannel = 0;
    image.LastChannel = static_cast<int16_t>(channels - 1);
    // Interleaved layout: with 4 channels and a width of 3, RowStep is 12 and channel k of pixel p
    // sits at byte p * 4 + k, which the averaging below relies on.
    image.ColumnStep = channels;
    image.RowStep = static_cast<int32_t>(channels * width);
    image.PlaneStep = 1;
    for (int32_t k = 0; k < EyedropperSample::kMaxChannels; ++k)
        image.ChannelTable[k] = static_cast<int16_t>(k);
    image.Data = m_scratch.GetData();
    image.Mask = nullptr;
    const PSChannelPortsSuite3* suite = ShellChannelPortsSuite();
    CNewDataController* controller = static_cast<CNewDataController*>(GetGlobalDataController());
    if (CPSLayerProcs::ReadPortPixelsTiled(suite, controller, port, selection, image, area, 0, 0) != 0)
        return false;

    const uint8_t* data = m_scratch.GetData();
    if (m_sampleSize < 2) {
        std::memcpy(m_values.data(), data, size_t(channels));
    } else {
        for (int32_t k = 0; k < channels; ++k) {
            int64_t sum = 0;
            for (int64_t p = 0; p < pixels; ++p)
                sum += data[p * channels + k];
            // Divides by the pixels really read, not by the full square: size 3 on the view's left
            // edge reads 2 by 3, so the divisor is 6. The quotient truncates.
            m_values[size_t(k)] = static_cast<uint8_t>(sum / pixels);
        }
    }
    m_sample.kind = 2;
    // Points into this component: the next pick rewrites the same bytes, so a listener that needs
    // them later must copy them.
    m_sample.values = m_values.data();
    m_sample.colorType = SampleColorType(port.GetMode());
    std::copy(std::begin(selection.mask), std::end(selection.mask), std::begin(m_sample.selection.mask));
    return true;
}

void CPIEyedropperComponent::ReadProfileName()
{
    char name[EyedropperSample::kProfileNameSize] = {};
    CPILayerFilter* stage = GetStage();
    CPILayerFilterCTNR* chain = stage->GetContainer();
    const bool named = chain ? chain->GetOutputProfileNameFrom(stage, name, sizeof name)
                             : stage->GetOutputProfileName(name, sizeof name);
    if (!named)
        name[0] = 0;
    name[sizeof name - 1] = 0;
    // The whole array is copied, so nothing of a longer earlier name remains after the terminator.
    std::memcpy(m_sample.profileName, name, sizeof name);
}
