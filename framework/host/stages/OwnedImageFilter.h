#pragma once
// The image filter a stage makes for itself. A stage that owns its filter derives from
// this before CPILayerFilterItem: the filter then exists when the stage base is handed
// its address, and it is deleted exactly once, after the stage base is gone.

#include <memory>

template <class Filter> class OwnedImageFilter
{
protected:
    OwnedImageFilter() : m_ownedFilter(std::make_unique<Filter>()) {}

    std::unique_ptr<Filter> m_ownedFilter;
};
