#include "plugins/colorations/core/SavedDocumentFormat.h"

bool SavedAsLargeDocument(int32_t width, int32_t height, int32_t largestSide)
{
    return width > largestSide || height > largestSide;
}

const char* SavedDocumentExtension(int32_t width, int32_t height, int32_t largestSide)
{
    return SavedAsLargeDocument(width, height, largestSide) ? "psb" : "psd";
}
