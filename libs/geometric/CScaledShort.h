#pragma once
// A signed 16-bit length (a font size in points) read or set through a scale
// factor. Results are rounded by adding 0.499999 away from zero and dropping
// the fraction, so an exact half rounds towards zero (2.5 gives 2). A result
// outside -32768 .. 32767 is not taken: reading gives the stored value, setting
// stores v unchanged.

#include <cstdint>

class CScaledShort
{
public:
    CScaledShort();
    // Keeps v / scale, rounded.
    CScaledShort(int16_t v, double scale);
    CScaledShort(const CScaledShort& other);
    virtual ~CScaledShort();

    virtual CScaledShort& operator=(int16_t raw);
    virtual CScaledShort& operator=(const CScaledShort& other);
    // operator= with the scales of both sides: unless other is this object, hands them
    // to CopyFrom unchanged. Returns this object.
    virtual CScaledShort& Assign(const CScaledShort& other, double sourceScale, double targetScale);
    virtual int16_t GetScaled(double scale) const;
    virtual int16_t SetScaled(int16_t v, double scale);
    virtual int16_t Set(int16_t v, double scale);
    virtual void Hook();
    virtual void CopyFrom(const CScaledShort& other);
    // The stored value is in base units, which no scale changes, so this copies it as
    // the one-argument form does; a derived value that keeps more than base units
    // overrides this to use the scales.
    virtual void CopyFrom(const CScaledShort& other, double sourceScale, double targetScale);

    int16_t GetRaw() const { return m_value; }

private:
    int16_t m_value = 0;
};
