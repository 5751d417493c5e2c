/* The public headers as a C caller sees them (each included twice: the guards hold), and
 * the job record's layout as C lays it out, for the test to set beside C++'s. */
#include "platform/instruments/I1Sdk.h"
#include "platform/instruments/I1SimControl.h"
#include "platform/instruments/SpectroPadLibrary.h"
#include "platform/instruments/SpectroPadSimControl.h"

void JobLayoutInC(size_t layout[8]);

void JobLayoutInC(size_t layout[8])
{
    layout[0] = offsetof(SpeclibJob, patchCount);
    layout[1] = offsetof(SpeclibJob, measureReady);
    layout[2] = offsetof(SpeclibJob, outputReady);
    layout[3] = offsetof(SpeclibJob, results);
    layout[4] = offsetof(SpeclibJob, illuminant);
    layout[5] = offsetof(SpeclibJob, observer);
    layout[6] = offsetof(SpeclibJob, condition);
    layout[7] = sizeof(SpeclibJob);
}
