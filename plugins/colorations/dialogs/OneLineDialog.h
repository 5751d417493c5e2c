#pragma once
// The frame of the small dialogs that ask for one line of text (lock, unlock, new
// setting): the shared look, the field that takes the focus with its text selected when
// the dialog shows, "Ok" ending with 1 when the dialog accepts what was typed (else a beep,
// and the dialog stays open), "Cancel" ending with 2, and the panes of items 1 and 2.

#include "framework/panes/BaseADMDialog.h"

#include <cstdint>
#include <initializer_list>

class PushButtonPane;

class OneLineDialog : public BaseADMDialog
{
public:
    static constexpr int32_t kOk = 1;
    static constexpr int32_t kCancel = 2;

    ~OneLineDialog() override;

    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;

protected:
    explicit OneLineDialog(int32_t field) : m_field(field) {}
    // The look and the buttons; the labels right-justified, the separator coloured.
    void InitLook(std::initializer_list<int32_t> labels, int32_t separator);
    // "Ok": true ends the dialog with 1.
    virtual bool Accept() = 0;
    // Before the panes go, while the dialog still stands.
    virtual void BeforeDestroy() {}
    bool HasPanes() const { return m_okPane != nullptr; }

private:
    void DeletePanes();

    int32_t m_field;
    PushButtonPane* m_okPane = nullptr;
    PushButtonPane* m_cancelPane = nullptr;
};
