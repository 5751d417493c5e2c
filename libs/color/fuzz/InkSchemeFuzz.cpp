// Print-scheme documents come from scheme folders, host-settings files and other
// programs: any bytes must give a scheme (empty when they are no document) without
// reading past them, and the document a scheme writes must read back to an equal
// scheme (inks, engine configuration, job settings) that writes the same document
// again.
// Output profiles are looked up beside a file in a folder of the process's own (the
// profile library's test folders, linked in), never the user's.
#include "libs/color/NInkScheme.h"

#include "platform/cmm/tests/TestFolders.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    static const NString location(cmmtest::TempRoot() + "/schemes/scheme.xml");
    // A copy of exactly the input's bytes, so that a read past them is seen.
    const std::vector<char> text(data, data + size);
    NInkScheme scheme(text.data(), static_cast<int>(size), &location, 0);

    InkSchemeTable table{};
    scheme.GetInkTable(table);
    std::vector<int> numbers(static_cast<size_t>(scheme.GetInkCount()));
    std::vector<std::string> names(numbers.size());
    (void)scheme.GetChromuxPositions(numbers.data(), numbers.size());
    (void)scheme.GetInkIDs(numbers.data(), numbers.size());
    (void)scheme.GetInkNames(names.data(), names.size(), true);
    (void)scheme.GetChromuxCfg().GetInputColorspace();
    (void)scheme.GetChecksum();

    // The first writing may move text that stands between the parts (a document's
    // "Chromux" and "chromux" become one element where the first stood), and a carriage
    // return in element text is written as it is and read back as a line feed, as XML
    // reads line ends; from the second reading on the document stays as it is.
    const std::string saved = scheme.GetXML().ToString(0);
    NInkScheme again(saved.data(), static_cast<int>(saved.size()), &location, 0);
    if (saved.find('\r') == std::string::npos && !again.Equals(scheme))
        __builtin_trap();
    const std::string savedAgain = again.GetXML().ToString(0);
    NInkScheme third(savedAgain.data(), static_cast<int>(savedAgain.size()), &location, 0);
    if (!third.Equals(again) || third.GetXML().ToString(0) != savedAgain)
        __builtin_trap();
    return 0;
}
