/*
 * Finds colorations by name within a set and builds names that are still free in it. Every lookup
 * runs through one loop, which callers narrow with an excluded member and a test. The name makers
 * ask that lookup whether a candidate is taken and count upward until one is free. The one shared
 * state is the plug-in pointer handed to the refusal alert, null until it is set.
 */
#include "plugins/colorations/dialogs/ColorationNames.h"

#include "framework/panes/AlertFunctions.h"
#include "libs/color/NColoration.h"
#include "libs/color/NColorations.h"

#include <cctype>
#include <cstdlib>
#include <string>

namespace {

SPPlugin* g_plugin = nullptr;

bool SameName(const NColoration& coloration, const NString& name)
{
    NString stored;
    return coloration.GetString("Name", stored) &&
           stored.CompareNoCase(name.GetUtf8(), NString::kEncodingUTF8) == 0;
}

int32_t LocationBit(const NColoration& coloration)
{
    NString location;
    if (!coloration.GetString("Location", location))
        return NColoration::kLocationEmbedded;
    return NColoration::ParseLocation(location.GetUtf8());
}

template <class Counts>
NColoration* FindByName(const NColorations* set, const NColoration* excluded, const NString& name,
                        Counts counts)
{
    if (!set)
        return nullptr;
    for (auto it = set->ColorationsBegin(); it != set->ColorationsEnd(); ++it) {
        NColoration* coloration = it->get();
        // The null test comes first because the two tests after the exclusion take the coloration
        // by reference.
        if (coloration && coloration != excluded && counts(*coloration) && SameName(*coloration, name))
            return coloration;
    }
    return nullptr;
}

} // namespace

void SetColorationNamesPlugin(SPPlugin* plugin)
{
    g_plugin = plugin;
}

bool ValidateColorationName(const NColorations* set, const NColoration* coloration, const NString& name,
                            wxWindow* window)
{
    // The coloration itself is excluded, so keeping its present name passes.
    if (name.GetUtf8().empty() || FindOtherColorationByName(set, coloration, name)) {
        ShowErrorAlertResource(g_plugin, kInvalidColorationNameText, window);
        return false;
    }
    return true;
}

NColoration* FindOtherColorationByName(const NColorations* set, const NColoration* excluded,
                                       const NString& name)
{
    return FindByName(set, excluded, name, [](const NColoration&) { return true; });
}

NColoration* FindColorationByNameInLocations(const NColorations* set, const NColoration* excluded,
                                             const NString& name, int32_t locationMask)
{
    return FindByName(set, excluded, name,
                      [locationMask](const NColoration& c) { return (LocationBit(c) & locationMask) != 0; });
}

namespace {

std::string NameOf(const NColoration& coloration)
{
    NString name;
    return coloration.GetString("Name", name) ? name.GetUtf8() : std::string();
}

bool NameTaken(const NColorations& set, const std::string& name)
{
    return FindOtherColorationByName(&set, nullptr, NString(name, NString::kEncodingUTF8)) != nullptr;
}

// The first of base + separator + n, n = first, first + 1, ..., that no coloration has.
std::string FirstFreeNumbered(const NColorations& set, const std::string& base, const char* separator,
                              size_t first)
{
    // The loop ends because the candidates all differ: a set of k colorations can hold at most k
    // of them, so one of the first k + 1 is free.
    for (size_t n = first;; ++n) {
        std::string candidate = base + separator + std::to_string(n);
        if (!NameTaken(set, candidate))
            return candidate;
    }
}

// Splitting a name into text and number sorts "Blue-9" before "Blue-10", which a plain comparison
// of the texts would reverse.
struct NameKey
{
    std::string text;
    long number = 0;
};

NameKey KeyOf(const NColoration* coloration)
{
    NameKey key;
    const std::string name = coloration ? NameOf(*coloration) : std::string();
    const size_t dash = name.find('-');
    if (dash == std::string::npos) {
        key.text = name;
        return key;
    }
    key.text = name.substr(0, dash);
    // The number at the start of what follows: blanks, a sign, digits; held inside a long.
    const std::string rest = name.substr(dash + 1);
    size_t at = 0;
    while (at < rest.size() && std::isspace(static_cast<unsigned char>(rest[at])))
        ++at;
    // Only the first dash splits the name, so "Blue--3" has the text "Blue" and the number -3.
    bool negative = false;
    if (at < rest.size() && (rest[at] == '+' || rest[at] == '-'))
        negative = rest[at++] == '-';
    long number = 0;
    // Once the number has reached 100000000000, further digits are skipped, so the largest result
    // is 999999999999.
    for (; at < rest.size() && std::isdigit(static_cast<unsigned char>(rest[at])); ++at)
        if (number < 100000000000L)
            number = number * 10 + (rest[at] - '0');
    key.number = negative ? -number : number;
    return key;
}

} // namespace

std::string WithoutLastCharacter(std::string text)
{
    if (text.empty())
        return text;
    // Steps back over UTF-8 continuation bytes (10xxxxxx) to the lead byte; a last character of
    // three bytes moves the position back by two, and all three go.
    size_t at = text.size() - 1;
    while (at > 0 && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80)
        --at;
    text.erase(at);
    return text;
}

NString NameForDocumentColoration(const NColorations& set, const NString& newName)
{
    std::string name = newName.GetUtf8();
    // With three colorations, "New" becomes "New-3"; if that is taken, the search goes on with
    // "New-3-1", not with "New-4".
    if (set.GetColorationCount() > 0)
        name += "-" + std::to_string(set.GetColorationCount());
    if (NameTaken(set, name))
        name = FirstFreeNumbered(set, name, "-", 1);
    return NString(name, NString::kEncodingUTF8);
}

NString NewColorationName(const NColorations& set, const NString& newName)
{
    const std::string base = newName.GetUtf8();
    if (set.GetColorationCount() == 0)
        return NString(base, NString::kEncodingUTF8);
    // Counting starts at the size of the set: with three colorations "New-3" is tried first, then
    // "New-4".
    return NString(FirstFreeNumbered(set, base, "-", set.GetColorationCount()), NString::kEncodingUTF8);
}

NString DuplicateColorationName(const NColorations& set, const NColoration& source, const NString& copyWord)
{
    std::string name = NameOf(source);
    NString location;
    if (source.GetString("Location", location) &&
        NColoration::ParseLocation(location.GetUtf8()) == NColoration::kLocationBinary)
        name = WithoutLastCharacter(name);
    const std::string suffix = " " + copyWord.GetUtf8();
    // Cutting at an earlier copy word keeps copies of copies from growing: with the word "copy",
    // "Sky copy 2" is cut to "Sky" and becomes "Sky copy", or "Sky copy 1" if that is taken.
    if (const size_t at = name.find(suffix); at != std::string::npos)
        name.erase(at);
    const std::string candidate = name + suffix;
    if (!NameTaken(set, candidate))
        return NString(candidate, NString::kEncodingUTF8);
    return NString(FirstFreeNumbered(set, candidate, " ", 1), NString::kEncodingUTF8);
}

bool CompareColorationNames(const NColoration* a, const NColoration* b)
{
    // A null pointer gives the key of an empty name. Equal keys answer false both ways round, as a
    // sort needs.
    const NameKey ka = KeyOf(a), kb = KeyOf(b);
    const int order = ka.text.compare(kb.text);
    return order < 0 || (order == 0 && ka.number < kb.number);
}
