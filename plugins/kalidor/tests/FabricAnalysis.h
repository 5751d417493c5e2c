#pragma once
// The bundled example as the combination run sees it in a host that opened it: its pixels
// through the channel-ports suite and the analysis of its reduced image (the four
// smoothed histograms), for the tests that run the automatic separation on it.
#include "framework/filters/THistogramHSLB.h"
#include "libs/rapport/VRapport.h"
#include "platform/psapi/ChannelSelection.h"
#include "platform/psapi/PSSuites.h"

class CNewDataController;

namespace kalidortest {

// The example's composite RGB channels.
ChannelSelection FabricPixels();
// The example's repeat: one tile of the whole document.
VRapport FabricRepeat();
// The histograms of the example reduced as the combination run reduces it, smoothed.
THistogramHSLB AnalyseFabric(const PSChannelPortsSuite3* ports, CNewDataController& controller);

} // namespace kalidortest
