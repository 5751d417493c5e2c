#include "framework/recipe/CChromuxColorAdditionContainer.h"

#include "framework/recipe/CChromuxColorAdditionItem.h"
#include "framework/recipe/CChromuxColorSubstItem.h"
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
    if (count < 1 || m_variables == nullptr)
        return -1;
    const int32_t amount = chromux::ClampPercent(CChromuxParser::ToInt(m_variables->Resolve(fields[0])));
    uint16_t amounts[CChromuxColorAdditionItem::kChannelAmounts] = {};
    for (int32_t f = 1; f < count - 1 && f <= CChromuxColorAdditionItem::kChannelAmounts; ++f)
        amounts[f - 1] = static_cast<uint16_t>(
            chromux::pct(chromux::ClampPercent(CChromuxParser::ToInt(m_variables->Resolve(fields[f])))));
    CChromuxColorAdditionItem* item = nn < 0 ? FindByKind(0) : FindByIndex(nn);
    if (item == nullptr) {
        auto created = std::make_unique<CChromuxColorAdditionItem>();
        item = created.get();
        Add(std::move(created));
    }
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

void CChromuxColorAdditionContainer::ApplyAddition(const CChromuxColorAdditionItem& b, uint16_t* out,
                                                   int channels, int i)
{
    using namespace chromux;
    uint32_t c = b.Table3At(out[i]);
    if (b.GetValue1() > 0)
        c = inv(mul(inv(c), inv(c)));
    const int n = channels < 16 ? channels : 16;
    for (int k = 0; k < n; ++k)
        out[k] = static_cast<uint16_t>(mul(out[k], inv(mul(b.ChannelAmountAt(k), inv(c)))));
}

void CChromuxColorAdditionContainer::ApplyCombined(const CChromuxColorSubstItem& w,
                                                   const CChromuxColorAdditionItem& b, uint16_t* out,
                                                   int channels, int i)
{
    using namespace chromux;
    const uint16_t y = out[i];
    const uint32_t t1w = w.Table1At(y);
    const uint32_t t2w = w.Table2At(y);
    const uint32_t t1b = b.Table1At(y);
    const uint32_t t2b = b.Table2At(y);
    const uint32_t k = mul(t1w, inv(t2w));
    const uint32_t sq = mul(t1w, t1w);
    const uint32_t q = screen(t1w, t2b);
    const uint32_t h = mul(screen(static_cast<uint32_t>(w.GetValue1()), sq), sq);
    out[i] = static_cast<uint16_t>(inv(mul(inv(h), inv(y))));
    for (int j = 0; j < 3 && j < channels; ++j) {
        const uint32_t s = w.GetAmount(j);
        const uint32_t v = b.ChannelAmountAt(j);
        const uint32_t f = inv(mul(s, k));
        const uint32_t e = inv(mul(v, inv(t1b)));
        const uint32_t d = inv(mul((s + v) >> 1, inv(q)));
        int64_t m = 131070 - static_cast<int64_t>(mul(e, f)) - static_cast<int64_t>(d);
        if (m > 65535)
            m = 65535;
        out[j] = static_cast<uint16_t>(mul(inv(static_cast<uint32_t>(m)), out[j]));
    }
}
