// An entry of a drop-down list: the item at its stored index. The index is
// the one it had when inserted and is brought up to date by every IndexEntry
// (also through FindEntry and GetActiveEntry) of its list.
#pragma once

#include "libs/adm/jovADMEntry.h"

class wxChoice;
class wxComboBox;
class wxControlWithItems;
class jovComboCtrl;

template <class T> class JOVADM_API jovADMDropDownEntry : public jovADMEntry
{
public:
    jovADMDropDownEntry(T* control, int32_t index);
    ~jovADMDropDownEntry() override;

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

    void SetIndex(int32_t index) { m_index = index; }

private:
    wxControlWithItems* Items() const;
    bool HasItem() const;

    T* m_control;
    int32_t m_index;
    int32_t m_separator = 0;
};

extern template class JOVADM_API jovADMDropDownEntry<wxChoice>;
extern template class JOVADM_API jovADMDropDownEntry<wxComboBox>;
extern template class JOVADM_API jovADMDropDownEntry<jovComboCtrl>;
