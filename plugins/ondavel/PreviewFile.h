#pragma once
// Where a repeat preview is written: "Corvana/Cv Ondavel" below this user's private
// temporary folder (platform/base's PrivateTemp, not the shared temporary folder, where
// a guessable name could be planted or linked by someone else), as
// "jovRepeatPreview_<N>.png" with N the time in 100-nanosecond units since 15 October
// 1582. The name is taken by creating the file exclusively; a name already there (the
// same tick twice, or anything planted) gets "-2", "-3", ... The PNG is then written
// through a temporary file in the same folder and renamed over it, so a failed write
// leaves no partial picture. Failures throw std::system_error.

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// Microseconds since the epoch x 10 + 122,192,928,000,000,000.
uint64_t RepeatPreviewStamp(std::chrono::system_clock::time_point now);
// The folder, each part made with mode 0700 when missing; a part that is a link, not a
// folder, not this user's or writable by others is refused (EPERM).
std::string RepeatPreviewFolder();
// The new, empty file's path.
std::string ReserveRepeatPreviewFile(uint64_t stamp);
// The picture's bytes into the reserved path, atomically.
void WriteRepeatPreviewFile(const std::string& path, const std::vector<uint8_t>& png);
