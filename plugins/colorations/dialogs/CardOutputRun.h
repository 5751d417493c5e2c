#pragma once
// Making coloration cards as host documents, left open or saved to disk: one card, or one
// per run of the selected colorations. Without a window: the card dialog binds the calls
// to its chain, the host's documents and the channel-pixels helper.
//
// Card names come from document titles and coloration names (bytes from files) or are
// typed: the file name made from one has no separators or NUL, no leading dots and at most
// 200 bytes cut on a character boundary, and its path stays inside the chosen folder. An
// existing file, like an open document of the same name, is replaced only after the
// question.

#include "plugins/colorations/core/SavedDocumentFormat.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The user declined to replace a document or file of the card's name: the run ends
// without a message.
inline constexpr int32_t kCardReplaceDeclined = 20304;
// A card name that leaves no file name.
inline constexpr int32_t kCardBadName = -37;
// Above this many pixels in width or height a card is saved in the large document format.
inline constexpr int64_t kCardLargeSide = kOrdinaryDocumentLargestSide;
inline constexpr size_t kCardFileNameBytes = 200;

// SavedDocumentExtension of the card's size: "psb" when a side is above largestSide.
const char* CardDocumentExtension(int64_t width, int64_t height, int64_t largestSide = kCardLargeSide);
// The name made safe as a file name (see above); empty when nothing is left of it.
std::string CardFileName(const std::string& name);
// folder/NAME.extension for the safe file name; empty when the name is refused or the
// path would not stay inside the folder.
std::string CardFilePath(const std::string& folder, const std::string& name, const std::string& extension);

struct CardOutputRun
{
    std::string cardName;
    bool autoName = true;
    bool saveToDisk = false;
    std::string folder; // where the cards are saved (save to disk only)
    int64_t width = 0;  // the card in pixels at the document resolution
    int64_t height = 0;
    int64_t largestSide = kCardLargeSide; // above it in either side: the large format
    bool useSelectedColorations = false;
    std::vector<int32_t> selected; // the colorations selected in the main window
    size_t nextToPlace = 0;        // the first selection entry not yet on the card
};

struct CardOutputCalls
{
    // Whether an open document has that name, and closing it without saving.
    std::function<bool(const std::string& name)> documentOpen;
    std::function<int32_t(const std::string& name)> closeDocument;
    // The replace question; true: replace.
    std::function<bool()> confirmReplace;
    // Renders the card and makes the document of that name with its pixels and layer; made
    // is set once the document exists. 0 or the failing code.
    std::function<int32_t(const std::string& name, bool& made)> makeCard;
    // Saves the made document at the path (large: the large document format) and closes it.
    std::function<int32_t(const std::string& path, bool large)> saveCard;
    // Closes the made document without saving (a run that failed).
    std::function<void()> discardCard;
    // Places the colorations from that selection entry on; the next entry not placed.
    std::function<size_t(size_t next)> placeNext;
    // The automatic name of the card as now placed.
    std::function<std::string()> defaultName;
    // Makes the source document the target again: 0 or its code.
    std::function<int32_t()> selectSource;
};

// 0, kCardReplaceDeclined, kCardBadName or the first failing code (host codes are 32-bit
// and kept whole, so no failure reads as success); a card whose document
// was made when its run failed is discarded, the cards finished before it stay. names,
// when given, receives the name of every card begun.
int32_t GenerateCardDocuments(CardOutputRun& run, const CardOutputCalls& calls,
                              std::vector<std::string>* names = nullptr);
