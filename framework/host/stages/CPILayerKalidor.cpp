/*
 * Makes the planes of a separation tile by tile: an alpha plane for each enabled item, a copy of
 * the source's composite planes, and a transparency plane that combines the item planes.
 * ProcessViewRect first gathers the enabled items and filters into m_chains, which the later steps
 * read, then walks the tiles one at a time or, when the filters can be prepared beforehand,
 * several at once. For a tile, PlanTile reads the dirty marks, ComputeTile makes the planes, and
 * CommitTile clears the marks once that has succeeded. Messages reach ListenToMessage, which marks
 * changed planes dirty, along with those of items that read them, so that a later walk makes them
 * again.
 */
#include "framework/host/stages/CPILayerKalidor.h"

#include "framework/filters/StripRunners.h"
#include "framework/host/ports/CPILayerPort.h"
#include "framework/host/stages/CPILayerViewPlus.h"
#include "framework/host/stages/StageMessages.h"
#include "framework/host/tiles/CPSLayerProcs.h"
#include "framework/separation/CSepFilterMedian.h"
#include "framework/separation/CSepFilterSeparation.h"
#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationFilter.h"
#include "framework/separation/CSeparationIF.h"
#include "framework/separation/CSeparationItem.h"
#include "libs/utilities/Boundary.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

namespace {

constexpr int32_t kInvertOn = 16127;
constexpr int32_t kViewValueOn = 16131;
// View messages run from this one to kViewActiveLast. SetView turns a view off for this value and
// on for the others in the range.
constexpr int32_t kViewInactive = StageMessages::kViewFirst;
constexpr int32_t kViewActiveLast = 16131;

// The separation editor's filter and item edits: each invalidates the current item's
// plane.
constexpr int32_t kEditMessages[] = {16160, 16161, 16165, 16166, 16167, 16200, 16201, 16211, 16251,
                                     16254, 16301, 16302, 16303, 16351, 16354, 16401, 16451, 16501,
                                     16504, 16551, 16651, 16661, 16685, 16691, 16692};

// Selects planes of a single list and leaves the others as EmptyChannelSelection made them, so a
// transfer given the result touches that list alone.
ChannelSelection Masks(int32_t list, uint64_t mask)
{
    ChannelSelection s = EmptyChannelSelection();
    s.mask[list] = mask;
    return s;
}

// Filter kinds that read the analysis image before the stage.
bool ReadsAnalysisImage(uint32_t kind)
{
    // Kinds are four characters long, so the short ones are padded with spaces. A kind not listed
    // here must be handled by name where filters are run, or it is passed over.
    switch (kind) {
    case FourCC("sCID"):
    case FourCC("sCMY"):
    case FourCC("sChn"):
    case FourCC("sHSB"):
    case FourCC("sHSL"):
    case FourCC("sK  "):
    case FourCC("sLAB"):
    case FourCC("sW  "):
        return true;
    default:
        return false;
    }
}

bool SameSelection(const ChannelSelection& a, const ChannelSelection& b)
{
    // Compares raw bytes, so any padding would count too. A difference found that way only sends
    // an item through its own transfers instead of the shared one.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool SameRect(const VRect& a, const VRect& b)
{
    return a.top == b.top && a.left == b.left && a.bottom == b.bottom && a.right == b.right;
}

// The planes of several items made in one transfer from one read of the analysis tile:
// every plane filled white, then each item's kernels run on its own plane in order, as
// each item's own transfers would (the planes are those of the destination, in item
// order). A kernel's code ends the tile.
class ItemPlanesPass : public CImageFilter
{
public:
    // Both arguments are kept by reference, so the fill and the kernel lists must outlive the
    // pass.
    ItemPlanesPass(CFillColorIF& fill, const std::vector<std::vector<CSeparationIF*>>& kernels)
        : m_fill(fill), m_kernels(kernels)
    {
    }

    int16_t FilterTile(const TImageRect* source, const TImageRect* destination, const VRect* sourceArea,
                       const VRect* destinationArea) override
    {
        // Plane p belongs to kernel list p. With any other number of planes the items would be
        // written to the wrong places, so the tile is refused.
        if (!destination || ImagePlaneCount(*destination) != int32_t(m_kernels.size()))
            return -1;
        if (const int16_t result = m_fill.FilterTile(nullptr, destination, nullptr, destinationArea))
            return result;
        for (size_t p = 0; p < m_kernels.size(); ++p) {
            // Narrows a copy of the destination to one plane, so that a kernel written for a
            // single plane cannot tell it is part of a larger transfer. For p = 2, Data moves on
            // by 2 * PlaneStep and the channel range shrinks to one channel.
            TImageRect plane = *destination;
            plane.Data += static_cast<ptrdiff_t>(p) * destination->PlaneStep;
            plane.LastChannel = plane.FirstChannel;
            for (CSeparationIF* kernel : m_kernels[p])
                if (const int16_t result = kernel->FilterTile(source, &plane, sourceArea, destinationArea))
                    return result;
        }
        return 0;
    }
    bool CanFilterInBands() override
    {
        // The pass can be split into bands only if the fill and every kernel can; a single refusal
        // decides for all of them.
        if (!m_fill.CanFilterInBands())
            return false;
        for (const auto& kernels : m_kernels)
            for (CSeparationIF* kernel : kernels)
                if (!kernel->CanFilterInBands())
                    return false;
        return true;
    }
    // Every plane is filled before any kernel reads it: nothing of the destination is read.
    DestinationUse GetDestinationUse(const TImageRect* source, const TImageRect& destination) override
    {
        return m_fill.GetDestinationUse(source, destination) == DestinationUse::kReads
                   ? DestinationUse::kReads
                   : DestinationUse::kOverwrites;
    }

private:
    CFillColorIF& m_fill;
    const std::vector<std::vector<CSeparationIF*>>& m_kernels;
};

} // namespace

// The separation may be null: the counts then come out as 0 and item lookups as -1, and the stage
// behaves as one without items.
CPILayerKalidor::CPILayerKalidor(const PSChannelPortsSuite3* suite, CNewDataController* controller,
                                 CSeparation* separation)
    : CPILayerFilterItem(suite, controller, nullptr), m_separation(separation)
{
    // Every plane filled with its maximum: white, no ink.
    std::memset(m_fill.GetParameters(), 0xFF, CFillColorIF::kBlockBytes);
}

CPILayerKalidor::~CPILayerKalidor() = default;

uint64_t CPILayerKalidor::ItemBit(int32_t index)
{
    // Item 5 gets 1 << 5 = 32. An index out of range gives 0, which callers treat as having no
    // plane. The one is 64 bits wide so that items above 31 keep their bit.
    return index >= 0 && index < kMaxPlanes ? uint64_t{1} << index : 0;
}

int32_t CPILayerKalidor::GetViewValue(int32_t id) const
{
    // An id outside the table reads as 0, the same value a view has when it was turned on by
    // anything but kViewValueOn.
    return id >= 0 && id <= kMaxViewId ? m_viewValues[size_t(id)] : 0;
}

int32_t CPILayerKalidor::AddView(CListener* listener, int32_t id)
{
    // Running out of memory is reported as -1 rather than thrown. The listener is attached before
    // the view enters the list.
    auto* view = new (std::nothrow) CPILayerViewPlus(GetPortsSuite(), GetController());
    if (!view)
        return -1;
    if (listener)
        view->AddListener(listener);
    return AdoptView(GetViewList()->AddView(view, id));
}

void CPILayerKalidor::DeleteView(int32_t id)
{
    // Forgets which lists this view left out. Otherwise a later view given the same id would start
    // without its composite or transparency planes.
    std::erase_if(m_leftOut, [id](const std::pair<int32_t, int32_t>& left) { return left.first == id; });
    CPILayerFilterItem::DeleteView(id);
}

int16_t CPILayerKalidor::GetOutputColorType() const
{
    return 0;
}

int16_t CPILayerKalidor::DescribeSource(VRect* sourceRect, ChannelSelection* sourceSelection,
                                        int32_t* sourceMode, double* sourceScale, double* pixelCount,
                                        const VRect& rect, const ChannelSelection&, int32_t, double scale,
                                        const ChannelSelection&, int32_t)
{
    // The selection and mode asked of this stage are not passed on: whatever planes are wanted,
    // the source is asked for the same area with all three lists. The masks are set after this
    // call because it is handed the selection too.
    DescribeSameArea(sourceRect, sourceSelection, sourceScale, pixelCount, rect, scale);
    sourceSelection->mask[kChannelListComposite] = InheritMask;
    sourceSelection->mask[kChannelListTransparency] = InheritMask;
    sourceSelection->mask[kChannelListAlpha] = InheritMask;
    *sourceMode = 3;
    return 0;
}

uint64_t CPILayerKalidor::EnabledItemMask() const
{
    const int32_t count = m_separation ? m_separation->GetCount() : 0;
    // With no items there is still one plane to show, the white plane 0 that ComputeTile fills.
    // This differs from having items that are all disabled, which gives 0.
    if (count <= 0)
        return 1;
    uint64_t mask = 0;
    // With items 0 and 2 enabled out of three, the mask is 1 + 4 = 5. Items from kMaxPlanes on
    // have no plane and are not counted.
    for (int32_t i = 0; i < std::min(count, kMaxPlanes); ++i)
        if (const CSeparationItem* item = m_separation->GetSepItem(i); item && item->IsEnabled())
            mask |= ItemBit(i);
    return mask;
}

int16_t CPILayerKalidor::PullPixels(const VRect& requestRect, const VRect& viewRect, const ChannelSelection&,
                                    int32_t mode, double scale, const ChannelSelection* defaults, int32_t,
                                    bool* changed, int32_t id)
{
    // The caller's own selection is ignored: a view holds the composite planes, the one combined
    // plane and a plane for each enabled item. The depth handed on is fixed as well.
    ChannelSelection planes = EmptyChannelSelection();
    planes.mask[kChannelListComposite] = InheritMask;
    planes.mask[kChannelListTransparency] = 1;
    planes.mask[kChannelListAlpha] = EnabledItemMask();
    return CPILayerFilterItem::PullPixels(requestRect, viewRect, planes, mode, scale, defaults, 8, changed,
                                          id);
}

void CPILayerKalidor::GatherChains()
{
    const int32_t count = m_separation ? std::min(m_separation->GetCount(), kMaxPlanes) : 0;
    // One chain per item, at the item's own index, so that m_chains[i] always goes with
    // ItemBit(i). A disabled item keeps its place with a null item, which later loops test for.
    m_chains.assign(size_t(count), ItemChain{});
    for (int32_t i = 0; i < count; ++i) {
        const CSeparationItem* item = m_separation->GetSepItem(i);
        if (!item || !item->IsEnabled())
            continue;
        ItemChain& chain = m_chains[size_t(i)];
        chain.item = item;
        // GetFilter has no count to go with it here; the first null marks the end of the item's
        // filters.
        for (int32_t j = 0;; ++j) {
            CSeparationFilter* filter = item->GetFilter(j);
            if (!filter)
                break;
            if (filter->IsEnabled())
                chain.filters.push_back(filter);
        }
    }
}

// Makes one item's plane through transfers of its own. Each filter works on what the one before
// left in the plane, so their order matters.
int16_t CPILayerKalidor::ComputeItemPlane(CPILayerViewPlus& view, int32_t id, CPILayerPort& source,
                                          const ItemChain& chain, uint64_t bit, const VRect& tile,
                                          bool prepared)
{
    const PSChannelPortsSuite3* suite = GetPortsSuite();
    CNewDataController* controller = GetController();
    CPILayerPort& target = *view.GetLayerPort();
    const ChannelSelection plane = Masks(kChannelListAlpha, bit);
    const ChannelSelection allPlanes = Masks(kChannelListAlpha, InheritMask);
    // Starts from white: an item without working filters ends as an empty plane instead of keeping
    // what the tile held before.
    int16_t result = CPSLayerProcs::FilterLayerInPlace(suite, controller, target, plane, tile,
                                                       IsDestinationInterleaved(), m_fill);
    for (CSeparationFilter* filter : chain.filters) {
        if (result != 0)
            break;
        const int32_t value = GetViewValue(id);
        // When prepared is set, PrepareTilesAtOnce has already done this with the same view value,
        // and tiles computed at the same time must not prepare a shared filter again.
        if (!prepared && (result = filter->PrepareFilter(&value)) != 0)
            break;
        CSeparationIF* kernel = filter->GetImageFilter();
        if (!kernel)
            continue;
        const uint32_t kind = filter->GetFilterType();
        const bool fromAnalysis = ReadsAnalysisImage(kind);
        // A kind not handled here leaves the plane as it is, but its PrepareFilter has already run
        // and can still fail the tile.
        if (!fromAnalysis && kind != CSepFilterMedian::kType && kind != CSepFilterSeparation::kType)
            continue;
        VRect sourceRect{};
        ChannelSelection sourceSelection = EmptyChannelSelection();
        int32_t sourceMode = 0;
        // The kernel says which area and planes it needs for this tile. The median's transfer
        // below takes the tile and the kernel instead of sourceRect, yet a failure here ends the
        // tile for it too.
        if ((result = kernel->MapRequest(sourceRect, sourceSelection, sourceMode, tile, *view.GetSelection(),
                                         view.GetMode())) != 0)
            break;
        // Analysis kinds read the stage before. The other two read the alpha planes of the target
        // itself, so the planes they depend on must already have been made for this tile, which is
        // why items are worked through in index order.
        if (fromAnalysis)
            result = CPSLayerProcs::FilterLayerToLayer(
                suite, controller, source, sourceSelection, target, plane, sourceRect, tile.left, tile.top,
                IsSourceInterleaved(), IsDestinationInterleaved(), *kernel);
        else if (kind == CSepFilterMedian::kType)
            result = CPSLayerProcs::FilterLayerPullMapped(suite, controller, target, allPlanes, target, plane,
                                                          target, tile, *kernel, IsDestinationInterleaved());
        else
            result = CPSLayerProcs::FilterLayerToLayer(suite, controller, target, allPlanes, target, plane,
                                                       sourceRect, tile.left, tile.top, IsSourceInterleaved(),
                                                       IsDestinationInterleaved(), *kernel);
    }
    return result;
}

bool CPILayerKalidor::JoinsOnePass(CPILayerViewPlus& view, int32_t id, const ItemChain& chain,
                                   const VRect& tile, bool prepared, OnePass& pass,
                                   std::vector<CSeparationIF*>& kernels)
{
    // An item whose filters read only the analysis tile (kinds that do nothing are passed
    // over as its own transfers pass them over), each asking for the one area and planes.
    kernels.clear();
    const int32_t value = GetViewValue(id);
    for (CSeparationFilter* filter : chain.filters) {
        // A failure here only keeps the item out of the shared pass. ComputeItemPlane then
        // prepares the filter again and returns the code to the caller.
        if (!prepared && filter->PrepareFilter(&value) != 0)
            return false;
        CSeparationIF* kernel = filter->GetImageFilter();
        if (!kernel)
            continue;
        const uint32_t kind = filter->GetFilterType();
        // These kinds read planes of the target, which the shared pass is still writing, so such
        // an item has to wait for its own transfers.
        if (kind == CSepFilterMedian::kType || kind == CSepFilterSeparation::kType)
            return false;
        if (!ReadsAnalysisImage(kind))
            continue;
        if (kernel->FiltersTilesInTurn())
            return false;
        VRect sourceRect{};
        ChannelSelection sourceSelection = EmptyChannelSelection();
        int32_t sourceMode = 0;
        if (kernel->MapRequest(sourceRect, sourceSelection, sourceMode, tile, *view.GetSelection(),
                               view.GetMode()) != 0)
            return false;
        // The first kernel to get this far sets the area and planes for the whole pass, and later
        // ones, of this item or another, must ask for exactly the same. The pass may therefore be
        // changed even when the item is then turned down.
        if (!pass.asked) {
            pass.asked = true;
            pass.sourceRect = sourceRect;
            pass.sourceSelection = sourceSelection;
        } else if (!SameRect(sourceRect, pass.sourceRect) ||
                   !SameSelection(sourceSelection, pass.sourceSelection)) {
            return false;
        }
        kernels.push_back(kernel);
    }
    // An item left with no kernel does not join; its own transfers just fill the plane white.
    return !kernels.empty();
}

int16_t CPILayerKalidor::ComputeItemPlanes(CPILayerViewPlus& view, int32_t id, CPILayerPort& source,
                                           const VRect& tile, uint64_t items, bool prepared)
{
    // Items whose planes come from the analysis tile alone are made together in one
    // transfer, at the place of the first of them: the tile is read once for all of them
    // and their planes are neither filled nor read back one by one. The others (a median,
    // an item reading another's plane, filters asking for other areas) follow in item
    // order, each through its own transfers; the planes they read come before them either
    // way.
    const int32_t chains = int32_t(m_chains.size());
    OnePass pass;
    std::vector<std::vector<CSeparationIF*>> kernels;
    std::vector<CSeparationIF*> itemKernels;
    uint64_t passItems = 0;
    int32_t first = -1;
    for (int32_t i = 0; i < chains; ++i) {
        const ItemChain& chain = m_chains[size_t(i)];
        if ((items & ItemBit(i)) == 0 || !chain.item)
            continue;
        // Tries the item on a copy. If item 0 has an analysis filter followed by a median, the
        // first sets an area and the second turns the item down; that area must not bind item 1.
        OnePass tried = pass;
        if (!JoinsOnePass(view, id, chain, tile, prepared, tried, itemKernels))
            continue;
        pass = tried;
        passItems |= ItemBit(i);
        // Lists are added in rising item order, the same order as the bits of passItems, which is
        // how ItemPlanesPass matches list p to plane p.
        kernels.push_back(itemKernels);
        if (first < 0)
            first = i;
    }
    // One item alone gains nothing but the fill.
    if (kernels.size() < 2)
        passItems = 0;
    for (int32_t i = 0; i < chains; ++i) {
        if ((items & ItemBit(i)) == 0 || !m_chains[size_t(i)].item)
            continue;
        int16_t result = 0;
        // Suppose items 0, 1 and 3 joined and item 2 reads plane 1. At i = 0 the mask 1 + 2 + 8 =
        // 11 makes three planes at once, i = 1 and i = 3 are then skipped, and i = 2 runs its own
        // transfers with plane 1 ready.
        if (i == first && passItems != 0) {
            ItemPlanesPass filter(m_fill, kernels);
            result = CPSLayerProcs::FilterLayerToLayer(
                GetPortsSuite(), GetController(), source, pass.sourceSelection, *view.GetLayerPort(),
                Masks(kChannelListAlpha, passItems), pass.sourceRect, tile.left, tile.top,
                IsSourceInterleaved(), IsDestinationInterleaved(), filter);
        } else if ((passItems & ItemBit(i)) == 0) {
            result = ComputeItemPlane(view, id, source, m_chains[size_t(i)], ItemBit(i), tile, prepared);
        }
        if (result != 0)
            return result;
    }
    return 0;
}

// Decides what a tile needs without changing any marks, so the answer can be used later by compute
// and commit alike. Items are taken only if enabled and dirty, while the two carry flags are
// passed on whatever the marks say.
CPILayerKalidor::TileJob CPILayerKalidor::PlanTile(const CPILayerViewPlus& view, int32_t column, int32_t row,
                                                   bool carryComposite, bool carryTransparency) const
{
    TileJob job;
    job.composite = carryComposite;
    job.transparency = carryTransparency;
    const int32_t count = m_separation ? m_separation->GetCount() : 0;
    for (int32_t i = 0; i < std::min(count, kMaxPlanes); ++i) {
        const CSeparationItem* item = m_separation->GetSepItem(i);
        if (item && item->IsEnabled() &&
            view.TileHasDirtyChannels(column, row, Masks(kChannelListAlpha, ItemBit(i))))
            job.items |= ItemBit(i);
    }
    return job;
}

int16_t CPILayerKalidor::ComputeTile(CPILayerViewPlus& view, int32_t id, CPILayerPort& source,
                                     const VRect& tile, const TileJob& job, bool prepared)
{
    const PSChannelPortsSuite3* suite = GetPortsSuite();
    CNewDataController* controller = GetController();
    CPILayerPort& target = *view.GetLayerPort();
    const int32_t count = m_separation ? m_separation->GetCount() : 0;
    const int32_t chains = int32_t(m_chains.size());
    int16_t result = 0;
    // The item planes come first because the combined plane below is built from them. Without
    // items, plane 0 is filled white in their place.
    if (count > 0) {
        if ((result = ComputeItemPlanes(view, id, source, tile, job.items, prepared)) != 0)
            return result;
    } else if ((result =
                    CPSLayerProcs::FilterLayerInPlace(suite, controller, target, Masks(kChannelListAlpha, 1),
                                                      tile, IsDestinationInterleaved(), m_fill)) != 0) {
        return result;
    }

    // Left out, the composite planes take no memory: their tiles are never written.
    const ChannelSelection composite = Masks(kChannelListComposite, InheritMask);
    if (job.composite && (result = CPSLayerProcs::CopyLayerTiles(suite, controller, source, composite, target,
                                                                 composite, tile, tile.left, tile.top)) != 0)
        return result;

    // Left out, the combined plane is neither cleared nor combined.
    if (!job.transparency)
        return 0;
    const ChannelSelection transparency = Masks(kChannelListTransparency, 1);
    if ((result = CPSLayerProcs::FilterLayerInPlace(suite, controller, target, transparency, tile,
                                                    IsDestinationInterleaved(), m_fill)) != 0)
        return result;
    // Every enabled item takes part, not just those in job.items. The combined plane was filled
    // white just above, so a clean item left out here would disappear from it.
    for (int32_t i = 0; i < chains; ++i) {
        if (!m_chains[size_t(i)].item)
            continue;
        if ((result = CPSLayerProcs::ComposeLayers(
                 suite, controller, target, Masks(kChannelListAlpha, ItemBit(i)), target, transparency,
                 target, transparency, tile, tile.left, tile.top, tile.left, tile.top, m_combine)) != 0)
            return result;
    }
    // Inverts in place and last, after all the items are combined, so that the items are still
    // combined on a white ground.
    if (m_invert)
        result = CPSLayerProcs::FilterLayerToLayer(
            suite, controller, target, transparency, target, transparency, tile, tile.left, tile.top,
            IsSourceInterleaved(), IsDestinationInterleaved(), m_invertFilter);
    return result;
}

// Must run only after ComputeTile has succeeded for the same job: clearing a mark says that the
// plane now holds its final pixels.
void CPILayerKalidor::CommitTile(CPILayerViewPlus& view, int32_t column, int32_t row, const TileJob& job)
{
    // Plane by plane, in the order they were made.
    const int32_t count = m_separation ? m_separation->GetCount() : 0;
    if (count > 0) {
        for (int32_t i = 0; i < std::min(count, kMaxPlanes); ++i)
            if ((job.items & ItemBit(i)) != 0)
                view.SetTileChannelsDirty(false, column, row, Masks(kChannelListAlpha, ItemBit(i)));
    } else {
        view.SetTileChannelsDirty(false, column, row, Masks(kChannelListAlpha, 1));
    }
    // These marks are cleared even if the job left the planes out and wrote nothing.
    // SetCarriesList makes up for it by marking the list dirty when it is wanted again.
    view.SetTileChannelsDirty(false, column, row, Masks(kChannelListComposite, InheritMask));
    view.SetTileChannelsDirty(false, column, row, Masks(kChannelListTransparency, 1));
}

int16_t CPILayerKalidor::ProcessTile(CPILayerViewPlus& view, int32_t id, CPILayerPort& source,
                                     const VRect& tile, int32_t column, int32_t row, bool carryComposite,
                                     bool carryTransparency)
{
    const TileJob job = PlanTile(view, column, row, carryComposite, carryTransparency);
    // On failure the marks stay set, so the tile is still due to be made on a later walk.
    if (const int16_t result = ComputeTile(view, id, source, tile, job, false))
        return result;
    CommitTile(view, column, row, job);
    return 0;
}

// Returning false is not an error; it sends ProcessViewRect to the walk that takes one tile at a
// time. On true, every filter in m_chains is ready and tiles are computed with prepared set.
bool CPILayerKalidor::PrepareTilesAtOnce(CPILayerViewPlus& view, int32_t id)
{
    if (!CanComputeTilesAtOnce(view))
        return false;
    if (!m_fill.CanFilterInBands() || !m_combine.CanComposeInBands() ||
        (m_invert && !m_invertFilter.CanFilterInBands()))
        return false;
    std::vector<CSeparationFilter*> used;
    for (const ItemChain& chain : m_chains) {
        for (CSeparationFilter* filter : chain.filters) {
            if (filter->GetFilterType() == CSepFilterMedian::kType)
                return false;
            if (CSeparationIF* kernel = filter->GetImageFilter(); kernel && !kernel->CanFilterInBands())
                return false;
            // Lists each filter once. One found in two chains would otherwise be prepared by two
            // workers at the same time.
            if (std::find(used.begin(), used.end(), filter) == used.end())
                used.push_back(filter);
        }
    }
    // A filter that cannot be prepared leaves the walk to one tile at a time, which
    // meets the failure where it always did. Each filter makes tables of its own (its
    // curves sampled): they are made at once on the band threads, which would otherwise
    // wait for this thread at the start of every step.
    const int32_t value = GetViewValue(id);
    std::vector<int16_t> codes(used.size(), 0);
    const int16_t status = RunEachOnWorkers(int32_t(used.size()), [&](int32_t i) -> int16_t {
        // Each worker writes only its own slot, so the codes need no lock.
        codes[size_t(i)] = used[size_t(i)]->PrepareFilter(&value);
        return codes[size_t(i)];
    });
    // With no filters the list of codes is empty and all_of holds, so the status alone decides.
    return status == 0 && std::all_of(codes.begin(), codes.end(), [](int16_t code) { return code == 0; });
}

int16_t CPILayerKalidor::ProcessViewRect(CPILayerPort* source, const VRect& rect, const ChannelSelection*,
                                         bool* computed, double* progressCount, double* progressTotal,
                                         int32_t id)
{
    return tvrk::AtBoundary("CPILayerKalidor::ProcessViewRect", -108, [&]() -> int16_t {
        // Read once before the walk, so that every tile of the rectangle carries the same lists.
        const bool carryComposite = CarriesList(id, kChannelListComposite);
        const bool carryTransparency = CarriesList(id, kChannelListTransparency);
        GatherChains();
        CPILayerView* found = GetViewList()->GetView(id);
        // The view type is checked before the cast. A missing view, another type or a null source
        // goes to the ordinary walk below.
        if (found && found->GetViewType() == CPILayerViewPlus::kViewType && source &&
            PrepareTilesAtOnce(static_cast<CPILayerViewPlus&>(*found), id))
            return WalkChannelRecordTilesAtOnce(
                source, rect, computed, progressCount, progressTotal, id,
                [&](CPILayerViewPlus& view, CPILayerPort& from, const VRect& tile, int32_t column,
                    int32_t row, TileWork& work) -> int16_t {
                    const TileJob job = PlanTile(view, column, row, carryComposite, carryTransparency);
                    // The work runs after this callback has returned, so tile and job are captured
                    // by value. The view and the source port are captured by reference and must
                    // last until the walk ends.
                    work.compute = [this, &view, id, &from, tile, job] {
                        return ComputeTile(view, id, from, tile, job, true);
                    };
                    work.commit = [this, &view, column, row, job] { CommitTile(view, column, row, job); };
                    return 0;
                });
        return WalkChannelRecordTiles(
            source, rect, computed, progressCount, progressTotal, id,
            [&](CPILayerViewPlus& view, CPILayerPort& from, const VRect& tile, int32_t column, int32_t row) {
                return ProcessTile(view, id, from, tile, column, row, carryComposite, carryTransparency);
            });
    });
}

void CPILayerKalidor::SetCarriesList(int32_t id, int32_t list, bool carries)
{
    if (list != kChannelListComposite && list != kChannelListTransparency)
        return;
    const std::pair<int32_t, int32_t> key{id, list};
    const auto at = std::find(m_leftOut.begin(), m_leftOut.end(), key);
    // The list is carried now exactly when no entry is found. If that is already what is asked,
    // nothing is done, which also keeps m_leftOut free of duplicates.
    if (carries == (at == m_leftOut.end()))
        return;
    if (!carries) {
        m_leftOut.push_back(key);
        return;
    }
    m_leftOut.erase(at);
    // While the list was left out its tiles were marked clean without being written. They are all
    // marked dirty here, or the view would show planes that were never made.
    if (auto* view = GetViewList()->GetView(id); view && view->GetViewType() == CPILayerViewPlus::kViewType)
        static_cast<CPILayerViewPlus*>(view)->SetRectChannelsDirty(
            true, Masks(list, list == kChannelListComposite ? InheritMask : 1), nullptr);
}

bool CPILayerKalidor::CarriesList(int32_t id, int32_t list) const
{
    // Only the lists left out are recorded, so a view that nobody has changed carries both.
    return std::find(m_leftOut.begin(), m_leftOut.end(), std::pair<int32_t, int32_t>{id, list}) ==
           m_leftOut.end();
}

int32_t CPILayerKalidor::IndexOfItem(const CSeparationItem* item) const
{
    if (!item || !m_separation)
        return -1;
    // IndexOf takes the address of a pointer to the item; the parameter itself serves for that.
    return m_separation->IndexOf(&item);
}

void CPILayerKalidor::InvalidateDependents(const CSeparationItem* item)
{
    const int32_t first = IndexOfItem(item);
    if (first < 0)
        return;
    // Each dependent once, nearest first: an item reached along several 'sSep' paths is
    // invalidated once rather than once per path.
    const int32_t count = m_separation->GetCount();
    std::vector<bool> reached(size_t(count), false);
    reached[size_t(first)] = true;
    // One pass upwards is enough, because an item counts as a dependent only through a lower
    // index. If item 0 changes, item 1 reads 0 and item 3 reads 1, then 1 is reached first and 3
    // through it, while an unrelated item 2 is passed over.
    for (int32_t i = first + 1; i < count; ++i) {
        const CSeparationItem* later = m_separation->GetSepItem(i);
        if (!later)
            continue;
        for (int32_t j = 0; !reached[size_t(i)]; ++j) {
            const CSeparationFilter* filter = later->GetFilter(j);
            if (!filter)
                break;
            if (filter->GetFilterType() != CSepFilterSeparation::kType)
                continue;
            const int32_t read = static_cast<const CSepFilterSeparation*>(filter)->GetSourceItem();
            // The range is tested before the lookup, so a source of -1 or one above this item
            // never indexes reached.
            if (read >= first && read < i && reached[size_t(read)])
                reached[size_t(i)] = true;
        }
        if (!reached[size_t(i)])
            continue;
        // An item past kMaxPlanes has no plane to mark, but listeners are still told and its own
        // dependents are still found.
        if (const uint64_t bit = ItemBit(i))
            SetViewsRectChannelsDirty(true, Masks(kChannelListAlpha, bit), nullptr);
        StageMessages::NotifyChanged(*this);
    }
}

// An item that is null or not in the separation is ignored, so callers may pass the current item
// without checking that there is one.
void CPILayerKalidor::ItemPlaneChanged(const CSeparationItem* item)
{
    if (IndexOfItem(item) < 0)
        return;
    if (const uint64_t bit = ItemBit(IndexOfItem(item)))
        SetViewsRectChannelsDirty(true, Masks(kChannelListAlpha, bit), nullptr);
    StageMessages::NotifyChanged(*this);
    InvalidateDependents(item);
}

void CPILayerKalidor::SetView(int32_t message, int32_t id)
{
    // Turning the view on or off is done for any id; only the value and inversion below need one
    // that fits the table.
    StageMessages::SetViewActive(*this, message != kViewInactive, id);
    if (message == kViewInactive || id < 0 || id > kMaxViewId)
        return;
    m_viewValues[size_t(id)] = message == kViewValueOn ? 1 : 0;
    // The inversion belongs to the stage, not to one view: turning any view on with a different
    // message switches it off again for all of them.
    m_invert = message == kInvertOn;
}

void CPILayerKalidor::ListenToMessage(int32_t message, void* parameter)
{
    const auto* named = static_cast<const CSeparationItem*>(parameter);
    // What the parameter points to depends on the message, so it must not be followed as an item
    // until the message is known. For item messages, null stands for the current item.
    const CSeparationItem* item = named ? named : m_currentItem;
    if (message == StageMessages::kCurrentItem) {
        m_currentItem = static_cast<CSeparationItem*>(parameter);
    } else if (message == StageMessages::kInvalidateFirst) {
        InvalidateViews(true, nullptr);
        StageMessages::NotifyChanged(*this);
    } else if (message == StageMessages::kItemRemoved || message == StageMessages::kItemAdded) {
        // The plane is found through the item's index, so kItemRemoved has to arrive while the
        // item is still in the separation; afterwards it would have no effect.
        const int32_t index = IndexOfItem(item);
        if (index < 0)
            return;
        if (const uint64_t bit = ItemBit(index)) {
            if (message == StageMessages::kItemRemoved) {
                RemoveViewChannels(Masks(kChannelListAlpha, bit));
                // The combined plane still contains the removed item, so it has to be made again
                // from those that remain.
                SetViewsRectChannelsDirty(true, Masks(kChannelListTransparency, 1), nullptr);
            } else {
                AddViewChannels(Masks(kChannelListAlpha, bit));
            }
        }
        StageMessages::NotifyChanged(*this);
    } else if (message == StageMessages::kItemChanged || message == StageMessages::kItemChangedAlso) {
        ItemPlaneChanged(item);
    } else if (message >= kViewInactive && message <= kViewActiveLast) {
        int32_t id = 0;
        if (StageMessages::ViewIdOf(parameter, &id))
            SetView(message, id);
    } else if (std::find(std::begin(kEditMessages), std::end(kEditMessages), message) !=
               std::end(kEditMessages)) {
        // Edit messages apply to the current item whatever their parameter holds, and do nothing
        // while no item is current.
        ItemPlaneChanged(m_currentItem);
    }
}
