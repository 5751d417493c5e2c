#pragma once
// A coloration item record (NColorationItem) through a tagged data container, for drag
// and drop and copy and paste between the list views over colorations of the colour
// model. The entries are those of the framework items' transfer (ColorationItemTransfer.h)
// with the record family's sizes: full gradients of 4576 bytes (256 colours of four
// floats, the 256 stop bytes, 224 bytes unused), flat colours of four floats, a 256-byte
// profile name, the gradient and colours also as XML ('gXML', 'cXML'), the ink levels
// ('fIkL') and the ink scheme's colours ('fIkC', written only). README.md lists them.
//
// 'fvOb' and 'gPTR' carry addresses that mean something only in this process, each with
// the item's serial beside it ('fvSn', 'gPSn'): they are used only when they equal a live
// item or a live item's gradient and the serial is that item's
// (libs/color/LiveColorationRecords.h); otherwise the container's other entries serve.
// 'cPTR' is never followed: colours are values made everywhere, with no registry, so
// 'cXML' serves.

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class CDataContainer;
class NColorLibData;
class NColorationItem;

// 0, the status of the first put that failed (the rest are skipped), or -1 when the
// item has no coloration. flags with transfer::kOpacityAsTransparency: no 'fvBO'.
int16_t WriteColorationItem(NColorationItem& item, CDataContainer& container, int32_t flags);
// 0, or -1 when the item has no coloration.
int16_t ReadColorationItem(NColorationItem& target, CDataContainer& container, int32_t flags);
bool CanReadColorationItem(CDataContainer& container);

// The colour-library blob of an item: a keyed field stream (the layout of the framework
// items' info blocks): the item's colour-library entries, then "Color" (142, XML of the
// gradient's colour at level 0), "Gradient" (143, the gradient's XML), "Profile" (90,
// 256 bytes, empty), "InkLevels" (92, 256 bytes, only with ink levels and an ink scheme
// of the process-wide folder) and "Channel" (19, 33 bytes). Texts end with a NUL;
// entries of the number kinds 2, 4, 5, 8, 9 (4 bytes), 10, 11 (8 bytes) and 13 (a
// double) carry their value in binary, little-endian, as the reader takes it.
std::vector<uint8_t> EncodeColorLibData(NColorationItem& item);
// The blob's entries into target (which is not cleared first), with "Name" of kind 19
// becoming "<name>-<suffix>" for a non-empty suffix. Colour payloads of their standard
// names and sizes and the writer's own fields ("Color" 142, "Gradient" 143, "Profile"
// 90, "InkLevels" 92, "Channel" 19) are not stored. false (target unchanged) for a blob
// whose lengths do not hold.
bool DecodeColorLibData(const uint8_t* blob, size_t size, std::string_view suffix, NColorLibData& target);
