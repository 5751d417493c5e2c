#pragma once
// "New setting" (dialog 16026): the name of a new coloration setting. Centred on the
// opener's rectangle; "Ok" takes the field (at most 255 bytes, cut at a character) into
// name and ends with 1, an empty field giving an empty name; "Cancel" ends with 2.

#include "libs/adm/ADMRecords.h"
#include "libs/utilities/NString.h"
#include "plugins/colorations/dialogs/OneLineDialog.h"

#include <cstdint>

inline constexpr int32_t kNewSettingDialogID = 16026;

class ColorationNewSettingsDialog : public OneLineDialog
{
public:
    enum Item : int32_t {
        kNameField = 3,
        kNameLabel = 4,
        kSeparator = 5,
    };

    explicit ColorationNewSettingsDialog(const _t_ADMRect& openerRect)
        : OneLineDialog(kNameField), openerRect(openerRect)
    {
    }

    int32_t Init() override;

    _t_ADMRect openerRect;
    NString name;

protected:
    bool Accept() override;
};
