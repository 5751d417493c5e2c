#pragma once
// Building a coloration's items from the document's channel list, and bringing an
// existing coloration in line with it. The channel records come in the document's
// channel order (composite channels first, then alpha and spot channels); the
// selection's composite mask (target composite) and alpha mask pick the channels.
//
// A 64-bit mask gives one item for every position 0, 1, 2, ... up to its highest set
// bit (at most 55), whether that position's own bit is set or not. A position beyond
// the channel records throws std::out_of_range.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "framework/filters/PSChannelInfo.h"
#include "platform/psapi/ChannelSelection.h"

class NColoration;

// A channel record's name: its text up to the zero, without the UTF-8 mark the host puts in
// front of the names it hands out, so that names kept, compared and written are plain.
std::string_view ChannelRecordName(const PSChannelInfo& record);
// Position of the first record whose name equals the name exactly, else -1.
int32_t FindChannelByName(const std::string& name, std::span<const PSChannelInfo> records);
// Fills an empty coloration: the extra item (channel -2, disabled), with composites one
// item per composite position, then one per alpha position, all renumbered. Items are
// made with itemSpace.
void LoadColorationChannelList(NColoration& coloration, const ChannelSelection& selection,
                               std::span<const PSChannelInfo> records, const std::string& extraName,
                               bool useComposites, int32_t itemSpace);
// The channel number and name that LoadColorationChannelList gives each document
// channel it makes an item for, in item order (the extra channel not included); throws
// std::out_of_range as it does.
std::vector<std::pair<int32_t, std::string>> ColorationChannelNumbers(const ChannelSelection& selection,
                                                                      std::span<const PSChannelInfo> records,
                                                                      bool useComposites);
// Renumbers the items after the first by channel name, removes those whose channel is
// gone and adds disabled items for channels no item names.
void UpdateColorationChannels(NColoration& coloration, const ChannelSelection& selection,
                              std::span<const PSChannelInfo> records);
// Rebuilds the items from the channels, keeping items that match a channel by name,
// then by number. Nothing changes when the channel list cannot be built (a position
// beyond the records): the error is swallowed and the temporary items are freed.
void SyncColorationWithChannels(NColoration& coloration, const ChannelSelection& selection,
                                std::span<const PSChannelInfo> records, const std::string& extraName,
                                bool useComposites, int16_t mode, std::string profileName, int32_t itemSpace);
