#pragma once
// The small arrow menu under a preview of the separation editor: it chooses what the
// preview shows (its mode, the checked entry) and switches the production simulation.
// Each choice is broadcast with the preview's id as the first 32 bits of the value, so
// the chain's stages keep one mode per preview. Ctrl+Y switches the simulation; the key
// is never claimed, so the options of both previews switch together.

#include "framework/panes/ArrowMenuButtonPane.h"
#include "libs/utilities/CCommander.h"

#include <cstdint>

class PreviewPane;

class SeparationPrewOptionsPane : public ArrowMenuButtonPane, public CCommander
{
public:
    // Menu entries: 0 original, 1 separated colours, 2 colours not separated, 3 separator,
    // 4 colour, 5 greys, 6 mask, 7 plain-ink mask, 8 separator, 9 production simulation.
    static constexpr int32_t kEntryCount = 10;
    static constexpr int32_t kSimulateEntry = 9;
    static constexpr int32_t kNoMode = -1;

    // The mode's entry starts checked; a mode that names no mode entry (a separator, the
    // simulation, anything outside the menu) leaves every entry unchecked. The profile
    // name goes with the original (entry 0); one that does not fit 256 bytes counts as none.
    SeparationPrewOptionsPane(wxControl* item, int32_t mode, PreviewPane* preview, const char* profileName);
    ~SeparationPrewOptionsPane() override;

    // Tells the stages the preview's mode (when it has one), then enables the button.
    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    bool ObeyCommand(uint32_t command, void* parameter) override;

    virtual void OnMenuChoice(int32_t index);
    virtual void BuildMenu();

    // True for the entries that are a mode of the preview.
    static bool IsModeEntry(int32_t index);
    // The broadcast code of an entry, 0 for a separator or an index outside the menu.
    static int32_t MessageOfEntry(int32_t index);

    int32_t GetMode() const { return m_mode; }
    bool IsSimulating() const { return m_simulate != 0; }
    const char* GetProfileName() const { return m_profileName; }

private:
    // The check marks follow the mode and the simulation flag.
    void UpdateChecks();
    void ToggleSimulation();

    int32_t m_mode;
    uint8_t m_simulate = 0;
    bool m_started = false;
    PreviewPane* m_preview;
    char m_profileName[256] = {};
};
