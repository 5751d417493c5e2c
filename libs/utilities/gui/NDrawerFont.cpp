#include "libs/utilities/gui/NDrawerFont.h"

NDrawerFont NDrawerFont::Select(const char* name, int32_t style, int32_t size)
{
    NDrawerFont font;
    font.face = name ? name : "";
    if (font.face == "Geneva")
        font.face = "Arial";
    else if (font.face == "Charcoal")
        font.face = "Garamont";
    switch (style) {
    case 0:
        font.weight = 400;
        break;
    case 1:
        font.weight = 700;
        break;
    case 2:
        font.italic = true;
        break;
    case 4:
        font.underline = true;
        break;
    default:
        break; // the attributes of the context's plain font
    }
    // A negative height asks for a character height; 0 would mean "any", so
    // it becomes the smallest height.
    font.pixelSize = size == 0 ? 1 : (size < 0 ? -size : size);
    return font;
}
