/*
 * Defines the destructor out of line; it has nothing extra to release.
 */
#include "libs/adm/jovDialogWin.h"

jovDialogWin::~jovDialogWin() = default;
