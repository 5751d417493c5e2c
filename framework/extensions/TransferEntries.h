#pragma once
// What both coloration families' transfers read from and put into a data container:
// entries by tag at id 0, the colour tags by space code, the opacity rule.

#include "framework/extensions/ColorationItemTransfer.h"
#include "libs/utilities/ObjectIdentity.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class CDataContainer;

namespace transfer {

// By colour-space code 0-6: RGB, HSB, CMY, Lab, Gray, HSL, XYZ.
constexpr std::array<uint32_t, 7> kGradientTags = {Tag("gRGB"), Tag("gHSB"), Tag("gCMY"), Tag("gLab"),
                                                   Tag("gGry"), Tag("gHSL"), Tag("gXYZ")};
constexpr std::array<uint32_t, 7> kFlatTags = {Tag("fRGB"), Tag("fHSB"), Tag("fCMY"), Tag("fLab"),
                                               Tag("fGry"), Tag("fHSL"), Tag("fXYZ")};
constexpr size_t kInkLevelTableSize = 66;

// The entry's bytes when it is there and exactly `size` long (any size for 0).
std::optional<std::vector<uint8_t>> Entry(CDataContainer& container, uint32_t tag, size_t size = 0);
bool Has(CDataContainer& container, uint32_t tag);
// A live item as a container names it: its address and its registry serial
// (LiveColorationItems.h, LiveColorationRecords.h) as libs/utilities' ObjectIdentity.h
// writes and reads them (an address without a serial, as from a peer that sends only the
// address, names no item).
using ::IdentityEntry;
using ::PutIdentity;
// The serials beside 'fvOb' (the source item) and 'gPTR' (the item whose gradient it is).
constexpr uint32_t kSourceSerialTag = Tag("fvSn");
constexpr uint32_t kGradientSerialTag = Tag("gPSn");

// flags with kOpacityAsTransparency: 255 - 'gPrL'; else 'cOpt'; 255 without the entry;
// held to 0..255.
int32_t ReadOpacity(CDataContainer& container, int32_t flags);
// 'fvOb', 'fvBO', 'path', 'cOpt', 'gPrS', 'gPrL' or any gradient or flat colour tag.
bool HasCommonEntry(CDataContainer& container);

} // namespace transfer
