#pragma once
// "Deactivate protection" (dialog 16024): the password of a locked colour library or
// coloration. The opener puts the accepted stored values in the list (one per locked
// object) before Modal. "Ok" with an empty typed text, or with an empty list, beeps and
// stays open; otherwise the dialog ends with 1 as soon as the typed text matches one
// accepted value (VerifyLibraryPassword: a value in the hashed form is verified as a
// hash, any other compared byte for byte, case counting), and beeps when none does.
// "Cancel" ends it with 2.
//
// The field is a password item; what was typed is wiped from it and from password when
// the dialog object goes, and never reaches a log or an alert.

#include "libs/utilities/NString.h"
#include "plugins/colorations/dialogs/OneLineDialog.h"

#include <cstdint>
#include <string>
#include <vector>

inline constexpr int32_t kUnlockDialogID = 16024;
inline constexpr char kUnlockDialogPositionKey[] = "Interface.DialogPosition.Unlock";

class ColorLibraryUnlockDialog : public OneLineDialog
{
public:
    enum Item : int32_t {
        kPasswordField = 3,
        kPasswordLabel = 4,
        kSeparator = 5,
    };

    ColorLibraryUnlockDialog() : OneLineDialog(kPasswordField) {}
    ~ColorLibraryUnlockDialog() override;

    // Appends a copy of an accepted stored value (what is also called AddPassword).
    void AddAcceptedPassword(const NString& stored);
    size_t AcceptedPasswordCount() const { return m_accepted.size(); }
    // Whether the typed text opens: not empty, and matching an accepted value.
    bool Accepts(const std::string& typed) const;

    int32_t Init() override;

    NString password;

private:
    std::vector<std::string> m_accepted;

protected:
    bool Accept() override;
    void BeforeDestroy() override;
};
