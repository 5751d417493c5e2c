#pragma once
// One colour-substitution entry (GRAY_SUBST= or COLOR_SUBSTnn=a,b,c,d,enable[,formula]):
// where its channel carries at most a percent ink, that ink is taken out and
// channels 0, 1 and 2 gain b, c and d percent of it. Value 1 is pct(a); the
// index is the entry number, -1 for the gray entry. A formula, when the entry
// has one, sets the strength of the substitution in percent.

#include "framework/recipe/CChromuxTransformation.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace mu {
class Parser;
}

class CChromuxColorSubstItem : public CChromuxTransformation
{
public:
    // The longest formula text an entry may carry.
    static constexpr size_t kMaxFormula = 99;

    CChromuxColorSubstItem();
    ~CChromuxColorSubstItem() override;

    void Initialize() override;
    // Index 0 and a new formula parser without expression.
    void Reset() override;
    // Drops the formula parser: the item then has no formula.
    void Release() override;

    // Table 1: 65535 where the channel carries at most a percent ink, falling to
    // 0 at knee(a) percent ink. Drawn over the former entries.
    virtual void BuildTable1(int32_t a);
    // Table 2: 0 at a percent ink, rising linearly to 65535 at no ink; entries for
    // more ink keep what they held.
    virtual void BuildTable2(int32_t a);
    virtual void SetAmount0(int32_t value);
    virtual void SetAmount1(int32_t value);
    virtual void SetAmount2(int32_t value);
    virtual uint16_t GetAmount0() const;
    virtual uint16_t GetAmount1() const;
    virtual uint16_t GetAmount2() const;
    // A non-empty text becomes the parser's expression; an empty one leaves the
    // expression as it was. Throws the parser's error.
    virtual void SetFormula(const std::string& text);
    // Null after Release.
    virtual mu::Parser* GetParser() const;
    virtual void SetGray(int32_t gray);
    virtual int32_t GetGray() const;
    // Defines a recipe variable for the formula; the parser keeps `value`'s
    // address. Throws the parser's error.
    virtual void DefineVariable(const std::string& name, double* value);

    // True when the parser holds an expression.
    bool HasFormula() const;
    // The substitution strength on the 16-bit scale: the formula's value in
    // percent (cut to 0..100) when the item has a formula, 65535 when the formula
    // cannot be evaluated, else value 1. The formula reads only the recipe's
    // variables, which do not change while pixels are separated, so it is
    // evaluated once and the answer kept; separators on several threads may ask
    // at once.
    uint32_t GetStrength() const;

    uint16_t GetAmount(int32_t j) const { return m_amounts[j]; }

private:
    // Called whenever the parser or its expression changes.
    void ForgetStrength();

    uint16_t m_amounts[3] = {};
    int32_t m_gray = 0;
    std::unique_ptr<mu::Parser> m_formula;
    // Whether the parser holds an expression, kept beside it so that separators
    // never touch the parser outside the lock.
    bool m_hasFormula = false;
    mutable std::mutex m_strengthLock;
    mutable std::atomic<bool> m_strengthKnown{false};
    mutable uint32_t m_strength = 0;
};
