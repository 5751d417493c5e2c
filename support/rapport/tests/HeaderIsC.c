/* The exported header is plain C: this file is compiled by the C compiler. */
#include "support/rapport/jovRapportDLL.h"

int jovRapportHeaderIsC(void);

int jovRapportHeaderIsC(void)
{
    VRapport record;
    NRapport* rapport;
    jovRapp_ResetVRapport(&record, 100, 60, 250);
    rapport = jovRapp_InitRapport(0, 0, 10, 10, 1, 1, 1, 0, 0, 0, 0);
    jovRapp_EndRapport(rapport);
    return record.extentV;
}
