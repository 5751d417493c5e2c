// The shared library exports exactly the fifteen jovGE_ functions: each is found
// with dlsym, and its dynamic symbol table defines no other symbol.
#include "tests/support/ExportedSymbols.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

const std::set<std::string> kExported = {
    "jovGE_CreateCurveMap",      "jovGE_LoadCurveMapFromFile",
    "jovGE_LoadCurveMapFromXML", "jovGE_SaveCurveMapToFile",
    "jovGE_DeleteCurveMap",      "jovGE_CountCurves",
    "jovGE_GetPointsCurve",      "jovGE_SetPointsCurve",
    "jovGE_PushBackCurve",       "jovGE_GetXMLCurve",
    "jovGE_RasterCurve",         "jovGE_GetCurvesID",
    "jovGE_GetCurveType",        "jovGE_ReadCurve",
    "jovGE_CurvesCount",
};

} // namespace

TEST(ExportedSymbolsTest, EveryFunctionIsFoundWithDlsym)
{
    void* library = dlopen(JOVGEOMETRICDLL_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    for (const std::string& name : kExported)
        EXPECT_NE(dlsym(library, name.c_str()), nullptr) << name;
    // The curve classes behind them stay inside.
    EXPECT_EQ(dlsym(library, "_ZN6NCurveC1Ev"), nullptr);
    dlclose(library);
}

TEST(ExportedSymbolsTest, NothingElseIsExported)
{
    const std::set<std::string> defined = tvrk::test::DefinedDynamicSymbols(JOVGEOMETRICDLL_PATH);
    ASSERT_FALSE(defined.empty());
    EXPECT_EQ(defined, kExported);
}
