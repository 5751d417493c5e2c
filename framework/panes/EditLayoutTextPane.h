#pragma once
// The in-place text editor of list views: a text entry of the dialog, parked off the
// dialog and disabled between edits, that an edit request moves over a FIELD element
// of a cell. Enter (or leaving the entry) commits with change flags 1, Tab with 2 (the
// view goes on to the next field), Escape puts back the text the field had. The answer
// goes out as the edited message with the cell record; the owner connects the editor
// and the view both ways and gives them matching numbers (RemapMessage).

#include "framework/layout/ViewCellRecord.h"
#include "framework/panes/ItemADMPane.h"

#include <string>

// The notifiers the editor sends to its own entry.
inline constexpr char kEditLayoutTextChangeNotifier[] = "EditLayoutTextPane Change Notifier";
inline constexpr char kEditLayoutTextTabNotifier[] = "EditLayoutTextPane TAB Notifier";
inline constexpr char kEditLayoutTextEscNotifier[] = "EditLayoutTextPane ESC Notifier";
inline constexpr char kADMEntryTextChangedNotifier[] = "ADM Entry Text Changed Notifier";

// The most text bytes a cell record takes: 256 less the mark EF BB BF and the zero.
constexpr size_t kCellTextBytes = 252;

class EditLayoutTextPane : public ItemADMPane
{
public:
    // Where the entry waits between edits.
    static constexpr int32_t kParked = -30000;

    EditLayoutTextPane(wxControl* item, void* userData);
    ~EditLayoutTextPane() override;

    ItemPane* Clone() override;
    // Default drawing, only while the entry is visible.
    void Draw(NDrawer* drawer) override;
    bool Track(jovADMTracker* tracker) override;
    void Notify(jovADMNotifier* notifier) override;
    void ListenToMessage(int32_t message, void* parameter) override;
    // From another text editor: the five message numbers.
    void CopyFrom(ItemADMPane* source) override;

    // Commits the entry's text into the record with the flags and broadcasts it.
    virtual void EndEdit(int32_t changeFlags);
    // Reports the entry's change and disables it.
    virtual void Deactivate();
    virtual void RemapMessage(int32_t oldMessage, int32_t newMessage);

    bool IsActive() const { return m_active; }
    const ViewCellRecord& GetRecord() const { return m_record; }

    // The first kCellTextBytes bytes of a UTF-8 text, cut after its last whole
    // character, as the record stores it: EF BB BF, the text, a zero.
    static void StoreCellText(const std::string& text, char (&record)[256]);

private:
    bool m_ending = false;
    bool m_active = false;
    ViewCellRecord m_record;
    int32_t m_moveMessage = 18101;
    int32_t m_resizeMessage = 18102;
    int32_t m_editRequestMessage = 18204;
    int32_t m_editedMessage = 18075;
    int32_t m_endEditMessage = 18076;
};
