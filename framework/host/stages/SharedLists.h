#pragma once
// The plug-in's two shared lists, for callers that are handed neither: the plug-in's
// start-up installs the lists it makes (the framework extensions' shared-file list and
// rendered-rectangle cache) and its unload clears them before deleting them. Each
// plug-in module has its own slot. Null while none is installed. Host thread only.

class CPIFileSharedList;
class CPIImageRectSharedList;

void SetSharedLists(CPIFileSharedList* files, CPIImageRectSharedList* rectangles);
CPIFileSharedList* GetSharedFileList();
CPIImageRectSharedList* GetImageRectSharedList();
