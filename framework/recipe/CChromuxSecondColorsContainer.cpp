/*
 * Reads the second-colour entries of a recipe into items and applies them to one pixel. Parse
 * resolves the fields through the variables link, which must be set beforehand, and draws table 3
 * of each item. ApplyStep uses that table with p1 and the copy flag to compute the target channel,
 * so these three have to be kept in step.
 */
#include "framework/recipe/CChromuxSecondColorsContainer.h"

#include "framework/recipe/CChromuxParser.h"
#include "framework/recipe/CChromuxSecondColorItem.h"
#include "framework/recipe/CChromuxVarContainer.h"
#include "framework/recipe/ChromuxFixedPoint.h"

CChromuxSecondColorsContainer::CChromuxSecondColorsContainer() = default;

CChromuxSecondColorsContainer::~CChromuxSecondColorsContainer() = default;

void CChromuxSecondColorsContainer::Init()
{
    Clear();
}

CChromuxSecondColorItem* CChromuxSecondColorsContainer::FindByIndex(int32_t index) const
{
    return FindItemByIndex<CChromuxSecondColorItem>(index);
}

// Parse asks this through a virtual call, so an override changes which entries are read.
bool CChromuxSecondColorsContainer::IsEntryActive(const char* text, int32_t length, const char* key) const
{
    return CChromuxParser::IsActive(text, length, key);
}

int32_t CChromuxSecondColorsContainer::Parse(const char* text, int32_t length, int32_t)
{
    return CChromuxParser().ForEachEntry(
        text, length, "SECOND_COLOR", CChromuxParser::kMaxLongEntryValue,
        [this](const char* t, int32_t l, const char* key) { return IsEntryActive(t, l, key); },
        [this](int32_t nn, char** fields, int32_t count) -> int32_t {
            // The link is checked before an item is made, so that a failed entry
            // leaves no half-read item behind.
            if (count < 4 || m_variables == nullptr)
                return -1;
            auto* item = FindOrAdd<CChromuxSecondColorItem>(nn);
            const int32_t target = CChromuxParser::ToInt(m_variables->Resolve(fields[0]));
            const int32_t p1 = chromux::ClampPercent(CChromuxParser::ToInt(m_variables->Resolve(fields[1])));
            int32_t p2 = chromux::ClampPercent(CChromuxParser::ToInt(m_variables->Resolve(fields[2])));
            // Tested after clamping, so negative percentages and fields that read as 0 also make a
            // copy.
            if (p1 == 0 && p2 == 0) {
                item->SetCopy(1);
                // With p2 left at 0 the table would be flat at no ink. At 100 the line runs from
                // full ink to no ink across the whole range, which returns the source value.
                p2 = 100;
            }
            item->SetEnabled(m_variables->Resolve(fields[3]) == "N" ? 0 : 1);
            item->SetIndex(nn);
            item->SetChannel(target);
            item->BuildTable3(p1, p2);
            item->SetValue1(p1);
            item->SetValue2(p2);
            return 0;
        });
}

void CChromuxSecondColorsContainer::ApplyStep(uint16_t* out, int channels) const
{
    using namespace chromux;
    for (const auto& entry : m_items) {
        const auto* item = static_cast<const CChromuxSecondColorItem*>(entry.get());
        if (!item->CChromuxItem::IsEnabled())
            continue;
        const uint32_t z =
            item->GetTable3()[ReadChannel(out, channels, item->CChromuxTransformation::GetIndex())];
        // Squaring the ink undoes the square root in BuildTable3. Parse sets the copy flag only
        // along with p1 = 0, so the flag decides the outcome when a later entry of the same number
        // has brought a nonzero p1.
        const bool square =
            item->CChromuxTransformation::GetValue1() != 0 && !item->CChromuxSecondColorItem::IsCopy();
        // The target may be the source of a later item, so changing the list order can change the
        // result.
        WriteChannel(out, channels, item->CChromuxTransformation::GetChannel(),
                     square ? inv(mul(inv(z), inv(z))) : z);
    }
}
