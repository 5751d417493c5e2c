#pragma once
// The number field of a median filter's radius.

#include "plugins/kalidor/KalidorMessages.h"
#include "plugins/kalidor/filterpanes/SepFilterETextPane.h"

class SepFilterETextMedianPane : public SepFilterETextPane
{
public:
    explicit SepFilterETextMedianPane(wxControl* item)
        : SepFilterETextPane(item, SepFilterValue::Radius(), KalidorMessages::kMedianRadius, 0, 10)
    {
    }
};
