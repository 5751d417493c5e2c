// Any bytes as an address template expanded with a filler that answers every name with
// text holding brackets and delimiters: the expansion ends, hands the filler each name
// exactly as the template holds it between its brackets, keeps every byte outside
// complete bracket pairs and never adds a bracket.
#include "framework/layout/CLayoutFieldItem.h"
#include "plugins/colorations/web/WebService.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

std::vector<std::string> g_names;

int16_t Hostile(CLayoutFieldItem& field, NColoration*)
{
    g_names.push_back(field.GetNameUTF8());
    field.SetText(("[" + field.GetNameUTF8() + "]&x=1#").c_str());
    return 0;
}

// The names of a template: each '[' and the first ']' after it, then on past that ']'.
std::vector<std::string> NamesOf(const std::string& text)
{
    std::vector<std::string> names;
    for (size_t from = 0;;) {
        const size_t open = text.find('[', from);
        const size_t close = open == std::string::npos ? open : text.find(']', open + 1);
        if (close == std::string::npos)
            return names;
        names.push_back(text.substr(open + 1, close - open - 1));
        from = close + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    NString text(bytes, NString::kEncodingUTF8);
    const std::string before = text.GetUtf8();
    g_names.clear();
    if (ExpandUrlFields(text, nullptr, &Hostile) != 0)
        std::abort();
    if (g_names != NamesOf(before))
        std::abort();
    const std::string after = text.GetUtf8();
    const auto count = [](const std::string& s, char c) { return std::count(s.begin(), s.end(), c); };
    // A replacement removes its pair and adds no bracket.
    if (count(after, '[') > count(before, '[') || count(after, ']') > count(before, ']'))
        std::abort();
    // Without a '[' nothing changes.
    if (before.find('[') == std::string::npos && after != before)
        std::abort();
    // No document properties: the document scopes answer nothing either.
    NString plain(std::string("?d=[__DOC_Name]"), NString::kEncodingUTF8);
    if (ExpandUrlFields(plain, nullptr) != 0 || plain.GetUtf8() != "?d=")
        std::abort();
    return 0;
}
