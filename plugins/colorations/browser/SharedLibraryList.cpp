/*
 * Reads library lists from XML and moves colour records between a library's element and its table.
 * A loaded document is first listed as entries; an entry's place number then finds its element
 * again, and the import takes the records from that element. The listing and the lookup count
 * separately, so both must skip the same children, or records would land in the wrong library. The
 * writer goes the other way and puts the header first, as the import needs.
 */
#include "plugins/colorations/browser/SharedLibraryList.h"

#include "libs/utilities/Boundary.h"
#include "libs/utilities/NDataContainerArray.h"
#include "libs/utilities/NXML.h"
#include "plugins/colorations/library/TextColorBook.h"

#include <iterator>
#include <memory>
#include <sstream>

bool IsPlainFileName(std::string_view name)
{
    if (name.empty() || name == "." || name == "..")
        return false;
    // The explicit length 3 keeps the NUL in the searched set; without it the view would end
    // before the NUL.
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
    // An empty folder stays empty, so the path is then the bare file name; "libs" and "Reds" give
    // "libs/Reds.vdb".
    if (!base.empty() && base.back() != '/')
        base += '/';
    int32_t place = 0;
    for (const NDataContainer* child : children) {
        const auto* element = dynamic_cast<const NXML*>(child);
        if (!element || element->GetRootName() != "ColorLibrary")
            continue;
        LibraryListEntry entry;
        // Counted before the name is checked, so a refused entry still uses up its place: names
        // "A", "a/b", "C" get 0, 1, 2.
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
    // The last block usually comes up short and fails the read, so gcount keeps its bytes: 70000
    // bytes arrive as 65536 and then 4464.
    while (stream.read(buffer, sizeof buffer) || stream.gcount() > 0) {
        bytes.append(buffer, size_t(stream.gcount()));
        if (int64_t(bytes.size()) > kLibraryListLimit)
            return false;
    }
    try {
        std::istringstream in(bytes);
        return document.LoadStream(in);
    } catch (...) {
        tvrk::TellCurrentFailure("LoadLibraryListDocument");
        return false;
    }
}

namespace {

constexpr char kHeader[] = "Header";
constexpr char kColor[] = "Color";

} // namespace

bool FindLibraryListElement(const NXML& document, int32_t place, NXML& element)
{
    NDataContainerArray children;
    if (document.GetRootName() != "ColorLibraries" || !document.GetChildren("ColorLibraries", &children))
        return false;
    int32_t at = 0;
    for (const NDataContainer* child : children) {
        const auto* found = dynamic_cast<const NXML*>(child);
        if (!found || found->GetRootName() != "ColorLibrary")
            continue;
        if (at++ == place) {
            element = *found;
            return true;
        }
    }
    return false;
}

int16_t ImportLibraryListRecords(fbl::I_Table* table, const NXML& element)
{
    NDataContainerArray children;
    if (!element.GetChildren(element.GetRootName(), &children))
        return 0;
    std::string book;
    bool header = false;
    for (const NDataContainer* child : children) {
        const auto* line = dynamic_cast<const NXML*>(child);
        if (!line)
            continue;
        const std::string name = line->GetRootName();
        // Only the first header counts, and rows only after it; each value is one line.
        if (name == kHeader && !header)
            header = true;
        else if (name != kColor || !header)
            continue;
        std::string value = line->GetRootValue();
        // A line break inside a colour's value would turn one row into two in the joined text, so
        // the value is dropped whole.
        if (value.find_first_of("\r\n") != std::string::npos)
            continue;
        book += value + "\r\n";
    }
    // Without a header the import isn't called, and the table stays as it was.
    if (!header)
        return 0;
    return ImportTextColorBookText(table, book, false, nullptr, 0, nullptr);
}

int16_t WriteLibraryListElement(fbl::I_Table* table, const std::string& name, NXML& element)
{
    element.CreateDocument("ColorLibrary");
    element.SetValue("ColorLibrary.Name", name);
    std::string book;
    const int16_t built = BuildTextColorBook(table, book);
    if (built != 0)
        return built;
    NDataContainerArray lines;
    bool first = true;
    for (const std::string_view line : TextColorBookLines(book)) {
        auto child = std::make_unique<NXML>();
        child->CreateDocument(first ? kHeader : kColor);
        child->SetValue(child->GetRootName(), std::string(line));
        lines.Append(child.release());
        first = false;
    }
    // An empty book gives no lines; the element then keeps just its name, and the result is still
    // 0.
    if (!lines.IsEmpty() && !element.AppendChildren("ColorLibrary", lines))
        return -36;
    return 0;
}
