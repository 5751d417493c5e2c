#pragma once
// A small triangle pointing left (state 0), right (2) or down (1 high, 3 low) that the
// user clicks through its allowed states; each click broadcasts the new state (an
// int32, 18056 unless renumbered). It is drawn in the panel's text colour with a
// one-pixel edge of the opposite grey above it, and not at all while disabled.

#include "framework/panes/ItemADMPane.h"

#include <array>
#include <cstdint>

struct _cairo;

class DisclosureTrianglePane : public ItemADMPane
{
public:
    static constexpr int32_t kStateMessage = 18056;

    // At least one state must be allowed (std::invalid_argument otherwise): a click could
    // never find the next state.
    DisclosureTrianglePane(wxControl* item, int32_t state, bool allow0, bool allow1, bool allow2, bool allow3,
                           void* userData, bool enabled);
    ~DisclosureTrianglePane() override;

    int32_t Init() override;
    void Draw(NDrawer* drawer) override;
    void Notify(jovADMNotifier* notifier) override;
    ItemPane* Clone() override;

    virtual void BroadcastState();
    virtual void CopySettings(DisclosureTrianglePane* source);
    virtual void ReplaceMessage(int32_t oldMessage, int32_t newMessage);

    int32_t GetState() const { return m_state; }
    // The next allowed state after the current one, as a click moves it.
    int32_t NextState() const;

    // The triangle of a state on an item of the size, enabled or not, as Draw paints it:
    // corners from the item's centre, filled twice (the edge grey one pixel higher).
    static void Paint(struct _cairo* cr, int32_t width, int32_t height, int32_t state, double textGrey);

private:
    uint8_t m_needsInit = 1;
    uint8_t m_initiallyEnabled;
    int32_t m_state;
    std::array<uint8_t, 4> m_allowed;
    int32_t m_stateMessage = kStateMessage;
};
