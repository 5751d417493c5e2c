// An entry of a menu list: the client object of its menu item. Its identifier
// is the item's identifier; checking a plain item or turning an item into a
// separator (or back) re-creates the item in place.
#pragma once

#include "libs/adm/jovADMEntry.h"

#include <wx/defs.h>

class MenuItem;

class JOVADM_API jovADMMenuEntry : public jovADMEntry
{
public:
    explicit jovADMMenuEntry(MenuItem* item);
    ~jovADMMenuEntry() override;

    void SetID(int32_t id) override;
    int32_t GetID() override;
    int32_t GetIndex() override;
    jovADMList* GetList() override;
    void Select(int32_t flag) override;
    int32_t IsSelected() override;
    void SetText(const char* text) override;
    void GetText(char* buffer, int32_t length) override;
    int32_t GetTextLength() override;
    void Enable(int32_t flag) override;
    int32_t IsEnabled() override;
    void Check(int32_t flag) override;
    int32_t IsChecked() override;
    void MakeSeparator(int32_t flag) override;
    int32_t IsSeparator() override;
    void SetPictureID(SPPlugin* plugin, int32_t pictureId, float scaleX, float scaleY) override;

    MenuItem* GetItem() const { return m_item; }

private:
    // Replaces the item by a new one of the kind at the same position and
    // moves this entry to it.
    void Recreate(wxItemKind kind);

    MenuItem* m_item;
};
