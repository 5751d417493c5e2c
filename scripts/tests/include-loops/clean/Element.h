#pragma once
// The base: it knows none of the files that stand on it.

class Element
{
public:
    virtual ~Element() = default;
    virtual bool TakePlace() { return false; }
};
