#pragma once
// An information message that the user can stop from showing again: a title (item 4, in
// the bold dialog font, centred), the message (item 5), the box "Do not show again this
// message" (item 3), "Continue" (item 1, the default) and "Cancel" (item 2, the cancel
// item). The box is remembered under a preference key, but only when the user went on:
// a cancel never stores it.

#include "framework/panes/BaseADMDialog.h"

#include <cstdint>
#include <string>

class CheckBoxPane;
class PushButtonPane;

class ColorationsMessageInfoDialog : public BaseADMDialog
{
public:
    static constexpr int32_t kContinue = 1;
    static constexpr int32_t kCancel = 2;
    static constexpr int32_t kDoNotShowBox = 3;
    static constexpr int32_t kTitleItem = 4;
    static constexpr int32_t kMessageItem = 5;

    ColorationsMessageInfoDialog(std::string title, std::string message)
        : m_title(std::move(title)), m_message(std::move(message))
    {
    }
    ~ColorationsMessageInfoDialog() override;

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;

    // The box's state when the dialog ended.
    bool DoNotShowAgain() const { return m_doNotShow; }

private:
    void DeletePanes();

    std::string m_title;
    std::string m_message;
    bool m_doNotShow = false;
    PushButtonPane* m_continuePane = nullptr;
    PushButtonPane* m_cancelPane = nullptr;
    CheckBoxPane* m_boxPane = nullptr;
};

// The message of the two text numbers (0: none) in the dialog, unless the key already
// holds Y (then 1 at once, nothing shown). 1 with the box ticked stores Y under the key.
// The item that closed the dialog: 1 go on, 2 cancel.
int32_t ShowMessageInfo(SPPlugin* plugin, int32_t dialogID, int32_t titleText, int32_t messageText,
                        const char* key);
