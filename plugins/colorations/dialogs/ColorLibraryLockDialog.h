#pragma once
// "Activate protection" (dialog 16023): the password with which the user locks a colour
// library or a coloration against editing, typed twice. "Ok" ends the dialog with 1 when
// both fields hold the same bytes (case counts; two empty fields too), else it beeps and
// stays open; "Cancel" ends it with 2. The opener reads password after 1.
//
// Both fields are password items (their characters are not shown). What was typed is
// wiped from the fields when the dialog closes; it never reaches a log or an alert.

#include "libs/utilities/NString.h"
#include "plugins/colorations/dialogs/OneLineDialog.h"

#include <cstdint>

inline constexpr int32_t kLockDialogID = 16023;
inline constexpr char kLockDialogPositionKey[] = "Interface.DialogPosition.Lock";

class ColorLibraryLockDialog : public OneLineDialog
{
public:
    enum Item : int32_t {
        kPasswordField = 3,
        kConfirmationField = 4,
        kPasswordLabel = 5,
        kConfirmationLabel = 6,
        kSeparator = 7,
    };

    ColorLibraryLockDialog() : OneLineDialog(kPasswordField) {}

    int32_t Init() override;

    NString password;

protected:
    bool Accept() override;
    void BeforeDestroy() override;
};
