/*
 * Type tests and object creation on class records: a test climbs from record to base record
 * comparing addresses, and creation turns a factory's exception into null.
 */
#include "libs/utilities/NClassInfo.h"

#include "libs/utilities/Boundary.h"
#include "libs/utilities/NBaseObject.h"

bool NClassInfo::IsDerivedFrom(const NClassInfo* pTarget) const
{
    const NClassInfo* pInfo = this;
    while (pInfo != nullptr) {
        if (pInfo == pTarget)
            return true;
        // A root record has no getter, which ends the climb.
        if (pInfo->getBaseClass == nullptr)
            return false;
        pInfo = pInfo->getBaseClass();
    }
    return false;
}

NBaseObject* NClassInfo::CreateObject(const NClassInfo* pInfo)
{
    if (pInfo == nullptr || pInfo->createObject == nullptr)
        return nullptr;
    try {
        return pInfo->createObject();
    } catch (...) {
        tvrk::TellCurrentFailure(__func__);
        return nullptr;
    }
}
