#pragma once
// A number field of the filter editor bound to one number of the filter being edited:
// it shows the filter's value when the filter carries the number and is empty and
// disabled otherwise. It never writes the filter: a typed number is reported to the
// linked slider, which writes it.

#include "framework/panes/EditTextIntValuePane.h"
#include "plugins/kalidor/filterpanes/SepFilterValue.h"

class CSeparationFilter;

class SepFilterETextPane : public EditTextIntValuePane
{
public:
    SepFilterETextPane(wxControl* item, SepFilterValue value, int32_t reportCode, int32_t minimum,
                       int32_t maximum);
    ~SepFilterETextPane() override;

    void ListenToMessage(int32_t message, void* parameter) override;

private:
    void Clear();

    SepFilterValue m_value;
};
