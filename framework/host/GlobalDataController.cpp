/*
 * Hands every caller one shared controller, built on first call.
 */
#include "framework/host/GlobalDataController.h"

#include "libs/utilities/CNewDataController.h"

CMemoryController* GetGlobalDataController()
{
    static CNewDataController controller;
    return &controller;
}
