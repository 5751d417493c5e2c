/*
 * Builds the separation list, its scroll bar, three buttons and two in-place editors from the
 * dialog items in Setup, and joins them so that they hear each other. The list comes first because
 * the new button needs a pointer to it. Joining waits until all members exist, and initialising
 * waits until they are joined, so that what the list broadcasts in its Init finds its listeners.
 * The destructor takes the members down with the list last.
 */
#include "plugins/kalidor/SeparationViewGroup.h"

#include "framework/host/module/ADMSuiteObjects.h"
#include "framework/panes/EditLayoutColor.h"
#include "framework/panes/EditLayoutTextPane.h"
#include "framework/panes/GlobalsADMItem.h"
#include "framework/panes/ScrollBarVPane.h"
#include "libs/utilities/CNewDataController.h"
#include "plugins/kalidor/KalidorMessages.h"
#include "plugins/kalidor/SeparationContrastBtnPane.h"
#include "plugins/kalidor/SeparationNewBtnPane.h"
#include "plugins/kalidor/SeparationPrefBtnPane.h"

#include <wx/control.h>
#include <wx/dialog.h>

namespace {

using Msg = KalidorMessages;

// A panel colour 15 % darker, for the list's background and its grid.
_t_ADMRGBColor Lowered(uint32_t entry)
{
    // The product is worked out as int, so even 65535 * 85 does not overflow; the division rounds
    // down. A component of 40000 becomes 34000.
    const _t_ADMRGBColor& c = *GetPanelColor(entry);
    auto lower = [](uint16_t v) { return uint16_t(v * 85 / 100); };
    return {lower(c.red), lower(c.green), lower(c.blue)};
}

} // namespace

void StyleEditorList(SeparationEditorListPane& list)
{
    list.SetDragEnabled(true);
    list.SetReorderAllowed(true);
    list.SetCellDropAllowed(true);
    list.SetInsertAllowed(false);
    // The background takes the cells' own colour entry, lowered, so the rows stand out from the
    // empty area round them.
    list.SetBackgroundColor(Lowered(1));
    list.SetCellColor(*GetPanelColor(1));
    list.SetGridColor(Lowered(11));
    list.SetSelectionColor(*GetPanelColor(20));
    list.SetContentColor(*GetPanelColor(29));
}

SeparationViewGroup::SeparationViewGroup(const Setup& s) : EditorListGroup(s.controller)
{
    auto item = [&](int32_t id) { return sADMDialog.GetItem(s.dialog, id); };

    m_list =
        std::make_unique<SeparationViewListPane>(item(s.listItem), s.controller, s.data, s.layout, s.fill,
                                                 s.texts, s.channelNames, s.skipIndex, s.listPictureBase);
    StyleEditorList(*m_list);
    m_list->SetContrastDialogID(s.contrastDialogID);

    // The list is constructed with the same scroll message, which ties the two together.
    m_scrollBar = NewScrollBar(item(s.scrollItem), Msg::kSepScrollFirst);

    m_newButton = std::make_unique<SeparationNewBtnPane>(item(s.newItem), s.controller, s.newPictures[0],
                                                         s.newPictures[1], s.newPictures[2]);
    m_newButton->SetList(m_list.get());
    m_contrastButton = std::make_unique<SeparationContrastBtnPane>(
        item(s.contrastItem), s.contrastPictures[0], s.contrastPictures[1], s.contrastPictures[2]);
    m_prefButton = std::make_unique<SeparationPrefBtnPane>(item(s.prefItem), s.controller, s.prefPictures[0],
                                                           s.prefPictures[1], s.prefPictures[2]);

    m_nameEditor = std::make_unique<EditLayoutTextPane>(item(s.nameItem), nullptr);
    // Both editors use the same two codes, so the finished edits are told apart here: the list
    // applies a name on kSepNameEdited, while kSepCellEdited goes to its base class.
    m_nameEditor->RemapMessage(18204, Msg::kSepEditRequest);
    m_nameEditor->RemapMessage(18075, Msg::kSepNameEdited);
    m_colorEditor = std::make_unique<EditLayoutColor>();
    m_colorEditor->RemapMessage(18204, Msg::kSepEditRequest);
    m_colorEditor->RemapMessage(18075, Msg::kSepCellEdited);

    // These are plain pointers; the unique_ptr fields keep the ownership, so the members must
    // outlive any message sent through the joins.
    JoinWithList(*m_list, *m_list,
                 {{m_scrollBar.get(), m_scrollBar.get()},
                  {m_newButton.get(), m_newButton.get()},
                  {m_contrastButton.get(), m_contrastButton.get()},
                  {m_prefButton.get(), m_prefButton.get()},
                  {m_nameEditor.get(), m_nameEditor.get()},
                  {m_colorEditor.get(), m_colorEditor.get()}});

    SetMembers(m_list.get(), m_scrollBar.get(),
               {m_newButton.get(), m_contrastButton.get(), m_prefButton.get()});
    // Initialised now rather than at their first drawing, which would undo what the
    // editor did meanwhile (the contrast button enabled by a current item).
    m_contrastButton->Init();
    m_prefButton->Init();
    // The list goes last because its Init broadcasts a null current item, which should reach
    // buttons that are already initialised.
    m_list->Init();
}

// Defined here because the header only declares most member classes, and a unique_ptr needs the
// complete type to delete its object. The explicit resets keep the order independent of how the
// fields are declared.
SeparationViewGroup::~SeparationViewGroup()
{
    // The editors and buttons go before the list they hear and talk to.
    m_colorEditor.reset();
    m_nameEditor.reset();
    m_prefButton.reset();
    m_contrastButton.reset();
    m_newButton.reset();
    m_scrollBar.reset();
    m_list.reset();
}
