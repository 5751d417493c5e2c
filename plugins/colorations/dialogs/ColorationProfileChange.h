#pragma once
// The profile change record of a coloration: entries of its information record (kind 19)
// telling which ink set or profile it had, which it has now, by which method and when.
// Before a change: "OldInksetName" (the ink setting has a name) or "OldProfileName".
// After it: "NewInksetName", or "NewProfileName" with "NewProfileMethod" ("Assign" for
// method 0, "Convert" for 1, empty for any other), then "ProfileChangeDate" (local time
// with its real offset, "%w, %e %b %Y %H:%M:%S %Z"). Names come from documents and files:
// each value is kept within the record's 255 bytes, cut between characters.

#include <cstdint>

class NColoration;

inline constexpr int32_t kProfileMethodAssign = 0;
inline constexpr int32_t kProfileMethodConvert = 1;

void RecordProfileChangeBefore(NColoration& coloration);
// The before-entries of another coloration (the state before the change) into the
// coloration's record.
void RecordProfileChangeBefore(NColoration& coloration, NColoration& before);
void RecordProfileChangeAfter(NColoration& coloration, int32_t method);
