#pragma once
// The text form of a coloration item's colour: what a card or list shows in place of a
// colour chip for an item whose colour is not one colour. A texture item (method 6) is
// shown as its texture, so its text form is the texture file's absolute path (UTF-8);
// an item without a texture, or of another method, has none (empty).

#include <string>

class CColorationItem;

std::string ColorationItemColorText(const CColorationItem& item);
