#pragma once
// The record arithmetic of the automatic repeat monitor, apart from the host: a followed
// move added to the layers' entries of the layer offset record ('RapL'), the offsets
// rescaled to a new document size, the set-up test, and the "AutoRapport_Active" of the
// rapport plug-in's parameter object. The record comes from a document file and the
// object from another plug-in: nothing here trusts either.

#include "framework/host/helpers/AutoRapport.h"
#include "libs/rapport/VRapport.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace fenlow {

// The six values of an entry and of a move: vertical and horizontal pixels, vertical and
// horizontal relative, vertical and horizontal percent.
using Offsets = std::array<double, tvrk::framework::AutoRapport::kValuesPerSlot>;

// At most this many target layers are followed (the target and its linked layers).
constexpr size_t kMaxTargets = 256;

constexpr int32_t kFailure = int32_t(uint32_t('f') << 24 | uint32_t('b') << 16 | uint32_t('a') << 8 | 'r');
constexpr int32_t kStop = int32_t(uint32_t('s') << 24 | uint32_t('t') << 16 | uint32_t('o') << 8 | 'p');

// Automatic repeat is set up for the document: the set-up byte at offset 4 (the record's
// active flag, which the rapport plug-in writes) not zero and the version text "8.5" with
// its terminator.
bool IsSetUp(const tvrk::framework::AutoRapport& record);

// Adds the move to the entry of each layer: its own entry, else the first free one, which
// starts from zero. 0, or 'fbar' when a layer found no entry (no other entry and no
// header field changes for it; the other layers still get the move). A move that is not
// finite changes nothing and answers 'fbar'.
int32_t AddMove(tvrk::framework::AutoRapport& record, const std::vector<int32_t>& layers,
                const Offsets& move);

// The entries' horizontal pixel and relative values times width / the stored tile's
// width, the vertical ones times height / its height; percentages stay. 'stop', with the
// record unchanged, when the tile is empty or a factor is not finite.
int32_t RescaleOffsets(tvrk::framework::AutoRapport& record, double width, double height,
                       const VRapport& stored);

// "AutoRapport_Active" of a parameter object: empty when the text is not an object or
// has no such property.
std::optional<bool> AutoRapportActiveOf(const std::string& text);

} // namespace fenlow
