#pragma once
// The thumbnail stage of the channel list's chain (reader, then this): a one-channel grey
// picture of the channel of the list entry it is given. The layout's thumbnail item
// hands it the entry of its row (SetSourceReference, the entry's address); a different
// channel marks every view of the stage changed, so each row shows its own channel.
//
// Host thread only.

#include "framework/host/stages/CPILayerFilterItem.h"
#include "framework/host/stages/OwnedImageFilter.h"
#include "framework/layout/CLayoutFilterRectItem.h"
#include "plugins/inkovar/CInkovarIF.h"

class CChnlViewItem;

class CPILayerSplitChannel : private OwnedImageFilter<CSplitChannelIF>,
                             public CPILayerFilterItem,
                             public CLayoutFilterRectSource
{
public:
    CPILayerSplitChannel(const PSChannelPortsSuite3* suite, CNewDataController* controller);
    ~CPILayerSplitChannel() override;

    // The stage's image is grey, whatever the document's mode.
    int16_t GetColorModeCode() const override { return 4; }
    bool GetSourceProfileName(char* text, int32_t capacity) const override;
    void SetSourceReference(uint64_t reference) override;
    void GetImageSize(double& width, double& height) const override;

    // The entry (not owned; null keeps the channel): its channel index becomes the one
    // copied.
    void SetUserData(CChnlViewItem* entry);
    CChnlViewItem* GetUserData() const { return m_entry; }
    int32_t GetChannel() const { return m_ownedFilter->GetChannel(); }
    // The document's size, which the thumbnail fits into its box.
    void SetImageSize(int32_t width, int32_t height);

    // The request as it is, with the document's colour and alpha channels as its source.
    int16_t DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection, int32_t* sourceMode,
                           double* sourceScale, double* pixelCount, const VRect& rect,
                           const ChannelSelection& selection, int32_t mode, double scale,
                           const ChannelSelection& defaults, int32_t id) override;

private:
    CChnlViewItem* m_entry = nullptr;
    int32_t m_width = 0, m_height = 0;
};
