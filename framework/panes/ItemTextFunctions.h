#pragma once
// Numbers, units and long names written into item texts. Numbers are formatted by
// the dialog manager (ValueToString); unit names come from the plug-in's strings.
// Units: 0 pixels, 1 points, 2 inches, 3 millimetres, 4 centimetres, 5 picas,
// 6 repeats; resolution units: 0 pixels per inch, 1 pixels per centimetre.

#include <cstdint>
#include <string>

class wxControl;

void SetItemTextYesNo(wxControl* item, bool flag);
void SetItemTextPercent(wxControl* item, double value, int32_t precision);
// The resolution is given in pixels per inch.
void SetItemTextValueWithUnit(wxControl* item, double resolution, int32_t unit, int32_t precision);
void SetItemTextPixelsAndUnit(wxControl* item, double pixels, double resolution, double reference,
                              int32_t unit, int32_t precision);
void SetItemTextInUnit(wxControl* item, double pixels, double resolution, double reference, int32_t unit,
                       int32_t precision);
void SetItemTextInUnitAndRepeats(wxControl* item, double pixels, double resolution, double reference,
                                 int32_t unit, int32_t precision, int32_t repeatsPrecision);
// Sets the text and, while it is wider than the item, replaces more and more of
// its middle by "..."; a text that cannot be shortened further ends as "...".
// Both answer the text set (plain UTF-8).
std::string SetItemTextEllipsized(wxControl* item, const char* text);
// first + separator + second, shortening the longer part (the second on a tie)
// to its first characters and "..." until it fits or both parts are "...".
std::string SetItemTextPairEllipsized(wxControl* item, const char* first, const char* separator,
                                      const char* second);
void FitItemToText(wxControl* item);
void FitItemToTextAndAlignNext(wxControl* item, wxControl* next);

// A number as the dialog manager writes it (into a buffer of that size).
std::string FormatItemNumber(double value, int32_t precision, int32_t bufferSize = 256);
