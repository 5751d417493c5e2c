/*
 * Holds two ready-made layout texts and picks one of them by a library's field names.
 */
#include "plugins/colorations/browser/ColorLibraryPresentations.h"

#include <algorithm>

// The swatch fills the top 40 of 60 units; the name runs from 46 to 57, clear of it and inside the
// body.
const char kStandardColorPresentation[] =
    "<TITLE\tSTRING=\"Standard "
    "color\"><BODY\tWIDTH=\"140\"\tHEIGHT=\"60\"\t<FILTERCOLOR\t\tNAME=\"Color\"\t\t"
    "TOP=\"0\"\t\tLEFT=\"0\"\t\tWIDTH=\"140\"\t\tHEIGHT=\"40\"\t>\t<FIELD\t\tNAME=\"Name\"\t\tTOP=\"46\"\t\t"
    "LEFT=\"5\"\t\tWIDTH=\"130\"\t\tHEIGHT=\"11\"\t\tFONT_NAME=\"Geneva\"\t\tFONT_SIZE=\"9\"\t>>";

// COLUMNS, PERCENTAGES and LPARTS must keep the same count, here seven; the width of 175 then
// gives each step 25.
const char kStandardGradientPresentation[] =
    "<TITLE\tSTRING=\"Standard "
    "gradient\"><BODY\tWIDTH=\"185\"\tHEIGHT=\"60\"\t<GRADIENT\t\tNAME=\"Gradient\"\t\t"
    "TOP=\"5\"\t\tLEFT=\"5\"\t\tWIDTH=\"175\"\t\tHEIGHT=\"40\"\t\tCOLUMNS=\"7\"\t\t"
    "PERCENTAGES=\"100,85,70,55,40,25,10\"\t\tLPARTS=\"100%,85%,70%,55%,40%,25%,10%\"\t>\t<FIELD\t\t"
    "NAME=\"Name\"\t\tTOP=\"48\"\t\tLEFT=\"5\"\t\tWIDTH=\"170\"\t\tHEIGHT=\"11\"\t\tFONT_NAME=\"Geneva\"\t\t"
    "FONT_SIZE=\"9\"\t>>";

// The match is case-sensitive and on the whole name: "gradient" or an empty list gives the colour
// layout. The result points to static text and must not be freed.
const char* ChooseStandardPresentation(const std::vector<std::string>& fieldNames)
{
    return std::find(fieldNames.begin(), fieldNames.end(), "Gradient") != fieldNames.end()
               ? kStandardGradientPresentation
               : kStandardColorPresentation;
}
