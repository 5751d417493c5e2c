#pragma once
// An icon button with two states, off and on, each drawn with its own normal,
// pressed and disabled pictures. Every click flips the state and sends the click
// message with the new state (a 32-bit 0 or 1).

#include "framework/panes/IconPushButtonPane.h"

class IconPushToggleButtonPane : public IconPushButtonPane
{
public:
    IconPushToggleButtonPane(wxControl* item, int32_t offNormal, int32_t offPressed, int32_t offDisabled,
                             int32_t onNormal, int32_t onPressed, int32_t onDisabled, void* userData,
                             bool enabled);
    ~IconPushToggleButtonPane() override;

    // A new button on a copy of the item with the six pictures and the enabled state;
    // the state starts off.
    ItemPane* Clone() override;
    void Draw(NDrawer* drawer) override;
    void Notify(jovADMNotifier* notifier) override;

    virtual void ReportClick();
    // The base button's settings and the six pictures, not the state.
    virtual void CopySettings(IconPushToggleButtonPane* source);
    virtual int32_t GetState() const { return m_state; }
    // Stores the state and redraws; sends nothing.
    virtual void SetState(int32_t state);

private:
    // The state's three pictures become the ones the base button draws.
    void TakeStatePictures();

    int32_t m_state = 0;
    int32_t m_offNormal;
    int32_t m_offPressed;
    int32_t m_offDisabled;
    int32_t m_onNormal;
    int32_t m_onPressed;
    int32_t m_onDisabled;
};
