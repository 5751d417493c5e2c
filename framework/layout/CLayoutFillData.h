#pragma once
// A data source of layout cells: moves values between one record of its source
// and the data children (field, colour and gradient items) of a container, by the
// children's data names and field types. Direction 0 fills the children from the
// record; any other direction stores the children's values into it. A view calls
// BeginFill, then FillContainer once per cell, then EndFill.

#include <cstdint>

class CLayoutContainer;
class CLayoutElement;

class CLayoutFillData
{
public:
    CLayoutFillData() = default;
    CLayoutFillData(const CLayoutFillData&) = delete;
    CLayoutFillData& operator=(const CLayoutFillData&) = delete;
    virtual ~CLayoutFillData();

    virtual void SetSource(void* source) = 0;
    // Clears the value of every data child.
    virtual void ClearContainer(CLayoutContainer* container);
    // Every child goes to FillItem in order (data children cleared first when
    // filling); false at the first child FillItem refuses, or for a null container.
    virtual bool FillContainer(int32_t record, CLayoutContainer* container, int32_t direction);
    // False when the record or the child does not exist (or there is no source).
    virtual bool FillItem(int32_t record, CLayoutElement* child, int32_t direction, int32_t index) = 0;
    virtual int32_t BeginFill(CLayoutContainer* container);
    virtual int32_t EndFill();
};

// One cell filled from record: BeginFill, FillContainer (direction 0), EndFill; false
// without a filler or a container, or when FillContainer refuses.
bool FillLayoutCell(CLayoutFillData* filler, CLayoutContainer* container, int32_t record);

// Field, colour and gradient items: the children that carry a data name.
bool IsLayoutDataChild(const CLayoutElement* element);
