// The shared library exports exactly the nineteen jovRapp_ functions: each is found
// with dlsym, and its dynamic symbol table defines no other symbol.
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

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

// Names defined with default visibility in the library's dynamic symbol table.
std::set<std::string> DefinedDynamicSymbols(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> image((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::set<std::string> names;
    if (image.size() < sizeof(Elf64_Ehdr))
        return names;
    const auto* header = reinterpret_cast<const Elf64_Ehdr*>(image.data());
    const auto* sections = reinterpret_cast<const Elf64_Shdr*>(image.data() + header->e_shoff);
    for (int i = 0; i < header->e_shnum; ++i) {
        if (sections[i].sh_type != SHT_DYNSYM)
            continue;
        const Elf64_Shdr& strings = sections[sections[i].sh_link];
        const auto* symbols = reinterpret_cast<const Elf64_Sym*>(image.data() + sections[i].sh_offset);
        const size_t count = sections[i].sh_size / sizeof(Elf64_Sym);
        for (size_t k = 1; k < count; ++k) {
            const Elf64_Sym& sym = symbols[k];
            const int binding = ELF64_ST_BIND(sym.st_info);
            if (sym.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK))
                continue;
            if (ELF64_ST_VISIBILITY(sym.st_other) != STV_DEFAULT)
                continue;
            names.insert(image.data() + strings.sh_offset + sym.st_name);
        }
    }
    return names;
}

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
    std::set<std::string> defined = DefinedDynamicSymbols(JOVRAPPORTDLL_PATH);
    ASSERT_FALSE(defined.empty());
    // The linker's own section markers are no export of ours.
    for (const char* marker : {"_init", "_fini", "_edata", "_end", "__bss_start"})
        defined.erase(marker);
    EXPECT_EQ(defined, kExported);
}
