/*
 * Builds one process-wide table of library calls on first use.
 */
#include "framework/cms/CMMLibrary.h"

CMMLibrary& CMMLibrary::Calls()
{
    static CMMLibrary calls;
    return calls;
}
