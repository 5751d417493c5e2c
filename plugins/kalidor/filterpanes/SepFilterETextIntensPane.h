/*
 * Sets up the shared number field for a filter's intensity, with limits of -200 and 200 and its
 * own report code.
 */
#pragma once
// The number field of the filter's intensity.

#include "plugins/kalidor/KalidorMessages.h"
#include "plugins/kalidor/filterpanes/SepFilterETextPane.h"

class SepFilterETextIntensPane : public SepFilterETextPane
{
public:
    explicit SepFilterETextIntensPane(wxControl* item)
        : SepFilterETextPane(item, SepFilterValue::Intensity(), KalidorMessages::kFilterIntensity, -200, 200)
    {
    }
};
