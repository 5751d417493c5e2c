#pragma once
// A slider of the filter editor bound to one number of the filter being edited. The
// filter list's binding message hands it the filter; a filter that carries the number
// enables the slider at the filter's value, any other disables it. Moving the slider
// writes the number into the filter in place and reports it, so the separation preview
// recomputes; the linked number field follows through the quiet set-value message.
//
// How a slider records undo differs by number, so it is a choice of the subclass:
// none (the median radius, which writes at every step), or one undo state on the
// filter's separation before each write.

#include "framework/panes/SliderPartsPane.h"
#include "plugins/kalidor/filterpanes/SepFilterValue.h"

class CSeparation;
class CSeparationFilter;

class SepFilterSliderPane : public SliderPartsPane
{
public:
    struct Setup
    {
        SepFilterValue value;
        int32_t reportCode = 0;
        int32_t minimum = 0;
        int32_t maximum = 0;
        int32_t parts = 1;
        bool recordsUndo = true;
        // The CMY sliders tell their fields the bound value; the others' fields bind themselves.
        bool echoOnBinding = false;
        // Dragging writes the filter at every step (else only when the drag ends).
        bool writesWhileDragging = false;
    };

    SepFilterSliderPane(wxControl* item, Setup setup);
    ~SepFilterSliderPane() override;

    void Notify(jovADMNotifier* notifier) override;
    void ListenToMessage(int32_t message, void* parameter) override;
    // Writes the filter (when it carries the number), then reports the value.
    void Broadcast(int32_t value) override;

    // One undo state on the filter's separation, dropped again or kept; nothing without
    // a separation.
    virtual int16_t BeginChange(bool clearRedo);
    virtual void CancelChange();
    virtual void CommitChange();

    CSeparationFilter* GetFilter() const { return m_filter; }

protected:
    virtual void Bind(CSeparationFilter* filter);

    Setup m_setup;
    CSeparationFilter* m_filter = nullptr;
    CSeparation* m_undoTarget = nullptr;
};
