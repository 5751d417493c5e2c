#pragma once
// What the two palette lists of an indexed-colour filter share: the palette of the image
// as a grid of colour cells (each list its own copy, seen through a CColorIndexedMarked),
// the filter being edited and its colour list, one undo step per change on the separation
// that owns the filter, the blinking cell of an eyedropper sample, and no in-place edits.
//
// Only an indexed-colour filter gets colour actions; with no filter or another kind the
// lists keep showing the palette and ignore samples, clicks and restores.

#include "framework/panes/ViewContainerPaneDD.h"
#include "libs/utilities/CCommander.h"

#include <cstdint>

class CColorIndexed;
class CColorIndexedItem;
class CColorIndexedMarked;
class CSeparation;
class CSeparationFilter;
struct EyedropperSample;

class SepFilterColorIndexedListPane : public ViewContainerPaneDD, public CCommander
{
public:
    static constexpr int32_t kBlinkMilliseconds = 250;

    SepFilterColorIndexedListPane(wxControl* item, CMemoryController* controller, CColorIndexedMarked* model,
                                  CLayout* layout, CLayoutFillData* filler, void* userData);
    ~SepFilterColorIndexedListPane() override;

    void Draw(NDrawer* drawer) override;
    void ListenToMessage(int32_t message, void* parameter) override;
    // Cells are never edited in place.
    void BroadcastItemEdit(ViewCellRecord& record) override;
    void BroadcastCellChanged(ViewCellRecord& record) override;

    // The marks of the filter's colours, rebuilt from the filter's colour list.
    virtual void SyncMarks() = 0;
    // The page's restore command.
    virtual void Restore() = 0;
    // The row flashes every kBlinkMilliseconds until StopBlink.
    virtual void StartBlink(int32_t row);
    virtual void StopBlink();
    // The blink timer's procedure; tests call it in place of the clock.
    static int BlinkTimerFired(wxControl* item, wxTimer* timer);

    CColorIndexed* GetPalette() const;
    CSeparationFilter* GetFilter() const { return m_filter; }
    CColorIndexed* GetFilterColors() const { return m_filterColors; }
    CSeparation* GetUndoTarget() const { return m_undoTarget; }
    int32_t GetBlinkRow() const { return m_blinkRow; }
    bool IsBlinking() const { return m_blinkTimer != nullptr; }
    wxTimer* GetBlinkTimer() const { return m_blinkTimer; }

protected:
    // A new filter to edit (none allowed).
    virtual void SetFilter(CSeparationFilter* filter);
    // An eyedropper sample that found its nearest palette row.
    virtual void SampleAtRow(int32_t row, const EyedropperSample& sample) = 0;
    // The filter's colour list changed elsewhere.
    virtual void FilterColorsChanged() = 0;
    // The marks for a newly selected indexed-colour filter.
    virtual void NewFilterMarks() = 0;

    CColorIndexedItem* EntryAt(int32_t row) const;
    // The filter colour with the same first three bytes as the entry, or null.
    CColorIndexedItem* FilterColorLike(const CColorIndexedItem& entry) const;
    // Every row (or only the first) whose colour equals the entry's gets the mark.
    void MarkRowsLike(const CColorIndexedItem& entry, int32_t mark, bool firstOnly);
    void BroadcastFilterColors();
    void Redraw();

    CSeparationFilter* m_filter = nullptr;
    CColorIndexed* m_filterColors = nullptr;
    CSeparation* m_undoTarget = nullptr;

private:
    void Sample(const EyedropperSample& sample);
    void AbortBlinkTimer();

    wxTimer* m_blinkTimer = nullptr;
    int32_t m_blinkRow = -1;
    CColorIndexedItem* m_blinkEntry = nullptr;
    int32_t m_blinkCount = 0;
};

// The same colour: the first three bytes are equal (the fourth is carried along only).
bool SameColor(const CColorIndexedItem& a, const CColorIndexedItem& b);
