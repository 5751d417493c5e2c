#pragma once
// What holds preview components: a component container, or the preview pane itself. A
// component reaches the pane whose item takes its cursors through its owner.

class CPIPreviewPane;

class CPIPreviewOwner
{
public:
    virtual ~CPIPreviewOwner() = default;
    // Null when the owner shows in no pane.
    virtual CPIPreviewPane* GetPreviewPane() const = 0;
};
