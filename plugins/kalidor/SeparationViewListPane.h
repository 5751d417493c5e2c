#pragma once
// The separation list of the separation editor: one checked row per separation item (its
// colour chip and name drawn by the row template), the separation menu's commands (new,
// duplicate, delete, undo, redo, the four moves, load and save), in-place renaming, picked
// colours from the previews, keyboard selection and drops of items and filters. Every
// change goes out as a broadcast (KalidorMessages.h) and every command is one undo step of
// the separation: the whole separation is pushed first and the step is dropped when the
// command found nothing to change.
//
// A checked row is an enabled item. Rows are the separation's items in order (row 0 the
// first item).
//
// The automatic separation and the rebuild run here on the document's analysis (its
// histograms and palette) and on the list's own masked histogram run over the document;
// the contrast dialog and the colour chip's colour choice are run from here as well.

#include "framework/filters/THistogramHSLB.h"
#include "framework/separation/CSeparationColorIndexedIF.h"
#include "plugins/kalidor/AutoSeparator.h"
#include "plugins/kalidor/SeparationEditorListPane.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CColorIndexed;
class CSeparation;
class CSeparationItem;
class CSeparationMarked;
class MaskedHistogramRun;
class wxWindow;
struct EyedropperSample;

class SeparationViewListPane : public SeparationEditorListPane
{
public:
    // Commands of the separation menu (the value of the command message is the index).
    enum Command : int32_t {
        kNew = 0,
        kDuplicate = 1,
        kDelete = 2,
        kUndo = 4,
        kRedo = 5,
        kToStart = 7,
        kUp = 8,
        kDown = 9,
        kToEnd = 10,
        kLoad = 12,
        kSave = 13,
        kAutoSeparate = 15,
        kRebuild = 16,
    };

    struct Texts
    {
        std::string newName;  // base name of new items ("S" gives "S-1", "S-2", ...)
        std::string copyWord; // the word behind the name of a duplicate
        // The names of the automatic separation's items and of the filters it adds.
        AutoSeparationNames autoNames;
    };

    // What the automatic separation reads of the document: its histograms (smoothed, as
    // the combination run's analysis left them), its palette and its size in pixels.
    struct DocumentAnalysis
    {
        THistogramHSLB histograms{};
        SepIndexedParams palette{};
        double width = 0;
        double height = 0;
    };

    static constexpr int32_t kContrastDialogID = 16011;
    // The check column's pictures on light panels (unchecked, then checked); dark panels
    // take those from 19000.
    static constexpr int32_t kLightPictureBase = 18000;

    // channelNames and skipIndex re-bind the channel filters of a loaded separation to the
    // document's channels.
    SeparationViewListPane(wxControl* item, CMemoryController* controller, CSeparationMarked* data,
                           CLayout* layout, CLayoutFillData* fill, const Texts& texts,
                           std::vector<std::string> channelNames, int32_t skipIndex,
                           int32_t pictureBase = kLightPictureBase);
    ~SeparationViewListPane() override;

    int32_t Init() override;
    void ListenToMessage(int32_t message, void* parameter) override;
    bool ObeyCommand(uint32_t command, void* parameter) override;
    bool ReceiveDrop(DragAndDropADMPane* source, CDataContainer* dragData, int32_t modifiers,
                     int32_t point) override;
    int16_t Undo() override;
    int16_t Redo() override;

    void BroadcastItemEdit(ViewCellRecord& record) override;
    void BroadcastCellChanged(ViewCellRecord& record) override;
    void BroadcastCellMoved(int32_t cell) override;
    void BroadcastChecked(int32_t row) override;
    void BroadcastUnchecked(int32_t row) override;

    // Runs a command of the separation menu.
    void RunCommand(int32_t command) override;
    // How the list asks for the file to load or save: 0 with the chosen path (marked or
    // not), else the dialog's code. Null restores the open and save dialogs; tests answer
    // through it.
    using FileChooser = int16_t (*)(wxWindow* owner, std::string& path, bool save);
    static void SetFileChooser(FileChooser chooser);

    // Loads a separation file into the list as one undo step; the file's error code, and
    // nothing changed (list and history) when it failed.
    int16_t LoadFile(const std::string& path);
    // The alert of a separation file that did not load: its name and why.
    static std::string LoadFailureText(const std::string& path, int16_t result);
    // Which menu entries are enabled now (index as in Command).
    bool IsCommandEnabled(int32_t command) const override;

    // The document the automatic separation works on and the masked histogram run over
    // it (owned; without one the automatic separation fails and changes nothing but its
    // removal of the earlier automatic items). The options are kept.
    void SetDocument(const DocumentAnalysis& document, std::unique_ptr<MaskedHistogramRun> run);
    // The colour list new indexed-colour filters take (not owned).
    void SetIndexedColorSource(CColorIndexed* source);
    AutoSeparationOptions& AutoOptions() { return m_auto->Options(); }
    // The contrast dialog for the selected items (resource id as given).
    void SetContrastDialogID(int32_t id) { m_contrastDialogID = id; }
    // The automatic separation with the current options, without its dialog: the
    // earlier automatic items removed and the new ones made as one undo step; the
    // separation's result code.
    int32_t RunAutoSeparation();
    void RebuildSeparations();

    CSeparation* GetSeparation() const;
    CSeparationMarked* GetData() const { return m_data; }
    CSeparationItem* ItemAt(int32_t row) const;

protected:
    // The item of the one selected row, else none.
    void NotifySelection() override;
    CSeparation* UndoSeparation() const override { return GetSeparation(); }
    // Marks the row checked and its item enabled, telling the listeners.
    void CheckRow(int32_t row);
    void UncheckRow(int32_t row);
    void CloseEditor();
    // Opens the name editor over the row's name (-1: nothing); with outstanding clear the
    // list does not wait for the editor's answer before its next command.
    void OpenNameEditor(int32_t row, bool outstanding);
    // After undo or redo: the current item, the step and the whole separation go out.
    int16_t AnnounceHistoryStep(int16_t result);

private:
    void NewItem();
    void Duplicate();
    void Delete();
    void Move(int32_t command);
    void Load();
    void Save();
    void PickedColor(const EyedropperSample& sample, bool doubleClick);
    void AutoSeparate();
    void Rebuild();
    void Contrast();
    // The colour chip's colour choice as one undo step (none when cancelled).
    void ChangeItemColor(CSeparationItem* item, int32_t modifiers);
    // Removes the items an automatic separation made, telling the editor.
    void RemoveAutomaticItems();
    // After the automatic separation or the rebuild: the rows read again, the last one
    // shown and the whole separation announced.
    void ShowRebuiltList();
    // Appends a default item named as the new command names it; null when the list is full.
    CSeparationItem* AppendNewItem();
    // Selects and checks the last row after an item was added, and shows it.
    void ShowAddedItem(CSeparationItem* item);
    bool NameTaken(std::string_view name) const;

    CSeparationMarked* m_data;
    Texts m_texts;
    std::vector<std::string> m_channelNames;
    int32_t m_skipIndex;
    SepIndexedParams m_palette{};
    CColorIndexed* m_indexedSource = nullptr;
    std::unique_ptr<MaskedHistogramRun> m_run;
    std::unique_ptr<AutoSeparator> m_auto;
    int32_t m_contrastDialogID = kContrastDialogID;
};
