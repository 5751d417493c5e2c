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
// The list commands of 17111 (code): New (0), Duplicate (1), Delete (2), Sort (4),
// Information (6), Load (10) and the four saves (11-14); the copies are always unlocked
// and without password. 17110 runs the multicoloration output, 17112 the colour-library
// commands (only while a library is open). The dialogs other parts of the plug-in bring
// (information, multicoloration page set-up, library synchronisation) are seams here that
// answer Cancel until they are given.

#include "framework/panes/ViewContainerPaneDD.h"
#include "libs/utilities/CCommander.h"
#include "libs/utilities/NString.h"
#include "plugins/colorations/core/ColorationsRowFill.h"
#include "plugins/colorations/core/MissingFileAnswers.h"
#include "plugins/colorations/dialogs/ColorationEditLock.h"
#include "plugins/colorations/library/VDBLibrary.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ColorationCheckDialogs;
class StdContextualPopup;
class ColorationsPlugin;
class NColoration;
class NColorations;
class NColorationsMarked;

// The open colour library as the main window hands it to the list: a counted reference to
// its database, none while the library panel's active view holds no library.
struct ColorationsLibraryLink
{
    VDBDatabaseRef database;
};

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
    enum Command : int32_t { kNew = 0, kDuplicate = 1, kDelete = 2, kSort = 4, kInformation = 6, kLoad = 10 };
    static constexpr int32_t kDeleteQuestion = 16260;
    // Load (10): the file the user picks ("xcm", "xcl" or "ccl" in any letter case; any
    // other is ignored) read into a set of its own, adapted to the document, given the
    // forced settings when they are in force, its profiles registered (installed with
    // "Interface.AutoInstallProfiles"), checked, and appended under free names, unlocked,
    // at the default location. A reader's error shows 16013 with its code and changes
    // nothing. The result: 0 (also for a cancel or an ignored file) or the reader's code.
    int32_t LoadColorations();
    // How the file to load is chosen: 0 with the path.
    using OpenChooser = std::function<int16_t(std::string& path)>;
    void SetLoadChooser(OpenChooser chooser) { m_loadChooser = std::move(chooser); }
    // How the user is asked for a file a loaded file names but that is missing (the
    // open dialog with 16921 and the missing file's name unless replaced).
    void SetMissingFileQuestion(MissingFileAnswers::Ask ask) { m_missingFileQuestion = std::move(ask); }
    static constexpr int32_t kImportFailedText = 16013, kLocateFileText = 16921;
    // The dialogs of the checks of colorations that come from outside (a file, a server
    // action); the plug-in's own answer Cancel until the profile dialogs are given. The
    // list does not own them.
    void SetCheckDialogs(ColorationCheckDialogs* dialogs) { m_checkDialogs = dialogs; }
    // The information dialog of code 6 (16060) and the multicoloration page set-up of
    // 17110 (16040, given the selected rows in order and the guide colour): their
    // results; both answer Cancel until the dialogs are part of the plug-in.
    using InformationDialog = std::function<int32_t(ColorationsViewContainerPane& list)>;
    void SetInformationDialog(InformationDialog dialog) { m_informationDialog = std::move(dialog); }
    using OutputDialog =
        std::function<int32_t(const std::vector<int32_t>& rows, uint16_t red, uint16_t green, uint16_t blue)>;
    void SetOutputDialog(OutputDialog dialog) { m_outputDialog = std::move(dialog); }
    // The colour-library commands of 17112: 0 synchronise by name, 1 by colour, 3
    // colorations from the library. The library's side comes through this interface; the
    // list without one, or while no library is open, does nothing.
    struct LibraryCommands
    {
        // The working copy synchronised: 0, or the error shown with 16008.
        std::function<int32_t(int32_t code, NColoration& copy, uint32_t& notFound)> synchronise;
        // The review dialog (16004 by name, 16005 by colour): 1 keeps the change.
        std::function<int32_t(int32_t code, NColoration& backup, NColoration& copy, NColoration& current,
                              uint32_t notFound)>
            review;
        // New colorations appended to the set from the library's records: 0 or the error.
        std::function<int32_t(NColorations& set)> fromLibrary;
    };
    void SetLibraryCommands(LibraryCommands commands) { m_library = std::move(commands); }
    static constexpr int32_t kLibrarySyncFailedText = 16008;
    void RunLibraryCommand(int32_t code);
    // The server actions of the process-wide list run through this (the web service's
    // RunServerAction unless replaced): the status with the server's message, the set
    // holding what the server answered.
    using ServerActionRunner = std::function<int16_t(int32_t action, NColorations& set, NString& message)>;
    void SetServerActionRunner(ServerActionRunner runner) { m_serverAction = std::move(runner); }
    // Runs the action of the process-wide list on the selected colorations (all in one
    // call when the action takes several, else one at a time); an answer equal to the
    // coloration leaves no undo step, another replaces it, and a failure leaves it as it
    // was.
    void RunServerActionOnSelection(int32_t action);
    // The server actions the context menu lists (those not run automatically), by their
    // index in the process-wide list, with their names.
    static std::vector<std::pair<int32_t, std::string>> MenuServerActions();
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
    using LockDialogs = ColorationLockQuestions;
    void SetLockDialogs(LockDialogs dialogs) { m_lockDialogs = std::move(dialogs); }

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
        // The server actions follow a separator, from this index on.
        kMenuFirstServerAction = 25,
    };
    std::array<bool, kMenuEntries> ContextEnabling() const;
    void RunContextEntry(int32_t entry);
    // How the menu is shown and answered: the chosen entry's index, -1 for none (the
    // dialog manager's menu at the click unless replaced).
    using MenuShower = std::function<int32_t(StdContextualPopup& popup, int32_t h, int32_t v)>;
    void SetMenuShower(MenuShower shower) { m_menuShower = std::move(shower); }
    // The server-action entries of the last menu (entry index to action index).
    const std::vector<int32_t>& MenuActionTable() const { return m_menuActions; }
    // A context click: the clicked row selected when it was not, the menu shown at the
    // click and its choice run.
    void BroadcastCellContext(ViewCellRecord& record) override;

    NColorations* Colorations() const;
    NColoration* ColorationAt(int32_t row) const;
    bool IsColorationOfSet(const void* pointer) const;
    NColoration* Current() const { return m_current; }
    bool LibraryOpen() const { return m_link.database != nullptr; }
    // The window's link to the open library: the list keeps its own copy.
    void SetLibraryLink(const ColorationsLibraryLink& link) { m_link = link; }
    const ColorationsLibraryLink& LibraryLink() const { return m_link; }
    const Names& GetNames() const { return m_names; }

    // The coloration options dialog of a double-click (its result: 1 accepted). Until
    // that dialog is part of the plug-in the list's own answers Cancel; tests replace it.
    using OptionsDialog = std::function<int32_t(ColorationsViewContainerPane& list, NColoration& coloration)>;
    void SetOptionsDialog(OptionsDialog dialog) { m_optionsDialog = std::move(dialog); }
    // The coloration options dialog (16022) on the coloration: 1 when accepted.
    virtual int32_t RunOptionsDialog(NColoration& coloration);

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
    // Whether the run keeps to the forced default settings.
    bool ForcedSettings() const;
    // Colorations from outside: the forced settings when in force, their profiles
    // registered (and installed when the preference says so) and the four checks.
    void TakeIncomingColorations(NColorations& incoming);
    // The server action's answer for the row's coloration (the first of answered,
    // which loses it): an equal one leaves no undo step, another replaces it, same-named
    // local colorations are renamed and the history is dropped.
    void TakeServerAnswer(NColoration& coloration, NColorations& answered);

private:
    ColorationsPlugin* m_plugin;
    Names m_names;
    int32_t m_storageFolders;
    NColoration* m_current = nullptr;
    ColorationsLibraryLink m_link;
    OptionsDialog m_optionsDialog;
    RandomSource m_random;
    DeleteQuestion m_deleteQuestion;
    LockDialogs m_lockDialogs;
    SaveChooser m_saveChooser;
    OpenChooser m_loadChooser;
    MissingFileAnswers::Ask m_missingFileQuestion;
    ColorationCheckDialogs* m_checkDialogs = nullptr;
    InformationDialog m_informationDialog;
    OutputDialog m_outputDialog;
    LibraryCommands m_library;
    ServerActionRunner m_serverAction;
    std::vector<int32_t> m_menuActions;
    MenuShower m_menuShower;
};
