#pragma once
// The indexed-colour separation filter ("Indx."): ink for the pixels whose
// nearest colour of the design's palette is one of the colours chosen for the
// filter, at the level chosen per colour (an entry's GetIndex, read like a
// channel value: 0 full ink, 255 none).
//
// The palette list belongs to the combinations plug-in (SetPalette), except a
// palette list this filter's own ReadFromStream made, which the filter owns and
// deletes (a copy of such a filter gets its own copy of that list). A copy
// starts again with its levels curve at preset 1.
//
// Record after the base record: version 0x20000, intensity (4), the chosen
// list's record, the palette list's record (an empty list when the filter has
// no palette), the levels curve's record; no reserved tail. Versions 0 and
// 0x10000 hold the intensity and 1000 reserved bytes.

#include "framework/separation/CSepFilterWithLevels.h"
#include "framework/separation/CSeparationColorIndexedIF.h"

class CColorIndexed;
class CMemoryController;

class CSepFilterColorIndexed : public CSepFilterWithLevels
{
public:
    static constexpr uint32_t kType = FourCC("sCID");
    static constexpr int32_t kVersion = 0x20000;

    // Intensity 100, an empty chosen list, no palette, levels curve preset 1.
    CSepFilterColorIndexed(CMemoryController* controller, CSeparationItem* owner);
    CSepFilterColorIndexed(const CSepFilterColorIndexed& other, CSeparationItem* owner);
    ~CSepFilterColorIndexed() override;

    uint32_t GetFilterType() const override;
    int16_t PrepareFilter(const int32_t* sourceKind) override;
    int32_t GetStreamSize() const override;
    int16_t WriteToStream(uint8_t* buffer, int32_t* written) const override;
    // A chosen or palette list record that does not fit gives -36. A filter
    // that already has a palette keeps it; the stored one is read and dropped.
    int16_t ReadFromStream(const uint8_t* buffer, int32_t length, int32_t* read) override;

    // The palette's first 256 colours become the block's palette; null keeps
    // the block's palette as it is.
    virtual void SetPalette(CColorIndexed* palette);
    virtual CColorIndexed* GetSelectedColors() const;
    CColorIndexed* GetPalette() const { return m_palette; }

    const SepIndexedParams& GetBlock() const { return m_block; }
    CSeparationColorIndexedIF* GetKernel() const;

private:
    CMemoryController* m_controller;
    std::unique_ptr<CColorIndexed> m_chosen;
    CColorIndexed* m_palette = nullptr;
    std::unique_ptr<CColorIndexed> m_ownedPalette;
    SepIndexedParams m_block{};
};
