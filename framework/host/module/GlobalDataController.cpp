/*
 * Hands out the address of one function-local static, built on the first call.
 */
#include "framework/host/module/GlobalDataController.h"

#include "libs/utilities/CNewDataController.h"

CMemoryController* GetGlobalDataController()
{
    static CNewDataController controller;
    return &controller;
}
