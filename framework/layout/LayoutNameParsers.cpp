/*
 * Recognises prefixes at the front of an element name: a scope, an item mark or a row index. Each
 * parser reports what it found and, when asked to strip, removes the prefix in place, so that the
 * next parser can work on the rest. A name without the prefix is left unchanged.
 */
#include "framework/layout/LayoutFieldExchange.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

// The element-name parsers stand apart from the field exchange so that code which only
// reads names links them without the layout engine.

namespace {

bool StartsWith(const std::string& text, const char* prefix)
{
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

} // namespace

int32_t ParseNameScopePrefix(std::string& name, bool strip)
{
    if (!StartsWith(name, "__"))
        return kLayoutScopeNone;
    // No entry is the beginning of another, so the order of the table does not affect the match.
    static const std::pair<const char*, int32_t> kScopes[] = {
        {"USR_DOC_", kLayoutScopeUserDocument}, {"USR_CLR_", kLayoutScopeUserColoration},
        {"USR_SYS_", kLayoutScopeUserSystem},   {"DOC_", kLayoutScopeDocument},
        {"CLR_", kLayoutScopeColoration},       {"SYS_", kLayoutScopeSystem},
    };
    // Counts the two underscores first: "__USR_DOC_Title" cuts 2 + 8 characters and leaves
    // "Title", while an unknown word after "__" loses the underscores alone and has the general
    // scope.
    size_t cut = 2;
    int32_t scope = kLayoutScopeGeneral;
    for (const auto& [prefix, s] : kScopes) {
        if (name.compare(2, std::strlen(prefix), prefix) == 0) {
            cut += std::strlen(prefix);
            scope = s;
            break;
        }
    }
    if (strip)
        name.erase(0, cut);
    return scope;
}

int32_t StripItemPrefix(std::string& name, bool strip)
{
    if (!StartsWith(name, "ITM_"))
        return -1;
    if (strip)
        name.erase(0, 4);
    return 0;
}

int32_t SplitIndexPrefix(std::string& name, bool strip)
{
    // An empty number before the "_" reads as row 0.
    const size_t underscore = name.find('_');
    if (underscore == std::string::npos)
        return -1;
    int64_t value = 0;
    for (size_t i = 0; i < underscore; ++i) {
        if (name[i] < '0' || name[i] > '9')
            return -1;
        value = value * 10 + (name[i] - '0');
        // Checked after every digit, so the 64-bit value cannot overflow however long the number
        // is.
        if (value > INT32_MAX)
            return -1;
    }
    if (strip)
        name.erase(0, underscore + 1);
    return static_cast<int32_t>(value);
}
