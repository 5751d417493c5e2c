/*
 * Keeps one substitution entry: its amounts, its tables and a muParser formula that may set its
 * strength. Changes to the parser go through ForgetStrength, which drops the kept answer, and the
 * next GetStrength works it out again. These changes take no lock, so they have to be finished
 * before separators on other threads ask for the strength.
 */
#include "framework/recipe/CChromuxColorSubstItem.h"

#include "framework/recipe/CChromuxIF.h"
#include "framework/recipe/ChromuxFixedPoint.h"

#include <muParser.h>

#include <cmath>

namespace {

// A formula holds numbers, operators and the recipe's variables only.
std::unique_ptr<mu::Parser> NewParser()
{
    auto parser = std::make_unique<mu::Parser>();
    // Removes muParser's built-in functions, so a formula that calls sin or sqrt cannot be
    // evaluated and GetStrength answers 65535.
    parser->ClearFun();
    return parser;
}

} // namespace

CChromuxColorSubstItem::CChromuxColorSubstItem() : m_formula(NewParser()) {}

CChromuxColorSubstItem::~CChromuxColorSubstItem() = default;

void CChromuxColorSubstItem::Initialize() {}

// The amounts, the gray flag and the tables are left as they were.
void CChromuxColorSubstItem::Reset()
{
    SetIndex(0);
    m_formula = NewParser();
    ForgetStrength();
}

void CChromuxColorSubstItem::Release()
{
    m_formula.reset();
    ForgetStrength();
}

void CChromuxColorSubstItem::BuildTable1(int32_t a)
{
    chromux::DrawLightRamp(m_table1.get(), a);
}

void CChromuxColorSubstItem::BuildTable2(int32_t a)
{
    using namespace chromux;
    // With a at 20, x is 52428: entry 52428 becomes 0 and entry 65535 becomes 65535.
    const int32_t x = static_cast<int32_t>(inv(static_cast<uint32_t>(pct(ClampPercent(a)))));
    DrawTableLine(m_table2.get(), x, 0, kFull, kFull);
}

void CChromuxColorSubstItem::SetAmount0(int32_t value)
{
    m_amounts[0] = static_cast<uint16_t>(value);
}
void CChromuxColorSubstItem::SetAmount1(int32_t value)
{
    m_amounts[1] = static_cast<uint16_t>(value);
}
void CChromuxColorSubstItem::SetAmount2(int32_t value)
{
    m_amounts[2] = static_cast<uint16_t>(value);
}
uint16_t CChromuxColorSubstItem::GetAmount0() const
{
    return m_amounts[0];
}
uint16_t CChromuxColorSubstItem::GetAmount1() const
{
    return m_amounts[1];
}
uint16_t CChromuxColorSubstItem::GetAmount2() const
{
    return m_amounts[2];
}

void CChromuxColorSubstItem::SetFormula(const std::string& text)
{
    if (text.empty())
        return;
    if (!m_formula)
        m_formula = NewParser();
    m_formula->SetExpr(text);
    ForgetStrength();
}

mu::Parser* CChromuxColorSubstItem::GetParser() const
{
    return m_formula.get();
}

void CChromuxColorSubstItem::SetGray(int32_t gray)
{
    m_gray = gray;
}

int32_t CChromuxColorSubstItem::GetGray() const
{
    return m_gray;
}

void CChromuxColorSubstItem::DefineVariable(const std::string& name, double* value)
{
    if (!m_formula)
        m_formula = NewParser();
    m_formula->DefineVar(name, value);
    ForgetStrength();
}

void CChromuxColorSubstItem::ForgetStrength()
{
    m_hasFormula = m_formula && !m_formula->GetExpr().empty();
    m_strengthKnown.store(false, std::memory_order_release);
}

bool CChromuxColorSubstItem::HasFormula() const
{
    return m_hasFormula;
}

uint32_t CChromuxColorSubstItem::GetStrength() const
{
    if (!HasFormula())
        return static_cast<uint32_t>(GetValue1());
    // The acquire pairs with the release store below: a thread that sees true here also sees the
    // finished m_strength.
    if (m_strengthKnown.load(std::memory_order_acquire))
        return m_strength;
    const std::lock_guard<std::mutex> lock(m_strengthLock);
    // Asked again under the lock, because another thread may have finished the evaluation while
    // this one waited.
    if (!m_strengthKnown.load(std::memory_order_relaxed)) {
        try {
            // Cut to 0..100: a negative strength would take more ink out than
            // the channel has.
            const int32_t r = chromux::ClampPercent(CChromuxIF::EvaluateFormula(*m_formula));
            // Rounds to nearest: 50 percent gives 32767.5 + 0.5, so 32768.
            m_strength = static_cast<uint32_t>(std::trunc(r * 65535.0 / 100.0 + 0.5));
        } catch (const mu::ParserError&) {
            m_strength = chromux::kFull;
        }
        // Set after a failure too, so a formula that cannot be evaluated is not tried again until
        // the parser changes.
        m_strengthKnown.store(true, std::memory_order_release);
    }
    return m_strength;
}
