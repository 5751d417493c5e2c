#pragma once
// The stage that renders a coloration onto the pixels flowing through a chain. Without a
// coloration it fills its views with the planes' full value (white). With one, each tile
// of the source (the merged colour channels and the alpha channels the defaults name) goes
// through the coloration filter on the calling thread, and the rendered tile is brought
// into the host's stored form where the filter's output asks for it (8-bit CMYK, every
// 16-bit output).
//
// Items whose method is "Texture" are mixed with a texture image: the first 57 channel
// filters each get a texture slot, whose private chain (shared-file reader, then profile
// conversion) renders the item's texture file into the texture cache; the slot's kernel
// and density function (TextureKernels.h) then replace the channel filter's own. The
// textures are held from ApplyParameters to Finish. Without a shared-file list or a
// texture cache, textures are left out. A missing texture file or an empty path mixes
// the item without texture and is no error.
//
// Rendering never changes the coloration: the methods of items tagged disabled (user tag
// bit 0x100) read "Disable" only while the filter is set up, and are put back on every
// path.
//
// Messages heard: 17116 (a new coloration, NColoration*), 17119, 17123, 17318 and 17319
// (the coloration changed: every view invalid, and the views after this stage), 17320
// (a byte flag: switch the stage on or off); others as the ordinary stage.
//
// With a coloration, the dirty tiles of a row of tiles are rendered at once, one task a
// tile on the band threads (the source read, the render, the host-form conversion and
// the write all the tile's own); the calling thread asks DescribeSource, marks the tiles
// valid in order and keeps progress and cancel. Rendering reads the filter's plan, the
// texture slots and the tile context only; none of them changes during a walk. Tiles
// are not split into strips.

#include "framework/host/stages/CPIFileSharedList.h"
#include "framework/host/stages/CPIImageRectSharedList.h"
#include "framework/host/stages/CPILayerFilterItem.h"
#include "framework/host/stages/TextureSlot.h"
#include "libs/utilities/NString.h"
#include "platform/cmm/jovCMM.h"

#include <array>
#include <cstdint>
#include <memory>

class CFillColorIF;
class NColoration;
class NColorationFilter;

class CPILayerNColoration : public CPILayerFilterItem
{
public:
    static constexpr int32_t kSetColoration = 17116;
    static constexpr int32_t kColorationChanged = 17119;
    static constexpr int32_t kColorationSetChanged = 17123;
    static constexpr int32_t kItemsChanged = 17318;
    static constexpr int32_t kItemChanged = 17319;
    static constexpr int32_t kSwitchStage = 17320;
    static constexpr int32_t kTextureSlots = 57;
    // The item tag bit that mixes the item as disabled.
    static constexpr int32_t kDisabledTag = 0x100;

    // The lists may be null (no textures). The reference sizes and the resolution (pixels
    // per inch) place the textures' origins.
    CPILayerNColoration(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                        CPIFileSharedList* files, CPIImageRectSharedList* textures, double referenceWidth,
                        double referenceHeight, double resolution);
    ~CPILayerNColoration() override;

    // 0 without a coloration, else the colour type of the coloration's profile space.
    int16_t GetOutputColorType() const override;
    // The coloration's profile name with its terminator; false (text untouched) without a
    // coloration or when the name's length is not below capacity.
    bool GetOutputProfileName(char* text, int32_t capacity) const override;
    void* GetFilterData() const override;
    void SetFilterData(void* data) override;
    // The tile itself, with the merged colour channels and the defaults' alpha channels,
    // in the defaults' mode when the colorations set uses composite channels; without a
    // coloration nothing upstream (the tile is filled in place).
    int16_t DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection, int32_t* sourceMode,
                           double* sourceScale, double* pixelCount, const VRect& rect,
                           const ChannelSelection& selection, int32_t mode, double scale,
                           const ChannelSelection& defaults, int32_t id) override;
    // Prepares the fill or the coloration filter and the texture slots for the view: 0,
    // -109 (no view), the filter set-up's code, or the first failing slot's code (the later
    // slots then stay unbuilt).
    int16_t ApplyParameters(const ChannelSelection& defaults, int32_t id) override;
    // The view holds RGB (mode 3, three planes), CMYK (4, four) or Lab (9, three): the
    // wanted mode, or with none the coloration's colour type.
    int16_t PullPixels(const VRect& requestRect, const VRect& viewRect, const ChannelSelection& selection,
                       int32_t mode, double scale, const ChannelSelection* defaults, int32_t depth,
                       bool* changed, int32_t id) override;
    int16_t ProcessViewRect(CPILayerPort* source, const VRect& rect, const ChannelSelection* defaults,
                            bool* computed, double* progressCount, double* progressTotal,
                            int32_t id) override;
    // Lets go of every texture held: the last release's code (0 when none). Without a
    // coloration nothing changes.
    int16_t Finish(int32_t id) override;

    // The coloration's "ProfileName"; false (name cleared) without a coloration.
    virtual bool GetProfileNameString(NString& name) const;
    virtual NColoration* GetColoration() const;
    // Stores the pointer only (the caller invalidates; message 17116 does).
    virtual void SetColoration(NColoration* coloration);

    void ListenToMessage(int32_t message, void* parameter) override;

    // What a tile's render needs: the filter and the source's colour space, profile and
    // pre-profile value.
    struct TileContext
    {
        NColorationFilter* filter = nullptr;
        int16_t space = -1;
        jovCMMProfile profile = nullptr;
        int32_t preProfile = 0;
    };
    // Renders one interleaved tile (a kernel of the layer transfers; userData is a
    // TileContext): -1 without a filter, else the render's status.
    static int32_t RenderTile(const TImageRect* source, const TImageRect* destination, const VRect*,
                              const VRect*, void* userData);

    const TextureSlot& GetTextureSlot(int32_t index) const { return (*m_slots)[size_t(index)]; }
    NColorationFilter& GetColorationFilter() const { return *m_colorationFilter; }

protected:
    // True with a coloration (see above); the white fill goes one tile at a time.
    bool TransfersTilesAtOnce() const override;
    int16_t TransferTile(CPILayerPort& source, const ChannelSelection& sourceSelection,
                         CPILayerPort& destination, const ChannelSelection& destinationSelection,
                         const VRect& sourceRect, const VRect& tile) override;

private:
    // Fills slot index from the item (null: an empty slot) for the view scale: 0, or the
    // failing code. Any texture the slot still holds is let go first.
    int16_t BuildTextureSlot(int32_t index, const NColorationItem* item, double viewScale);
    void BuildTexture(TextureSlot& slot, const NColorationItem& item, double viewScale);
    // Releases the slot's texture when it holds one: the cache's code (0 when none).
    int16_t ReleaseTexture(TextureSlot& slot);

    CPIFileSharedList* m_files;
    CPIImageRectSharedList* m_textures;
    double m_referenceWidth;
    double m_referenceHeight;
    double m_resolution;
    NColoration* m_coloration = nullptr;
    std::unique_ptr<CFillColorIF> m_fillFilter;
    std::unique_ptr<NColorationFilter> m_colorationFilter;
    std::unique_ptr<std::array<TextureSlot, kTextureSlots>> m_slots;
    TileContext m_context;
};
