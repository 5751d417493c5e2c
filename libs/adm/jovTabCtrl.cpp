/*
 * Registers the class for creation by name, with an empty event table.
 */
#include "libs/adm/jovTabCtrl.h"

wxIMPLEMENT_DYNAMIC_CLASS(jovTabCtrl, wxControl);

wxBEGIN_EVENT_TABLE(jovTabCtrl, wxControl) wxEND_EVENT_TABLE()
