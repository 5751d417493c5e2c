#include "framework/host/module/ADMSuiteObjects.h"

// Defined together so that they are made in this order.
jovADMBasicSuite4 sADMBasic;
jovADMDialogSuite5 sADMDialog;
jovADMItemSuite sADMItem(&sADMDialog);
