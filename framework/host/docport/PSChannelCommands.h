#pragma once
// Commands on the document's channels, one host event each, and the re-application of a
// channel list's visibility and selection. Results as PSDocumentCommands.h.

#include "framework/host/docport/PSChannelProperties.h"
#include "framework/host/docport/PSDocumentCommands.h"
#include "platform/psapi/ImageModes.h"

#include <string>
#include <vector>

// One component of a channel colour: put with its unit when unit is not 0.
struct PSColorComponent
{
    DescriptorKeyID key;
    DescriptorUnitID unit;
    double value;
};

// The most references one show or hide event carries; more names go in further events.
constexpr size_t kPSMaxChannelReferences = size_t(psapi::kMaxDocumentChannels);

// The colour class and components of a channel record in its colour kind's order ('RGBC',
// 'HSBC', 'CMYC', 'LbCl' or 'Grsc'), as the channel commands take them; 0 and none for a
// kind outside 0..4.
DescriptorClassID PSChannelColorComponents(const PSChannelInfo& channel,
                                           std::vector<PSColorComponent>& components);

// A new channel: 'Nw  ' = object 'Chnl' holding 'Nm  ' (when given), 'Clr ' (when
// components are given), 'Opct' and 'ClrI' (when their pointers are given).
SPErr PSMakeChannel(PSControl control, PSDescriptors descriptors, const char* name, const int32_t* opacity,
                    DescriptorClassID colorClass, int32_t count, const PSColorComponent* components,
                    const DescriptorEnumID* indication);
// The target channel's options; the object is of class 'SCch' for a spot indication.
SPErr PSSetChannelOptions(PSControl control, PSDescriptors descriptors, PSReferences references,
                          const char* name, const int32_t* opacity, DescriptorClassID colorClass,
                          int32_t count, const PSColorComponent* components,
                          const DescriptorEnumID* indication);
SPErr PSRenameTargetChannel(PSControl control, PSDescriptors descriptors, PSReferences references,
                            const char* name);
SPErr PSRenameTargetSpotChannel(PSControl control, PSDescriptors descriptors, PSReferences references,
                                const char* name);
SPErr PSDeleteTargetChannel(PSControl control, PSDescriptors descriptors, PSReferences references);
SPErr PSDeleteChannel(PSControl control, PSDescriptors descriptors, PSReferences references, uint32_t index);
SPErr PSDuplicateTargetChannel(PSControl control, PSDescriptors descriptors, PSReferences references);
SPErr PSMoveTargetChannel(PSControl control, PSDescriptors descriptors, PSReferences references,
                          uint32_t index);
SPErr PSSelectChannel(PSControl control, PSDescriptors descriptors, PSReferences references,
                      DescriptorEnumID value);
SPErr PSShowChannelByIndex(PSControl control, PSDescriptors descriptors, PSReferences references,
                           PSLists lists, uint32_t index, bool show);
SPErr PSShowChannelByEnum(PSControl control, PSDescriptors descriptors, PSReferences references,
                          PSLists lists, DescriptorEnumID value, bool show);
SPErr PSShowChannelByName(PSControl control, PSDescriptors descriptors, PSReferences references,
                          PSLists lists, const char* name, bool show);
SPErr PSShowTargetChannel(PSControl control, PSDescriptors descriptors, PSReferences references,
                          PSLists lists, bool show);
// One reference by name for each set bit (names[k] for bits[k]), at most 56 to an event:
// more set bits are played in further events of 56. No set bit plays one empty list.
// Both lists are emptied.
SPErr PSShowChannelsByName(PSControl control, PSDescriptors descriptors, PSReferences references,
                           PSLists lists, std::vector<std::string>& names, std::vector<bool>& bits,
                           bool show);
// Shows or hides every listed channel as recorded and selects the visible ones again
// (the first replaces the selection); with alphaFlag, alpha and spot channels are left
// out once a channel was selected. A failing call ends the walk.
void PSApplyChannelVisibility(PSControl control, PSDescriptors descriptors, PSReferences references,
                              PSLists lists, bool alphaFlag, const std::vector<PSChannelInfo>& channels);
