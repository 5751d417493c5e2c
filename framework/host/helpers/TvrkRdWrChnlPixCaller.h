#pragma once
// Reads and writes the document's channel pixels through the hidden channel-pixels
// helper (Pixlane, found by "TvrkRdWrChannelPixels_UniqueString"), which works on the
// caller's layer port through its virtual operations (CPILayerPort.h). A mix-in without
// data: the plug-in's application object and the reader stage derive from it.
//
// Every call returns the status of HelperRequest.h with the alert always shown: 0, -36
// while another channel-pixels call of this module runs, -1 after the alert, the host's
// code of a failure while the request is built, or the helper's 'Errr'.

#include "framework/host/ports/HelperKeys.h"
#include "platform/psapi/PSCodes.h"
#include "platform/psapi/PSTypes.h"

#include <cstdint>

class CPILayerPort;
struct Repeat;
struct VRapport;

class TvrkRdWrChnlPixCaller
{
public:
    static constexpr const char* kUniqueString = "TvrkRdWrChannelPixels_UniqueString";
    static constexpr const char* kHelperName = "Pixlane";

    // Commands of the helper.
    static constexpr DescriptorEnumID kInfo = tvrk::helperkeys::kCommandInfo; // fill a ChannelSelection
    static constexpr DescriptorEnumID kRead =
        tvrk::helperkeys::kCommandRead; // document channels into the layer port
    static constexpr DescriptorEnumID kWrite =
        tvrk::helperkeys::kCommandWrite; // the layer port into document channels
    static constexpr DescriptorEnumID kReadWrite = FourCC("RdWr");
    static constexpr DescriptorEnumID kReadWriteD = FourCC("RdWD");
    static constexpr DescriptorEnumID kWriteD = FourCC("WriD");

    // Whether a channel-pixels call of this module is running (a call now would be
    // refused with -36).
    static bool IsCallRunning();

    // 'Cmd ' and 'Pntr' only ('Info' with the address of a ChannelSelection).
    static int32_t CallHelper(DescriptorEnumID command, void* address);

    // Moves pixels between the document's channels and the layer port. The masks come
    // in the order composite, layer mask, transparency, merged composite, merged
    // transparency, alpha, selection, and go out as 'CMCm', 'CMLM', 'CMTr', 'CMMC',
    // 'CMMT', 'CMAC', 'CMSl'. repeat (null: the helper's default description), display
    // and progress may be null.
    static int32_t TransferPixels(DescriptorEnumID command, CPILayerPort* layerPort, VRapport* repeat,
                                  Repeat* display, const VRect& from, const VRect& to, bool setOrigin,
                                  uint64_t composite, uint64_t layerMask, uint64_t transparency,
                                  uint64_t mergedComposite, uint64_t mergedTransparency, uint64_t alpha,
                                  uint64_t selection, bool createChannels, void* progress);

    // The same for the one channel of that name ('ChnN' in place of the masks).
    static int32_t TransferChannel(DescriptorEnumID command, CPILayerPort* layerPort, VRapport* repeat,
                                   Repeat* display, const VRect& from, const VRect& to, bool setOrigin,
                                   const char* channelName, bool createChannels, void* progress);
};
