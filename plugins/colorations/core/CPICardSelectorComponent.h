#pragma once
// The rectangle component over the preview of a coloration card (the card layer is its
// host layer): a click picks the card element under the pointer and frames it with the
// guide lines. It broadcasts select 18256 and deselect 18257 (a click on empty card with
// a selection), double-click 18258 and right-click 18259, each with the element (none
// for deselect). Told 18256 or 18257 itself, it shows or clears the element and passes
// the message on. A tracking call that arrives while one is running is ignored.
//
// Dialog thread only.

#include "plugins/colorations/core/CPIRectComponent.h"

#include <array>
#include <cstdint>

class CardCalls;

class CPICardSelectorComponent : public CPIRectComponent
{
public:
    static constexpr std::array<int32_t, 4> kDefaultSelectorCodes{18256, 18257, 18258, 18259};
    static constexpr uint32_t kDoubleClick = 0x0800;

    CPICardSelectorComponent();
    ~CPICardSelectorComponent() override;

    // Frames the element (none clears the frame) and refreshes the view (-1 all).
    virtual void SetSelected(void* element, int32_t viewId);
    void* GetSelection() const { return m_selection; }
    void* GetShown() const { return m_shown; }
    bool IsBusy() const { return m_busy; }

    // The guide lines while an element is shown, else nothing; 0.
    int16_t Draw(const VRect& visible, double zoom, int32_t viewId, NDrawer* drawer, void* extra1,
                 void* extra2) override;
    // True when the event was looked at, false while busy or with the space bar held.
    bool Track(VPoint scrollOrigin, double zoom, int32_t viewId, uint8_t& continueFlag, uint8_t& cursorFlag,
               jovADMTracker* tracker, void* extra1, void* extra2) override;
    // Over the selector's own four codes only.
    void ReplaceMessage(int32_t oldCode, int32_t newCode) override;
    void ListenToMessage(int32_t message, void* parameter) override;

    // Set while a tracking call runs; tests hold it to show the guard.
    void SetBusyForTest(bool busy) { m_busy = busy; }

private:
    CardCalls* Card() const;

    bool m_busy = false;
    void* m_selection = nullptr;
    void* m_shown = nullptr;
    std::array<int32_t, 4> m_selectorCodes = kDefaultSelectorCodes;
};
