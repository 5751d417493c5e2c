// The shared library exports exactly its jovColor_ functions: each is found with dlsym,
// its dynamic symbol table defines no other symbol, and none of them is one of
// jovColorLib's, so both libraries load into one process.
#include "tests/support/ExportedSymbols.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <set>
#include <string>

namespace {

// The library's 70 functions.
const std::set<std::string> kExported = {
    "jovColor_SetErrorHandler",
    "jovColor_LoadInkSchemeFolder",
    "jovColor_LoadInkSchemeFromStream",
    "jovColor_GetInkSchemeByName",
    "jovColor_GetInkSchemeInformation",
    "jovColor_DeleteInkScheme",
    "jovColor_CreateColoration",
    "jovColor_LoadColorationFromStream",
    "jovColor_LoadColorationFromRsrc",
    "jovColor_ChecksumColoration",
    "jovColor_ChecksumColorationItem",
    "jovColor_GetColorationInformation",
    "jovColor_GetColorationXMLObject",
    "jovColor_SetColorationXMLObject",
    "jovColor_GetColorationIData",
    "jovColor_SetColorationIData",
    "jovColor_GetColorationItem",
    "jovColor_GetColorationItemAddr",
    "jovColor_AppendColorationItem",
    "jovColor_SetMonitorProfile",
    "jovColor_ColorationColorProfile",
    "jovColor_ColorationColorSubstitution",
    "jovColor_DeleteColoration",
    "jovColor_DeleteColorationItem",
    "jovColor_CreateFilter",
    "jovColor_CloneFilter",
    "jovColor_CloneFilterAsChild",
    "jovColor_PrepareFilter",
    "jovColor_GetFilterInformation",
    "jovColor_DoFilter",
    "jovColor_InitImageRect",
    "jovColor_DeleteFilter",
    "jovColor_ResolveProfile",
    "jovColor_CreateColorationItem",
    "jovColor_GetColorationItemInformation",
    "jovColor_GetColorationItemXMLObject",
    "jovColor_SetColorationItemXMLObject",
    "jovColor_GetColorationItemIData",
    "jovColor_SetColorationItemIData",
    "jovColor_GetAttribute",
    "jovColor_SetAttribute",
    "jovColor_GetColorationXMLObjectAttr",
    "jovColor_SetColorationXMLObjectAttr",
    "jovColor_GetColorationItemXMLObjectAttr",
    "jovColor_SetColorationItemXMLObjectAttr",
    "jovColor_UpdateColoration",
    "jovColor_CreateColorations",
    "jovColor_LoadColorationsFromFile",
    "jovColor_LoadColorationsFromFileWithWP",
    "jovColor_LoadColorationsFromStream",
    "jovColor_LoadColorationsFromStreamWithWP",
    "jovColor_LoadColorationsFromRsrc",
    "jovColor_LoadColorationsFromRsrcWithWP",
    "jovColor_SaveColorationsToStream",
    "jovColor_SaveColorationToStream",
    "jovColor_UpdateColorations",
    "jovColor_PropagateWorkingProfiles",
    "jovColor_GetColorationsInformation",
    "jovColor_GetColorationsXMLObject",
    "jovColor_SetColorationsXMLObject",
    "jovColor_GetColorationsData",
    "jovColor_GetColoration",
    "jovColor_GetColorationAddr",
    "jovColor_AppendColoration",
    "jovColor_ColorationsColorSubstitution",
    "jovColor_DeleteColorations",
    "jovColor_LoadIDataFromRsrc",
    "jovColor_GetIDataElement",
    "jovColor_SetIDataElement",
    "jovColor_DeleteIData",
};

} // namespace

// Works on the loaded library, as a client would. A dlsym lookup through a handle also searches
// the library's dependencies, so a hit alone doesn't show that the library itself defines the
// name; NothingElseIsExported settles that from the symbol table.
TEST(ColorExportsTest, EveryFunctionIsFoundWithDlsym)
{
    // RTLD_NOW resolves undefined symbols during dlopen, so an unresolved reference fails here and
    // not at a later call. RTLD_LOCAL keeps the library's names out of the scope used to resolve
    // libraries loaded afterwards.
    void* library = dlopen(JOVCOLORDLL_PATH, RTLD_NOW | RTLD_LOCAL);
    // Stops the test on a null handle, since the lookups and dlclose below need a real one.
    // dlerror gives the loader's reason for the latest failure.
    ASSERT_NE(library, nullptr) << dlerror();
    // EXPECT lets the loop run on after a miss, so one run lists every absent name.
    for (const std::string& name : kExported)
        EXPECT_NE(dlsym(library, name.c_str()), nullptr) << name;
    // The records behind them stay inside.
    EXPECT_EQ(dlsym(library, "_ZN11NColorationC1Ev"), nullptr);
    dlclose(library);
}

// Compares whole sets, so it fails in both directions: on a name missing from the library and on
// an extra one. Adding or removing an export means editing kExported too.
TEST(ColorExportsTest, NothingElseIsExported)
{
    const std::set<std::string> defined = tvrk::test::DefinedDynamicSymbols(JOVCOLORDLL_PATH);
    // An empty result is reported as such here, before it can show up as a mismatch of the full
    // list.
    ASSERT_FALSE(defined.empty());
    EXPECT_EQ(defined, kExported);
}

// Checks for clashes twice: by comparing names, then by holding both libraries open at once.
TEST(ColorExportsTest, SharesNoNameWithTheGradientLibrary)
{
    const std::set<std::string> gradient = tvrk::test::DefinedDynamicSymbols(JOVCOLORLIB_PATH);
    // Without this, an empty set would make the intersection empty and the test would pass having
    // compared nothing.
    ASSERT_FALSE(gradient.empty());
    std::set<std::string> common;
    // set_intersection needs both ranges sorted by the same order, which std::set iteration gives.
    // If both held jovColor_DoFilter, common would get that one name and the check below would
    // fail.
    std::set_intersection(kExported.begin(), kExported.end(), gradient.begin(), gradient.end(),
                          std::inserter(common, common.begin()));
    EXPECT_TRUE(common.empty());
    // The first handle stays open while the second library loads, so the two are in the process
    // together.
    void* colour = dlopen(JOVCOLORDLL_PATH, RTLD_NOW | RTLD_LOCAL);
    void* other = dlopen(JOVCOLORLIB_PATH, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(colour, nullptr);
    EXPECT_NE(other, nullptr);
    // The EXPECTs above don't end the test, so either handle may be null here; each is closed only
    // if its dlopen succeeded.
    if (other != nullptr)
        dlclose(other);
    if (colour != nullptr)
        dlclose(colour);
}
