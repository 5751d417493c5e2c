#pragma once
// The arrow menu of the colorations preview: one checkable entry (Ctrl+Y) that switches
// the proofing of the current coloration ("Active" of its proofing record) and tells
// everyone with 17123. The check mark follows the channel view's 17321 and 17322; the
// current coloration is the one of 17116 or 17123. The key itself belongs to the main
// window: this pane claims no command.

#include "framework/panes/ArrowMenuButtonPane.h"
#include "libs/utilities/CCommander.h"

#include <cstdint>

class NColoration;

class ColorationsPreviewOptionsPane : public ArrowMenuButtonPane, public CCommander
{
public:
    static constexpr int32_t kProofEntry = 0;
    static constexpr int32_t kProofText = 16107;
    enum Message : int32_t {
        kCurrentColoration = 17116,
        kColorationChanged = 17123,
        kProofingOn = 17321,
        kProofingOff = 17322,
    };

    ColorationsPreviewOptionsPane(wxControl* item, bool enableAtInit);
    ~ColorationsPreviewOptionsPane() override;

    // Leaves the item's enabled state as it is.
    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void ListenToMessage(int32_t message, void* parameter) override;

    // The proofing switched on or off for the current coloration (none: only the mark).
    virtual void OnMenuChoice(int32_t index);
    virtual void Check(int32_t index);
    virtual void Uncheck(int32_t index);
    bool IsChecked(int32_t index) const;

    NColoration* Current() const { return m_current; }

private:
    NColoration* m_current = nullptr;
};
