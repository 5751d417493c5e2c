#pragma once
// The stage that renders a coloration (framework/colorfilters' CColoration) onto the
// pixels it pulls from the stage before it, through the colour sampler (CColorSamplerIF).
// Each visible item of the coloration gets an entry of the sampler's record: its colour
// table in the coloration's space, its channel, opacity and method. An item of the texture
// method has its texture file rendered once per pass through a private chain (shared-file
// reader, then profile conversion) into the cached renderings, held from ApplyParameters
// to Finish; a missing or unreadable texture file mixes the item without texture (method
// 1) and is no error. Without a coloration the stage fills its views through the fill
// filter, which then fills nothing.
//
// The sampler's record holds 57 items: further visible items are not rendered.
//
// Messages heard: 17116 (a new coloration, CColoration*), 17119, 17123, 17318 and 17319
// (the coloration changed: every view invalid, and the views after this stage), 17320
// (a byte flag: switch the stage on or off); others as the ordinary stage.
//
// Host thread only.

#include "framework/colorfilters/CColorSamplerIF.h"
#include "framework/colorfilters/CFillColorIF.h"
#include "framework/host/stages/CPIFileSharedList.h"
#include "framework/host/stages/CPIImageRectSharedList.h"
#include "framework/host/stages/CPILayerFilterItem.h"
#include "framework/host/stages/TextureSlot.h"

#include <array>
#include <cstdint>
#include <memory>

class CColoration;
class CColorationItem;

class CPILayerColorSampler : public CPILayerFilterItem
{
public:
    static constexpr int32_t kSetColoration = 17116;
    static constexpr int32_t kColorationChanged = 17119;
    static constexpr int32_t kColorationSetChanged = 17123;
    static constexpr int32_t kItemsChanged = 17318;
    static constexpr int32_t kItemChanged = 17319;
    static constexpr int32_t kSwitchStage = 17320;
    static constexpr int32_t kItems = 57;

    // What the stage keeps per rendered item: the item and the texture slot whose ready
    // flag says the texture's rendering is held.
    struct SamplerItem
    {
        const CColorationItem* item = nullptr;
        TextureSlot slot;
    };

    // The lists may be null (no textures). The reference lengths (pixels) and the
    // resolution (pixels per inch) place the textures' origins.
    CPILayerColorSampler(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                         CPIFileSharedList* files, CPIImageRectSharedList* renderings, double referenceWidth,
                         double referenceHeight, double resolution);
    ~CPILayerColorSampler() override;

    // The coloration's colour-space code; 0 without a coloration.
    int16_t GetOutputColorType() const override;
    // The coloration's profile name; false (an empty text) without one or a buffer that
    // cannot hold it.
    bool GetOutputProfileName(char* text, int32_t capacity) const override;
    void* GetFilterData() const override;
    void SetFilterData(void* data) override;
    // With a coloration the rectangle as asked, the alpha channels of the defaults (the
    // first one when there are none) and no mode; without one nothing upstream.
    int16_t DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection, int32_t* sourceMode,
                           double* sourceScale, double* pixelCount, const VRect& rect,
                           const ChannelSelection& selection, int32_t mode, double scale,
                           const ChannelSelection& defaults, int32_t id) override;
    // Fills the sampler's record for the view: 0, -109 (no view), -108 (the items cannot be
    // had, or a failure without a code), or the first failing texture's code. An item's
    // channel is its document channel less the colour channels of the defaults' mode.
    int16_t ApplyParameters(const ChannelSelection& defaults, int32_t id) override;
    // The view holds RGB (mode 3), CMYK (4) or Lab (9): the mode asked, or with none the
    // coloration's space; any other has no colour planes.
    int16_t PullPixels(const VRect& requestRect, const VRect& viewRect, const ChannelSelection& selection,
                       int32_t mode, double scale, const ChannelSelection* defaults, int32_t depth,
                       bool* changed, int32_t id) override;
    // Lets go of the renderings the pass held: the first failing release's code, else 0.
    int16_t Finish(int32_t id) override;

    virtual CColoration* GetColoration() const;
    // Stores the pointer only (the caller invalidates; message 17116 does).
    virtual void SetColoration(CColoration* coloration);

    void ListenToMessage(int32_t message, void* parameter) override;

    const TColorSamplerParams& GetSamplerParameters() const;
    const SamplerItem& GetSamplerItem(int32_t index) const { return (*m_items)[size_t(index)]; }

protected:
    // The dirty tiles of a row are sampled at once, a tile a task: the sampler's record
    // and the texture renderings are only read while the tiles run.
    bool TransfersTilesAtOnce() const override;

private:
    // The item's texture into record for the pass scale: 0 (also without texture), or the
    // failing code with nothing held.
    int16_t PrepareTextureItem(const CColorationItem* item, SamplerItem& record, double scale);

    CPIFileSharedList* m_files;
    CPIImageRectSharedList* m_renderings;
    double m_referenceWidth;
    double m_referenceHeight;
    double m_resolution;
    CColoration* m_coloration = nullptr;
    std::unique_ptr<CFillColorIF> m_fillFilter;
    std::unique_ptr<CColorSamplerIF> m_sampler;
    std::unique_ptr<std::array<SamplerItem, kItems>> m_items;
};
