#pragma once
// The main window's button that shows or hides the colour-library side panel: a picture
// push button whose click sends 17226 (the window's own meaning) instead of 18150. As the
// window creates it, the button starts enabled exactly when the bounds it is created with
// are empty (right equal to left and bottom equal to top): kept as the window has it.

#include "framework/panes/PicturePushButtonPane.h"
#include "platform/psapi/PSTypes.h"

inline constexpr int32_t kShowLibraryPanelMessage = 17226;

class ColorationsShowLibPane : public PicturePushButtonPane
{
public:
    ColorationsShowLibPane(wxControl* item, int32_t normalPicture, int32_t pressedPicture,
                           int32_t disabledPicture, const VRect& bounds);
    ~ColorationsShowLibPane() override;

    // Only a user's click counts: it sends 17226 with no parameter while the button itself
    // is deaf. Every other notification, the first pre-selection included, is dropped here
    // and never reaches the dialog manager's own handling, so the button's activation is
    // left as the window set it.
    void Notify(jovADMNotifier* notifier) override;

    bool GetInitialEnabled() const { return m_initialEnabled != 0; }
};
