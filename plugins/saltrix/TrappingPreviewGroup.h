#pragma once
// The trapping main dialog's preview: the document through the preview chain (reader,
// trapping stage, coloration, repeater), zoomable and scrollable, with rulers. It has
// nothing of its own beyond the framework's preview group.

#include "framework/panes/PreviewSPRGroup.h"

class TrappingPreviewGroup : public PreviewSPRGroup
{
public:
    using PreviewSPRGroup::PreviewSPRGroup;
};
