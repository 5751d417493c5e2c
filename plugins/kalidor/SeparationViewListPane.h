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

#include "plugins/kalidor/SeparationEditorListPane.h"

#include <cstdint>
#include <string>
#include <vector>

class CSeparation;
class CSeparationItem;
class CSeparationMarked;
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
    };

    // channelNames and skipIndex re-bind the channel filters of a loaded separation to the
    // document's channels.
    SeparationViewListPane(wxControl* item, CMemoryController* controller, CSeparationMarked* data,
                           CLayout* layout, CLayoutFillData* fill, const Texts& texts,
                           std::vector<std::string> channelNames, int32_t skipIndex);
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
    // Loads a separation file into the list as one undo step; the file's error code, and
    // nothing changed (list and history) when it failed.
    int16_t LoadFile(const std::string& path);
    // Which menu entries are enabled now (index as in Command).
    bool IsCommandEnabled(int32_t command) const override;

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
    // Appends a default item named as the new command names it; null when the list is full.
    CSeparationItem* AppendNewItem();
    // Selects and checks the last row after an item was added, and shows it.
    void ShowAddedItem(CSeparationItem* item);
    bool NameTaken(std::string_view name) const;

    CSeparationMarked* m_data;
    Texts m_texts;
    std::vector<std::string> m_channelNames;
    int32_t m_skipIndex;
};
