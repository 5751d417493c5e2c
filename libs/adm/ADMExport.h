#pragma once
// jovADM is built with hidden visibility; only what carries JOVADM_API is
// exported: the suite classes, the resource-handler classes and the library's
// exported data. Plug-ins see the same declarations and import them.
#define JOVADM_API __attribute__((visibility("default")))
