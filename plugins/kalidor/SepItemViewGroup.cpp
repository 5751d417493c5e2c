/*
 * Builds the filter list, its scroll bar, its button and its name editor from the dialog items in
 * the setup, then connects them as listeners. The list is created first because the button takes a
 * pointer to it, and its Init runs last, when the listeners are in place.
 */
#include "plugins/kalidor/SepItemViewGroup.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/EditLayoutTextPane.h"
#include "framework/panes/ScrollBarVPane.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/kalidor/KalidorMessages.h"
#include "plugins/kalidor/SepItemNewBtnPane.h"
#include "plugins/kalidor/SeparationViewGroup.h"

#include <wx/control.h>
#include <wx/dialog.h>

using Msg = KalidorMessages;

SepItemViewGroup::SepItemViewGroup(const Setup& s) : EditorListGroup(s.controller)
{
    auto item = [&](int32_t id) { return sADMDialog.GetItem(s.dialog, id); };

    m_list = std::make_unique<SepItemViewListPane>(item(s.listItem), s.controller, s.layout, s.fill,
                                                   s.kindNames, s.copyWord, s.listPictureBase);
    StyleEditorList(*m_list);
    m_list->SetIndexedColorSource(s.indexedColorSource);

    m_scrollBar = NewScrollBar(item(s.scrollItem), Msg::kFilterScrollFirst);

    m_button = std::make_unique<SepItemNewBtnPane>(item(s.buttonItem), s.controller, s.buttonPictures[0],
                                                   s.buttonPictures[1], s.buttonPictures[2]);
    m_button->SetList(m_list.get());
    m_button->Init();

    m_nameEditor = std::make_unique<EditLayoutTextPane>(item(s.nameItem), nullptr);
    // The remapping gives the editor the same request and edited messages that the list is
    // constructed with.
    m_nameEditor->RemapMessage(18204, Msg::kFilterEditRequest);
    m_nameEditor->RemapMessage(18075, Msg::kFilterCellEdited);

    for (ItemPane* member :
         std::initializer_list<ItemPane*>{m_scrollBar.get(), m_button.get(), m_nameEditor.get()}) {
        m_list->AddListener(member);
        member->AddListener(m_list.get());
    }
    SetMembers(m_list.get(), m_scrollBar.get(), {m_button.get()});
    m_list->Init();
}

SepItemViewGroup::~SepItemViewGroup()
{
    // The list goes last: the button holds a plain pointer to it and the other three are
    // registered as its listeners.
    m_nameEditor.reset();
    m_button.reset();
    m_scrollBar.reset();
    m_list.reset();
}
