#pragma once
// What a plug-in's toolkit start-up installs before its first dialog: the process's
// memory file system and image handlers (once for the process) and the dialog manager's
// XML-resource handlers with the standard ones on the plug-in's own loader.

class wxXmlResource;

void InstallPluginResourceHandlers(wxXmlResource* resources);
