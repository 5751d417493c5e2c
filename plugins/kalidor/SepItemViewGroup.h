#pragma once
// The filter list's group in the left column of the separation editor: the list of the
// current item's filters, its scroll bar, the new-filter button under it (disabled until
// an item is shown) and the list's in-place name editor. Every member hears the list and
// the list hears every member; the group moves, sizes, shows and hides the list, the
// scroll bar and the button as one pane.

#include "plugins/kalidor/EditorListGroup.h"
#include "plugins/kalidor/SepItemViewListPane.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>

class CColorIndexed;
class CLayout;
class CLayoutFillData;
class CNewDataController;
class EditLayoutTextPane;
class ScrollBarVPane;
class SepItemNewBtnPane;
class wxDialog;

class SepItemViewGroup : public EditorListGroup
{
public:
    struct Setup
    {
        wxDialog* dialog = nullptr;
        CNewDataController* controller = nullptr;
        CLayout* layout = nullptr;
        CLayoutFillData* fill = nullptr;
        std::array<std::string, SepItemViewListPane::kKindNameCount> kindNames;
        std::string copyWord;
        CColorIndexed* indexedColorSource = nullptr;
        // Normal, pressed and disabled pictures of the button.
        std::array<int32_t, 3> buttonPictures{};
        // The list's check pictures (unchecked, then checked).
        int32_t listPictureBase = SepItemViewListPane::kLightPictureBase;
        // The dialog items.
        int32_t listItem = 26, scrollItem = 27, buttonItem = 29, nameItem = 99;
    };

    explicit SepItemViewGroup(const Setup& setup);
    ~SepItemViewGroup() override;

    SepItemViewListPane* GetList() const { return m_list.get(); }
    ScrollBarVPane* GetScrollBar() const { return m_scrollBar.get(); }
    SepItemNewBtnPane* GetButton() const { return m_button.get(); }
    EditLayoutTextPane* GetNameEditor() const { return m_nameEditor.get(); }

private:
    std::unique_ptr<SepItemViewListPane> m_list;
    std::unique_ptr<ScrollBarVPane> m_scrollBar;
    std::unique_ptr<SepItemNewBtnPane> m_button;
    std::unique_ptr<EditLayoutTextPane> m_nameEditor;
};
