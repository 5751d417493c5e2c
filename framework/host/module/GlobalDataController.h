#pragma once
// The module's one data controller, on which the broadcaster and listener parts of
// every pane keep their lists. Made on first use, kept until the module unloads.

class CMemoryController;

CMemoryController* GetGlobalDataController();
