#pragma once
// The host's side of making coloration cards: whether an open document has a card's
// name, closing such a document unsaved, and saving the card just made (the target
// document) as PSD, or in the large document format, at a path and closing it. The host
// saves through a temporary file renamed over the old one, so a failed save leaves the
// file that was there. The card dialog adds the calls that render and write the pixels.

#include "plugins/colorations/dialogs/CardOutputRun.h"

#include <cstdint>
#include <string>

// What a card's document is made with: its size in pixels at the resolution (pixels per
// inch), the card's colour space (0 RGB, 2 CMYK, 3 Lab), the depth, the card's name and
// the profile name (generic names mapped to the profiles they stand for; empty: the
// working profile).
struct CardDocumentSpec
{
    int32_t width = 0;
    int32_t height = 0;
    double resolution = 72;
    int32_t space = 0;
    int32_t depth = 8;
    std::string name;
    std::string profile;
};

// The title the host's document of a card gets: reserved characters replaced, at most 63
// bytes cut on a character boundary.
std::string CardDocumentName(const std::string& cardName);
// A white document as the card's description asks, which becomes the target; index is its
// 1-based index (0 when none was made). 0, the host's code, or 'Parm' for another space or
// a document the host cannot find under its title afterwards.
int32_t MakeCardDocument(const CardDocumentSpec& spec, int32_t& index);
// A new layer in the target document: 0 or the host's code.
int32_t AddCardLayer();
// Selects the document at the 1-based index and closes it unsaved; nothing for 0.
int32_t DiscardCardDocument(int32_t index);

// Saves the target document at the path, as PSD or in the large format; it stays open.
// 0, -43 for a path the host cannot name, or the host's code.
int32_t SaveCardDocument(const std::string& path, bool large);

// Sets documentOpen and closeDocument (by the card's document name) and saveCard; the
// other calls are left as they are.
void BindCardHostDocuments(CardOutputCalls& calls);

struct CardDialogHost;
class CCard;
class NColorations;

// The card dialog's host side: the target document as the source, documents made, saved,
// closed and found by the card's name, the history step, the channel-pixels helper's
// writes, the folder chooser, and the card jobs of a RIP setting (through the monitor at
// monitorPath, with the colorations and depth given).
void BindCardDialogHost(CardDialogHost& host, NColorations* colorations, const std::string& monitorPath,
                        const std::string& systemInfoPath, int32_t depth, double resolution);
