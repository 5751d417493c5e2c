#pragma once
// An entry that maps a source channel's value to a target channel through
// 65,536-entry tables, built once when the entry is read.

#include "framework/recipe/CChromuxItem.h"

#include <cstdint>
#include <memory>

class CChromuxTransformation : public CChromuxItem
{
public:
    CChromuxTransformation();
    ~CChromuxTransformation() override;

    void Initialize() override;
    // Clears both tables.
    void Reset() override;

    virtual void SetIndex(int32_t index);
    virtual void SetChannel(int32_t channel);
    virtual void SetValue1(int32_t value);
    virtual void SetValue2(int32_t value);
    virtual int32_t GetIndex() const;
    virtual int32_t GetChannel() const;
    virtual int32_t GetValue1() const;
    virtual int32_t GetValue2() const;
    virtual uint16_t* GetTable2();
    virtual uint16_t* GetTable1();
    // Entry v of a table, for the separators' per-pixel steps.
    virtual uint16_t Table2At(uint16_t v) const;
    virtual uint16_t Table1At(uint16_t v) const;
    // The tables themselves, for steps that gather them once per run of pixels.
    const uint16_t* Table1() const { return m_table1.get(); }
    const uint16_t* Table2() const { return m_table2.get(); }

protected:
    std::unique_ptr<uint16_t[]> m_table1;
    std::unique_ptr<uint16_t[]> m_table2;
    int32_t m_channel = 0;
    int32_t m_index = 0;
    int32_t m_value1 = 0;
    int32_t m_value2 = 0;
};
