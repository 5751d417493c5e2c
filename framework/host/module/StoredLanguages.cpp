/*
 * Converts language numbers both ways through one table of ranges. Reading a stored number is a
 * range test. Going back tries an exact single-number row first and then the two-letter code, so a
 * number from inside a range returns as the first number for that language: 65 reads as English
 * and is written as 58.
 */
#include "framework/host/module/StoredLanguages.h"

#include <wx/intl.h>

#include <string>

namespace {

// The stored language numbers: a range of one language's regional forms, the toolkit's
// language for the range, and its two-letter code for the way back.
struct StoredLanguage
{
    int32_t first, last;
    int32_t language;
    const char* code;
};
const StoredLanguage kStoredLanguages[] = {
    {44, 44, wxLANGUAGE_CATALAN, "ca"},      {58, 58, wxLANGUAGE_ENGLISH, "en"},
    {59, 59, wxLANGUAGE_ENGLISH_UK, "en"},   {60, 60, wxLANGUAGE_ENGLISH_US, "en"},
    {61, 73, wxLANGUAGE_ENGLISH, "en"},      {80, 85, wxLANGUAGE_FRENCH, "fr"},
    {89, 94, wxLANGUAGE_GERMAN, "de"},       {110, 111, wxLANGUAGE_ITALIAN, "it"},
    {152, 152, wxLANGUAGE_PORTUGUESE, "pt"}, {153, 153, wxLANGUAGE_PORTUGUESE_BRAZILIAN, "pt"},
    {178, 198, wxLANGUAGE_SPANISH, "es"},
};

} // namespace

int32_t StoredLanguageToWx(int32_t stored)
{
    for (const StoredLanguage& l : kStoredLanguages)
        if (stored >= l.first && stored <= l.last)
            return l.language;
    return wxLANGUAGE_UNKNOWN;
}

int32_t WxLanguageToStored(int32_t language)
{
    // Only single-number rows count here, so UK English gives 59 and Brazilian Portuguese 153
    // instead of the first row with their code.
    for (const StoredLanguage& l : kStoredLanguages)
        if (l.first == l.last && l.language == language)
            return l.first;
    // The guard also keeps out wxLANGUAGE_DEFAULT, which the toolkit would resolve to the system's
    // language.
    const wxLanguageInfo* info =
        language > wxLANGUAGE_UNKNOWN ? wxLocale::GetLanguageInfo(language) : nullptr;
    if (!info)
        return 0;
    const std::string name = info->CanonicalName.utf8_string();
    // Canadian French, "fr_CA", matches "fr" and gives 80. Row order matters: Australian English
    // takes 58, the first "en" row.
    for (const StoredLanguage& l : kStoredLanguages)
        if (name.compare(0, 2, l.code) == 0)
            return l.first;
    return 0;
}
