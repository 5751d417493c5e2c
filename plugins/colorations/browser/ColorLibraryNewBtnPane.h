#pragma once
// The edit button of a library view: its menu offers new colour, cut, copy, add to copy,
// paste, duplicate, delete, import, export, protect, unprotect and reading colours with
// the instrument (spot by spot, or stripes), each sent to the view's swatch grid as 17411
// with the entry's position. The Ctrl+Alt shortcuts of the editing entries are obeyed
// through the command chain while the view is the target (or nothing is).
//
// The button also keeps the process-wide colour reading: at most one view reads from the
// instrument at a time (IsReading, GetReadingPane, StartReading, StopReading, ResetReading).

#include "framework/panes/PictureMenuButtonPane.h"
#include "libs/utilities/CCommander.h"
#include "plugins/colorations/browser/ColorLibraryViewContainerPane.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class CVDBMarked;

class ColorLibraryNewBtnPane : public PictureMenuButtonPane, public CCommander
{
public:
    // The entries' positions are the grid's command codes (ColorLibraryViewContainerPane::Command);
    // 7, 10, 13 and 16 are separators.
    static constexpr int32_t kEntryCount = 18;
    static constexpr int32_t kCommandMessage = 17411;
    static constexpr int32_t kSelectionCountChanged = 17433, kLibraryChanged = 17435,
                             kVisibleSetChanged = 17436, kSwatchesCut = 17441, kSwatchesCopied = 17442;

    // temporaryCopyPassword: the password in the clear with which the browser locks its
    // temporary copies (the plug-in setting when empty).
    ColorLibraryNewBtnPane(wxControl* item, CMemoryController* controller, int32_t normalPicture,
                           int32_t pressedPicture, int32_t disabledPicture,
                           std::string temporaryCopyPassword = {});
    ~ColorLibraryNewBtnPane() override;

    // The same button over a copy of its item, for a further library view.
    ItemPane* Clone() override;
    bool Track(jovADMTracker* tracker) override;
    void Broadcast(int32_t index) override;
    void ListenToMessage(int32_t message, void* parameter) override;
    bool ObeyCommand(uint32_t command, void* parameter) override;

    // A menu choice by position.
    void MenuChosen(int32_t index);
    // The entries' enabled states as the next menu shows them (separators false).
    std::array<bool, kEntryCount> EntryStates() const;
    // Enables the menu's entries as EntryStates says.
    void UpdateEntries();
    // The pane whose target state decides whether the shortcuts are taken (the view's grid).
    void SetView(ItemPane* view) { m_view = view; }

    bool IsLocked() const { return m_locked != 0; }
    bool IsCopyLocked() const { return m_copyLocked != 0; }
    int32_t MarkedCount() const { return m_markedCount; }

    // --- The process-wide colour reading ---
    static bool IsReading();
    static ColorLibraryNewBtnPane* GetReadingPane();
    // Forgets the reading without telling anyone (a new browser panel).
    static void ResetReading();
    // Switches the instrument to the measuring mode (the calibration dialog when it
    // cannot, for a given pane); then that pane's view reads: 17411 with 14.
    static void StartReading(ColorLibraryNewBtnPane* pane);
    // The reading view is told 17411 with 15; then nobody reads.
    static void StopReading();
    // The instrument's readiness and its calibration, replaceable for tests.
    using Ready = std::function<bool()>;
    using Calibrate = std::function<int16_t(ColorLibraryNewBtnPane* pane)>;
    static void SetInstrumentHooks(Ready ready, Ready modeSwitch, Calibrate calibrate);

private:
    void Send(int32_t command);

    uint8_t m_locked = 0;
    uint8_t m_copyLocked = 0;
    uint8_t m_clipboardFilled = 0;
    uint8_t m_reading = 0;
    int32_t m_markedCount = 0;
    std::string m_copyPassword;
    CMemoryController* m_controller;
    ItemPane* m_view = nullptr;
};
