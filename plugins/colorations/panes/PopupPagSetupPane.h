#pragma once
// The popup menu of page sizes in the page set-up dialogs (cards, colour-library
// printouts, multicoloration sheets): the sizes the dialog passes in, A0 to A4, "Otro"
// for a size of the user's own, an entry that saves the current size as a page, one that
// deletes the selected saved page, and the pages saved earlier. Saved pages are read
// from the preference file when the menu is built ("General.CustomPage") and written back
// when the popup is destroyed.
//
// Messages carry a PageRecord: 18200 (set) selects the entry of that size in either
// orientation and any unit, quietly; 18201 (changed) does the same and then reports the
// matching page back in its own units. A page the user picks is sent with 18201.

#include "framework/panes/PopupPane.h"
#include "plugins/colorations/panes/PageRecord.h"

#include <cstdint>
#include <vector>

class PopupPagSetupPane : public PopupPane
{
public:
    static constexpr int32_t kOtherEntry = 17130;  // "Otro"
    static constexpr int32_t kSaveEntry = 17131;   // "Guardar ajuste"
    static constexpr int32_t kDeleteEntry = 17132; // "Eliminar ajuste..."
    static constexpr int32_t kDeleteQuestion = 17133;

    // callerPages may be null when count is 0.
    PopupPagSetupPane(wxControl* item, double repeatWidth, double repeatHeight, double resolution,
                      const PageRecord& current, const PageRecord* callerPages, int32_t count,
                      void* userData);
    // Writes the saved pages back.
    ~PopupPagSetupPane() override;

    // A popup over a copy of the item with the source's messages, repeat size, resolution,
    // menu and selection; its current page the selected record.
    ItemPane* Clone() override;
    // Selects the entry chosen at construction (the base would select the first).
    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    void ListenToMessage(int32_t message, void* parameter) override;
    void ChangeMessage(int32_t oldMessage, int32_t newMessage) override;

    // Copies record index into the current page and sends it with the changed message.
    virtual void ReportPage(int32_t index);
    // Rebuilds the menu: caller pages and a separator, A0..A4, "Otro", save and delete,
    // then the saved pages (with a separator before them).
    virtual void BuildMenu(const PageRecord* pages, int32_t count);
    // Selects the entry matching the record ("Otro" when none does); the index.
    virtual int32_t SelectMatchingPage(const PageRecord& record);
    virtual void SelectEntry(int32_t index);

    int32_t GetSelected() const { return m_selected; }
    const PageRecord& GetCurrent() const { return m_current; }
    const std::vector<PageRecord>& GetPages() const { return m_pages; }
    int32_t GetCustomIndex() const { return m_customIndex; }
    int32_t GetSaveIndex() const { return m_saveIndex; }
    int32_t GetDeleteIndex() const { return m_deleteIndex; }
    bool HasUserPages() const { return m_hasUserPages != 0; }

private:
    void AppendEntry(const char* text, const PageRecord& record);
    void AppendStringEntry(int32_t stringID);
    void AppendSeparator();
    void RemoveEntry(int32_t index);
    void SaveCurrentPage();
    void DeleteSelectedPage();
    void SaveUserPages();

    uint8_t m_firstNotify = 1;
    int32_t m_changedMessage = 18201;
    int32_t m_setMessage = 18200;
    std::vector<PageRecord> m_pages;
    int32_t m_selected = 0;
    PageRecord m_current{};
    int32_t m_customIndex = 0;
    int32_t m_saveIndex = 0;
    int32_t m_deleteIndex = 0;
    int32_t m_hasUserPages = 0;
    double m_repeatWidth = 0;
    double m_repeatHeight = 0;
    double m_resolution = 0;
};
