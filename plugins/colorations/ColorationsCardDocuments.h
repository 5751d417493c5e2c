#pragma once
// The host's side of making coloration cards: whether an open document has a card's
// name, closing such a document unsaved, and saving the card just made (the target
// document) as PSD, or in the large document format, at a path and closing it. The host
// saves through a temporary file renamed over the old one, so a failed save leaves the
// file that was there. The card dialog adds the calls that render and write the pixels.

#include "plugins/colorations/dialogs/CardOutputRun.h"

// Sets documentOpen, closeDocument and saveCard; the other calls are left as they are.
void BindCardHostDocuments(CardOutputCalls& calls);
