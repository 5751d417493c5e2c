#pragma once
// The lock of a library view (item 68): a 12 x 12 picture shown while the view's library
// has a stored password, following every 17435 (the view's record set, or none).

#include "framework/panes/PicturePane.h"

#include <cstdint>

class ColorLibraryLockIconPane : public PicturePane
{
public:
    static constexpr int32_t kPicture = 16210,
                             kDarkPicture = 17210; // the dark pictures for mid and dark grey
    static constexpr int32_t kLibraryChanged = 17435;

    ColorLibraryLockIconPane(wxControl* item, int32_t pictureID, bool framed);
    ~ColorLibraryLockIconPane() override;

    ItemPane* Clone() override;
    void Draw(NDrawer* drawer) override;
    void ListenToMessage(int32_t message, void* parameter) override;

    bool ShowsLock() const { return m_showLock != 0; }
    // The lock's picture for the panel's brightness.
    static int32_t LockPicture();

private:
    int32_t m_picture;
    bool m_framed;
    uint8_t m_showLock = 0;
};
