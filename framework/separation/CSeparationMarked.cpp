/*
 * Turns an item and its filters into drag records of address and serial, and turns a drop back
 * into changes of the target item. CanAcceptDrop only tests the drag; ReceiveDrop picks one mode
 * for the whole drop and passes each filter that is still live through MergeFilter, which appends
 * a copy, combines curve tables or leaves the item alone. The undo calls go straight to the
 * separation. The separation may be null, so the methods that use it test for it first.
 */
#include "framework/separation/CSeparationMarked.h"

#include "framework/cms/ColorArithmetic.h"
#include "framework/separation/CSepFilterCMY.h"
#include "framework/separation/CSepFilterChannel.h"
#include "framework/separation/CSepFilterHSB.h"
#include "framework/separation/CSepFilterHSL.h"
#include "framework/separation/CSepFilterK.h"
#include "framework/separation/CSepFilterLAB.h"
#include "framework/separation/CSepFilterSeparation.h"
#include "framework/separation/CSepFilterW.h"
#include "framework/separation/CSeparation.h"
#include "framework/separation/CSeparationItem.h"
#include "framework/separation/SepDragFlavors.h"
#include "libs/geometric/CCurveBright.h"
#include "libs/geometric/CCurveHue256.h"
#include "libs/geometric/CCurveLevel.h"
#include "libs/geometric/CCurveLight.h"
#include "libs/geometric/CCurveSaturation.h"
#include "libs/utilities/CDataContainer.h"

#include <cstring>
#include <vector>

namespace {

constexpr int32_t kTable = CCurveBezier::kTableSize;
constexpr int32_t kReversedIntensity = -200;

// MergeFilter and AppendCopy cast filters with these tags to CSepFilterWithLevels, and each tag
// has its own branch in CombineTables. A tag added here needs both, or a matching drop would
// change nothing.
bool IsCurveFilter(uint32_t type)
{
    return type == CSepFilterHSB::kType || type == CSepFilterHSL::kType || type == CSepFilterK::kType ||
           type == CSepFilterW::kType;
}

bool AlwaysAppended(uint32_t type)
{
    return type == CSepFilterSeparation::kType || type == CSepFilterChannel::kType ||
           type == CSepFilterCMY::kType || type == CSepFilterLAB::kType;
}

// A copy of filter appended to item; at intensity -200 when reversed and the
// filter is one of the curve filters.
void AppendCopy(CSeparationItem& item, const CSeparationFilter& filter, bool reversed)
{
    // The copy is tested for null, and only curve filters can take the cast, so a reversed copy of
    // another kind keeps the intensity it came with.
    CSeparationFilter* copy = item.AddFilterCopy(&filter);
    if (copy && reversed && IsCurveFilter(copy->GetFilterType()))
        static_cast<CSepFilterWithLevels*>(copy)->SetIntensity(kReversedIntensity);
}

// F's curve tables combined into first's (sign +1 adds, -1 subtracts); both of
// the same curve class.
void CombineTables(CSeparationFilter& first, const CSeparationFilter& f, int32_t sign)
{
    // Only first's tag is read here, so the caller must have checked that f has the same one;
    // otherwise the static casts on f would name the wrong class.
    const uint32_t type = first.GetFilterType();
    if (type == CSepFilterHSB::kType) {
        auto& to = static_cast<CSepFilterHSB&>(first);
        const auto& from = static_cast<const CSepFilterHSB&>(f);
        const uint8_t* hue = from.GetHueCurve()->GetTable();
        const uint8_t* saturation = from.GetSaturationCurve()->GetTable();
        const uint8_t* brightness = from.GetBrightnessCurve()->GetTable();
        if (sign > 0)
            to.AddCurveDeltas(hue, saturation, brightness, kTable, 1);
        else
            to.SubtractCurveDeltas(hue, saturation, brightness, kTable);
    } else if (type == CSepFilterHSL::kType) {
        auto& to = static_cast<CSepFilterHSL&>(first);
        const auto& from = static_cast<const CSepFilterHSL&>(f);
        const uint8_t* hue = from.GetHueCurve()->GetTable();
        const uint8_t* saturation = from.GetSaturationCurve()->GetTable();
        const uint8_t* light = from.GetLightCurve()->GetTable();
        if (sign > 0) {
            to.AddCurveDeltas(hue, saturation, light, kTable, 1);
        } else {
            // Mode 1 is the table-edited mode. The shared AddCurveDelta leaves a curve in another
            // mode as it is, so the modes are set before the tables are combined.
            to.GetHueCurve()->SetMode(1);
            to.GetSaturationCurve()->SetMode(1);
            to.GetLightCurve()->SetMode(1);
            to.SubtractCurveDeltas(hue, saturation, light, kTable);
        }
    } else if (type == CSepFilterK::kType) {
        auto& to = static_cast<CSepFilterK&>(first);
        const auto& from = static_cast<const CSepFilterK&>(f);
        to.GetLightCurve()->SetMode(1);
        to.GetSaturationCurve()->SetMode(1);
        to.AddCurveDeltas(from.GetSaturationCurve()->GetTable(), from.GetLightCurve()->GetTable(), kTable,
                          sign);
    } else if (type == CSepFilterW::kType) {
        auto& to = static_cast<CSepFilterW&>(first);
        const auto& from = static_cast<const CSepFilterW&>(f);
        to.GetLightCurve()->SetMode(1);
        to.AddCurveDelta(from.GetLightCurve()->GetTable(), kTable, sign);
    }
}

// One dragged filter merged into the item by drop mode.
void MergeFilter(CSeparationItem& item, CSeparationFilter* first, const CSeparationFilter& f, int32_t mode)
{
    // Modes 2 and 3 append whatever the item holds, and the odd modes are the subtracting ones.
    // Without a first filter there is nothing to combine with, so modes 0 and 1 append too.
    if (mode == 2 || mode == 3 || !first) {
        AppendCopy(item, f, mode == 3 || mode == 1);
        return;
    }
    const bool subtract = mode == 1;
    const uint32_t type = f.GetFilterType();
    if (type != first->GetFilterType() || AlwaysAppended(type)) {
        AppendCopy(item, f, subtract);
        return;
    }
    if (!IsCurveFilter(type))
        return; // indexed-colour and median filters of the same tag stay as they are
    const auto& from = static_cast<const CSepFilterWithLevels&>(f);
    const auto& to = static_cast<const CSepFilterWithLevels&>(*first);
    // Combining leaves first's level curve as it is, so a different level curve in f would be
    // lost; such a filter is appended whole instead.
    if (CurvePointsDiffer(from.GetLevelCurve(), to.GetLevelCurve()))
        AppendCopy(item, f, subtract);
    else
        CombineTables(*first, f, subtract ? -1 : 1);
}

} // namespace

bool CurvePointsDiffer(const CList* a, const CList* b)
{
    // The item sizes must match before the buffers are made, as one size serves both reads. Points
    // are compared byte by byte and an unreadable point counts as a difference, so MergeFilter
    // then appends. Two empty lists of one item size count as equal.
    if (!a || !b || a->GetCount() != b->GetCount() || a->GetItemSize() != b->GetItemSize())
        return true;
    std::vector<uint8_t> pa(static_cast<size_t>(a->GetItemSize()));
    std::vector<uint8_t> pb(pa.size());
    for (int32_t i = 0; i < a->GetCount(); ++i) {
        if (!a->GetItem(i, pa.data()) || !b->GetItem(i, pb.data()) || pa != pb)
            return true;
    }
    return false;
}

CSeparationMarked::CSeparationMarked(CSeparation* separation) : CListMarked(separation)
{
    if (!separation)
        return;
    // Disabled items are unmarked explicitly because the markers are the items' own and may still
    // carry the bit from earlier use.
    for (int32_t i = 0; i < separation->GetCount(); ++i) {
        if (separation->GetSepItem(i)->IsEnabled())
            Mark(i, kEnabled);
        else
            Unmark(i, kEnabled);
    }
}

CSeparationMarked::~CSeparationMarked() = default;

CSeparation* CSeparationMarked::Separation() const
{
    return static_cast<CSeparation*>(GetContainer());
}

CMarker* CSeparationMarked::MarkerAt(int32_t index) const
{
    return static_cast<CSeparationItem*>(EntryAt(index));
}

int16_t CSeparationMarked::AddDragData(int32_t index, CDataContainer& drag, int32_t, const unsigned char*,
                                       int32_t, int32_t*, unsigned char*)
{
    CSeparation* separation = Separation();
    if (!separation)
        return 0;
    separation->Lock();
    int16_t code = 0;
    if (const CSeparationItem* item = separation->GetSepItem(index)) {
        // The first nonzero code ends the loop and is returned after Unlock, with the records
        // already added left in the container. An item with three filters gives four identities,
        // its own first.
        code = AddSepItemFlavor(drag, *item);
        for (int32_t f = 0; f < item->GetCount() && code == 0; ++f)
            code = AddSepFilterFlavor(drag, *item->GetFilter(f));
    }
    separation->Unlock();
    return code;
}

bool CSeparationMarked::CanAcceptDrop(int32_t index, CDataContainer& drag, int32_t flags)
{
    if (drag.CountRecords(kSepColorFlavor, kSepDragId) > 0)
        return true;
    if (!(flags & kAcceptFilters))
        return false;
    // An item drag made by AddDragData also carries its filters' records, and those are what
    // ReceiveDrop reads.
    if (drag.CountRecords(kSepItemFlavor, kSepDragId) > 0)
        return true;
    const std::vector<ObjectIdentity> dragged = SepFlavorIdentities(drag, kSepFilterFlavor);
    if (dragged.empty() || !Separation())
        return false;
    const CSeparationItem* target = Separation()->GetSepItem(index);
    // One live filter from another item is enough. Filters of the target itself and identities
    // that match nothing live are passed over, but an address of 0 met before such a filter
    // refuses the drop.
    for (const ObjectIdentity& identity : dragged) {
        if (identity.address == 0)
            return false;
        const CSeparationFilter* filter = FindLiveSepFilter(identity);
        if (filter && filter->GetItem() != target)
            return true;
    }
    return false;
}

int16_t CSeparationMarked::ReceiveDrop(int32_t index, CDataContainer& drag, int32_t flags,
                                       const unsigned char*)
{
    CSeparation* separation = Separation();
    CSeparationItem* item = separation ? separation->GetSepItem(index) : nullptr;
    if (!item)
        return 0;
    // Filter records take precedence, so a colour in the same drag is then ignored. A colour
    // counts only when its first record can be read and fills all four floats.
    if (drag.CountRecords(kSepFilterFlavor, kSepDragId) == 0) {
        float color[4] = {};
        uint32_t length = sizeof color;
        if (drag.CountRecords(kSepColorFlavor, kSepDragId) > 0 &&
            drag.GetRecordData(kSepColorFlavor, kSepDragId, 1, color, &length) == 0 &&
            length == sizeof color) {
            uint8_t bytes[4] = {};
            ColorFloatToBytes(color, bytes, 0);
            item->SetColor(bytes, 0);
        }
        return 0;
    }
    if (!(flags & kAcceptFilters))
        return 0;
    std::vector<const CSeparationFilter*> dragged;
    for (const ObjectIdentity& identity : SepFlavorIdentities(drag, kSepFilterFlavor))
        if (const CSeparationFilter* filter = FindLiveSepFilter(identity))
            dragged.push_back(filter);
    if (dragged.empty())
        return 0;
    // The count is of live filters, not records, so two records of which one is dead can still
    // combine. One filter onto an item of one gives 0, or 1 with kSubtract; two filters, or an
    // item with none or several, give 2 or 3.
    int32_t mode = dragged.size() == 1 && item->GetCount() == 1 ? 0 : 2;
    if (flags & kSubtract)
        mode += 1;
    CSeparationFilter* first = item->GetFilter(0);
    for (const CSeparationFilter* f : dragged)
        MergeFilter(*item, first, *f, mode);
    return 0;
}

int16_t CSeparationMarked::SaveUndoState(bool clearRedo)
{
    return Separation() ? Separation()->SaveUndoState(clearRedo) : 0;
}

void CSeparationMarked::DropUndoState()
{
    if (Separation())
        Separation()->DropUndoState();
}

int16_t CSeparationMarked::Undo()
{
    return Separation() ? Separation()->Undo() : 1;
}

int16_t CSeparationMarked::Redo()
{
    return Separation() ? Separation()->Redo() : 1;
}

void CSeparationMarked::ClearRedo()
{
    if (Separation())
        Separation()->ClearRedo();
}
