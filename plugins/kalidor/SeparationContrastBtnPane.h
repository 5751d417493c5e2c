#pragma once
// The contrast button under the separation list: enabled only while the list has one
// current item; a click asks the list for the contrast dialog.

#include "framework/panes/PicturePushButtonPane.h"

class SeparationContrastBtnPane : public PicturePushButtonPane
{
public:
    SeparationContrastBtnPane(wxControl* item, int32_t normalPicture, int32_t pressedPicture,
                              int32_t disabledPicture);
    ~SeparationContrastBtnPane() override;

    void Broadcast() override;
    void ListenToMessage(int32_t message, void* parameter) override;
};
