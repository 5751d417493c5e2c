#pragma once
// The number field of a Lab filter's colour tolerance.

#include "plugins/kalidor/KalidorMessages.h"
#include "plugins/kalidor/filterpanes/SepFilterETextPane.h"

class SepFilterETextFuzzinessPane : public SepFilterETextPane
{
public:
    explicit SepFilterETextFuzzinessPane(wxControl* item)
        : SepFilterETextPane(item, SepFilterValue::Tolerance(), KalidorMessages::kLabTolerance, 0, 400)
    {
    }
};
