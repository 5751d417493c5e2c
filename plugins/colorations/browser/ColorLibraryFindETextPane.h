#pragma once
// The search bar's text box: every change the user makes to its text is reported with
// 17426 (one report per change; a text set by code is not reported). It is hidden and
// reports nothing while the chosen search field is a colour or gradient field, when the
// colour swatch takes its place. With Ctrl only C, V and X reach it; Ctrl+F activates it
// with its whole text selected.
//
// Heard: 17412 the chosen field, 17415 and 17416 a record set (the current library),
// 17417 and 17418 a list of record sets (the first is the current library), 17419 send
// the text again, 17424 and 17425 clear it (and report the empty text).

#include "libs/utilities/CCommander.h"
#include "plugins/colorations/library/VDBFields.h"
#include "plugins/colorations/panes/EditTextStringValuePane.h"

#include <cstdint>
#include <string>

class ColorLibraryFindETextPane : public EditTextStringValuePane, public CCommander
{
public:
    static constexpr int32_t kTextChanged = 17426;

    ColorLibraryFindETextPane(wxControl* item, CMemoryController* controller);
    ~ColorLibraryFindETextPane() override;

    void Draw(NDrawer* drawer) override;
    bool Track(jovADMTracker* tracker) override;
    void Notify(jovADMNotifier* notifier) override;
    virtual void TextChanged(const char* text);
    virtual void Clear();
    virtual void SetText(const char* text);
    virtual void GetText(char* buffer, size_t size);
    virtual void SetField(const char* name);
    bool ObeyCommand(uint32_t command, void* parameter) override;
    void ListenToMessage(int32_t message, void* parameter) override;

    bool IsSearchEnabled() const { return m_searchEnabled != 0; }
    const std::string& Text() const { return m_text; }

private:
    void ShowText(const char* text);

    uint8_t m_searchEnabled = 1;
    uint8_t m_reportChanges = 1;
    VDBTableRef m_table;
    std::string m_text;
};
