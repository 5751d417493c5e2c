/* The exported header is plain C: this file is compiled by the C compiler. */
#include "support/geometric/jovGeometricDLL.h"

int jovGeometricHeaderIsC(void);

int jovGeometricHeaderIsC(void)
{
    NCurve* handle = jovGE_CreateCurveMap();
    int count = jovGE_CountCurves(handle);
    jovGE_DeleteCurveMap(&handle);
    return count;
}
