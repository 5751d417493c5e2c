/*
 * Reads the BLACK_ADD entry and the numbered COLOR_ADD entries into addition items. Both readers
 * end in ReadEntry, which resolves each field through the linked variables, finds or creates the
 * item and then sets all its values. Reading an entry again therefore updates its item instead of
 * adding a second one.
 */
#include "framework/recipe/CChromuxColorAdditionContainer.h"

#include "framework/recipe/CChromuxColorAdditionItem.h"
#include "framework/recipe/CChromuxParser.h"
#include "framework/recipe/CChromuxVarContainer.h"
#include "framework/recipe/ChromuxFixedPoint.h"

#include <string>

CChromuxColorAdditionContainer::CChromuxColorAdditionContainer() = default;

CChromuxColorAdditionContainer::~CChromuxColorAdditionContainer() = default;

uint32_t CChromuxColorAdditionContainer::GetType() const
{
    return ChromuxFourCC("CADC");
}

void CChromuxColorAdditionContainer::Init()
{
    Clear();
}

int32_t CChromuxColorAdditionContainer::Parse(const char* text, int32_t length)
{
    const int32_t status = ParseBlackAdd(text, length);
    // A failure in the black entry ends the parse before any COLOR_ADD entry is read.
    return status != 0 ? status : ParseColorAdd(text, length);
}

CChromuxColorAdditionItem* CChromuxColorAdditionContainer::FindByKind(int32_t colour) const
{
    return FindFirst<CChromuxColorAdditionItem>(
        [colour](const CChromuxColorAdditionItem& item) { return item.GetColour() == colour; });
}

CChromuxColorAdditionItem* CChromuxColorAdditionContainer::FindByIndex(int32_t index) const
{
    return FindItemByIndex<CChromuxColorAdditionItem>(index);
}

int32_t CChromuxColorAdditionContainer::ReadEntry(int32_t nn, char** fields, int32_t count)
{
    // The check comes before any lookup, so a refused entry leaves the items unchanged.
    if (count < 1 || m_variables == nullptr)
        return -1;
    const int32_t amount = chromux::ClampPercent(CChromuxParser::ToInt(m_variables->Resolve(fields[0])));
    uint16_t amounts[CChromuxColorAdditionItem::kChannelAmounts] = {};
    // The first field is the amount and the last the enable flag; only those between are channel
    // amounts. Four fields fill amounts[0] and amounts[1], the rest stay 0, and fields beyond the
    // array are ignored.
    for (int32_t f = 1; f < count - 1 && f <= CChromuxColorAdditionItem::kChannelAmounts; ++f)
        amounts[f - 1] = static_cast<uint16_t>(
            chromux::pct(chromux::ClampPercent(CChromuxParser::ToInt(m_variables->Resolve(fields[f])))));
    // A negative number marks the black entry, found by colour 0. Its item also keeps that
    // negative index, so it cannot be mistaken for a COLOR_ADD item numbered from 0 up.
    CChromuxColorAdditionItem* item = nn < 0 ? FindByKind(0) : FindByIndex(nn);
    if (item == nullptr) {
        auto created = std::make_unique<CChromuxColorAdditionItem>();
        item = created.get();
        Add(std::move(created));
    }
    // Only a last field that resolves to N disables the item. In an entry of one field, that field
    // serves as both amount and flag.
    item->SetEnabled(m_variables->Resolve(fields[count - 1]) == "N" ? 0 : 1);
    item->SetColour(nn < 0 ? 0 : 1);
    item->SetIndex(nn);
    item->BuildTables12(amount);
    item->BuildTable3(amount);
    item->SetValue1(chromux::pct(amount));
    item->SetChannelAmounts(amounts, CChromuxColorAdditionItem::kChannelAmounts);
    return 0;
}

int32_t CChromuxColorAdditionContainer::ParseBlackAdd(const char* text, int32_t length)
{
    // The key includes the equals sign because no number stands before it, unlike COLOR_ADD, which
    // is followed by its entry number.
    return CChromuxParser().ForLoneEntry(
        text, length, "BLACK_ADD=", CChromuxParser::kMaxEntryValue,
        [this](const char* t, int32_t l, const char* key) { return IsActive(t, l, key); },
        [this](int32_t nn, char** fields, int32_t count) { return ReadEntry(nn, fields, count); });
}

int32_t CChromuxColorAdditionContainer::ParseColorAdd(const char* text, int32_t length)
{
    return CChromuxParser().ForEachEntry(
        text, length, "COLOR_ADD", CChromuxParser::kMaxEntryValue,
        [this](const char* t, int32_t l, const char* key) { return IsActive(t, l, key); },
        [this](int32_t nn, char** fields, int32_t count) { return ReadEntry(nn, fields, count); });
}
