/*
 * Supplies the grey picture of one channel, chosen by the list entry handed to it. SetUserData
 * passes a new channel to the filter and then marks the dependent views changed, while
 * DescribeSource asks for the source that the filter copies from.
 */
#include "plugins/inkovar/CPILayerSplitChannel.h"

#include "framework/host/stages/CPILayerFilterCTNR.h"
#include "plugins/inkovar/CChnlViewItem.h"
#include "plugins/inkovar/CPILayerInkovar.h"

CPILayerSplitChannel::CPILayerSplitChannel(const PSChannelPortsSuite3* suite, CNewDataController* controller)
    : CPILayerFilterItem(suite, controller, m_ownedFilter.get())
{
}

CPILayerSplitChannel::~CPILayerSplitChannel() = default;

bool CPILayerSplitChannel::GetSourceProfileName(char* text, int32_t capacity) const
{
    // The grey picture carries no profile of its own: it is drawn as it is.
    if (text && capacity > 0)
        text[0] = '\0';
    return false;
}

void CPILayerSplitChannel::SetSourceReference(uint64_t reference)
{
    // The number must be 0 or the address of a live entry, since SetUserData reads through it at
    // once.
    SetUserData(reinterpret_cast<CChnlViewItem*>(static_cast<uintptr_t>(reference)));
}

void CPILayerSplitChannel::GetImageSize(double& width, double& height) const
{
    width = m_width;
    height = m_height;
}

void CPILayerSplitChannel::SetImageSize(int32_t width, int32_t height)
{
    m_width = width > 0 ? width : 0;
    m_height = height > 0 ? height : 0;
}

void CPILayerSplitChannel::SetUserData(CChnlViewItem* entry)
{
    // Stored even when the channel stays the same, so GetUserData follows the current row.
    m_entry = entry;
    if (!entry)
        return;
    const int32_t channel = entry->GetChannelIndex();
    // Rows that share the channel keep their cached pictures.
    if (channel == m_ownedFilter->GetChannel())
        return;
    // Set before the views are invalidated, so that a redraw they cause copies the new channel.
    m_ownedFilter->SetParameters(&channel);
    // The cached pictures show the channel before.
    InvalidateViews(true, nullptr);
    if (CPILayerFilterCTNR* chain = GetContainer())
        chain->InvalidateViewsAfter(true, this, nullptr);
}

int16_t CPILayerSplitChannel::DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection,
                                             int32_t* sourceMode, double* sourceScale, double* pixelCount,
                                             const VRect& rect, const ChannelSelection&, int32_t,
                                             double scale, const ChannelSelection& defaults, int32_t id)
{
    // The view only has to exist; unlike the coverage stage, the rectangle is not aligned to it.
    if (!GetViewList()->GetView(id))
        return -109;
    // Both lists inherit whatever the request says, so the filter's channel index counts over the
    // document's defaults.
    ChannelSelection whole = EmptyChannelSelection();
    whole.mask[kChannelListComposite] = InheritMask;
    whole.mask[kChannelListAlpha] = InheritMask;
    *sourceRect = rect;
    *sourceSelection = InkovarSourceSelection(whole, defaults);
    *sourceMode = sourceSelection->mode;
    *sourceScale = scale;
    *pixelCount = double(int64_t(rect.bottom) - rect.top) * double(int64_t(rect.right) - rect.left);
    // A rectangle with bottom 10 above top and 5 wide gives -50, reported as 0.
    if (*pixelCount < 0)
        *pixelCount = 0;
    return 0;
}
