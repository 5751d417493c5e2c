/*
 * Reads the substitution entries of a recipe and applies them, together with the additions, to
 * 16-bit pixels in which 65535 is no ink. Parse hands the entries to ReadEntry, which creates or
 * updates an item and draws its tables. Prepare then gathers the enabled entries per channel, and
 * ApplyPrepared runs Step over the pixels from that snapshot alone. The snapshot points into the
 * items, so it has to be prepared again after they are cleared or parsed anew. A channel works on
 * values that earlier channels have already changed, so the ascending order is part of the result.
 */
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
#include <vector>

namespace {

constexpr int32_t kSubstFields = 5;

using PreparedChannel = CChromuxColorSubstContainer::PreparedChannel;

// The steps below work on one pixel's values (T = uint32_t) or on four pixels' at once,
// a value of each in a lane (T = Four): the same 16-bit fixed-point operations either
// way, so both give the same values.
using Four = uint32_t __attribute__((vector_size(16)));

template <typename T> constexpr int kWidth = 1;
template <> constexpr int kWidth<Four> = 4;

template <typename T> __attribute__((always_inline)) inline T Load(uint16_t* const* pixels, int c)
{
    if constexpr (kWidth<T> == 1)
        return pixels[0][c];
    else
        return T{pixels[0][c], pixels[1][c], pixels[2][c], pixels[3][c]};
}

template <typename T> __attribute__((always_inline)) inline T Entries(const uint16_t* table, T y)
{
    if constexpr (kWidth<T> == 1)
        return table[y];
    else
        return T{table[y[0]], table[y[1]], table[y[2]], table[y[3]]};
}

template <typename T> __attribute__((always_inline)) inline void Store(uint16_t* const* pixels, int c, T v)
{
    if constexpr (kWidth<T> == 1)
        pixels[0][c] = static_cast<uint16_t>(v);
    else
        for (int l = 0; l < kWidth<T>; ++l)
            pixels[l][c] = static_cast<uint16_t>(v[l]);
}

template <typename T> __attribute__((always_inline)) inline T Inv(T a)
{
    return 65535u - a;
}

// Fixed-point product in which 65535 stands for 1. Adding 65535 before the shift makes 65535 an
// exact neutral factor: 65535 * 100 + 65535 is 6619035, which shifts down to 100, where the bare
// product would give 99. The largest case, 65535 * 65535 + 65535 = 4294901760, still fits 32 bits,
// so both factors must stay within 16 bits.
template <typename T> __attribute__((always_inline)) inline T Mul(T a, T b)
{
    return (a * b + 65535u) >> 16;
}

// Joins two shares: 0 leaves the other as it is, 65535 gives 65535, and 32768 with 32768 gives
// 49151.
template <typename T> __attribute__((always_inline)) inline T Screen(T a, T b)
{
    return Inv(Mul(Inv(a), Inv(b)));
}

template <typename T> __attribute__((always_inline)) inline T All(uint32_t v)
{
    return T{} + v;
}

// What a substitution of `strength` takes out of channel i: its new value is written;
// the value it had, table 1 there and the share k the channels 0 to 2 take are returned.
template <typename T> struct TakenOut
{
    T y, t1, k;
};
// h is the part of the channel's ink that goes. Table 1 at 65535 takes all of it whatever the
// strength, and table 1 at 0 leaves the value as it was; the strength counts only on the ramp
// between. With table 1 at 32768, sq is 16384 and h runs from 4096 at strength 0 to 16384 at full
// strength.
template <typename T>
__attribute__((always_inline)) inline TakenOut<T> TakeOut(const PreparedChannel& w, uint32_t strength,
                                                          uint16_t* const* out, int i)
{
    const T y = Load<T>(out, i);
    const T t1 = Entries(w.substitution1, y);
    const T k = Mul(t1, Inv(Entries(w.substitution2, y)));
    const T sq = Mul(t1, t1);
    const T h = Mul(Screen(All<T>(strength), sq), sq);
    // SubstituteAndAdd looks up the addition's tables at the value from before this store, which
    // is why y is returned.
    Store(out, i, Inv(Mul(Inv(h), Inv(y))));
    return {y, t1, k};
}

// The substitution of channel i alone.
template <typename T>
__attribute__((always_inline)) inline void Substitute(const PreparedChannel& w, uint16_t* const* out,
                                                      int channels, int i)
{
    const T k = TakeOut<T>(w, w.strength, out, i).k;
    // When i is 0, 1 or 2 the loop also reaches channel i and loads its reduced value again, so
    // the channel gains its own share of what was taken out.
    for (int j = 0; j < 3 && j < channels; ++j)
        Store(out, j, Mul(Load<T>(out, j), Inv(Mul(All<T>(w.amounts[j]), k))));
}

// The addition of channel i alone.
template <typename T>
__attribute__((always_inline)) inline void AddAlone(const PreparedChannel& b, uint16_t* const* out,
                                                    int channels, int i)
{
    // Looked up once ahead of the loop, which overwrites channel i too when k reaches it.
    T c = Entries(b.addition3, Load<T>(out, i));
    // Squares the ink share: an Inv(c) of 32768 becomes 16384, so a small excess adds less while a
    // full one stays full.
    if (b.squared)
        c = Inv(Mul(Inv(c), Inv(c)));
    const int n = channels < 16 ? channels : 16;
    for (int k = 0; k < n; ++k)
        Store(out, k, Mul(Load<T>(out, k), Inv(Mul(All<T>(b.channelAmounts[k]), Inv(c)))));
}

// Channel i with both entries.
template <typename T>
__attribute__((always_inline)) inline void SubstituteAndAdd(const PreparedChannel& c, uint16_t* const* out,
                                                            int channels, int i)
{
    // Value 1 serves as the strength here, so a formula has no effect on a channel that also has
    // an addition. Table 3, the squared flag and the addition's amounts for channels from 3 up are
    // not read either.
    const TakenOut<T> w = TakeOut<T>(c, c.substitutionValue1, out, i);
    const T k = w.k;
    const T t1b = Entries(c.addition1, w.y);
    const T q = Screen(w.t1, Entries(c.addition2, w.y));
    for (int j = 0; j < 3 && j < channels; ++j) {
        const T s = All<T>(c.amounts[j]);
        const T v = All<T>(c.channelAmounts[j]);
        const T f = Inv(Mul(s, k));
        const T e = Inv(Mul(v, Inv(t1b)));
        const T d = Inv(Mul((s + v) >> 1, Inv(q)));
        // Both products are at most 65535, so m lies in 0..131070.
        T m = 131070u - Mul(e, f) - d;
        // Without this limit Inv(m) would wrap around: an m of 70000 would give 65535 - 70000, a
        // huge unsigned number. At the limit the channel goes to 0, full ink; with m at 0 it keeps
        // its value.
        m = m > 65535u ? All<T>(65535u) : m;
        Store(out, j, Mul(Inv(m), Load<T>(out, j)));
    }
}

// Forced inlining builds the whole step into each row function, with that function's own
// instruction set.
template <typename T>
__attribute__((always_inline)) inline void Step(const PreparedChannel& c, uint16_t* const* out, int channels,
                                                int i)
{
    if (c.substitution != nullptr && c.addition != nullptr)
        SubstituteAndAdd<T>(c, out, channels, i);
    else if (c.substitution != nullptr)
        Substitute<T>(c, out, channels, i);
    else if (c.addition != nullptr)
        AddAlone<T>(c, out, channels, i);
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

// A missing variables link returns -1, and too few fields or too long a formula throw before an
// item is looked up or made, so such an entry changes no item. An error from SetFormula or
// DefineVariable comes later, when the item is already in the container with its new tables and
// amounts.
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
    // Cut before pct so that the results fit the 16-bit amounts: 150 counts as 100 and -5 as 0.
    for (int32_t f = 0; f < 4; ++f)
        p[f] = chromux::ClampPercent(CChromuxParser::ToInt(m_variables->Resolve(fields[f])));
    CChromuxColorSubstItem* item = nn < 0 ? FindGray(1) : FindByIndex(nn);
    if (item == nullptr) {
        auto created = std::make_unique<CChromuxColorSubstItem>();
        item = created.get();
        Add(std::move(created));
    }
    // Only the exact text N, after variables are resolved, switches the entry off; anything else,
    // a small n included, leaves it on.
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
        // The parser keeps the addresses of the variables, not copies of their values, so the
        // variables have to outlive its use. They must be defined before the Eval below, which
        // would fail on an unknown name.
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
        // muParser parses an expression when it is first evaluated, not in SetExpr, so a syntax
        // error shows up here. The result itself is dropped.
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

// Looks the entries up again on each call; for a run of pixels, call Prepare once and pass its
// result to ApplyPrepared.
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
        // Cleared for all 16 channels, those beyond n included, so a Prepared used before keeps no
        // old pointers.
        channel = {};
        if (i >= n)
            continue;
        const bool black = i == blackChannel;
        // The black channel does not take the entry of its own number. With a blackChannel that
        // matches no channel, such as -1, they all use the numbered entries.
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

namespace {

// The indexes in `pixels` should be distinct: two equal ones in a group of four are loaded
// together and so stepped once, while in different groups the pixel is stepped twice. Channels
// from 16 up stay untouched, though `channels` still sets the distance between pixels.
__attribute__((always_inline)) inline void StepRows(const CChromuxColorSubstContainer::Prepared& prepared,
                                                    uint16_t* out, const uint32_t* pixels, uint32_t count,
                                                    int channels)
{
    const int n = channels < 16 ? channels : 16;
    auto pixel = [out, pixels, channels](uint32_t j) { return out + size_t(pixels[j]) * size_t(channels); };
    // Channel by channel over the pixels, four at a time: a pixel's channels still go
    // in ascending order, and the table entries of one channel for many pixels can be
    // fetched at once; the entries a few pixels ahead are asked for (their values are
    // final, since the channels before them are done).
    constexpr uint32_t kAhead = 8;
    for (int i = 0; i < n; ++i) {
        const PreparedChannel& c = prepared[size_t(i)];
        if (c.substitution == nullptr && c.addition == nullptr)
            continue;
        const uint16_t* tables[] = {c.substitution1, c.substitution2, c.addition1, c.addition2, c.addition3};
        uint32_t j = 0;
        // With a count of 10 this loop takes pixels 0 to 3 and 4 to 7, and the next one takes 8
        // and 9 singly. At j = 0 the prefetch covers pixels 8 and 9; its test against count keeps
        // it from reading past the index list.
        for (; j + 4 <= count; j += 4) {
            for (uint32_t a = j + kAhead; a < j + kAhead + 4 && a < count; ++a)
                for (const uint16_t* table : tables)
                    if (table != nullptr)
                        __builtin_prefetch(table + pixel(a)[i]);
            uint16_t* const four[4] = {pixel(j), pixel(j + 1), pixel(j + 2), pixel(j + 3)};
            Step<Four>(c, four, channels, i);
        }
        for (; j < count; ++j) {
            uint16_t* const one[1] = {pixel(j)};
            Step<uint32_t>(c, one, channels, i);
        }
    }
}

void PlainRows(const CChromuxColorSubstContainer::Prepared& prepared, uint16_t* out, const uint32_t* pixels,
               uint32_t count, int channels)
{
    StepRows(prepared, out, pixels, count, channels);
}

#ifdef __x86_64__
// The same rows as PlainRows built with AVX2 instructions, so it may run only on a processor that
// has them; callers get it through RowPaths.
__attribute__((target("avx2"))) void Avx2Rows(const CChromuxColorSubstContainer::Prepared& prepared,
                                              uint16_t* out, const uint32_t* pixels, uint32_t count,
                                              int channels)
{
    StepRows(prepared, out, pixels, count, channels);
}
#endif

} // namespace

std::vector<CChromuxColorSubstContainer::RowPath> CChromuxColorSubstContainer::RowPaths()
{
    using tvrk::base::CpuPath;
    return tvrk::base::CpuPathsOf<RowsFn>({
        {CpuPath::Scalar, PlainRows},
#ifdef __x86_64__
        {CpuPath::Avx2, Avx2Rows},
#endif
    });
}

void CChromuxColorSubstContainer::ApplyPrepared(const Prepared& prepared, uint16_t* out,
                                                const uint32_t* pixels, uint32_t count, int channels)
{
    // Picked at the first call and kept; C++ runs the initializer of a static local once even when
    // several threads arrive together.
    static const RowsFn fastest = tvrk::base::FastestCpuPath(RowPaths());
    fastest(prepared, out, pixels, count, channels);
}
