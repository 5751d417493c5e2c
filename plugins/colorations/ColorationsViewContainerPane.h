#pragma once
// The list of the document's colorations in the main window: one cell per coloration of
// the run's current set, drawn from the coloration row layout, with its own message
// numbers (17100-17123), row selection that tells the window which coloration is current
// (17116, only while one row is selected), the keyboard (Home, End, Page Up and Down, Up
// and Down with Shift extending), a double-click that renames in place or opens the
// coloration options (each one undo step of the coloration, dropped when nothing
// changed), drops refused on locked colorations, the colour library link, and the
// coloration made from the document's channels.
//
// The set, the marked list over it, the layout and the filler are the window's; the
// plug-in object is borrowed. A locked coloration refuses the double-click.
//
// The list commands of 17111 (code): New (0), Duplicate (1), Delete (2) and Sort (4); the
// copies are always unlocked and without password. The other codes come with their
// dialogs and change nothing yet.

#include "framework/panes/ViewContainerPaneDD.h"
#include "libs/utilities/CCommander.h"
#include "libs/utilities/NString.h"
#include "plugins/colorations/core/ColorationsRowFill.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ColorationsPlugin;
class NColoration;
class NColorations;
class NColorationsMarked;

class ColorationsViewContainerPane : public ViewContainerPaneDD, public CCommander
{
public:
    // The list's message numbers.
    enum Message : int32_t {
        kScrollFirst = 17100,
        kOutput = 17110,
        kListCommand = 17111,
        kLibraryCommand = 17112,
        kSelectRow = 17114,
        kCurrentColoration = 17116,
        kSelectionCount = 17117,
        kStartEdit = 17118,
        kSetAnnounced = 17119,
        kRedraw = 17120,
        kDeleted = 17121,
        kAdded = 17122,
        kEdited = 17123,
        kLibraryOpened = 17221,
        kLockChanged = 17315,
        kUndone = 17319,
        kOptionsAccepted = 17448,
    };
    static constexpr int32_t kOptionsDialogID = 16022;

    struct Names
    {
        NString newName;    // new colorations (16070)
        NString copyWord;   // copies (16060)
        NString background; // the background item of colorations from the document (16071)
    };

    ColorationsViewContainerPane(ColorationsPlugin* plugin, wxControl* item, CMemoryController* controller,
                                 NColorationsMarked* marked, CLayout* layout, CLayoutFillData* filler,
                                 const Names& names, int32_t storageFolders);
    ~ColorationsViewContainerPane() override;

    int32_t Init() override;
    void Draw(NDrawer* drawer) override;
    bool Track(jovADMTracker* tracker) override;
    bool ReceiveDrop(DragAndDropADMPane* source, CDataContainer* dragData, int32_t modifiers,
                     int32_t point) override;
    void BroadcastCellSelected(int32_t cell) override;
    void BroadcastItemEdit(ViewCellRecord& record) override;
    void ListenToMessage(int32_t message, void* parameter) override;
    bool ObeyCommand(uint32_t command, void* parameter) override;

    // A row became selected (-1: a click outside the rows): with no row selected the
    // current coloration becomes none, with one the row's (unchanged for -1), and both
    // are told (17116); with several nothing changes.
    virtual void NotifyRowSelected(int32_t row);
    // An in-place edit ended (the editor's answer or a drop): a renamed coloration keeps a
    // valid new name, else gets its old one back; an edited item of it is announced.
    virtual void ItemEdited(ViewCellRecord& record);
    // A coloration of the document's channels appended to the set, named, selected and
    // announced; null without a view.
    virtual NColoration* NewColorationFromDocument(void* view);

    // Command codes of 17111.
    enum Command : int32_t { kNew = 0, kDuplicate = 1, kDelete = 2, kSort = 4 };
    static constexpr int32_t kDeleteQuestion = 16260;
    // Save selection (11: profile embedding 16, 12: 8) and Save all (13: 16, 14: 8): the
    // suggested name from the set's and the coloration's names (reserved characters
    // replaced), the user's choice used as given with the format's extension ("xcm"; the
    // old "xcl" format is read only: nothing is written and the export alert shows -1).
    // The result: 0, the writer's code, -1 for "xcl", or the chooser's when cancelled.
    int32_t SaveColorations(int32_t command);
    // How the file to save is chosen: 0 with the path (given the suggested one).
    using SaveChooser = std::function<int16_t(std::string& path, const std::string& extension)>;
    void SetSaveChooser(SaveChooser chooser) { m_saveChooser = std::move(chooser); }
    static constexpr int32_t kExportFailedText = 16012, kPartWord = 16072;
    // Runs a command of 17111.
    virtual void RunCommand(int32_t command);
    // The random source of the hue turn of a New made from a selected coloration (the
    // system's clock-seeded one unless replaced).
    using RandomSource = std::function<uint32_t()>;
    void SetRandomSource(RandomSource source) { m_random = std::move(source); }
    // Whether Delete goes on (the question 16260; tests replace it).
    using DeleteQuestion = std::function<bool()>;
    void SetDeleteQuestion(DeleteQuestion question) { m_deleteQuestion = std::move(question); }

    // The edit lock. Lock: the selected unlocked colorations take the password typed in
    // "Activate protection" (16023). Unlock: the selected old binary colorations are
    // converted or duplicated as the question 16267 answers; the others are unlocked
    // when the password typed in "Deactivate protection" (16024) is their own, byte for
    // byte (no dialog when every selected password is empty). Each change is an undo step.
    void LockSelected();
    void UnlockSelected();
    // The questions and dialogs of the lock (the plug-in's own unless replaced).
    struct LockDialogs
    {
        // 1 with the password typed twice.
        std::function<int32_t(NString& password)> lock;
        // 1 with the typed password, which matched one of the accepted ones.
        std::function<int32_t(const std::vector<NString>& accepted, NString& typed)> unlock;
        // The old-format question: 1 convert, 0 duplicate, anything else nothing.
        std::function<int32_t()> oldFormat;
        // Whether a coloration without a password is unlocked (16265).
        std::function<bool()> noPassword;
    };
    void SetLockDialogs(LockDialogs dialogs) { m_lockDialogs = std::move(dialogs); }
    static constexpr int32_t kNoPasswordQuestion = 16265, kOldFormatQuestion = 16267, kConvertButton = 16270,
                             kDuplicateButton = 16271;

    // The context menu: its entries by index (separators included), which are enabled for
    // the selection now, and what a chosen entry does.
    enum ContextEntry : int32_t {
        kMenuUndo = 0,
        kMenuRedo = 1,
        kMenuNew = 3,
        kMenuDuplicate = 4,
        kMenuDelete = 5,
        kMenuSort = 7,
        kMenuInformation = 9,
        kMenuHue = 11,
        kMenuLoad = 13,
        kMenuSaveSelection16 = 14,
        kMenuSaveSelection8 = 15,
        kMenuSaveAll16 = 16,
        kMenuSaveAll8 = 17,
        kMenuLock = 19,
        kMenuUnlock = 20,
        kMenuStoreEmbedded = 22,
        kMenuStoreLocally = 23,
        kMenuEntries = 24,
    };
    std::array<bool, kMenuEntries> ContextEnabling() const;
    void RunContextEntry(int32_t entry);
    // A context click: the clicked row selected when it was not, the menu shown at the
    // click and its choice run.
    void BroadcastCellContext(ViewCellRecord& record) override;

    NColorations* Colorations() const;
    NColoration* ColorationAt(int32_t row) const;
    NColoration* Current() const { return m_current; }
    bool LibraryOpen() const { return m_libraryOpen; }
    const Names& GetNames() const { return m_names; }

    // The coloration options dialog of a double-click (its result: 1 accepted). Until
    // that dialog is part of the plug-in the list's own answers Cancel; tests replace it.
    using OptionsDialog = std::function<int32_t(ColorationsViewContainerPane& list, NColoration& coloration)>;
    void SetOptionsDialog(OptionsDialog dialog) { m_optionsDialog = std::move(dialog); }

protected:
    void Redraw();
    // Selects the row alone (or adds it with extend), tells, scrolls to it and redraws.
    void SelectRow(int32_t row, bool extend);
    int32_t FirstSelected() const;
    int32_t LastSelected() const;
    // The old-format conversion: the last character of the name dropped, unlocked, at the
    // default location and marked converted.
    void ConvertOldColoration(NColoration& coloration);
    // The double-click's lock rules: false when the coloration stays locked (its undo
    // step is then discarded) or was duplicated instead.
    bool UnlockForEdit(NColoration& coloration);
    // Closes an open name editor first; the set the command works on (null without one).
    NColorations* CloseEditorOn();
    void NewColoration();
    void DuplicateSelected();
    void DeleteSelected();
    void SortByName();
    // After colorations were added from first to last: those rows selected, the last one
    // told, the set announced and the last row shown.
    void ShowAddedRows(int32_t first, int32_t last);
    // The "Location" new and copied colorations get: the default settings', else embedded.
    std::string DefaultLocation() const;

private:
    ColorationsPlugin* m_plugin;
    Names m_names;
    int32_t m_storageFolders;
    NColoration* m_current = nullptr;
    bool m_libraryOpen = false;
    OptionsDialog m_optionsDialog;
    RandomSource m_random;
    DeleteQuestion m_deleteQuestion;
    LockDialogs m_lockDialogs;
    SaveChooser m_saveChooser;
};
