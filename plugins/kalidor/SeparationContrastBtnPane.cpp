/*
 * Runs a picture button that is usable only while there is a current separation item. It starts
 * disabled, follows kSepCurrentItem messages, and answers a click by broadcasting kSepContrast.
 */
#include "plugins/kalidor/SeparationContrastBtnPane.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "plugins/kalidor/KalidorMessages.h"

#include <wx/control.h>

SeparationContrastBtnPane::SeparationContrastBtnPane(wxControl* item, int32_t normalPicture,
                                                     int32_t pressedPicture, int32_t disabledPicture)
    : PicturePushButtonPane(item, normalPicture, pressedPicture, disabledPicture, nullptr, false, false)
{
    sADMItem.Enable(m_item, 0);
}

SeparationContrastBtnPane::~SeparationContrastBtnPane() = default;

void SeparationContrastBtnPane::Broadcast()
{
    // The message carries no item, so the receiver must know the current one itself.
    BroadcastQuietly(KalidorMessages::kSepContrast, nullptr);
}

void SeparationContrastBtnPane::ListenToMessage(int32_t message, void* parameter)
{
    // Only whether the parameter is null matters here; it is never dereferenced. The message stops
    // at this button, while all others go to the base class.
    if (message == KalidorMessages::kSepCurrentItem)
        sADMItem.Enable(m_item, parameter ? 1 : 0);
    else
        PicturePushButtonPane::ListenToMessage(message, parameter);
}
