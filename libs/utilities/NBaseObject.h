#pragma once

#include "libs/utilities/NClassInfo.h"

#include <new>

// Common root of the library's value and document classes. A class may publish
// its own NClassInfo record (N_DECLARE_CLASSINFO / N_IMPLEMENT_CLASSINFO or
// N_IMPLEMENT_DYNCREATE); one that does not reports its nearest ancestor's.
class NBaseObject
{
public:
    NBaseObject() = default;
    NBaseObject(const NBaseObject&) = default;
    virtual const NClassInfo* GetClassInfo() const;
    virtual ~NBaseObject() = 0;
    virtual void AssertValid() const;

    // Copies nothing; checks the target when it is a different object.
    NBaseObject& operator=(const NBaseObject& other);

    static const NClassInfo* GetThisClass();
    bool IsKindOf(const NClassInfo* pTarget) const;
};
