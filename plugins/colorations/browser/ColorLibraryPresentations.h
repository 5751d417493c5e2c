#pragma once
// The two presentations a library gets when it has none of its own: swatches with their
// name, or, for a library with a field named exactly "Gradient", a row of seven gradient
// steps with their name.

#include <string>
#include <vector>

extern const char kStandardColorPresentation[];
extern const char kStandardGradientPresentation[];

// The gradient presentation when one of the names is exactly "Gradient", else the colour
// one.
const char* ChooseStandardPresentation(const std::vector<std::string>& fieldNames);
