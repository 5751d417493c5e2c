#include "libs/utilities/NBaseObject.h"

NBaseObject::~NBaseObject() = default;

const NClassInfo* NBaseObject::GetThisClass()
{
    // Function-local so that records of other files may refer to it during
    // their own static initialisation.
    static const NClassInfo info{"NBaseObject", static_cast<int32_t>(sizeof(NBaseObject)), 0xFFFF, nullptr,
                                 nullptr};
    return &info;
}

const NClassInfo* NBaseObject::GetClassInfo() const
{
    return GetThisClass();
}

void NBaseObject::AssertValid() const {}

NBaseObject& NBaseObject::operator=(const NBaseObject& other)
{
    if (this != &other)
        AssertValid();
    return *this;
}

bool NBaseObject::IsKindOf(const NClassInfo* pTarget) const
{
    return GetClassInfo()->IsDerivedFrom(pTarget);
}
