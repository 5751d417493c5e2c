#include "adm/jovDialogWin.h"

jovDialogWin::~jovDialogWin() = default;
