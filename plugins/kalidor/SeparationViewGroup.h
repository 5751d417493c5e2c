#pragma once
// The separation list's group in the left column of the separation editor: the list, its
// scroll bar, the new-separation, contrast and preferences buttons under it and the
// list's in-place name and colour editors. Every member hears the list and the list
// hears every member; the group moves, sizes, shows and hides the list, the scroll bar
// and the buttons as one pane (the editors go where they edit).

#include "plugins/kalidor/EditorListGroup.h"
#include "plugins/kalidor/SeparationViewListPane.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CLayout;
class CLayoutFillData;
class CNewDataController;
class CSeparationMarked;
class EditLayoutColor;
class EditLayoutTextPane;
class ScrollBarVPane;
class SeparationContrastBtnPane;
class SeparationNewBtnPane;
class SeparationPrefBtnPane;
class wxDialog;

class SeparationViewGroup : public EditorListGroup
{
public:
    // Normal, pressed and disabled pictures of a button.
    using Pictures = std::array<int32_t, 3>;
    struct Setup
    {
        wxDialog* dialog = nullptr;
        CNewDataController* controller = nullptr;
        CSeparationMarked* data = nullptr;
        CLayout* layout = nullptr;
        CLayoutFillData* fill = nullptr;
        SeparationViewListPane::Texts texts;
        // The document's channels, to re-bind the channel filters of a loaded separation.
        std::vector<std::string> channelNames;
        int32_t skipIndex = -1;
        int32_t contrastDialogID = SeparationViewListPane::kContrastDialogID;
        Pictures newPictures{}, contrastPictures{}, prefPictures{};
        // The list's check pictures (unchecked, then checked).
        int32_t listPictureBase = SeparationViewListPane::kLightPictureBase;
        // The dialog items.
        int32_t listItem = 20, scrollItem = 21, newItem = 23, contrastItem = 24, prefItem = 119,
                nameItem = 98;
    };

    explicit SeparationViewGroup(const Setup& setup);
    ~SeparationViewGroup() override;

    SeparationViewListPane* GetList() const { return m_list.get(); }
    ScrollBarVPane* GetScrollBar() const { return m_scrollBar.get(); }
    SeparationNewBtnPane* GetNewButton() const { return m_newButton.get(); }
    SeparationContrastBtnPane* GetContrastButton() const { return m_contrastButton.get(); }
    SeparationPrefBtnPane* GetPrefButton() const { return m_prefButton.get(); }
    EditLayoutTextPane* GetNameEditor() const { return m_nameEditor.get(); }
    EditLayoutColor* GetColorEditor() const { return m_colorEditor.get(); }

private:
    std::unique_ptr<SeparationViewListPane> m_list;
    std::unique_ptr<ScrollBarVPane> m_scrollBar;
    std::unique_ptr<SeparationNewBtnPane> m_newButton;
    std::unique_ptr<SeparationContrastBtnPane> m_contrastButton;
    std::unique_ptr<SeparationPrefBtnPane> m_prefButton;
    std::unique_ptr<EditLayoutTextPane> m_nameEditor;
    std::unique_ptr<EditLayoutColor> m_colorEditor;
};

// The look both lists of the editor take: several rows selectable, rows dragged, and
// their colours from the panel's colour table.
void StyleEditorList(SeparationEditorListPane& list);
