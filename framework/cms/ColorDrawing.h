#pragma once
// The process-wide drawing functions: each forwards to the current drawer
// (CStDraw::GetCurrent) and draws nothing when there is none, so that every dialog works
// without one.

#include "framework/cms/CStDraw.h"

void StDrawColorPair(const uint8_t color1[4], int16_t type1, const uint8_t color2[4], int16_t type2,
                     const Rect16& rect, int32_t unused, cairo_t* context, const char* profile1,
                     const char* profile2);
void StDrawColor(const uint8_t color[4], int16_t type, const Rect16& rect, cairo_t* context,
                 const char* profile);
void StDrawRGBColor(const NRGBColor& color, const Rect16& rect, cairo_t* context, const char* profile);
void StDrawImageRect(TImageRect* pixels, int16_t imageMode, int32_t column, int32_t row, cairo_t* context,
                     const char* profile);
void StDrawColorMasked(const uint8_t color[4], int16_t type, const Rect16& rect, cairo_t* context,
                       const char* profile);
void StDrawRGBColorMasked(const NRGBColor& color, const Rect16& rect, cairo_t* context, const char* profile);

// Makes the drawer current and keeps the previous one aside (replacing any kept before).
void StSwapDrawer(CStDraw* drawer);
// Puts the kept drawer back as the current one and forgets it.
void StRestoreDrawer();
