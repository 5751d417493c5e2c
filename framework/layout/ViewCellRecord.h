#pragma once
// The record that describes one cell of a list view and one layout element in it:
// the view fills the head, the BODY the element part (child info) and the value
// part (child value), in-place editors change values and flags. An in-process
// record passed by address; it never goes to disk.

#include "framework/layout/LayoutRecords.h"

#include <cstdint>

// 16-bit top, left, bottom, right.
struct ViewCellRect
{
    int16_t top = 0;
    int16_t left = 0;
    int16_t bottom = 0;
    int16_t right = 0;
};
static_assert(sizeof(ViewCellRect) == 8);

struct ViewCellRecord
{
    ViewCellRect itemBounds; // the view's item, dialog coordinates
    int32_t cell = -1;       // model index, -1 none
    ViewCellRect cellRect;   // without gaps, item-local
    uint16_t modifiers = 0;  // tracker modifier bits of the causing event
    LayoutChildInfo element; // index -1 for none; rectangle relative to the cell
    LayoutChildValue value;  // filled before an edit, written back after it
    uint8_t accepted = 0;    // set by the editor that took an edit request
    int32_t changeFlags = 0; // 0 no change, 1 changed, 2 changed and go to the next field
    int16_t contextV = 0;    // item-local point of a right-button release
    int16_t contextH = 0;

    ViewCellRecord() { element.index = -1; }
};
static_assert(sizeof(LayoutChildValue::gradient) == 4576);
