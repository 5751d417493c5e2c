#pragma once
// The colours the separation tests run: every combination of a list of component
// values (the grey axis, black, ties and near-ties among them), then random colours,
// every `runEvery`-th of them repeated to a run of `runLength`, so that the memo of
// the colour before is reached too.

#include <cstdint>
#include <initializer_list>
#include <random>
#include <vector>

inline std::vector<uint16_t> RecipeTestColours(std::initializer_list<uint16_t> steps, uint32_t seed,
                                               int randomColours, int runEvery, int runLength)
{
    std::vector<uint16_t> rgb;
    for (uint16_t r : steps)
        for (uint16_t g : steps)
            for (uint16_t b : steps)
                rgb.insert(rgb.end(), {r, g, b});
    std::mt19937 random(seed);
    for (int i = 0; i < randomColours; ++i) {
        const auto r = static_cast<uint16_t>(random()), g = static_cast<uint16_t>(random()),
                   b = static_cast<uint16_t>(random());
        const int run = i % runEvery == 0 ? runLength : 1;
        for (int k = 0; k < run; ++k)
            rgb.insert(rgb.end(), {r, g, b});
    }
    return rgb;
}
