// jovADMItemSuite: the tables the dialog suite's event routing reads: an
// item's notify and track procs and a dialog's current item. Setting a proc
// here only records it; the item's own event handlers (mouse, keys, command
// events) are bound by the item input handling, which takes these over.
#include "adm/jovADMItemSuite.h"

namespace {

template <typename Map, typename Key>
typename Map::mapped_type Lookup(const Map& map, Key key)
{
    auto found = map.find(key);
    return found == map.end() ? typename Map::mapped_type{} : found->second;
}

} // namespace

void jovADMItemSuite::SetNotifyProc(wxControl* item, ADMItemNotifyProc proc)
{
    m_notifyProcs[item] = proc;
}

void jovADMItemSuite::SetTrackProc(wxControl* item, ADMItemTrackProc proc)
{
    m_trackProcs[item] = proc;
}

ADMItemNotifyProc jovADMItemSuite::GetNotifyProc(wxControl* item)
{
    return Lookup(m_notifyProcs, item);
}

ADMItemTrackProc jovADMItemSuite::GetTrackProc(wxControl* item)
{
    return Lookup(m_trackProcs, item);
}

void jovADMItemSuite::SetDialogItem(wxDialog* dialog, wxControl* item)
{
    m_currentItems[dialog] = item;
}

wxControl* jovADMItemSuite::GetDialogItem(wxDialog* dialog)
{
    return Lookup(m_currentItems, dialog);
}
