#include "framework/recipe/CChromuxColorSubstContainer.h"

#include "framework/recipe/CChromuxColorAdditionContainer.h"
#include "framework/recipe/CChromuxColorAdditionItem.h"
#include "framework/recipe/CChromuxColorSubstItem.h"
#include "framework/recipe/CChromuxParser.h"
#include "framework/recipe/CChromuxVarContainer.h"
#include "framework/recipe/ChromuxFixedPoint.h"

#include "libs/utilities/Boundary.h"
#include "libs/utilities/NException.h"

#include <muParser.h>

#include <cstdio>

#include <string>

namespace {

constexpr int32_t kSubstFields = 5;

using PreparedChannel = CChromuxColorSubstContainer::PreparedChannel;

// The substitution of channel i alone.
void Substitute(const PreparedChannel& w, uint16_t* out, int channels, int i)
{
    using namespace chromux;
    const uint32_t y = out[i];
    const uint32_t t1 = w.substitution1[y];
    const uint32_t t2 = w.substitution2[y];
    const uint32_t sq = mul(t1, t1);
    const uint32_t h = mul(screen(w.strength, sq), sq);
    out[i] = static_cast<uint16_t>(inv(mul(inv(h), inv(y))));
    const uint32_t k = mul(t1, inv(t2));
    for (int j = 0; j < 3 && j < channels; ++j)
        out[j] = static_cast<uint16_t>(mul(out[j], inv(mul(w.amounts[j], k))));
}

// The addition of channel i alone.
void AddAlone(const PreparedChannel& b, uint16_t* out, int channels, int i)
{
    using namespace chromux;
    uint32_t c = b.addition3[out[i]];
    if (b.squared)
        c = inv(mul(inv(c), inv(c)));
    const int n = channels < 16 ? channels : 16;
    for (int k = 0; k < n; ++k)
        out[k] = static_cast<uint16_t>(mul(out[k], inv(mul(b.channelAmounts[k], inv(c)))));
}

// Channel i with both entries.
void SubstituteAndAdd(const PreparedChannel& c, uint16_t* out, int channels, int i)
{
    using namespace chromux;
    const uint16_t y = out[i];
    const uint32_t t1w = c.substitution1[y];
    const uint32_t t2w = c.substitution2[y];
    const uint32_t t1b = c.addition1[y];
    const uint32_t t2b = c.addition2[y];
    const uint32_t k = mul(t1w, inv(t2w));
    const uint32_t sq = mul(t1w, t1w);
    const uint32_t q = screen(t1w, t2b);
    const uint32_t h = mul(screen(c.substitutionValue1, sq), sq);
    out[i] = static_cast<uint16_t>(inv(mul(inv(h), inv(y))));
    for (int j = 0; j < 3 && j < channels; ++j) {
        const uint32_t s = c.amounts[j];
        const uint32_t v = c.channelAmounts[j];
        const uint32_t f = inv(mul(s, k));
        const uint32_t e = inv(mul(v, inv(t1b)));
        const uint32_t d = inv(mul((s + v) >> 1, inv(q)));
        int64_t m = 131070 - static_cast<int64_t>(mul(e, f)) - static_cast<int64_t>(d);
        if (m > 65535)
            m = 65535;
        out[j] = static_cast<uint16_t>(mul(inv(static_cast<uint32_t>(m)), out[j]));
    }
}

} // namespace

CChromuxColorSubstContainer::CChromuxColorSubstContainer() = default;

CChromuxColorSubstContainer::~CChromuxColorSubstContainer() = default;

uint32_t CChromuxColorSubstContainer::GetType() const
{
    return ChromuxFourCC("CCSU");
}

void CChromuxColorSubstContainer::Init()
{
    Clear();
}

CChromuxColorSubstItem* CChromuxColorSubstContainer::FindGray(int32_t flag) const
{
    return FindFirst<CChromuxColorSubstItem>(
        [flag](const CChromuxColorSubstItem& item) { return item.GetGray() == flag; });
}

CChromuxColorSubstItem* CChromuxColorSubstContainer::FindByIndex(int32_t index) const
{
    return FindItemByIndex<CChromuxColorSubstItem>(index);
}

int32_t CChromuxColorSubstContainer::ReadEntry(int32_t nn, char** fields, int32_t count, const char* text,
                                               int32_t length)
{
    char key[32];
    if (nn < 0)
        std::snprintf(key, sizeof key, "GRAY_SUBST=");
    else
        std::snprintf(key, sizeof key, "COLOR_SUBST%02d=", nn);
    const auto place = [&] {
        return CChromuxParser::PlaceOf(text, length, nn < 0 ? "GRAY_SUBST" : "COLOR_SUBST", key);
    };
    if (m_variables == nullptr)
        return -1;
    if (count < kSubstFields)
        throw JovSyntaxException(place() + ": " + std::to_string(kSubstFields) + " fields wanted, " +
                                     std::to_string(count) + " given",
                                 -1);
    std::string formula;
    if (count > kSubstFields) {
        formula = m_variables->Resolve(fields[5]);
        if (formula.size() > CChromuxColorSubstItem::kMaxFormula)
            throw JovSyntaxException(place() + ": formula longer than " +
                                         std::to_string(CChromuxColorSubstItem::kMaxFormula) + " characters",
                                     -1);
    }
    int32_t p[4];
    for (int32_t f = 0; f < 4; ++f)
        p[f] = chromux::ClampPercent(CChromuxParser::ToInt(m_variables->Resolve(fields[f])));
    CChromuxColorSubstItem* item = nn < 0 ? FindGray(1) : FindByIndex(nn);
    if (item == nullptr) {
        auto created = std::make_unique<CChromuxColorSubstItem>();
        item = created.get();
        Add(std::move(created));
    }
    item->SetEnabled(m_variables->Resolve(fields[4]) == "N" ? 0 : 1);
    item->SetGray(nn < 0 ? 1 : 0);
    item->SetIndex(nn);
    item->BuildTable1(p[0]);
    item->BuildTable2(p[0]);
    item->SetValue1(chromux::pct(p[0]));
    item->SetAmount0(chromux::pct(p[1]));
    item->SetAmount1(chromux::pct(p[2]));
    item->SetAmount2(chromux::pct(p[3]));
    try {
        item->SetFormula(formula);
        if (count > kSubstFields) {
            for (const auto& var : m_variables->GetNumericList())
                item->DefineVariable(var->GetName(), var->GetValueAddress());
        }
    } catch (const mu::ParserError& e) {
        throw JovSyntaxException(place() + ": " + e.GetMsg() + " at position " + std::to_string(e.GetPos()),
                                 -1);
    }
    // A formula that does not parse still loads and takes all the ink, as it
    // always has; the recipe's author is told where it fails.
    if (const mu::Parser* parser = item->GetParser(); parser != nullptr && count > kSubstFields) {
        try {
            parser->Eval();
        } catch (const mu::ParserError& e) {
            tvrk::LogBoundaryReason(place() + ": " + e.GetMsg() + " at position " +
                                    std::to_string(e.GetPos()));
        }
    }
    return 0;
}

int32_t CChromuxColorSubstContainer::Parse(const char* text, int32_t length)
{
    const CChromuxParser parser;
    const int32_t gray = parser.ForLoneEntry(
        text, length, "GRAY_SUBST=", CChromuxParser::kMaxEntryValue,
        [this](const char* t, int32_t l, const char* key) { return IsActive(t, l, key); },
        [this, text, length](int32_t nn, char** fields, int32_t count) {
            return ReadEntry(nn, fields, count, text, length);
        });
    if (gray != 0)
        return gray;
    return parser.ForEachEntry(
        text, length, "COLOR_SUBST", CChromuxParser::kMaxEntryValue,
        [this](const char* t, int32_t l, const char* key) { return IsActive(t, l, key); },
        [this, text, length](int32_t nn, char** fields, int32_t count) {
            return ReadEntry(nn, fields, count, text, length);
        });
}

void CChromuxColorSubstContainer::ApplyStep(CChromuxColorAdditionContainer* addition, uint16_t* out,
                                            int channels, int blackChannel) const
{
    Prepared prepared;
    Prepare(addition, channels, blackChannel, prepared);
    ApplyPrepared(prepared, out, channels);
}

void CChromuxColorSubstContainer::Prepare(const CChromuxColorAdditionContainer* addition, int channels,
                                          int blackChannel, Prepared& prepared) const
{
    const int n = channels < 16 ? channels : 16;
    for (int i = 0; i < 16; ++i) {
        PreparedChannel& channel = prepared[size_t(i)];
        channel = {};
        if (i >= n)
            continue;
        const bool black = i == blackChannel;
        const CChromuxColorSubstItem* w = black ? FindGray(1) : FindByIndex(i);
        const CChromuxColorAdditionItem* b = nullptr;
        if (addition != nullptr)
            b = black ? addition->FindByKind(0) : addition->FindByIndex(i);
        if (w != nullptr && w->CChromuxItem::IsEnabled()) {
            channel.substitution = w;
            channel.substitution1 = w->Table1();
            channel.substitution2 = w->Table2();
            channel.substitutionValue1 = static_cast<uint32_t>(w->GetValue1());
            for (int j = 0; j < 3; ++j)
                channel.amounts[j] = w->GetAmount(j);
        }
        if (b != nullptr && b->CChromuxItem::IsEnabled()) {
            channel.addition = b;
            channel.addition1 = b->Table1();
            channel.addition2 = b->Table2();
            channel.addition3 = b->Table3();
            channel.squared = b->GetValue1() > 0;
            for (int k = 0; k < 16; ++k)
                channel.channelAmounts[k] = b->ChannelAmountAt(k);
        }
        // Only the substitution alone reads its strength (a formula is evaluated once,
        // when first asked).
        if (channel.substitution != nullptr && channel.addition == nullptr)
            channel.strength = channel.substitution->GetStrength();
    }
}

void CChromuxColorSubstContainer::ApplyPrepared(const Prepared& prepared, uint16_t* out, int channels)
{
    const uint32_t first = 0;
    ApplyPrepared(prepared, out, &first, 1, channels);
}

void CChromuxColorSubstContainer::ApplyPrepared(const Prepared& prepared, uint16_t* out,
                                                const uint32_t* pixels, uint32_t count, int channels)
{
    const int n = channels < 16 ? channels : 16;
    auto pixel = [out, pixels, channels](uint32_t j) { return out + size_t(pixels[j]) * size_t(channels); };
    // Channel by channel over the pixels: a pixel's channels still go in ascending
    // order, and the table entries of one channel for many pixels can be fetched at
    // once; the entry a few pixels ahead is asked for (its value is final, since the
    // channels before it are done).
    constexpr uint32_t kAhead = 8;
    for (int i = 0; i < n; ++i) {
        const PreparedChannel& c = prepared[size_t(i)];
        const uint16_t* tables[] = {c.substitution1, c.substitution2, c.addition1, c.addition2, c.addition3};
        for (uint32_t j = 0; j < count; ++j) {
            if (j + kAhead < count)
                for (const uint16_t* table : tables)
                    if (table != nullptr)
                        __builtin_prefetch(table + pixel(j + kAhead)[i]);
            if (c.substitution != nullptr && c.addition != nullptr)
                SubstituteAndAdd(c, pixel(j), channels, i);
            else if (c.substitution != nullptr)
                Substitute(c, pixel(j), channels, i);
            else if (c.addition != nullptr)
                AddAlone(c, pixel(j), channels, i);
        }
    }
}
