#pragma once
// The question of a name clash while colorations are gathered: the coloration already in
// the list (left: its name in the bold dialog font, centred on item 2, its location on
// item 5) and the incoming one (its location on item 8). "Mantener ambos" (item 1) keeps
// both, "Eliminar" under the left one (item 4) deletes it, "Eliminar" under the right one
// (item 7) drops the incoming one; the box "Aplicar a todos" (item 9) makes the answer the
// one of every further clash of the run. The dialog has neither a default nor a cancel
// item: only one of the three buttons ends it on purpose.

#include "framework/panes/BaseADMDialog.h"

#include <cstdint>
#include <string>

class CheckBoxPane;
class NColoration;
class PushButtonPane;
struct SPPlugin;

class ColorationsDuplicateDialog : public BaseADMDialog
{
public:
    static constexpr int32_t kDialogID = 16028;
    static constexpr int32_t kKeepBoth = 1;
    static constexpr int32_t kFoundName = 2;
    static constexpr int32_t kDeleteFound = 4;
    static constexpr int32_t kFoundLocation = 5;
    static constexpr int32_t kDropIncoming = 7;
    static constexpr int32_t kIncomingLocation = 8;
    static constexpr int32_t kApplyToAllBox = 9;
    static constexpr int32_t kSectionTitle = 10;
    static constexpr int32_t kFirstRule = 11;
    static constexpr int32_t kSecondRule = 12;

    // plugin gives the location texts; the colorations stay the caller's.
    ColorationsDuplicateDialog(SPPlugin* plugin, const NColoration& found, const NColoration& incoming);
    ~ColorationsDuplicateDialog() override;

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void OnDestroy() override;

    bool ApplyToAll() const { return m_applyToAll; }

private:
    void DeletePanes();

    SPPlugin* m_plugin;
    const NColoration& m_found;
    const NColoration& m_incoming;
    bool m_applyToAll = false;
    PushButtonPane* m_buttons[3] = {};
    CheckBoxPane* m_boxPane = nullptr;
};

// The text of a location code on the dialog: 16230 embedded, 16231 local, 16232 remote,
// empty for any other code.
std::string DuplicateLocationText(SPPlugin* plugin, int32_t locationCode);
