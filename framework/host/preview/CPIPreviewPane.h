#pragma once
// The preview pane as the preview components see it: the dialog item that shows the
// preview and takes the cursors the components set. The pane itself lives above this layer
// (framework/panes) and implements this.

class wxControl;

class CPIPreviewPane
{
public:
    virtual ~CPIPreviewPane() = default;
    // Null when the pane has no item (yet).
    virtual wxControl* GetPreviewItem() const = 0;
};
