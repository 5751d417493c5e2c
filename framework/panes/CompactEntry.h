#pragma once
// Number fields of the dialogs are only a few digits wide (36 x 19 pixels and less);
// the toolkit's theme pads an entry so much that its text area there is narrower than
// the digits or negative. A compact entry keeps a thin padding and no minimum size,
// so the text area is the item's width less a few pixels.

class wxControl;

// Nothing happens to items that are not single-line text entries.
void MakeEntryCompact(wxControl* item);
