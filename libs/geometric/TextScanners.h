#pragma once
// Scans over a span of text that need not be terminated (the layout template
// parser looks up its keywords with them). Nothing reads outside the span.

#include <cstdint>

// The first index i in 0 .. length - 1 where the whole key lies at text[i] ...
// inside the span: *index = i and true; false, index untouched, otherwise. A
// key of more than 255 characters is never found.
bool FindKeyInText(const char* key, const char* text, int length, int* index);
// The same with a length-prefixed key (length byte, then the characters; bytes
// compare as unsigned values). An empty key is never found.
bool FindCountedKeyInText(const uint8_t* key, const char* text, int length, int* index);

// Skips leading delimiters, then takes the token up to the next delimiter:
// it occupies *first .. *last inclusive. False when the span holds no token
// (then *first = *last = the number of delimiters skipped).
bool ScanDelimitedToken(const char* text, int length, int* first, int* last, const char* delimiters,
                        int delimiterCount);
// *runLength counts the characters before the first delimiter and *next is the
// index behind that delimiter (the length when there is none); *start is 0.
// False for an empty span.
bool ScanToDelimiter(const char* text, int length, int* start, int* runLength, int* next,
                     const char* delimiters, int delimiterCount);
