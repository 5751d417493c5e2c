#pragma once
// The combination stage: turns the document into its separation. Every item i of the
// separation (in list order) owns alpha channel i of the stage's views, an 8-bit plane
// computed by the item's enabled separation filters from the analysis image before the
// stage (or, for 'sMed' and 'sSep', from the view's own item planes); the document's
// colour channels are copied alongside (a view may leave them out: SetCarriesList)
// and the transparency plane is the combination of the item planes (255 where no item
// has ink), optionally inverted.
//
// Item bits are 64-bit: items 0 to 55 have a plane, later items have none and are
// passed over (an alpha list holds 56 channels). Without a separation, or with an empty
// one, alpha plane 0 is filled with white.
//
// Views are plus views (per-tile channel records), so that a change to one item
// recomputes only that item's plane. Messages (the combinations plug-in's dialogs, named
// in StageMessages): kCurrentItem sets the current item; kInvalidateFirst invalidates
// everything; kItemRemoved and kItemAdded remove or add an item's channel; kItemChanged,
// kItemChangedAlso and the filter-editing messages invalidate an item's plane and the
// planes of the items that read it through 'sSep'; the view messages from kViewFirst up to
// the one before kViewLast make a view inactive or active and choose its display variant.
// Every change is passed on to the owner chain (InvalidateViewsAfter). Other messages are
// ignored.
//
// Host thread only; a walk may compute the tiles of a row at once on the band threads
// (each tile's pixels only), its records read and marked on the host thread.

#include "framework/colorfilters/CFillColorIF.h"
#include "framework/colorfilters/CInvertIF.h"
#include "framework/filters/CBlackWhiteIC.h"
#include "framework/host/stages/CPILayerFilterItem.h"
#include "platform/psapi/ImageModes.h"

#include <array>
#include <cstdint>
#include <utility>
#include <vector>

class CPILayerViewPlus;
class CSeparation;
class CSeparationItem;
class CSeparationFilter;
class CSeparationIF;

class CPILayerKalidor : public CPILayerFilterItem
{
public:
    static constexpr int32_t kMaxViewId = 1024;
    // Alpha positions a layer port holds: the items that can have a plane.
    static constexpr int32_t kMaxPlanes = psapi::kMaxDocumentChannels;

    // The separation (may be null) stays the caller's and must outlive the stage.
    CPILayerKalidor(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                    CSeparation* separation);
    ~CPILayerKalidor() override;

    // A plus view with the given listener, added under the id; not activated and given no
    // tile size (unlike the ordinary stage).
    int32_t AddView(CListener* listener, int32_t id) override;
    // Forgets the view's choices of SetCarriesList too.
    void DeleteView(int32_t id) override;
    // RGB.
    int16_t GetOutputColorType() const override;
    // The same rectangle, for any view: composite, transparency and alpha inherited,
    // selection mode -1, mode value 3.
    int16_t DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection, int32_t* sourceMode,
                           double* sourceScale, double* pixelCount, const VRect& rect,
                           const ChannelSelection& selection, int32_t mode, double scale,
                           const ChannelSelection& defaults, int32_t id) override;
    // The view holds the inherited composite, one transparency plane and the plane of each
    // enabled item (plane 0 alone without items), at 8 bits.
    int16_t PullPixels(const VRect& requestRect, const VRect& viewRect, const ChannelSelection& selection,
                       int32_t mode, double scale, const ChannelSelection* defaults, int32_t depth,
                       bool* changed, int32_t id) override;
    // Computes the dirty tiles of the rectangle: the dirty item planes, the composite copy,
    // the transparency. -109 for a missing view or source port, -2036 for an empty view,
    // the first failing transfer's code, -108 for a cancel or anything else.
    int16_t ProcessViewRect(CPILayerPort* source, const VRect& rect, const ChannelSelection* defaults,
                            bool* computed, double* progressCount, double* progressTotal,
                            int32_t id) override;

    void ListenToMessage(int32_t message, void* parameter) override;

    // Whether the view of id carries a list on (the default): the composite planes
    // (kChannelListComposite: the analysis image the stage reads, copied into its view for
    // the stages after it) or the combined plane (kChannelListTransparency). A client that
    // reads only the item planes, as the separation document's writing does, leaves both
    // out and saves most of the view and the combining. A list left out is never written
    // (its tiles take no memory) but counts as made; carrying it again makes it dirty in
    // that view. Other lists are always carried.
    void SetCarriesList(int32_t id, int32_t list, bool carries);
    bool CarriesList(int32_t id, int32_t list) const;

    // Marks dirty, in every view, the plane of each later item that reads the item's plane
    // through an 'sSep' filter, and of the items that read those, and tells the chain.
    virtual void InvalidateDependents(const CSeparationItem* item);

    // The bit of item i's plane in an alpha mask; 0 for items without a plane.
    static uint64_t ItemBit(int32_t index);

    CSeparation* GetSeparation() const { return m_separation; }
    CSeparationItem* GetCurrentItem() const { return m_currentItem; }
    // 0 for ids outside 0..1024.
    int32_t GetViewValue(int32_t id) const;
    bool GetInvert() const { return m_invert; }

private:
    // The item planes of a tile that are dirty (ItemBit of each), read before the tile is
    // computed; the copy, the transparency and its combination are made on every tile
    // whose view carries them.
    struct TileJob
    {
        uint64_t items = 0;
        // The composite planes are copied, the combined plane made (the view carries them).
        bool composite = true;
        bool transparency = true;
    };
    TileJob PlanTile(const CPILayerViewPlus& view, int32_t column, int32_t row, bool carryComposite,
                     bool carryTransparency) const;
    // The tile's pixels only: no records are read or marked. prepared: every filter was
    // prepared for the view before the walk (PrepareFilters), else each is prepared here.
    int16_t ComputeTile(CPILayerViewPlus& view, int32_t id, CPILayerPort& source, const VRect& tile,
                        const TileJob& job, bool prepared);
    void CommitTile(CPILayerViewPlus& view, int32_t column, int32_t row, const TileJob& job);
    int16_t ProcessTile(CPILayerViewPlus& view, int32_t id, CPILayerPort& source, const VRect& tile,
                        int32_t column, int32_t row, bool carryComposite, bool carryTransparency);
    // An enabled item and its enabled filters in order.
    struct ItemChain
    {
        const CSeparationItem* item = nullptr;
        std::vector<CSeparationFilter*> filters;
    };
    // Gathers the chains of the enabled items (a null item for the others) on the calling
    // thread before a walk: the separation's lists count every access under their lock
    // count, so the tiles computed on band threads read the chains gathered here instead.
    void GatherChains();
    int16_t ComputeItemPlane(CPILayerViewPlus& view, int32_t id, CPILayerPort& source, const ItemChain& chain,
                             uint64_t bit, const VRect& tile, bool prepared);
    // The planes of the items (ItemBit of each) of a tile, those that read only the
    // analysis tile in one transfer together.
    int16_t ComputeItemPlanes(CPILayerViewPlus& view, int32_t id, CPILayerPort& source, const VRect& tile,
                              uint64_t items, bool prepared);
    // What the items of one transfer read: the area and planes their kernels ask for.
    struct OnePass
    {
        bool asked = false;
        VRect sourceRect{};
        ChannelSelection sourceSelection{};
    };
    // Whether the item's plane can be made in the one transfer (its kernels in kernels):
    // every kernel reads the analysis tile, asking for what the transfer's others ask for
    // (pass gains the item's request when it is the first), none gathers its tiles in
    // turn. prepared: as for ComputeItemPlane (unprepared filters are prepared here).
    bool JoinsOnePass(CPILayerViewPlus& view, int32_t id, const ItemChain& chain, const VRect& tile,
                      bool prepared, OnePass& pass, std::vector<CSeparationIF*>& kernels);
    // Whether the view's tiles can be computed at once with the results of one at a time:
    // several workers, the view's tiles the cells of its port's host grid (no two tiles
    // write one cell), every filter, fill, combination and inversion allowed in bands, no
    // median (it reads the planes of the tiles around), and every enabled filter of the
    // enabled items prepared for the view here, on this thread.
    bool PrepareTilesAtOnce(CPILayerViewPlus& view, int32_t id);
    // The item's position in the separation, or -1 (no separation, null or foreign item).
    int32_t IndexOfItem(const CSeparationItem* item) const;
    // The plane of the item (the parameter, else the current item) dirty everywhere, the
    // chain told and the dependents invalidated.
    void ItemPlaneChanged(const CSeparationItem* item);
    void SetView(int32_t message, int32_t id);
    // The alpha mask of the enabled items that have a plane (bit 0 alone without items).
    uint64_t EnabledItemMask() const;

    CSeparation* m_separation;
    CSeparationItem* m_currentItem = nullptr;
    std::array<int32_t, kMaxViewId + 1> m_viewValues{};
    std::vector<std::pair<int32_t, int32_t>> m_leftOut; // (view id, list) left out
    std::vector<ItemChain> m_chains;                    // by item index, GatherChains
    bool m_invert = false;
    CFillColorIF m_fill;
    CInvertIF m_invertFilter;
    CBlackWhiteIC m_combine{0};
};
