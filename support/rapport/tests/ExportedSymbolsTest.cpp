// The shared library exports exactly the nineteen jovRapp_ functions: each is found
// with dlsym, and its dynamic symbol table defines no other symbol.
#include "tests/support/ExportedSymbols.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

const std::set<std::string> kExported = {
    "jovRapp_ResetVRapport",
    "jovRapp_UpdateVRapport",
    "jovRapp_Rapport2VRapport",
    "jovRapp_EndianRapport",
    "jovRapp_EndianVRapport",
    "jovRapp_ResetRepeat",
    "jovRapp_UpdateRepeat",
    "jovRapp_EndianRepeat",
    "jovRapp_ResetAutoRapport",
    "jovRapp_EndianAutoRapport",
    "jovRapp_CopyAutoRapport",
    "jovRapp_GetAutoRapportLayerIDIndex",
    "jovRapp_AddAutoRapportLayerIDIndex",
    "jovRapp_RemoveAutoRapportLayerIDIndex",
    "jovRapp_InitRapport",
    "jovRapp_InitRepeat",
    "jovRapp_GetNextRect",
    "jovRapp_CalculateSrc4VRects",
    "jovRapp_EndRapport",
};

} // namespace

TEST(ExportedSymbolsTest, EveryFunctionIsFoundWithDlsym)
{
    void* library = dlopen(JOVRAPPORTDLL_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const std::string& name : kExported)
        EXPECT_NE(dlsym(library, name.c_str()), nullptr) << name;
    // The C++ classes behind them stay inside.
    EXPECT_EQ(dlsym(library, "_ZN8NRapport6CreateERKNS_11SetUpValuesE"), nullptr);
    EXPECT_EQ(dlsym(library, "_ZN7rapport13ResetVRapportEP8VRapportiii"), nullptr);
    dlclose(library);
}

TEST(ExportedSymbolsTest, NothingElseIsExported)
{
    const std::set<std::string> defined = tvrk::test::DefinedDynamicSymbols(JOVRAPPORTDLL_PATH);
    ASSERT_FALSE(defined.empty());
    EXPECT_EQ(defined, kExported);
}
