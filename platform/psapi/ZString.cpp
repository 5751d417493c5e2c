/*
 * Makes counted strings on the heap; the last Release deletes them.
 */
#include "platform/psapi/ZString.h"

namespace psapi {

ZString* ZString::Make(std::u16string text)
{
    return new ZString(std::move(text));
}

void ZString::Release()
{
    if (--m_refCount <= 0) {
        delete this;
    }
}

} // namespace psapi
