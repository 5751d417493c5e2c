#pragma once
// Fills one row of the coverage list's layout from a channel entry: the thumbnail item
// takes the row as its data index (so it binds that entry's channel), the "Name" field
// shows or takes the entry's name, "AmountOfGray" and "Coverage" show its figures ("---"
// until they are computed). Also the row's template, "Inkovar.lyt".

#include "framework/layout/CLayoutFillData.h"

#include <memory>
#include <string>
#include <vector>

class CChnlViewItem;
class CLayout;
class CLayoutFilterRectItem;
class CMemoryController;

class CLayoutFillFromChnlViewList : public CLayoutFillData
{
public:
    // source: a std::vector<CChnlViewItem*> (not owned).
    void SetSource(void* source) override;
    // False without entries, for a row beyond them or a null entry; true otherwise.
    bool FillItem(int32_t record, CLayoutElement* child, int32_t direction, int32_t index) override;
    bool FillElement(int32_t index, CLayoutElement* element, bool write);

private:
    std::vector<CChnlViewItem*>* m_entries = nullptr;
};

// The row template's text, its zero byte included.
const std::string& InkovarRowTemplate();

// The parsed row layout with the thumbnail added to its body (LEFT 5, TOP 5, 80 x 80
// pixels at 72 per inch, fit the whole image, no fill, data index 0); the thumbnail is
// given back for its owner to bind to the thumbnail chain. Null when the template does
// not parse.
std::unique_ptr<CLayout> BuildInkovarRowLayout(CMemoryController* controller,
                                               CLayoutFilterRectItem** thumbnail);
