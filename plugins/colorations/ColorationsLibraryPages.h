#pragma once
// The host's side of the library printout: the page documents made, written inside one
// history step "ColorLibrary", checked for the library's profile, saved and closed
// through the host's document port, as the card documents are; and the folder chooser.
// Installed for every printout dialog of the process when the plug-in starts.

#include "plugins/colorations/browser/ColorLibraryPagSetupDialog.h"

#include <memory>

// The documents of a printout over the host.
std::unique_ptr<LibraryPageDocuments> MakeHostLibraryPageDocuments();
// The printout dialogs' services: the host's documents, the system folder chooser.
void InstallLibraryPrintoutServices(CNewDataController* controller);
