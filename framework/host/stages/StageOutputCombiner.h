#pragma once
// What a stage offers when several views of a chain may show one rendering: a view told
// to take its pixels from a reference view is served from that view's output instead of
// being rendered again (the cells of a card that show the same picture through one
// chain). A stage that has no such output simply does not derive from this.

#include <cstdint>

class StageOutputCombiner
{
public:
    virtual ~StageOutputCombiner() = default;
    // From now on view shows what reference renders.
    virtual void ShareView(int32_t view, int32_t reference) = 0;
};
