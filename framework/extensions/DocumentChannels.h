#pragma once
// Bringing coloration records in line with the document's current channels: channels
// are matched first by name (exactly, byte for byte), then by a free channel number;
// coloration channels that match nothing are removed, new document channels appended
// (a new composite channel at its composite position when composite channels are in
// use, any other one disabled), and a set without colorations gets one built from
// the document. ApplyDocumentChannelsToColorations is what the plug-ins also call
// UpdateColorationsFromChannels.
//
// The document comes as its channel selection (image mode and the seven channel
// masks) and its channel records in document order, as LoadColorationChannelList
// takes them.

#include "framework/filters/PSChannelInfo.h"
#include "platform/psapi/ChannelSelection.h"

#include <cstdint>
#include <span>
#include <string>

class NColoration;
class NColorations;

// The coloration follows the document; the coloration name is the name of the profile
// a coloration without a profile space is converted to, with the mode flag.
void ApplyDocumentChannels(NColoration& coloration, const ChannelSelection& selection,
                           std::span<const PSChannelInfo> records, const std::string& extraName,
                           bool useComposites, int16_t colorMode, std::string colorationName,
                           int32_t modeFlag);

// Every coloration of the set follows the document (colour mode RGB, no profile name),
// and in the first one every channel after the extra channel is made visible; a set
// without colorations gets one, named colorationName. Answers 0.
int32_t ApplyDocumentChannelsToColorations(NColorations& set, const ChannelSelection& selection,
                                           std::span<const PSChannelInfo> records,
                                           const std::string& extraName, const std::string& colorationName,
                                           bool useComposites, int32_t modeFlag);

// What a repeat preview's colorations are made from.
struct PreviewColorationsSource
{
    std::string title;  // the document's title; the set is named after it without extension
    std::string folder; // the document's folder
    std::string rgbProfile, cmykProfile;
    std::string extraName, colorationName;       // as ApplyDocumentChannelsToColorations takes them
    const ChannelSelection* selection = nullptr; // null: the channels are not applied
    std::span<const PSChannelInfo> channels;
};

// A repeat preview's colorations, whole: ReadPreviewColorations (DocumentColorations.h),
// "Name" the title without its extension, the document's channels applied with the set's
// own "UseCompositeChannels" in the reading mode of the colour-management setting (a
// document without stored colorations gets one built from its channels), and the first
// coloration switched off ("Active" "N"), as the preview's coloration stage starts. The
// status of the first step that fails.
int32_t ReadRepeatPreviewColorations(NColorations& set, const PreviewColorationsSource& source);
