/*
 * Keeps the items of a coloration extension in step with the document's channels. Both entry
 * points start from DocumentChannels, a list of number and name pairs led by the extra channel;
 * building appends the whole list, while reconciling lets existing items take entries out of it
 * and appends the rest. Names pass through a 33-byte buffer, one length byte and up to 32 bytes of
 * text.
 */
#include "framework/extensions/ExtensionChannels.h"

#include "framework/colorfilters/CColorationEXT.h"
#include "framework/colorfilters/CColorationItemEXT.h"
#include "framework/colorfilters/ColorationChannels.h"
#include "framework/filters/BoundedText.h"

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

using Channel = std::pair<int32_t, std::string>;

constexpr int32_t kExtraChannel = -2;

std::vector<Channel> DocumentChannels(const ChannelSelection& selection,
                                      std::span<const PSChannelInfo> records,
                                      const std::string& backgroundName, bool useComposites)
{
    std::vector<Channel> channels{{kExtraChannel, backgroundName}};
    for (Channel& c : ColorationChannelNumbers(selection, records, useComposites))
        channels.push_back(std::move(c));
    return channels;
}

void SetChannel(CColorationItemEXT& item, const Channel& channel)
{
    uint8_t name[33];
    StorePrefixedText(name, sizeof name, 32, channel.second);
    item.SetName(name);
    item.SetChannelNumber(static_cast<int16_t>(channel.first));
}

std::string NameOf(const CColorationItemEXT& item)
{
    unsigned char name[33];
    item.GetName(name);
    return std::string(PrefixedView(name));
}

void Append(CColorationEXT& extension, const Channel& channel)
{
    if (CColorationItemEXT* item = extension.AddItem(nullptr))
        SetChannel(*item, channel);
}

} // namespace

void BuildExtensionItemsFromChannels(CColorationEXT& extension, const ChannelSelection& selection,
                                     std::span<const PSChannelInfo> records,
                                     const std::string& backgroundName, bool useComposites)
{
    for (const Channel& channel : DocumentChannels(selection, records, backgroundName, useComposites))
        Append(extension, channel);
}

void ReconcileExtensionWithDocument(CColorationEXT& extension, const ChannelSelection& selection,
                                    std::span<const PSChannelInfo> records, const std::string& backgroundName,
                                    bool useComposites)
{
    // The list is complete before the first item is touched, which is why masks that do not fit
    // the records leave the extension unchanged.
    std::vector<Channel> fresh;
    try {
        fresh = DocumentChannels(selection, records, backgroundName, useComposites);
    } catch (const std::out_of_range&) {
        return;
    }
    std::vector<CColorationItemEXT*> unmatched;
    for (int32_t i = 0; i < extension.GetCount(); ++i) {
        CColorationItemEXT* item = extension.GetItemAt(i);
        const std::string name = NameOf(*item);
        auto match = std::find_if(fresh.begin(), fresh.end(), [&](const Channel& c) {
            // Names compare in the 32 bytes an item keeps.
            return c.second.substr(0, Utf8PrefixLength(c.second, 32)) == name;
        });
        // Number is the fallback for a renamed channel: an item "Spot" with number 4 takes channel
        // 4 now called "Gold", and SetChannel gives it the new name.
        if (match == fresh.end())
            match = std::find_if(fresh.begin(), fresh.end(),
                                 [&](const Channel& c) { return c.first == item->GetChannelNumber(); });
        if (match == fresh.end()) {
            // Deleting is put off until the walk is over, because removing an item here would
            // shift the positions GetItemAt counts by.
            unmatched.push_back(item);
            continue;
        }
        SetChannel(*item, *match);
        // A taken entry leaves the list, so two items cannot end up on the same entry, and what
        // remains is still in document order for the appending below.
        fresh.erase(match);
    }
    for (CColorationItemEXT* item : unmatched)
        extension.DeleteItem(item);
    for (const Channel& channel : fresh)
        Append(extension, channel);
}
