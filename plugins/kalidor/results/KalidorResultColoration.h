#pragma once
// What the result documents of the combinations plug-in say about their channels: the
// channel each enabled separation item becomes (name, opacity, colour as the host's
// channel colour), and the coloration that tells how the channels combine, stored in
// the result document as 'XCM '.
//
// The coloration holds a disabled white background item first, then one item per
// enabled separation item in list order: multiplied into a separation document, or
// laid as pigment over the copied colour channels of a hybrid copy, whose channel
// numbers then follow the source mode's colour channels.

#include "framework/host/docport/PSChannelCommands.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CSeparation;
class CSeparationItem;
class NColoration;

// The channel of one separation item in a result document.
struct KalidorChannelSpec
{
    std::string name;
    int32_t opacity = 100;            // per cent
    DescriptorClassID colorClass = 0; // 0: no colour
    std::vector<PSColorComponent> components;
};

class KalidorResultColoration
{
public:
    // Channel number of the background item.
    static constexpr int32_t kBackgroundChannel = -2;

    // The item's name and opacity (kept within 0..100 %) and its colour bytes (0..255,
    // no unit) under the colour class of its colour type: RGB, HSB, CMYK (four
    // components), Lab, grey; other types give no colour.
    static KalidorChannelSpec ChannelSpec(const CSeparationItem& item);
    // An opacity in per cent on the coloration's 0..255 scale, halves away from zero;
    // past 100 % is 255, below 0 % is 0.
    static int32_t OpacityByte(int32_t percent);

    struct Texts
    {
        std::string colorationName; // the coloration's "Name"
        std::string noChannelName;  // the background item's "ChannelName"
    };
    // The coloration of a result document; a hybrid copy numbers its channels after the
    // colour channels of the source mode (the host image mode of the channel-pixels
    // helper's 'Info' record). profileName empty: no profile of its own.
    static std::unique_ptr<NColoration> Build(const CSeparation& separation, bool hybrid, int32_t modeCode,
                                              const std::string& profileName, int32_t colorOption,
                                              const Texts& texts);
};
