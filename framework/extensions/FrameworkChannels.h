#pragma once
// A framework coloration (CColoration) built from, and brought in line with, the
// document's channels: the host's channel selection (image mode, the composite mask
// and the alpha mask; only bits 0 to 31 count, one item per position up to the highest
// set bit) and its channel records in document order. An item's channel number is its
// record's index. Colours come from the records (ChannelColorToBytes), converted from
// the record's mode into the coloration's.

#include "framework/filters/PSChannelInfo.h"
#include "platform/psapi/ChannelSelection.h"

#include <cstdint>
#include <span>
#include <string>

class CColoration;

// The extra item (channel -2, the background name, method 1 Disable, the paper colour of
// the coloration's mode), then with compositeItems one item per composite position (RGB
// documents: white less the position's channel as RGB; CMYK: the position's full ink;
// multichannel: the record's colour), then one per alpha position with its record's
// colour. compositeItems is the coloration's delegate's answer: framework colorations
// have none, so their callers pass false. false, nothing added, when the masks name more
// channels than the records hold.
bool BuildColorationItemsFromChannels(CColoration& coloration, const ChannelSelection& selection,
                                      std::span<const PSChannelInfo> records,
                                      const std::string& backgroundName, bool compositeItems);
// Index of the first record whose name equals the length-prefixed name exactly, else -1.
int32_t FindChannelRecordByName(const unsigned char* name, std::span<const PSChannelInfo> records);
// Items after the first take their record's index by name or are removed; a record no
// such item names gets a new disabled item.
void SyncColorationItemsWithChannels(CColoration& coloration, const ChannelSelection& selection,
                                     std::span<const PSChannelInfo> records);
// Items keep their colours and follow the document's channels: matched first by exact
// name, then by a channel number not yet taken (a table of the 56 numbers 0 to 55);
// unmatched items are removed, new channels appended disabled (with the coloration's ink
// set at level 0). Gradients in HSB, Gray, HSL or XYZ are converted to targetMode; a
// coloration without a profile gets targetMode and profileName. false, nothing changed,
// when the masks name more channels than the records hold.
bool ReconcileColorationWithDocument(CColoration& coloration, const ChannelSelection& selection,
                                     std::span<const PSChannelInfo> records,
                                     const std::string& backgroundName, int16_t targetMode,
                                     const std::string& profileName, bool compositeItems);
// true when every profile name loads: the coloration's (else the default of its mode),
// the proofing profile's (else empty) and each item's own (else empty). false when any
// was replaced.
bool ValidateColorationProfileNames(CColoration& coloration);
