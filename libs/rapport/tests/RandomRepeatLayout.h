// Random repeat set-ups for the property tests of the repeat walk and the tile
// split: tile sizes from one pixel up, brick and drop shifts in pixels, in
// fractions with a cycle, in whole tiles and over negative denominators, and an
// origin. A failing case prints itself.
#pragma once

#include "libs/rapport/NRapport.h"

#include <memory>
#include <ostream>
#include <random>

namespace rapport_test {

struct Layout
{
    int width, height, brick, num, den, originH, originV;
};

inline std::ostream& operator<<(std::ostream& out, const Layout& s)
{
    return out << "tile " << s.width << "x" << s.height << (s.brick ? " brick " : " drop ") << s.num << "/"
               << s.den << " origin " << s.originH << "," << s.originV;
}

inline int Uniform(std::mt19937& random, int lo, int hi)
{
    return std::uniform_int_distribution<int>(lo, hi)(random);
}

inline Layout RandomSetUp(std::mt19937& random)
{
    Layout s{};
    const bool small = Uniform(random, 0, 3) == 0;
    s.width = small ? Uniform(random, 1, 12) : Uniform(random, 13, 160);
    s.height = small ? Uniform(random, 1, 12) : Uniform(random, 13, 160);
    s.brick = Uniform(random, 0, 1);
    const int size = s.brick ? s.width : s.height;
    switch (Uniform(random, 0, 2)) {
    case 0: // shift in pixels
        s.den = 0;
        s.num = Uniform(random, -2 * size, 2 * size);
        break;
    case 1: // a fraction with a cycle of d rows or columns
        s.den = Uniform(random, 2, 9);
        s.num = Uniform(random, -2 * s.den, 3 * s.den);
        break;
    default: // whole tiles, or a negative denominator: no cycle
        s.den = Uniform(random, -4, 1);
        if (s.den == 0)
            s.den = 1;
        s.num = Uniform(random, -5, 5);
        break;
    }
    s.originH = Uniform(random, -300, 300);
    s.originV = Uniform(random, -300, 300);
    return s;
}

// The repeat object of a set-up, ended and deleted with its owner.
struct Deleter
{
    void operator()(NRapport* r) const
    {
        r->EndRapport();
        delete r;
    }
};
using RapportPtr = std::unique_ptr<NRapport, Deleter>;

inline RapportPtr Make(const Layout& s)
{
    return RapportPtr(
        NRapport::Create({0, 0, s.width, s.height, s.brick, s.num, s.den, 0, 0, s.originH, s.originV}));
}

} // namespace rapport_test
