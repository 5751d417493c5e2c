#pragma once
// The cells of the main dialog's channel list: one row per item of a coloration, the
// row's "Color" chip in the channel's display colour (RGB) and its "ChannelName" field
// with the item's name. Rows are only shown, never stored back: the list's colour
// editor and check column change the coloration themselves.

#include "framework/layout/CLayoutFillData.h"

class NColoration;

class ChannelRowFill : public CLayoutFillData
{
public:
    explicit ChannelRowFill(NColoration* coloration = nullptr) : m_coloration(coloration) {}

    // The source is an NColoration (not owned; it must outlive the use).
    void SetSource(void* source) override;
    bool FillItem(int32_t record, CLayoutElement* child, int32_t direction, int32_t index) override;

private:
    NColoration* m_coloration;
};
