#pragma once
// The colorations that travel inside the document, read and written through the
// resources helper: 'XCM ' id 1 (the current set as colorations XML), the old binary
// 'Cols' id 1 and 'Colo'/'Clxo' id n (read, marked and later removed, never written) and
// 'IDuD' id 1 (the document information container). A resource identifier is its 1-based
// position among the resources of its type. A missing resource (-109) is never an error;
// any other helper result is returned and fails the run.

#include "framework/extensions/records/BinaryColorations.h"

#include <cstddef>
#include <cstdint>
#include <string>

class CDataContainer;
class NColorations;

struct DocumentColorationsOptions
{
    // The run's update flag: old binary colorations come in unmarked and are all removed
    // when the set is written back.
    bool updating = false;
    // The edit guard given to old binary colorations (a setting, not a secret).
    std::string oldPassword = "k3.6";
    // The load option of the readers: 2 when the process-wide colour engine is 2, else 0.
    int32_t loadOption = 0;
    ProfileSearchProc finder = nullptr;
    void* userData = nullptr;
    // The run's working profiles, given to the set when 'XCM ' gave no coloration.
    std::string rgbProfile;
    std::string cmykProfile;
    // The colorations writer's profile storage flags.
    int32_t saveFlags = 0;
};

namespace DocumentColorationsIO {

inline constexpr int32_t kResourceMissing = -109;

// Fills the set (which it does not clear), sets binary when an old 'Colo' was read and
// loads 'IDuD' into info. An 'XCM ' that does not parse leaves the set as it was (logged);
// a 'Colo' or 'Clxo' that does not read is refused: the half-built coloration is deleted
// and the reader's status returned.
int32_t Read(NColorations& set, bool& binary, CDataContainer& info,
             const DocumentColorationsOptions& options);

// The document information container from the bytes of an 'IDuD': 0, or the container's
// refusal (info unchanged then).
int32_t LoadInformation(const uint8_t* data, size_t size, CDataContainer& info);

// Stores the set as 'XCM ' id 1, removes the old binary resources (all of them when
// updating, else only the 'Colo'/'Clxo' pair a coloration with a "v80tov81" entry was
// converted from, matched by name byte for byte) and stores info as 'IDuD' id 1.
int32_t Write(NColorations& set, CDataContainer& info, const DocumentColorationsOptions& options);

// Before the set is written back: takes every "Binary" coloration out of the set and
// removes the 'Colo'/'Clxo' pairs of the old colorations the user deleted, so that those
// kept (by their "PS_RSRC_ID", the identifier they were read with) keep their resources.
// As a pair goes, the later ones move down a position; the walk follows them. 0 or the
// first failing helper result.
int32_t RemoveDeletedBinaryColorations(NColorations& set);

} // namespace DocumentColorationsIO
