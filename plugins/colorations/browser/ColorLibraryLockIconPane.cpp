/*
 * Shows a picture or an empty area depending on whether the current library has a password. The
 * library message sets a flag and invalidates the pane, and the next draw reads that flag. The
 * flag starts at 0, so nothing is shown until a message has named a protected library.
 */
#include "plugins/colorations/browser/ColorLibraryLockIconPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/GlobalsADMItem.h"
#include "libs/adm/jovADMDrawerSuite5.h"
#include "plugins/colorations/library/CVDBMarked.h"
#include "plugins/colorations/library/VDBLibrary.h"

ColorLibraryLockIconPane::ColorLibraryLockIconPane(wxControl* item, int32_t pictureID, bool framed)
    : PicturePane(item, pictureID, nullptr, framed), m_picture(pictureID), m_framed(framed)
{
    if (m_item)
        sADMItem.Size(m_item, 12, 12);
}

ColorLibraryLockIconPane::~ColorLibraryLockIconPane() = default;

int32_t ColorLibraryLockIconPane::LockPicture()
{
    const int32_t brightness = GetPanelBrightness();
    return brightness == 2 || brightness == 3 ? kDarkPicture : kPicture;
}

ItemPane* ColorLibraryLockIconPane::Clone()
{
    // The flag is not copied: the clone shows no lock until it hears a library message itself.
    return new ColorLibraryLockIconPane(CloneADMItem(), m_picture, m_framed);
}

void ColorLibraryLockIconPane::Draw(NDrawer* drawer)
{
    if (!IsVisible())
        return;
    if (m_showLock) {
        PicturePane::Draw(drawer);
        return;
    }
    if (!BeginPanelDraw(drawer))
        return;
    _t_ADMRect local{};
    sADMItem.GetLocalRect(m_item, &local);
    // The area is wiped so that a lock drawn earlier does not stay on the panel.
    jovADMDrawerSuite5().ClearRect(drawer, &local);
    EndPanelDraw(drawer);
}

void ColorLibraryLockIconPane::ListenToMessage(int32_t message, void* parameter)
{
    if (message != kLibraryChanged) {
        PicturePane::ListenToMessage(message, parameter);
        return;
    }
    bool locked = false;
    if (const auto* records = static_cast<CVDBMarked*>(parameter))
        try {
            locked = records->GetDatabase() && VDBHasPassword(records->GetDatabase());
        } catch (const fbl::xException&) {
            // A library whose password cannot be read counts as unlocked.
            locked = false;
        }
    m_showLock = locked ? 1 : 0;
    UpdateAndInvalidate();
}
