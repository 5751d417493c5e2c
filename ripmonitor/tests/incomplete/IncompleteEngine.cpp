// An engine library with every function but jovRE_Abort: the binding must refuse it.
#include "platform/rip/jovRipApi.h"

extern "C" {
// The bodies ignore their arguments and keep no state; what counts is that each name is exported,
// unmangled through extern "C".
int jovRE_InitLibraryWithCache(const char*, const char*, int, int)
{
    return 0;
}
int jovRE_SetActiveThreads(int)
{
    return 0;
}
void* jovRE_CreateJob(const char*, const char*, int, int, jovRE_ErrorCallback, void*, void*, void*)
{
    // No job handle is ever given out, so the functions taking one have nothing to work on.
    return nullptr;
}
int jovRE_SetProgressCB(void*, jovRE_ProgressCallback, void*)
{
    return 0;
}
int jovRE_SetPageProgressCB(void*, jovRE_PageCallback, void*)
{
    return 0;
}
int jovRE_ExportToDisk(void*, const char*, int, int)
{
    return -1;
}
int jovRE_CloseJob(void**)
{
    return 0;
}
int jovRE_GetJobOutputFileName(void*, char*, char*, char*)
{
    // The three text buffers stay untouched, so their content means nothing after this -1.
    return -1;
}
int jovRE_GetJobFormat(const char*)
{
    return -1;
}
int jovRE_PreviewToDiskEx(void*, int, int, const char*, int, int)
{
    return -1;
}
int jovRE_DoneLibrary()
{
    return 0;
}
const char* jovRE_VersionLibrary()
{
    return "incomplete";
}
int jovRE_InitLibrary()
{
    return 0;
}
int jovRE_GetImageInfo(const char*, void*)
{
    return -1;
}
int jovRE_GetIsSupportedWriteEncoder(const char*)
{
    return 0;
}
int jovRE_GetJobInfo(void*, void*)
{
    // Fails without filling the structure behind the second pointer.
    return -1;
}
}
