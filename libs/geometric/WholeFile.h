#pragma once
// Whole-file reads and writes for callers that hold a path as a byte string (a
// UTF-8 or UTF-16LE byte-order mark in front is recognised). The status is 0
// on success, else the file stream's open status (-1). Short reads and writes
// are not reported.

#include <cstdint>

// The file's length in *size.
int32_t GetFileSizeAtPath(int32_t* size, const char* path);

// Up to n bytes of the file from its start into buffer.
int32_t ReadFileAtPath(void* buffer, int32_t n, const char* path);

// The n bytes at the start of the file, which is created when missing. An
// existing file keeps its bytes past n unless emptyFirst is set, which leaves
// exactly the n bytes. The file is replaced only after a complete write, so a
// failure keeps the old file. The type and creator codes are accepted for the
// callers' sake and not used.
int32_t WriteFileAtPath(const void* buffer, int32_t n, const char* path, uint32_t fileType, uint32_t creator,
                        bool emptyFirst);
