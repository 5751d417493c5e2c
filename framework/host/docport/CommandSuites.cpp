/*
 * Keeps one holder for each suite and fills it on first use through AcquireSuiteInto. The plain
 * accessors and their Require twins share the holder, so mixing them costs one acquisition and
 * needs one release. They differ only in the answer to a missing suite: null from Held, an
 * exception from Required. Pointers and references from here are good until ReleaseCommandSuites,
 * after which the accessor has to be called again.
 */
#include "framework/host/docport/CommandSuites.h"

#include "framework/host/docport/HostSuites.h"
#include "libs/utilities/StatusCheck.h"
#include "platform/psapi/PSCodes.h"

#include <initializer_list>

namespace {

// Each holder's name and version must agree with the suite type its accessors name, because the
// cast from a void pointer checks nothing.
SuiteHolder g_descriptor{nullptr, kPSActionDescriptorSuiteVersion, kPSActionDescriptorSuite};
SuiteHolder g_control{nullptr, kPSActionControlSuiteVersion, kPSActionControlSuite};
SuiteHolder g_reference{nullptr, kPSActionReferenceSuiteVersion, kPSActionReferenceSuite};
SuiteHolder g_list{nullptr, kPSActionListSuiteVersion, kPSActionListSuite};
SuiteHolder g_zstring{nullptr, kASZStringSuiteVersion, kASZStringSuite};
SuiteHolder g_handle{nullptr, kPSHandleSuiteVersion, kPSHandleSuite};
SuiteHolder g_colorSpace{nullptr, kPSColorSpaceSuiteVersion, kPSColorSpaceSuite};
SuiteHolder g_alias{nullptr, kPSAliasSuiteVersion, kPSAliasSuite};

template <class Suite> const Suite* Held(SuiteHolder& holder)
{
    if (AcquireSuiteInto(holder) != 0)
        return nullptr;
    // This can still be null after a status of 0, when the host reported success without giving a
    // pointer.
    return static_cast<const Suite*>(holder.suite);
}

template <class Suite> const Suite& Required(SuiteHolder& holder)
{
    // A missing basic suite also ends here, since AcquireSuiteInto answers kErrParm for it.
    if (const SPErr err = AcquireSuiteInto(holder))
        tvrk::ThrowHostStatus(err, std::string("the host has no suite \"") + holder.name + "\"");
    // A success without a pointer needs its own test, because the reference returned below cannot
    // stand for null.
    if (!holder.suite)
        tvrk::ThrowHostStatus(psapi::kErrParm, std::string("the host gave no suite \"") + holder.name + "\"");
    return *static_cast<const Suite*>(holder.suite);
}

} // namespace

const PSActionDescriptorSuite5* DescriptorSuite()
{
    return Held<PSActionDescriptorSuite5>(g_descriptor);
}

const PSActionControlSuite6* ActionControlSuite()
{
    return Held<PSActionControlSuite6>(g_control);
}

const PSActionDescriptorSuite5& RequireDescriptorSuite()
{
    return Required<PSActionDescriptorSuite5>(g_descriptor);
}

const PSActionControlSuite6& RequireActionControlSuite()
{
    return Required<PSActionControlSuite6>(g_control);
}

const PSHandleSuite2& RequireHandleSuite()
{
    return Required<PSHandleSuite2>(g_handle);
}

// This hold is separate from sPSColorSpace in the host suite table; each is acquired and released
// on its own.
const PSColorSpaceSuite1& RequireColorSpaceSuite()
{
    return Required<PSColorSpaceSuite1>(g_colorSpace);
}

const PSActionReferenceSuite3* ReferenceSuite()
{
    return Held<PSActionReferenceSuite3>(g_reference);
}

const PSActionListSuite3* ListSuite()
{
    return Held<PSActionListSuite3>(g_list);
}

const ASZStringSuite1* ZStringSuite()
{
    return Held<ASZStringSuite1>(g_zstring);
}

const PSHandleSuite2* HandleSuite()
{
    return Held<PSHandleSuite2>(g_handle);
}

const PSAliasSuite1* AliasSuite()
{
    return Held<PSAliasSuite1>(g_alias);
}

const PSActionReferenceSuite3& RequireReferenceSuite()
{
    return Required<PSActionReferenceSuite3>(g_reference);
}

const PSActionListSuite3& RequireListSuite()
{
    return Required<PSActionListSuite3>(g_list);
}

const ASZStringSuite1& RequireZStringSuite()
{
    return Required<ASZStringSuite1>(g_zstring);
}

const PSAliasSuite1& RequireAliasSuite()
{
    return Required<PSAliasSuite1>(g_alias);
}

void ReleaseCommandSuites()
{
    // A holder added above must be added here as well, or its suite stays acquired after "Unload".
    // Holders that were never filled are skipped by ReleaseAcquiredSuite.
    for (SuiteHolder* h :
         {&g_descriptor, &g_control, &g_reference, &g_list, &g_zstring, &g_handle, &g_colorSpace, &g_alias})
        ReleaseAcquiredSuite(*h);
}
