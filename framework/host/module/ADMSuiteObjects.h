#pragma once
// The module's three dialog-manager suite objects, made when the module loads (the
// item suite with the address of the dialog suite) and gone when it unloads. Every
// dialog and pane of the module reaches the dialog manager through them.

#include "libs/adm/jovADMBasicSuite4.h"
#include "libs/adm/jovADMDialogSuite5.h"
#include "libs/adm/jovADMItemSuite.h"

extern jovADMBasicSuite4 sADMBasic;
extern jovADMDialogSuite5 sADMDialog;
extern jovADMItemSuite sADMItem;
