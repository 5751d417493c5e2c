/*
 * Builds free names by trying candidates against the caller's taken test with a counter from 1.
 * Without a test the first candidate is returned.
 */
#include "plugins/kalidor/SeparationNames.h"

#include <cstdint>

std::string MakeDuplicateName(std::string_view source, std::string_view copyWord,
                              const std::function<bool(std::string_view)>& taken)
{
    std::string marker = " ";
    marker += copyWord;
    std::string base(source);
    // An empty copy word would cut at the first space and lose the rest of the name.
    if (!copyWord.empty()) {
        size_t cut = base.find(marker);
        // A name without the marker keeps its full text, so "Red" with "copy" gives "Red copy".
        if (cut != std::string::npos)
            base.resize(cut);
    }
    std::string stem = base + marker;
    std::string candidate = stem;
    // The counter has no upper limit: the loop ends when taken answers false.
    for (int64_t counter = 1; taken && taken(candidate); ++counter)
        candidate = stem + " " + std::to_string(counter);
    return candidate;
}

std::string MakeNewFilterName(std::string_view kindName, const std::function<bool(std::string_view)>& taken)
{
    std::string stem(kindName);
    stem += "-";
    for (int64_t counter = 1;; ++counter) {
        std::string candidate = stem + std::to_string(counter);
        if (!taken || !taken(candidate))
            return candidate;
    }
}
