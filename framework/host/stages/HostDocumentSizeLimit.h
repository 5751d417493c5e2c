#pragma once
// The largest document side, in pixels, that the host running this plug-in accepts: 30000
// for older hosts, 300000 for newer ones. Each plug-in sets it at start-up from the host's
// version; stages that size records by it (the repeater's reset) read it. One value per
// plug-in module (modules load RTLD_LOCAL); host thread only.

#include <cstdint>

constexpr int32_t kOlderHostDocumentSizeLimit = 30000;
constexpr int32_t kNewerHostDocumentSizeLimit = 300000;

// kNewerHostDocumentSizeLimit until a plug-in sets it.
int32_t GetHostDocumentSizeLimit();
void SetHostDocumentSizeLimit(int32_t limit);
