#pragma once
// A colour pane of the framework (swatch or composition text) that follows a preview's
// eyedropper: the eyedropper's sample message carries one byte per channel of the
// sampled view, which the pane takes as its 8-bit colour record. Every other message
// goes to the pane as it is.

#include "framework/host/preview/EyedropperSample.h"
#include "framework/panes/ColorPane.h"
#include "framework/panes/ColorSpec.h"
#include "plugins/kalidor/SepItemValues.h"

#include <cstdint>

class wxControl;

template <class Base> class EyedropperColorPane : public Base
{
public:
    EyedropperColorPane(wxControl* item, int32_t sampleMessage)
        : Base(item, nullptr), m_sampleMessage(sampleMessage)
    {
    }

    void ListenToMessage(int32_t message, void* parameter) override
    {
        if (message != m_sampleMessage) {
            Base::ListenToMessage(message, parameter);
            return;
        }
        if (!parameter)
            return;
        uint8_t bytes[4] = {};
        ColorSpec spec;
        if (SampleColorSpec(*static_cast<const EyedropperSample*>(parameter), spec, bytes))
            Base::ListenToMessage(kPaneColorMessage, &spec);
    }

    int32_t GetSampleMessage() const { return m_sampleMessage; }

private:
    int32_t m_sampleMessage;
};
