#pragma once
// A layer of a document, or one of the two markers of a layer group. A document lists
// its layers from the bottom up; a group is its end marker, then its content, then its
// start marker (which carries the group's name, visibility, opacity and locks).

#include "platform/host/doc/DocTypes.h"
#include "platform/host/doc/TiledPlane.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace tvrk::host {

struct LayerMask
{
    bool present = false;
    PixelRect bounds;         // document coordinates
    uint8_t defaultColor = 0; // value outside bounds
    bool enabled = true;
    bool linked = true; // moves with the layer
    bool inverted = false;
    TiledPlane plane;           // bounds-sized, in the document's depth
    std::vector<uint8_t> extra; // further mask parameters of the file, kept as read
    bool operator==(const LayerMask& o) const;
};

struct DocLayer
{
    enum class Section : uint8_t { Content, GroupStart, GroupEnd };

    int32_t id = 0;   // permanent, unique in its document
    std::string name; // UTF-8
    bool visible = true;
    uint8_t opacity = 255;
    std::array<char, 4> blendMode{'n', 'o', 'r', 'm'}; // the file's blend key
    bool clipping = false;
    bool isBackground = false;
    PixelRect bounds;                    // document coordinates of the colour planes
    std::vector<TiledPlane> colorPlanes; // one per component channel of the mode
    bool hasTransparency = true;
    TiledPlane transparency; // bounds-sized
    LayerMask mask;
    bool protectTransparency = false;
    bool protectComposite = false;
    bool protectPosition = false;
    bool protectAll = false;
    // Host layer kind: 1 pixel, 2 adjustment, 3 text, 4 shape, 5 smart object, 9 gradient
    // fill, 10 pattern fill, 11 solid colour fill; groups are told by the section.
    int32_t kind = 1;
    Section section = Section::Content;
    bool groupOpen = true;  // start marker: the group is shown expanded
    uint16_t linkGroup = 0; // layers sharing a non-zero value are linked
    bool pixelDataIrrelevant = false;
    std::vector<uint8_t> blendingRanges;
    std::vector<LayerInfoBlock> extraInfo;    // not interpreted, written back as read
    std::vector<RawLayerChannel> rawChannels; // channels of ids not interpreted

    bool IsGroupStart() const { return section == Section::GroupStart; }
    bool IsGroupEnd() const { return section == Section::GroupEnd; }
    bool HasVectorMask() const;
    bool HasFilterMask() const;
    bool IsLocked() const { return protectTransparency || protectComposite || protectPosition || protectAll; }
    const LayerInfoBlock* FindInfo(const char (&key)[5]) const;
    bool operator==(const DocLayer& o) const;
};

} // namespace tvrk::host
