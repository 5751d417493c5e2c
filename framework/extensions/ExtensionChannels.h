#pragma once
// The items of a coloration extension follow the document's channels by name and number
// only (extensions carry no colours): the extra item (channel -2) named with the
// background name, then one item per document channel the coloration builders number.

#include "framework/filters/PSChannelInfo.h"
#include "platform/psapi/ChannelSelection.h"

#include <span>
#include <string>

class CColorationEXT;

// Appends the items; throws std::out_of_range when the masks name more channels than
// the records hold (the items appended before stay).
void BuildExtensionItemsFromChannels(CColorationEXT& extension, const ChannelSelection& selection,
                                     std::span<const PSChannelInfo> records,
                                     const std::string& backgroundName, bool useComposites);
// Each item, in order, takes the document channel of exactly its name, else the one of
// its channel number; an item without a match is removed; channels no item took are
// appended. Nothing changes when the masks do not fit the records.
void ReconcileExtensionWithDocument(CColorationEXT& extension, const ChannelSelection& selection,
                                    std::span<const PSChannelInfo> records, const std::string& backgroundName,
                                    bool useComposites);
