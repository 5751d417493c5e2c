/*
 * Turns the light-mask entries of a recipe text into items and applies them to the channels of one
 * pixel. Parse has to run first and needs the variables link, because it resolves fields through
 * it; it draws both tables of an item once, when the entry is read. ApplyStep then looks values up
 * in those tables and rewrites the pixel in place.
 */
#include "framework/recipe/CChromuxMasksLightContainer.h"

#include "framework/recipe/CChromuxMaskLightItem.h"
#include "framework/recipe/CChromuxParser.h"
#include "framework/recipe/CChromuxVarContainer.h"
#include "framework/recipe/ChromuxFixedPoint.h"

#include <cstring>

CChromuxMasksLightContainer::CChromuxMasksLightContainer() = default;

CChromuxMasksLightContainer::~CChromuxMasksLightContainer() = default;

uint32_t CChromuxMasksLightContainer::GetType() const
{
    return ChromuxFourCC("CMKL");
}

void CChromuxMasksLightContainer::Init()
{
    Clear();
}

CChromuxMaskLightItem* CChromuxMasksLightContainer::FindByIndex(int32_t index) const
{
    return FindItemByIndex<CChromuxMaskLightItem>(index);
}

int32_t CChromuxMasksLightContainer::Parse(const char* text, int32_t length)
{
    return CChromuxParser().ForEachEntry(
        text, length, "HUEMASK_LIGHT", CChromuxParser::kMaxLongEntryValue,
        [this](const char* t, int32_t l, const char* key) { return IsActive(t, l, key); },
        [this](int32_t nn, char** fields, int32_t count) -> int32_t {
            // The link is checked before an item is made, so that a failed entry
            // leaves no half-read item behind.
            if (count < 4 || m_variables == nullptr)
                return -1;
            auto* item = FindOrAdd<CChromuxMaskLightItem>(nn);
            const int32_t p1 = chromux::ClampPercent(CChromuxParser::ToInt(m_variables->Resolve(fields[1])));
            const int32_t p2 = chromux::ClampPercent(CChromuxParser::ToInt(m_variables->Resolve(fields[2])));
            // The channel field skips Resolve, so a variable name here offers no leading digits
            // and gives channel 0.
            item->SetChannel(CChromuxParser::ReadDecimal(fields[0]));
            item->SetIndex(nn);
            // Just the exact text "N" disables. A lower-case "n", or an unknown variable, which
            // resolves to an empty string, leaves the item enabled.
            item->SetEnabled(m_variables->Resolve(fields[3]) == "N" ? 0 : 1);
            item->BuildTable2(p1, p2);
            item->BuildTable1(p1, p2);
            item->SetValue1(p1);
            item->SetValue2(p2);
            return 0;
        });
}

void CChromuxMasksLightContainer::ApplyStep(uint16_t* out, int channels) const
{
    using namespace chromux;
    for (const auto& entry : m_items) {
        auto* item = static_cast<CChromuxMaskLightItem*>(entry.get());
        // The class-qualified calls in this loop bypass virtual dispatch, so an override in a
        // derived item would have no effect here.
        if (!item->CChromuxItem::IsEnabled())
            continue;
        const int32_t s = item->CChromuxTransformation::GetIndex();
        const uint32_t v = ReadChannel(out, channels, s);
        const uint32_t t1 = item->CChromuxTransformation::GetTable1()[v];
        const uint32_t t2 = item->CChromuxTransformation::GetTable2()[v];
        const uint32_t sq = mul(t1, t1);
        const uint32_t p1 =
            static_cast<uint32_t>(pct(ClampPercent(item->CChromuxTransformation::GetValue1())));
        const uint32_t h = mul(screen(p1, sq), sq);
        WriteChannel(out, channels, s, inv(mul(inv(v), inv(h))));
        // Both table values come from the source as it was before the write above. When the two
        // channel numbers are equal, this later write is the one that stays.
        WriteChannel(out, channels, item->CChromuxTransformation::GetChannel(), inv(mul(t1, inv(t2))));
    }
}
