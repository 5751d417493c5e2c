#pragma once
// The stage that shows the shown coloration as it would print: the tile, in the
// coloration's mode and profile, becomes 8-bit Lab ("Generic Lab Profile") through the
// coloration's soft-proof record (CProofingIF). 17320 (a byte) switches it on or off,
// 17321 on and 17322 off; 17116 binds another coloration and 17119, 17123, 17318 and
// 17319 tell of a change. The proof settings are filled from the coloration's proofing
// record before each pass; without a coloration the filter fails its tiles with -109.

#include "framework/cms/CProofingInfo.h"
#include "framework/host/stages/CPILayerFilterItem.h"
#include "framework/host/stages/OwnedImageFilter.h"
#include "plugins/colorations/core/CProofingIF.h"

#include <cstdint>

class NColoration;
class NProofing;

// The proof settings a soft proof takes from a coloration's proofing record: profile
// name, black point, intent, colour preservation, white paper, black ink, gamut colour
// and its space, show gamut and active.
void FillProofingInfo(CProofingInfo& info, NProofing& proofing);

class CPILayerNProofing : private OwnedImageFilter<CProofingIF>, public CPILayerFilterItem
{
public:
    static constexpr const char* kLabProfileName = CProofingIF::kLabProfileName;

    CPILayerNProofing(const PSChannelPortsSuite3* suite, CNewDataController* controller);
    ~CPILayerNProofing() override;

    int16_t GetOutputColorType() const override { return 3; }
    // "Generic Lab Profile" when it fits with its zero byte, else the empty text; true.
    bool GetOutputProfileName(char* text, int32_t capacity) const override;
    // The rectangle asked for in any mode, the composite channels those of the stage
    // before; nothing else.
    int16_t DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection, int32_t* sourceMode,
                           double* sourceScale, double* pixelCount, const VRect& rect,
                           const ChannelSelection& selection, int32_t mode, double scale,
                           const ChannelSelection& defaults, int32_t id) override;
    // Writes the source mode, profile name and proof settings into the filter's block.
    int16_t ApplyParameters(const ChannelSelection& defaults, int32_t id) override;
    // Lab (host mode 9), three planes, no transparency.
    int16_t PullPixels(const VRect& requestRect, const VRect& viewRect, const ChannelSelection& selection,
                       int32_t mode, double scale, const ChannelSelection* defaults, int32_t depth,
                       bool* changed, int32_t id) override;
    void ListenToMessage(int32_t message, void* parameter) override;

    virtual NColoration* GetColoration() const { return m_coloration; }
    virtual void SetColoration(NColoration* coloration) { m_coloration = coloration; }
    const CProofingIF& GetProofingFilter() const { return *m_ownedFilter; }

protected:
    // The dirty tiles of a row are proofed at once, a tile a task: each tile converts
    // through the arguments it takes under the filter's lock.
    bool TransfersTilesAtOnce() const override;

private:
    void Changed();

    NColoration* m_coloration = nullptr;
    CProofingInfo m_settings{nullptr};
};
