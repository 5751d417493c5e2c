/* The exported header is plain C: this file is compiled by the C compiler. */
#include "support/drapescope/jovDrapescope.h"

int jovDrapescopeHeaderIsC(void);

int jovDrapescopeHeaderIsC(void)
{
    static const char text[] = "<DrapescopeModel/>";
    NDrapescopeData* model = jovDS_LoadModelFromStream(text, sizeof text - 1, 0, 0);
    NDrapescopePanel* panel = jovDS_GetPanelAddr(model, 0);
    int x = 0;
    int y = 0;
    int result = jovDS_CalculateTexturePt(panel, 1, 2, &x, &y, 0.0, 72.0);
    jovDS_DeleteModel(&model);
    return result;
}
