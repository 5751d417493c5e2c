#pragma once
// The card filler of a colour library: the fields of a cell from the record at a
// position of the library's marked set (CVDBMarked, positions from 1), matched by
// field name. Text fields, colour chips and gradient items exchange values by the
// field's type: the numbers, dates, times and texts of types 2 to 19 at their widths;
// colours (chips) and gradients (gradient items) of the colour kinds, tagged with the
// library's profile name. A chip whose name is no field takes the record's "Gradient"
// (its first colour), a gradient item the record's "Color" (as a ramp). After a colour
// or gradient is filled, the layout's key colour becomes the colour of the same field in
// the record before (8-bit Lab), or is cleared at the first record. The ink-level field
// "InkLevels" goes to the chips (levels of the library's RIP ink scheme) when its
// settings apply; storing writes the chip's levels back as text (stored empty, with a
// line in the plug-in's log, when it would pass 255 bytes). When filling, an item the
// record does not fill (no record at the position, a name that is no field and has no
// fallback) goes to the scope filler (FillFieldFromSources) with the run's document
// properties and user values.

#include "framework/layout/CLayoutFillData.h"

#include <cstdint>
#include <string>
#include <vector>

class CLayoutContainer;
class CLayoutFieldItem;
class CVDBMarked;
class NInkScheme;
struct InkLevelTable;

class CLayoutFillFromVDB : public CLayoutFillData
{
public:
    explicit CLayoutFillFromVDB(CVDBMarked* records) : m_records(records) {}
    ~CLayoutFillFromVDB() override;

    // The source is a CVDBMarked.
    void SetSource(void* source) override;
    // Every child in order (data children cleared first when filling); false at the
    // first refusal, without a container or without the library's table.
    bool FillContainer(int32_t record, CLayoutContainer* container, int32_t direction) override;
    bool FillItem(int32_t record, CLayoutElement* child, int32_t direction, int32_t position) override;

    // The field index and type of every child by its name (0 for other children), and
    // the table's "Color" and "Gradient": 0, 0 without a table, -108 without a container.
    int16_t PrepareFieldMap(CLayoutContainer* container);
    void ClearFieldMap();

private:
    bool FillFieldFromRecord(int32_t record, CLayoutElement* child, bool store, int32_t position);

    CVDBMarked* m_records;
    std::vector<uint16_t> m_fieldIds;
    std::vector<uint8_t> m_fieldTypes;
    bool m_hasMap = false;
    uint16_t m_colorField = 0, m_gradientField = 0;
    int32_t m_colorType = 0, m_gradientType = 0;
};

// The ink levels of a text ("C=50%|M=255") against a scheme's inks: names matched without
// regard to case, unknown names skipped, percentages turned into 0 to 255, inks without
// an entry at 0.
void SplitInkLevels(InkLevelTable& levels, const NInkScheme& scheme, const char* text, char separator);
