#pragma once
// The file format a document made by the plug-in (a card, a library printout page, a
// sample sheet) is saved in: the large-document format once a side passes what the
// ordinary format can hold.

#include <cstdint>

// The ordinary format's largest side, in pixels.
inline constexpr int32_t kOrdinaryDocumentLargestSide = 30000;

// "psb" when the width or the height is above `largestSide`, else "psd".
const char* SavedDocumentExtension(int32_t width, int32_t height,
                                   int32_t largestSide = kOrdinaryDocumentLargestSide);
// Whether SavedDocumentExtension gives the large-document format.
bool SavedAsLargeDocument(int32_t width, int32_t height, int32_t largestSide = kOrdinaryDocumentLargestSide);
