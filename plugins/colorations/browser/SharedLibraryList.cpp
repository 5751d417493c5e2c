#include "plugins/colorations/browser/SharedLibraryList.h"

#include "libs/utilities/NDataContainerArray.h"
#include "libs/utilities/NXML.h"

#include <iterator>
#include <sstream>

bool IsPlainFileName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    return name.find_first_of(std::string_view("/\\\0", 3)) == std::string_view::npos;
}

int16_t ReadLibraryListEntries(const NXML& document, const std::string& folder,
                               std::vector<LibraryListEntry>& out)
{
    out.clear();
    constexpr int16_t kUnreadable = -36;
    NDataContainerArray children;
    if (document.GetRootName() != "ColorLibraries" || !document.GetChildren("ColorLibraries", &children))
        return kUnreadable;
    std::string base = folder;
    if (!base.empty() && base.back() != '/')
        base += '/';
    int32_t place = 0;
    for (const NDataContainer* child : children) {
        const auto* element = dynamic_cast<const NXML*>(child);
        if (!element || element->GetRootName() != "ColorLibrary")
            continue;
        LibraryListEntry entry;
        entry.element = place++;
        NXML name;
        if (element->GetNode("ColorLibrary.Name", &name, -1))
            entry.name = name.GetRootValue();
        if (IsPlainFileName(entry.name))
            entry.path = base + entry.name + ".vdb";
        else
            entry.error = -1;
        out.push_back(std::move(entry));
    }
    return out.empty() ? kUnreadable : 0;
}

bool LoadLibraryListDocument(std::istream& stream, NXML& document)
{
    std::string bytes;
    char buffer[65536];
    while (stream.read(buffer, sizeof buffer) || stream.gcount() > 0) {
        bytes.append(buffer, size_t(stream.gcount()));
        if (int64_t(bytes.size()) > kLibraryListLimit)
            return false;
    }
    try {
        std::istringstream in(bytes);
        return document.LoadStream(in);
    } catch (...) {
        return false;
    }
}
