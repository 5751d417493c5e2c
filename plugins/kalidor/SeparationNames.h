#pragma once
// The names the separation editor gives to what it creates: copies of items and filters
// (one rule for both lists) and new filters. Callers cut the result to their field size.

#include <functional>
#include <string>
#include <string_view>

// The source cut at its first space followed by copyWord; then base, space, copyWord; while
// that is taken, base, space, copyWord, space and a counter from 1. So copying "Red copy 1"
// beside "Red copy" gives "Red copy 2", never "Red copy 1 copy".
std::string MakeDuplicateName(std::string_view source, std::string_view copyWord,
                              const std::function<bool(std::string_view)>& taken);

// kindName, "-" and the lowest counter from 1 whose name is not taken.
std::string MakeNewFilterName(std::string_view kindName, const std::function<bool(std::string_view)>& taken);
