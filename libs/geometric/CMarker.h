#pragma once
// A mix-in holding a 32-bit word of mark bits (0 at construction) for items,
// colorations, separation items and filters, and 3D-preview panels. It is not
// deleted through: its destructor is protected and not virtual.

#include <cstdint>

class CMarker
{
public:
    CMarker() = default;
    CMarker(const CMarker& other) : m_marks(other.m_marks) {}

    // Unless given itself, takes the other's marks (through CopyMarks).
    virtual CMarker& operator=(const CMarker& other);
    virtual int32_t GetMarks() const;
    virtual void SetMarks(int32_t marks);
    // Any bit of the mask set.
    virtual bool HasMark(int32_t mask) const;
    virtual void AddMarks(int32_t mask);
    virtual void RemoveMarks(int32_t mask);
    virtual void CopyMarks(const CMarker& other);

protected:
    ~CMarker() = default;

private:
    int32_t m_marks = 0;
};
