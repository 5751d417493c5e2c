// The host-independent suites over the psapi objects: action descriptors,
// references, lists, Unicode strings and alias handles. A host hands these
// tables out from its basic suite; tests call them directly.
#pragma once

#include "platform/psapi/PSSuites.h"

namespace psapi {

const PSActionDescriptorSuite5* GetActionDescriptorSuite();
const PSActionReferenceSuite3* GetActionReferenceSuite();
const PSActionListSuite3* GetActionListSuite();
const ASZStringSuite1* GetZStringSuite();
const PSAliasSuite1* GetAliasSuite();

} // namespace psapi
