#pragma once
// One integer kept at scale 1 and handed out at a caller's zoom: the origins of a
// filter-rectangle item are image pixels, read at the scale the layout is drawn at.

#include <cstdint>

class CScaledLong
{
public:
    CScaledLong() = default;
    explicit CScaledLong(int32_t value) : m_value(value) {}
    CScaledLong(const CScaledLong&) = default;
    virtual ~CScaledLong();

    virtual CScaledLong& operator=(int32_t value);
    virtual CScaledLong& operator=(const CScaledLong& other);
    virtual CScaledLong& operator+=(int32_t value);
    virtual CScaledLong& operator+=(const CScaledLong& other);
    virtual CScaledLong& operator-=(int32_t value);
    virtual CScaledLong& operator-=(const CScaledLong& other);
    // The value times scale, rounded to the nearest whole pixel; the stored value
    // itself when the product leaves the checked range.
    virtual int32_t Get(double scale) const;
    // Stores value / scale, rounded; false when that leaves the checked range (the
    // quotient, clamped to 32 bits, is stored all the same, so a caller that ignores
    // the answer still sees its value move).
    virtual bool Set(int32_t value, double scale);
    virtual bool SetScaled(int32_t value, double scale) { return Set(value, scale); }
    virtual bool IsValid() const { return true; }

    int32_t Difference(const CScaledLong& other) const { return m_value - other.m_value; }
    int32_t Sum(const CScaledLong& other) const { return m_value + other.m_value; }
    int32_t GetRaw() const { return m_value; }

private:
    int32_t m_value = 0;
};
