/* The public header compiles as plain C and its records have the sizes C callers see. */
#include "support/color/jovColorDLL.h"

#include <stddef.h>

_Static_assert(sizeof(InkSchemeInfo) == 2372, "InkSchemeInfo is 2372 bytes");
_Static_assert(offsetof(InkSchemeInfo, chromuxPosition) == 2340, "positions at 2340");
_Static_assert(offsetof(TImageRect, data) == 40 && offsetof(TImageRect, profile) == 56, "image rectangle");

int jovColorHeaderIsC(void);
int jovColorHeaderIsC(void)
{
    TImageRect rect;
    rect.left = 7;
    rect.top = 9;
    jovColor_InitImageRect(&rect);
    return rect.kind == 2 && rect.left == 7 && rect.top == 9 && rect.data == NULL;
}
