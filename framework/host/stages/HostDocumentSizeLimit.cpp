/*
 * Keeps one module-wide document size limit, which starts at the newer hosts' value.
 */
#include "framework/host/stages/HostDocumentSizeLimit.h"

namespace {

int32_t g_limit = kNewerHostDocumentSizeLimit;

} // namespace

int32_t GetHostDocumentSizeLimit()
{
    return g_limit;
}

void SetHostDocumentSizeLimit(int32_t limit)
{
    g_limit = limit;
}
