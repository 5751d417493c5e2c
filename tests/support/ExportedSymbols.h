#pragma once
// The names a shared library exports: every symbol its dynamic symbol table
// defines with default visibility, read from the ELF image on disk. The tests
// of the exported C interfaces compare it with their list of functions.
#include <elf.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace tvrk::test {

inline std::set<std::string> DefinedDynamicSymbols(const std::string& path)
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
    // The linker's own section markers are no export of a library.
    for (const char* marker : {"_init", "_fini", "_edata", "_end", "__bss_start"})
        names.erase(marker);
    return names;
}

} // namespace tvrk::test
