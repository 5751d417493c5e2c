/*
 * Reads HUEMASK entries into mask items keyed by channel number and applies them to separated
 * colours. ApplyStep does not walk the items itself: it asks for records prepared for this section
 * and channel count, which Prepare fills from the usable items, and hands them to ApplyPrepared.
 * The section number taken in the constructor identifies this container's records.
 */
#include "framework/recipe/CChromuxMasksContainer.h"

#include "framework/recipe/CChromuxMaskItem.h"
#include "framework/recipe/CChromuxParser.h"
#include "framework/recipe/ChromuxFixedPoint.h"
#include "framework/recipe/ChromuxPreparedRecords.h"

#include <cmath>

CChromuxMasksContainer::CChromuxMasksContainer() : m_section(chromux::NewSectionNumber()) {}

CChromuxMasksContainer::~CChromuxMasksContainer() = default;

// Unlike the base, keeps the entries and the variables link.
void CChromuxMasksContainer::Init() {}

int32_t CChromuxMasksContainer::ParseMasks(const char* text, int32_t length)
{
    return CChromuxParser().ForEachEntry(
        text, length, "HUEMASK", CChromuxParser::kMaxEntryValue,
        [this](const char* t, int32_t l, const char* key) { return IsActive(t, l, key); },
        [this](int32_t nn, char** fields, int32_t count) -> int32_t {
            // Four hues are needed; fields after the fourth are ignored.
            if (count < 4)
                return -1;
            // A repeated channel number updates the existing item instead of adding a second one.
            auto* item = static_cast<CChromuxMaskItem*>(Find(nn));
            if (item == nullptr) {
                std::unique_ptr<CChromuxItem> created = std::make_unique<CChromuxMaskItem>();
                item = static_cast<CChromuxMaskItem*>(created.get());
                // Find has just shown the key to be free, so the map takes the item and the plain
                // pointer stays usable.
                Insert(nn, created);
            }
            item->SetChannel(nn);
            // The entry gives only hues; the levels are fixed at 0, full, full, 0. Points are set
            // in rising order because each setter may raise the hues after it, and those are then
            // overwritten by their own values.
            item->SetPoint0({0, CChromuxParser::ReadDecimal(fields[0])});
            item->SetPoint1({chromux::kFull, CChromuxParser::ReadDecimal(fields[1])});
            item->SetPoint2({chromux::kFull, CChromuxParser::ReadDecimal(fields[2])});
            item->SetPoint3({0, CChromuxParser::ReadDecimal(fields[3])});
            return 0;
        });
}

void CChromuxMasksContainer::ApplyStep(double hue, double lightness, uint16_t* out, int channels)
{
    ApplyStep(hue, lightness, out, channels, m_workLine);
}

void CChromuxMasksContainer::ApplyStep(double hue, double lightness, uint16_t* out, int channels,
                                       NLine&) const
{
    const std::vector<PreparedMask>& masks = chromux::PreparedRecords<std::vector<PreparedMask>>::For(
        m_section, channels, [this](int c, std::vector<PreparedMask>& records) { Prepare(c, records); });
    ApplyPrepared(masks.data(), masks.size(), hue, lightness, out);
}

void CChromuxMasksContainer::Prepare(int channels, std::vector<PreparedMask>& prepared) const
{
    // Starts from empty so that records of an earlier preparation do not stay. The map's order
    // makes the records follow ascending keys, and items for which Used returns null are left out.
    prepared.clear();
    for (const auto& [key, entry] : m_items)
        if (const CChromuxMaskItem* item = Used(*entry, channels))
            prepared.push_back({item->GetChannel(), item->GetEdges()});
}
