#pragma once
// The preferences button under the separation list: a click or Ctrl+K (without Alt) runs
// the plug-in's preferences dialog; when it is accepted the production curve path goes
// out as text, so that the production curve stage loads it.

#include "framework/panes/PicturePushButtonPane.h"
#include "libs/utilities/CCommander.h"

#include <cstdint>

class SeparationPrefBtnPane : public PicturePushButtonPane, public CCommander
{
public:
    SeparationPrefBtnPane(wxControl* item, CMemoryController* controller, int32_t normalPicture,
                          int32_t pressedPicture, int32_t disabledPicture);
    ~SeparationPrefBtnPane() override;

    void Broadcast() override;
    bool ObeyCommand(uint32_t command, void* parameter) override;
    // The dialog's answer (1 when accepted).
    int32_t RunPreferences();
};
