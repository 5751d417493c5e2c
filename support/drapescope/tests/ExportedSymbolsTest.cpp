// The shared library exports exactly the eleven jovDS_ functions: each is found
// with dlsym, and its dynamic symbol table defines no other symbol.
#include "tests/support/ExportedSymbols.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

const std::set<std::string> kExported = {
    "jovDS_LoadModelFromFile",   "jovDS_LoadModelFromFileWithSize",
    "jovDS_LoadModelFromStream", "jovDS_LoadModelFromStreamWithSize",
    "jovDS_SaveModelToStream",   "jovDS_DeleteModel",
    "jovDS_GetPanelAddr",        "jovDS_GetPanelByPosition",
    "jovDS_CalculateTexturePt",  "jovDS_SetModelResolution",
    "jovDS_SetErrorHandler",
};

} // namespace

TEST(ExportedSymbolsTest, EveryFunctionIsFoundWithDlsym)
{
    void* library = dlopen(JOVDRAPESCOPE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const std::string& name : kExported)
        EXPECT_NE(dlsym(library, name.c_str()), nullptr) << name;
    // The model classes behind them stay inside.
    EXPECT_EQ(dlsym(library, "_ZNK16NDrapescopePanel13ContainsPointEii"), nullptr);
    dlclose(library);
}

TEST(ExportedSymbolsTest, NothingElseIsExported)
{
    const std::set<std::string> defined = tvrk::test::DefinedDynamicSymbols(JOVDRAPESCOPE_PATH);
    ASSERT_FALSE(defined.empty());
    EXPECT_EQ(defined, kExported);
}
