/*
 * Feeds a chain with the pixels and metadata of one image file held by a shared list. FetchRecord
 * looks the current path up again for each query, and the getters pass on single fields of the
 * record it fills. Pixels take the longer way through ProcessViewRect, which goes from view pixels
 * to file pixels and back so that only the part the image covers is written. SetFilePath is where
 * the stage changes which file it holds; it also marks the views invalid, and the next
 * ProcessViewRect refills them.
 */
#include "framework/host/stages/CPILayerFileSharedReader.h"

#include "framework/host/ports/CPILayerPort.h"
#include "framework/host/stages/StageBusyScope.h"
#include "framework/host/stages/StageMessages.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "libs/geometric/CheckedScaling.h"
#include "libs/geometric/TileGrid.h"
#include "libs/utilities/Boundary.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

// Disjoint inputs are not normalised: columns 0 to 10 and 20 to 30 give left 20 and right 10. That
// is why Area tests for empty before it multiplies the extents.
VRect Intersect(const VRect& a, const VRect& b)
{
    return VRect{std::max(a.top, b.top), std::max(a.left, b.left), std::min(a.bottom, b.bottom),
                 std::min(a.right, b.right)};
}

// Multiplies in double, so a 100000 by 100000 rectangle counts 1e10 pixels instead of overflowing
// a 32-bit product.
double Area(const VRect& r)
{
    return VRectIsEmpty(r) ? 0.0 : double(r.bottom - r.top) * double(r.right - r.left);
}

} // namespace

CPILayerFileSharedReader::CPILayerFileSharedReader(CPIFileSharedList* list, const PSChannelPortsSuite3* suite,
                                                   CNewDataController* controller)
    : CPILayerFilterItem(suite, controller, nullptr), m_list(list)
{
}

CPILayerFileSharedReader::~CPILayerFileSharedReader() = default;

int16_t CPILayerFileSharedReader::FetchRecord(CPIFileSharedRecord& record) const
{
    if (!m_list || m_path.IsEmpty())
        return -1;
    return m_list->GetInfo(m_path, record);
}

// The answer points at a member that the next call resets and fills again, so a caller that keeps
// the selection must copy it, as the chain does when it looks for its reference selection.
const ChannelSelection* CPILayerFileSharedReader::GetOutputSelection() const
{
    CPIFileSharedRecord record;
    if (FetchRecord(record) != 0 || !record.image)
        return nullptr;
    m_outputSelection = EmptyChannelSelection();
    record.image->GetChannels(&m_outputSelection);
    // Set after GetChannels, so the image's own mode stands whatever that call left in the field.
    m_outputSelection.mode = record.image->GetMode();
    return &m_outputSelection;
}

// The empty rectangle and selection end the chain's backward pass here, since it asks nothing
// further for an empty request. The pixel count is still the area of the requested rectangle, so
// copying a 256 by 256 tile adds 65536 to the progress total.
int16_t CPILayerFileSharedReader::DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection,
                                                 int32_t* sourceMode, double* sourceScale, double* pixelCount,
                                                 const VRect& rect, const ChannelSelection&, int32_t mode,
                                                 double scale, const ChannelSelection&, int32_t)
{
    *sourceRect = VRect{};
    *sourceSelection = EmptyChannelSelection();
    *sourceMode = mode;
    *sourceScale = scale;
    *pixelCount = Area(rect);
    return 0;
}

int16_t CPILayerFileSharedReader::ProcessViewRect(CPILayerPort*, const VRect& rect, const ChannelSelection*,
                                                  bool* computed, double* progressCount,
                                                  double* progressTotal, int32_t id)
{
    return tvrk::AtBoundary("CPILayerFileSharedReader::ProcessViewRect", -108, [&]() -> int16_t {
        const StageBusyScope busy(*this);
        const CPILayerView* view = GetViewList()->GetView(id);
        if (!view)
            return -109;
        if (computed)
            *computed = false;
        // Without pending tiles the rectangle counts as progress just as it was given; after a
        // copy the aligned and clipped one counts.
        VRect area = rect;
        if (ViewNeedsRect(id, &rect)) {
            CPIFileSharedRecord record;
            if (const int16_t status = FetchRecord(record))
                return status;
            CPILayerPort* port = view->GetLayerPort();
            if (!record.image || !port)
                return -108;
            VPoint origin{}, size{};
            view->GetTileOrigin(&origin);
            view->GetTileSize(&size);
            // Tiles are marked valid as a whole, so the copy has to cover whole tiles. With
            // 256-pixel tiles from origin 0, columns 100 to 300 widen to 0 to 512.
            RectAlignToTileGrid(area, size.h, size.v, origin.h, origin.v);
            area = Intersect(area, view->GetRect());
            // The view's rectangle in the file's pixels.
            VRect document = area;
            if (!DivideRectChecked(document, view->GetScale()))
                return -108;
            // At scale 0.5, view columns 0 to 256 become file columns 0 to 512. An image 300
            // pixels wide cuts them to 0 to 300, which scale back to view columns 0 to 150.
            document = Intersect(document, record.image->GetRect());
            // Only the part of the view the image covers: the clipped image rectangle is
            // not stretched over the whole view rectangle.
            VRect target = document;
            if (!ScaleRectChecked(target, view->GetScale()))
                return -108;
            // Keeps the copy inside the tiles marked valid below, however the two scalings round.
            target = Intersect(target, area);
            if (!VRectIsEmpty(document) && !VRectIsEmpty(target)) {
                const ChannelSelection& selection = *view->GetSelection();
                if (const int16_t status =
                        CPSLayerProcs::CopyLayerScaled(GetPortsSuite(), GetController(), *record.image,
                                                       selection, *port, selection, document, target))
                    return status;
            }
            // Reached only when the copy succeeded or there was nothing to copy. A failure returns
            // earlier and leaves the tiles pending for the next call.
            SetViewRectDirty(false, id, &area);
            if (computed)
                *computed = true;
        }
        // A cancel is noticed after the tiles were marked, so the pixels already copied stay
        // valid.
        if (AdvanceProgress(Area(area), progressCount, progressTotal))
            return -108;
        return 0;
    });
}

int16_t CPILayerFileSharedReader::SetFilePath(const NPath& path)
{
    // Setting the same path again returns before Open, so the file is not opened a second time for
    // one later Release.
    if (path.GetStdString(NString::kEncodingUTF8) == m_path.GetStdString(NString::kEncodingUTF8))
        return 0;
    if (!path.IsEmpty()) {
        // The new file is opened before the old one is released; the other order would leave the
        // stage without a file when Open fails.
        if (!m_list || m_list->Open(path) != 0)
            return -108;
    }
    if (!m_path.IsEmpty() && m_list)
        m_list->Release(m_path);
    // Assigned after Release, which still needs the old path.
    m_path = path;
    // The views hold the old file's pixels: every tile is read again from the new one, and
    // the stages after this one compute theirs again.
    InvalidateViews(true, nullptr);
    StageMessages::NotifyChanged(*this);
    return 0;
}

void CPILayerFileSharedReader::GetFilePath(NPath& path) const
{
    path = m_path;
}

// Hands out the record's own pointer, not a copy of the image. The stage's hold on that image ends
// when SetFilePath moves to another path.
CPILayerPort* CPILayerFileSharedReader::GetSharedImage() const
{
    CPIFileSharedRecord record;
    return FetchRecord(record) == 0 ? record.image : nullptr;
}

int32_t CPILayerFileSharedReader::GetSharedValueA() const
{
    CPIFileSharedRecord record;
    return FetchRecord(record) == 0 ? record.resolutionH : 0;
}

int32_t CPILayerFileSharedReader::GetSharedValueB() const
{
    CPIFileSharedRecord record;
    return FetchRecord(record) == 0 ? record.resolutionV : 0;
}

// The member pointer lets one body serve both repeat getters. The definition can stay in this file
// because the template is private and its callers are here.
template <class T> int16_t CPILayerFileSharedReader::CopyOut(T CPIFileSharedRecord::*field, T& out) const
{
    CPIFileSharedRecord record;
    const int16_t status = FetchRecord(record);
    if (status == 0)
        out = record.*field;
    return status;
}

int16_t CPILayerFileSharedReader::GetRepeatInfo(VRapport& repeat) const
{
    return CopyOut(&CPIFileSharedRecord::repeat, repeat);
}

int16_t CPILayerFileSharedReader::GetRepeatDisplay(Repeat& display) const
{
    return CopyOut(&CPIFileSharedRecord::display, display);
}

int16_t CPILayerFileSharedReader::GetSharedData(const void** data, int32_t* size) const
{
    CPIFileSharedRecord record;
    if (const int16_t status = FetchRecord(record))
        return status;
    // Tested before either output is written. A size of 2147483648 no longer fits the signed
    // 32-bit count.
    if (record.profileSize > uint64_t(std::numeric_limits<int32_t>::max()))
        return -108;
    *data = record.profile;
    *size = static_cast<int32_t>(record.profileSize);
    return 0;
}
