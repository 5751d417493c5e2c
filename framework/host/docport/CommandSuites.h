#pragma once
// The host suites a command uses, held module-wide from their first use until the
// shell releases them (ReleaseShellSuites, at "Unload" and when the application object
// goes): action descriptors, control, references and lists, Unicode strings and
// handles, and the alias utility. Each accessor acquires its suite when it is not held yet and answers null
// when the host has none (or there is no basic suite).

#include "platform/psapi/PSSuites.h"

const PSActionDescriptorSuite5* DescriptorSuite();
const PSActionControlSuite6* ActionControlSuite();
const PSActionReferenceSuite3* ReferenceSuite();
const PSActionListSuite3* ListSuite();
const ASZStringSuite1* ZStringSuite();
const PSHandleSuite2* HandleSuite();
const PSAliasSuite1* AliasSuite();

// The same suites (and the colour-space suite) for calls that cannot go on without them
// (the helper callers, the document port): a suite the host does not give raises the
// host's code as a 32-bit host code (uint32_t), 'Parm' without a basic suite.
const PSActionDescriptorSuite5& RequireDescriptorSuite();
const PSActionControlSuite6& RequireActionControlSuite();
const PSActionReferenceSuite3& RequireReferenceSuite();
const PSActionListSuite3& RequireListSuite();
const ASZStringSuite1& RequireZStringSuite();
const PSHandleSuite2& RequireHandleSuite();
const PSColorSpaceSuite1& RequireColorSpaceSuite();
const PSAliasSuite1& RequireAliasSuite();

// Releases every command suite held; without a basic suite the holders stay as they are.
void ReleaseCommandSuites();
