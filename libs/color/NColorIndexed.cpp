/*
 * Creates default instances through a factory that returns null when memory runs out.
 */
#include "libs/color/NColorIndexed.h"

N_IMPLEMENT_DYNCREATE(NColorIndexed, NColor)

NColorIndexed::~NColorIndexed() = default;

NBaseObject* NColorIndexed::CreateInstance()
{
    return new (std::nothrow) NColorIndexed();
}
