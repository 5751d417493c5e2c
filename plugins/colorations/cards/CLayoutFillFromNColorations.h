#pragma once
// The card filler of a coloration set: the fields of a cell from the coloration at the
// record's index. Filter rectangles take the index; text fields, colour chips, gradient
// and icon items exchange the coloration's values by NAME and TYPE:
//
//   "Name" 19, "Comments" 19, "CurveName" 19 (filled only), "LockEdit" 2 ("Y" / "N"),
//   "Location" 8 (LocationFieldNumber / LocationFieldText), "EmbededLocation",
//   "LocalLocation", "RemoteLocation", "BinaryLocation" 2 (true when "Location" is that
//   word; storing true sets it).
//
// A name of another TYPE is no match. When filling, names the table does not hold go to
// the scope filler (FillFieldFromSources) with the run's document properties, the
// coloration and the run's two user-value containers; storing leaves them alone.

#include "framework/layout/CLayoutFillData.h"

#include <cstdint>

class CLayoutContainer;
class NColorations;

class CLayoutFillFromNColorations : public CLayoutFillData
{
public:
    explicit CLayoutFillFromNColorations(NColorations* set) : m_set(set) {}

    // The source is an NColorations.
    void SetSource(void* source) override;
    // False without a child, a set or a coloration at the record.
    bool FillItem(int32_t record, CLayoutElement* child, int32_t direction, int32_t index) override;

private:
    NColorations* m_set;
};

// Clears every text field, colour chip and gradient item among the container's children:
// 0, or -109 without a container.
int16_t ClearLayoutFields(CLayoutContainer* container);
