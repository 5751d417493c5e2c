#pragma once
// The search bar's field button: its menu offers "Todas" (16210, the all-libraries mode,
// checked while it is on) and, after a separator, the fields of the current library, or
// in the all-libraries mode the fields every open library has ("Color" and "Gradient"
// counted as one, listed as "Color"), with the chosen field checked ("Name" when none
// was chosen). Field names are shown translated and without their type suffix; system
// fields ("__...") are never offered. While the mode is on the button shows the
// all-libraries pictures.
//
// Sent: 17412 with the chosen field's name, 17414 with the new mode (a byte). Heard:
// 17413 check that field, 17415 the current library's record set (or null), 17417 the
// list of the searched libraries.

#include "framework/panes/PictureMenuButtonPane.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CVDBMarked;

class ColorLibraryFindBtnPane : public PictureMenuButtonPane
{
public:
    static constexpr int32_t kAllLibrariesText = 16210;
    static constexpr int32_t kAllPictures = 16125, kDarkAllPictures = 17125;

    ColorLibraryFindBtnPane(wxControl* item, int32_t normalPicture, int32_t pressedPicture,
                            int32_t disabledPicture);
    ~ColorLibraryFindBtnPane() override;

    int32_t Init() override;
    void Notify(jovADMNotifier* notifier) override;
    virtual void MenuChosen();
    virtual void BuildFieldMenu(const CVDBMarked* records);
    virtual void BuildCommonFieldMenu(const std::vector<CVDBMarked*>& records);
    virtual void ClearField();
    virtual void SetField(const char* name);
    virtual std::string GetField() const { return m_fieldName; }
    void ListenToMessage(int32_t message, void* parameter) override;
    void SetSearchAll(bool on);
    bool IsSearchAll() const { return m_searchAll != 0; }
    // The entries' texts, "-" for a separator, and which entries are checked.
    std::vector<std::string> MenuTexts() const;
    std::vector<bool> MenuChecks() const;
    // A menu choice as the user makes it.
    void Choose(int32_t entry);

private:
    // Empties the menu but for entry 0 and starts the field list anew.
    void StartMenu();
    void AppendField(const std::string& name);
    void CheckEntry(int32_t entry, bool on);
    int32_t EntryOf(const std::string& field) const;
    void CheckCurrent();

    std::array<int32_t, 3> m_singlePictures;
    std::array<int32_t, 3> m_allPictures;
    std::string m_fieldName;
    uint8_t m_searchAll = 0;
    std::map<std::string, std::string> m_displayToField;
    // The field of each entry (empty for entry 0 and separators).
    std::vector<std::string> m_entryFields;
};
