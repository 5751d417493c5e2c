// The list of a drop-down control: a wxChoice, a wxComboBox or a jovComboCtrl
// (whose popup list box holds the items). Each entry is the client object of
// its item. Instantiated in the library for exactly these three controls.
#pragma once

#include "libs/adm/jovADMList.h"

class wxChoice;
class wxComboBox;
class wxControlWithItems;
class jovComboCtrl;

template <class T> class JOVADM_API jovADMListDropDown : public jovADMList
{
public:
    explicit jovADMListDropDown(T* control);
    ~jovADMListDropDown() override;

    jovADMEntry* InsertEntry(int32_t index) override;
    void RemoveEntry(int32_t index) override;
    jovADMEntry* IndexEntry(int32_t index) override;
    jovADMEntry* FindEntry(const char* text) override;
    jovADMEntry* GetActiveEntry() override;
    int32_t NumberOfEntries() override;

    T* GetControl() const { return m_control; }

private:
    // The item container: the control itself, or the combo's popup list box.
    wxControlWithItems* Items() const;

    T* m_control;
};

extern template class JOVADM_API jovADMListDropDown<wxChoice>;
extern template class JOVADM_API jovADMListDropDown<wxComboBox>;
extern template class JOVADM_API jovADMListDropDown<jovComboCtrl>;
