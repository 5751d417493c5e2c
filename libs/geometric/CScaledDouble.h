#pragma once
// A length of a layout element kept in base units and read or set through a
// scale factor: read at scale s it is value · s, set at scale s it keeps x / s.

class CScaledDouble
{
public:
    CScaledDouble();
    // Keeps v / scale.
    CScaledDouble(double v, double scale);
    CScaledDouble(const CScaledDouble& other);
    virtual ~CScaledDouble();

    virtual CScaledDouble& operator=(double raw);
    virtual CScaledDouble& operator=(const CScaledDouble& other);
    virtual double GetScaled(double scale) const;
    virtual double SetScaled(double v, double scale);
    virtual double Set(double v, double scale);
    virtual void Hook();
    virtual void CopyFrom(const CScaledDouble& other);

    double GetRaw() const { return m_value; }

private:
    double m_value = 0;
};
