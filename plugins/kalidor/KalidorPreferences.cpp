/*
 * Reads the plug-in's stored settings and converts between a stored filter kind and its popup
 * entry. The getters for numbers go through Long, which puts the given fallback in place of a
 * value that cannot be read; the flag and the path handle that case themselves.
 */
#include "plugins/kalidor/KalidorPreferences.h"

#include "framework/cms/CStPrefFileXML.h"

namespace kalidor_prefs {

namespace {

int32_t Long(const char* key, int32_t fallback)
{
    int32_t value = 0;
    return PrefGetLong(key, &value) ? value : fallback;
}

} // namespace

// Kind 11 gives entry 2 and kind 19 entry 10.
int32_t FilterPopupIndex(int32_t filterKind)
{
    return filterKind >= kFilterFirst && filterKind <= kFilterLast ? filterKind - kFilterNone : 0;
}

int32_t FilterKindOfPopupIndex(int32_t index)
{
    return index + kFilterNone;
}

int32_t GetDefaultFilter()
{
    return Long(kDefaultFilter, kDefaultFilterDefault);
}

bool GetDrawTileEnable()
{
    uint8_t value = 0;
    return PrefGetBoolean(kDrawTileEnable, &value) && value != 0;
}

int32_t GetDropperSize()
{
    return Long(kDropperSize, kDropperSizeDefault);
}

std::string GetProductionCurvePath()
{
    std::string value;
    return PrefGetString(kProductionCurvePath, &value) ? value : std::string();
}

int32_t GetOriginalPreviewMode()
{
    return Long(kOriginalPreviewMode, kOriginalPreviewModeDefault);
}

int32_t GetSeparationPreviewMode()
{
    return Long(kSeparationPreviewMode, kSeparationPreviewModeDefault);
}

int32_t GetPickerType()
{
    return Long(kPickerType, kPickerTypeDefault);
}

} // namespace kalidor_prefs
