#pragma once
// The suites the host implements itself (the descriptor, reference, list, string,
// handle and alias suites are psapi's own and handed out as they are).

#include "platform/psapi/FailureReportSuite.h"
#include "platform/psapi/PSRecords.h"
#include "platform/psapi/PSSuites.h"

namespace tvrk::host::suites {

const SPPluginsSuite5* GetPluginsSuite();
const PSChannelPortsSuite3* GetChannelPortsSuite();
const PSActionControlSuite6* GetActionControlSuite();
const PSColorSpaceSuite1* GetColorSpaceSuite();
const PSBufferSuite1* GetBufferSuite();
const PSUIHooksSuite1* GetUIHooksSuite();
const PSResourceSuite3* GetResourceSuite();
// Progress reported to the program's HostProgress; without one it is dropped.
const TvrkProgressSuite1* GetProgressSuite();
// Reasons a plug-in tells, handed to the program's failure sink; without one the suite
// refuses them and the plug-in tells them itself.
const TvrkFailureReportSuite1* GetFailureReportSuite();
// The filter record's property procedures: the host properties 'vers', 'wtch', 'rorH'
// and 'rorV' of signature '8BIM'.
const PropertyProcs* GetPropertyProcs();
// The same two procedures as the property suite of every plug-in.
const PSPropertySuite1* GetPropertySuite();
// The display procedure of the UI hooks and of the filter record.
PSErr DisplayPixels(const PSPixelMap* source, const VRect* sourceRect, int32_t destinationRow,
                    int32_t destinationColumn, void* platformContext);
// Ticks of 1/60 second since an arbitrary start.
uint32_t TickCount();

} // namespace tvrk::host::suites
