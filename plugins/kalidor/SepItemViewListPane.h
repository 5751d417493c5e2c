#pragma once
// The filter list of the separation editor: the filters of the item the separation list
// made current, one checked row each (a checked filter is enabled). It adds filters of
// every kind, duplicates, copies, pastes (also into another item: the clipboard outlives
// the shown item), deletes and reorders them, and tells the filter editors which filter
// to show. Every command is one undo step of the item's separation.

#include "framework/separation/CSeparationFilterMarked.h"
#include "plugins/kalidor/SeparationEditorListPane.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CColorIndexed;
class CSeparation;
class CSeparationFilter;
class CSeparationItem;
struct EyedropperSample;

class SepItemViewListPane : public SeparationEditorListPane
{
public:
    enum Command : int32_t {
        kDuplicate = 0,
        kDelete = 1,
        kCopy = 3,
        kPaste = 4,
        kToStart = 6,
        kUp = 7,
        kDown = 8,
        kToEnd = 9,
        kAddLab = 11,
        kAddHsl = 12,
        kAddHsb = 13,
        kAddCmy = 14,
        kAddBlack = 15,
        kAddWhite = 16,
        kAddChannel = 17,
        kAddSeparation = 18,
        kAddIndexed = 19,
    };
    static constexpr int32_t kKindNameCount = 10;
    // The check column's pictures on light panels (unchecked, then checked); dark panels
    // take those from 19002.
    static constexpr int32_t kLightPictureBase = 18002;

    // kindNames: short names of HSL, HSB, CMY, black, white, channel, separation, indexed
    // colour, median and Lab filters, in that order.
    SepItemViewListPane(wxControl* item, CMemoryController* controller, CLayout* layout,
                        CLayoutFillData* fill, const std::array<std::string, kKindNameCount>& kindNames,
                        std::string copyWord, int32_t pictureBase = kLightPictureBase);
    ~SepItemViewListPane() override;

    void ListenToMessage(int32_t message, void* parameter) override;
    bool ObeyCommand(uint32_t command, void* parameter) override;

    void BroadcastCellChanged(ViewCellRecord& record) override;
    void BroadcastCellMoved(int32_t cell) override;
    void BroadcastChecked(int32_t row) override;
    void BroadcastUnchecked(int32_t row) override;

    void RunCommand(int32_t command) override;
    bool IsCommandEnabled(int32_t command) const override;
    // The kind's short name, "-" and the lowest counter no filter of the item bears.
    std::string MakeNewFilterName(int32_t kindIndex) const;
    // The duplicate rule of both lists, against the names of the item's filters.
    std::string MakeCopyName(const std::string& sourceName) const;

    // The colour list new indexed-colour filters take (not owned).
    void SetIndexedColorSource(CColorIndexed* source) { m_indexedSource = source; }
    // A colour picked with Shift in the preview: added to the hue, lightness, brightness
    // and saturation curves of the selected HSL, HSB, black and white filters (taken away
    // with Alt), as one undo step; an item without filters gets an HSL filter first.
    void AddPickedColor(const EyedropperSample& sample);

    CSeparationItem* GetShownItem() const { return m_shown; }
    CSeparationFilter* FilterAt(int32_t row) const;
    int32_t ClipboardCount() const { return int32_t(m_clipboard.size()); }

protected:
    // The filter of the one selected row, else none.
    void NotifySelection() override;
    CSeparation* UndoSeparation() const override { return Separation(); }

private:
    void Show(CSeparationItem* item);
    bool FilterNameTaken(std::string_view name) const;
    void SelectLastRow();
    CSeparation* Separation() const;
    void Duplicate();
    void Delete();
    void Copy();
    void Paste();
    void Move(int32_t command);
    void Add(int32_t command);

    CSeparationFilterMarked m_filters;
    CSeparationItem* m_shown = nullptr;
    std::array<std::string, kKindNameCount> m_kindNames;
    std::string m_copyWord;
    std::vector<std::unique_ptr<CSeparationFilter>> m_clipboard;
    CColorIndexed* m_indexedSource = nullptr;
};
